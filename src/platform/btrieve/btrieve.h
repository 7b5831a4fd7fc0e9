#pragma once
/* The record manager's two C entries, loaded at run time from libvxbtrieve.so.
 * Every call names an operation, a 128-byte position block that the engine owns
 * between open and close, a data buffer with its in/out length, a key buffer, and
 * a 0-based key number; the answer is a status (0 = success). Callers are the
 * system's file wrappers only; nothing above them sees the store behind. */
#include <stdint.h>

#ifdef __cplusplus
/* The operation codes of the calls. */
namespace vxbtr {
enum Op : uint16_t {
    opOpen = 0,
    opClose = 1,
    opInsert = 2,
    opUpdate = 3,
    opDelete = 4,
    opGetEqual = 5,
    opGetNext = 6,
    opGetPrevious = 7,
    opGetGreater = 8,
    opGetGreaterOrEqual = 9,
    opGetLess = 10,
    opGetLessOrEqual = 11,
    opGetFirst = 12,
    opGetLast = 13,
    opCreate = 14,
    opStat = 15,
    opBeginTransaction = 19,
    opEndTransaction = 20,
    opAbortTransaction = 21,
    opGetPosition = 22,
    opGetDirect = 23,
    opStepNext = 24,
    opVersion = 26,
    opUnlock = 27,
    opReset = 28,
    opSetOwner = 29,
    opClearOwner = 30,
    opStepFirst = 33,
    opStepLast = 34,
    opStepPrevious = 35,
    opContinuous = 42,
    opKeyOnly = 50,  /* added to a get operation: move along the index alone */
};
}  // namespace vxbtr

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
