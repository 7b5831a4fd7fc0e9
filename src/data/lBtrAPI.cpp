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
std::atomic<bool> loaded{false};
void* libraryHandle = nullptr;
BTRCALL_t entryBtrCall = nullptr;
BTRCALLID_t entryBtrCallId = nullptr;

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

}  // namespace

namespace vx {

QString btrieveLibraryPath()
{
    const QString fromEnv = qEnvironmentVariable("VEXADOR_BTRIEVE_LIB");
    if (fromEnv.isEmpty())
        return QDir(programFolder()).filePath(QLatin1String(kLibraryName));
    if (QFileInfo(fromEnv).isDir())
        return QDir(fromEnv).filePath(QLatin1String(kLibraryName));
    return fromEnv;
}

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
    fault(text, sizeof text);
    return QString::fromUtf8(text);
}

}  // namespace vx

int LoadBtrieveEngine()
{
    if (loaded.load(std::memory_order_acquire))
        return 1;
    std::lock_guard<std::mutex> guard(loadMutex);
    if (loaded.load(std::memory_order_acquire))
        return 1;

    void* handle = dlopen(QFile::encodeName(vx::btrieveLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return 2;
    auto call = reinterpret_cast<BTRCALL_t>(dlsym(handle, "BTRCALL"));
    auto callId = reinterpret_cast<BTRCALLID_t>(dlsym(handle, "BTRCALLID"));
    if (!call || !callId) {
        dlclose(handle);
        return 2;
    }
    libraryHandle = handle;
    entryBtrCall = call;
    entryBtrCallId = callId;
    loaded.store(true, std::memory_order_release);
    return 0;
}

int16_t CallBtrieve(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength,
                    void* keyBuffer, uint8_t keyLength, int8_t keyNumber)
{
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
