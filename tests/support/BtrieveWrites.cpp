/*
 * Resolves the tally functions of the already loaded record manager by name and calls them through
 * two pointers.
 */
#include "support/BtrieveWrites.h"

#include "data/lBtrAPI.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace vxtest {

BtrieveWrites::BtrieveWrites()
{
    // With RTLD_NOLOAD a library not yet in the process gives null, so this reads the existing
    // tally and never loads a fresh one.
    void* engine = dlopen(vx::btrieveLibraryPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!engine)
        throw std::logic_error("BtrieveWrites: the record manager is not loaded yet");
    mark_ = reinterpret_cast<void (*)()>(dlsym(engine, "vxbtrieve_write_mark"));
    count_ = reinterpret_cast<long (*)(const char*, const char*)>(dlsym(engine, "vxbtrieve_write_count"));
    dlclose(engine);  // the data layer keeps its own handle, so the library stays loaded
    if (!mark_ || !count_)
        throw std::logic_error("BtrieveWrites: the record manager has no write tally");
    mark();
}

void BtrieveWrites::mark() { mark_(); }

long BtrieveWrites::count(db_type db, const char* kind) const
{
    // The tally is keyed by file name: "vexa", the file's code, ".DB".
    const std::string name = std::string("vexa") + DbFileCode[db] + ".DB";
    return count_(name.c_str(), kind);
}

}  // namespace vxtest
