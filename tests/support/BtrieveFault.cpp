/*
 * Sets a fault when built and clears it with null when destroyed; a refused spec throws, and the
 * destructor then does not run.
 */
#include "support/BtrieveFault.h"

#include "support/BtrieveEntry.h"

#include <stdexcept>
#include <string>

namespace vxtest {

BtrieveFault::BtrieveFault(const char* spec)
{
    set_ = reinterpret_cast<int (*)(const char*)>(btrieveEntry("vxbtrieve_fault", false));
    if (set_(spec) != 0)
        throw std::logic_error(std::string("BtrieveFault: bad spec ") + spec);
}

BtrieveFault::~BtrieveFault() { set_(nullptr); }

}  // namespace vxtest
