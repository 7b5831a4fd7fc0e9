#pragma once
/* The record manager's two C entries, loaded at run time from libvxbtrieve.so.
 * Every call names an operation, a 128-byte position block that the engine owns
 * between open and close, a data buffer with its in/out length, a key buffer, and
 * a 0-based key number; the answer is a status (0 = success). Callers are the
 * system's file wrappers only; nothing above them sees the store behind. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VXBTR_EXPORT __attribute__((visibility("default")))
#else
#define VXBTR_EXPORT
#endif

/* The call of a caller without a client identifier: one default client per process. */
VXBTR_EXPORT int16_t BTRCALL(uint16_t operation, void* positionBlock, void* dataBuffer,
                             uint32_t* dataLength, void* keyBuffer, uint8_t keyLength,
                             int8_t keyNumber);

/* The same with a 16-byte client identifier: files, transactions and the positions
 * opened under one identifier belong together, whichever thread makes the call. */
VXBTR_EXPORT int16_t BTRCALLID(uint16_t operation, void* positionBlock, void* dataBuffer,
                               uint32_t* dataLength, void* keyBuffer, uint8_t keyLength,
                               int8_t keyNumber, void* clientId);

/* Test hook: makes a later store call of one kind fail, so that tests can prove
 * that a failed operation changes nothing. spec is "<kind>:<n>:<code>[:always]":
 * kind read, insert, update, delete or commit; n counts calls of that kind from now
 * (1 = the next one); code ioerr, full, busy or cantopen. NULL or "" clears it.
 * Returns 0, or -1 for a spec it cannot read. The environment variable
 * VEXADOR_BTRIEVE_FAULT, read when the library loads, sets the same. */
VXBTR_EXPORT int vxbtrieve_fault(const char* spec);

#ifdef __cplusplus
}
#endif
