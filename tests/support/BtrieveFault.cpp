#include "support/BtrieveFault.h"

#include "data/lBtrAPI.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace vxtest {

BtrieveFault::BtrieveFault(const char* spec)
{
    void* engine = dlopen(vx::btrieveLibraryPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!engine)
        throw std::logic_error("BtrieveFault: the record manager is not loaded yet");
    set_ = reinterpret_cast<int (*)(const char*)>(dlsym(engine, "vxbtrieve_fault"));
    dlclose(engine);  // the data layer keeps its own handle, so the library stays loaded
    if (!set_ || set_(spec) != 0)
        throw std::logic_error(std::string("BtrieveFault: bad spec ") + spec);
}

BtrieveFault::~BtrieveFault() { set_(nullptr); }

}  // namespace vxtest
