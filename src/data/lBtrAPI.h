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

// The engine's file functions (btrieve.h); a library without them answers status 20.
struct vxbtrieve_file_info;
int16_t CallBtrieveFileExists(const char* aPath, void* aClientId);
int16_t CallBtrieveFileDelete(const char* aPath, void* aClientId);
int16_t CallBtrieveFileRename(const char* aFrom, const char* aTo, void* aClientId);
int16_t CallBtrieveFileCopy(const char* aFrom, const char* aTo, void* aClientId);
int16_t CallBtrieveFileList(const char* aFolder, const char* aMask, vxbtrieve_file_info* aOut, uint32_t aCapacity,
                            uint32_t* aCount, void* aClientId);

int16_t CallBtrieveExclusive(const char* aFolder, int aTake);
int16_t CallBtrieveLetGoStore(const char* aFolder);
// The engine's copy of a whole store (vxbtrieve_copy_store) without progress; message receives
// its Lithuanian line.
int CallBtrieveCopyStore(const char* aFrom, const char* aTo, char* aMessage, size_t aMessageSize);
int16_t CallBtrieveVerifyStore(const char* aFile);
int16_t CallBtrieveStoreIdentity(const char* aFolder, char* aOut, size_t aSize);
int16_t CallBtrieveReplaceStore(const char* aFolder, const char* aFrom, char* aMessage, size_t aMessageSize);
int16_t CallBtrieveReplaceFiles(const char* aFolder, const char* aFrom, char* aMessage, size_t aMessageSize,
                                void* aClientId);
// Waits until the logs of long commits are written back into their stores (vxbtrieve_settle).
int16_t CallBtrieveSettle();

namespace vx {
// Where the library is looked for: $VEXADOR_BTRIEVE_LIB when set, else libvxbtrieve.so
// beside the running program. Read anew at every load attempt.
QString btrieveLibraryPath();
// The cause of the last status 91 the record manager answered in this process ("" when it
// gave none, or the library is not loaded); never a password, user or host.
QString btrieveServerFault();
}  // namespace vx
