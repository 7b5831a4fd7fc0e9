/*
 * Binds the record manager at run time with dlopen and dlsym, so the program starts even where the
 * library is absent. Each wrapper first goes through LoadBtrieveEngine, which publishes the handle
 * and the two main entries once for the whole process. Those two are kept as pointers, while the
 * file and store functions are looked up by name at every call. A library that cannot be loaded
 * and an entry it lacks both come back as kNoEngine, so callers need only one check.
 */
#include "data/lBtrAPI.h"

#include "platform/btrieve/btrieve.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {

const char kLibraryName[] = "libvxbtrieve.so";

// Written under the mutex before `loaded` is released; read only after `loaded`
// is acquired, so the entries are never seen half-set.
std::mutex loadMutex;
// Guards the three pointers below: they may be read without the mutex only after an acquire load
// of true.
std::atomic<bool> loaded{false};
void* libraryHandle = nullptr;
BTRCALL_t entryBtrCall = nullptr;
BTRCALLID_t entryBtrCallId = nullptr;

// Works before the application object exists too, since applicationDirPath needs an instance to
// answer properly.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Linux keeps the running executable's path behind this link; its folder is the same answer
    // without Qt's application object.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

}  // namespace

namespace vx {

QString btrieveLibraryPath()
{
    const QString fromEnv = qEnvironmentVariable("VEXADOR_BTRIEVE_LIB");
    if (fromEnv.isEmpty())
        return QDir(programFolder()).filePath(QLatin1String(kLibraryName));
    // The variable may name a folder or the library file itself: a folder gets the standard file
    // name appended, anything else is passed on as given, even if it does not exist, and then
    // dlopen fails.
    if (QFileInfo(fromEnv).isDir())
        return QDir(fromEnv).filePath(QLatin1String(kLibraryName));
    return fromEnv;
}

// Does not load the library itself: asking for a cause must not trigger a load attempt, and
// without a loaded library there is no cause to tell.
QString btrieveServerFault()
{
    if (!loaded.load(std::memory_order_acquire))
        return {};
    using Fault_t = size_t (*)(char* text, size_t size);
    // Looked up at each use: a library without the entry simply gives no cause.
    auto fault = reinterpret_cast<Fault_t>(dlsym(libraryHandle, "vxbtrieve_server_fault"));
    if (!fault)
        return {};
    char text[256];
    // The entry has to leave a zero-terminated text within the 256 bytes, since fromUtf8 reads up
    // to the terminator.
    fault(text, sizeof text);
    return QString::fromUtf8(text);
}

}  // namespace vx

// Double-checked: the first test keeps the usual call free of the mutex, the second one catches a
// thread that waited while another finished loading. A failure stores nothing, so the next call
// starts over with a freshly read path.
int LoadBtrieveEngine()
{
    if (loaded.load(std::memory_order_acquire))
        return 1;
    std::lock_guard<std::mutex> guard(loadMutex);
    if (loaded.load(std::memory_order_acquire))
        return 1;

    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of an operation;
    // RTLD_LOCAL keeps the library's symbols out of the resolution of other libraries.
    void* handle = dlopen(QFile::encodeName(vx::btrieveLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return 2;
    auto call = reinterpret_cast<BTRCALL_t>(dlsym(handle, "BTRCALL"));
    auto callId = reinterpret_cast<BTRCALLID_t>(dlsym(handle, "BTRCALLID"));
    // Only these two entries are required for a successful load; the others may be missing and
    // fail one by one in their own wrappers.
    if (!call || !callId) {
        // Balances the dlopen, so repeated attempts do not pile up references to an unusable
        // library.
        dlclose(handle);
        return 2;
    }
    libraryHandle = handle;
    entryBtrCall = call;
    entryBtrCallId = callId;
    // Must stay the last store: the release makes the three assignments above visible to any
    // thread that sees true.
    loaded.store(true, std::memory_order_release);
    return 0;
}

int16_t CallBtrieve(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                    void* keyBuffer, uint8_t keyLength, int8_t keyNumber)
{
    // Results 0 and 1 both mean the entries are set; only 2 leaves entryBtrCall null.
    if (LoadBtrieveEngine() == 2)
        return vxbtr::kNoEngine;
    return entryBtrCall(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength, keyNumber);
}

int16_t CallBtrieveID(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                      void* keyBuffer, uint8_t keyLength, int8_t keyNumber, void* clientId)
{
    if (LoadBtrieveEngine() == 2)
        return vxbtr::kNoEngine;
    return entryBtrCallId(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength, keyNumber,
                          clientId);
}

namespace {

// An entry of the loaded library looked up by name at each call; null when it lacks it.
template <typename Fn>
Fn engineEntry(const char* aName)
{
    if (LoadBtrieveEngine() == 2)
        return nullptr;
    // The cast is unchecked, so the type named by each caller has to match the exported function
    // exactly.
    return reinterpret_cast<Fn>(dlsym(libraryHandle, aName));
}

}  // namespace

int16_t CallBtrieveFileExists(const char* aPath, void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, void*)>("vxbtrieve_file_exists");
    return fn ? fn(aPath, aClientId) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveFileDelete(const char* aPath, void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, void*)>("vxbtrieve_file_delete");
    return fn ? fn(aPath, aClientId) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveFileRename(const char* aFrom, const char* aTo, void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, const char*, void*)>("vxbtrieve_file_rename");
    return fn ? fn(aFrom, aTo, aClientId) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveFileCopy(const char* aFrom, const char* aTo, void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, const char*, void*)>("vxbtrieve_file_copy");
    return fn ? fn(aFrom, aTo, aClientId) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveFileList(const char* aFolder, const char* aMask, vxbtrieve_file_info* aOut, uint32_t aCapacity,
                            uint32_t* aCount, void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, const char*, vxbtrieve_file_info*, uint32_t, uint32_t*, void*)>(
        "vxbtrieve_file_list");
    return fn ? fn(aFolder, aMask, aOut, aCapacity, aCount, aClientId) : int16_t(vxbtr::kNoEngine);
}

int CallBtrieveCopyStore(const char* aFrom, const char* aTo, char* aMessage, size_t aMessageSize)
{
    using Progress = void (*)(const char*, long, long, void*);
    // Looked up with the full signature, progress callback and its context included, although the
    // call below passes null for both.
    auto fn = engineEntry<int (*)(const char*, const char*, Progress, void*, char*, size_t)>("vxbtrieve_copy_store");
    if (!fn) {
        // The engine never ran and wrote no message, so the buffer is emptied to keep the caller
        // from showing leftover bytes; a null or zero-sized buffer is left alone.
        if (aMessage && aMessageSize)
            aMessage[0] = '\0';
        return vxbtr::kNoEngine;
    }
    return fn(aFrom, aTo, nullptr, nullptr, aMessage, aMessageSize);
}

int16_t CallBtrieveVerifyStore(const char* aFile)
{
    auto fn = engineEntry<int16_t (*)(const char*)>("vxbtrieve_verify_store");
    return fn ? fn(aFile) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveStoreIdentity(const char* aFolder, char* aOut, size_t aSize)
{
    auto fn = engineEntry<int16_t (*)(const char*, char*, size_t)>("vxbtrieve_store_identity");
    return fn ? fn(aFolder, aOut, aSize) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveReplaceStore(const char* aFolder, const char* aFrom, char* aMessage, size_t aMessageSize)
{
    auto fn = engineEntry<int16_t (*)(const char*, const char*, char*, size_t)>("vxbtrieve_replace_store");
    if (!fn) {
        if (aMessage && aMessageSize)
            aMessage[0] = '\0';
        return vxbtr::kNoEngine;
    }
    return fn(aFolder, aFrom, aMessage, aMessageSize);
}

int16_t CallBtrieveReplaceFiles(const char* aFolder, const char* aFrom, char* aMessage, size_t aMessageSize,
                                void* aClientId)
{
    auto fn = engineEntry<int16_t (*)(const char*, const char*, char*, size_t, void*)>("vxbtrieve_replace_files");
    // Same rule as in the other calls with a message: on a missing entry the text becomes empty
    // and the status alone tells the reason.
    if (!fn) {
        if (aMessage && aMessageSize)
            aMessage[0] = '\0';
        return vxbtr::kNoEngine;
    }
    return fn(aFolder, aFrom, aMessage, aMessageSize, aClientId);
}

int16_t CallBtrieveExclusive(const char* aFolder, int aTake)
{
    auto fn = engineEntry<int16_t (*)(const char*, int)>("vxbtrieve_exclusive");
    return fn ? fn(aFolder, aTake) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveLetGoStore(const char* aFolder)
{
    auto fn = engineEntry<int16_t (*)(const char*)>("vxbtrieve_let_go_store");
    return fn ? fn(aFolder) : int16_t(vxbtr::kNoEngine);
}

int16_t CallBtrieveSettle()
{
    auto fn = engineEntry<int16_t (*)()>("vxbtrieve_settle");
    return fn ? fn() : int16_t(vxbtr::kNoEngine);
}
