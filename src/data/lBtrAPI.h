#pragma once
// The one door to the record manager: loads libvxbtrieve.so on first use and passes each
// operation through unchanged. A missing library (or one lacking an entry) answers
// status 20 and is looked for again on the next call; once loaded it stays loaded.
// Only the file wrappers (lBtrieve) call CallBtrieve and CallBtrieveID.
#include <QString>
#include <cstdint>

// The engine's two entries, as the library exports them (C linkage).
using BTRCALL_t = int16_t (*)(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                              void* keyBuffer, uint8_t keyLength, int8_t keyNumber);
using BTRCALLID_t = int16_t (*)(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                                void* keyBuffer, uint8_t keyLength, int8_t keyNumber, void* clientId);

// 0 = loaded by this call, 1 = was already loaded, 2 = cannot be loaded.
int LoadBtrieveEngine();

int16_t CallBtrieve(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                    void* keyBuffer, uint8_t keyLength, int8_t keyNumber);

// clientId: the 16-byte client identifier (TBtrClientID).
int16_t CallBtrieveID(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                      void* keyBuffer, uint8_t keyLength, int8_t keyNumber, void* clientId);

namespace vx {
// Where the library is looked for: $VEXADOR_BTRIEVE_LIB when set, else libvxbtrieve.so
// beside the running program. Read anew at every load attempt.
QString btrieveLibraryPath();
// The cause of the last status 91 the record manager answered in this process ("" when it
// gave none, or the library is not loaded); never a password, user or host.
QString btrieveServerFault();
}  // namespace vx
