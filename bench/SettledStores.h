#pragma once
// Books made in one long transaction leave a log that the record manager copies into the store
// on a thread of its own after the commit; a case timed meanwhile measures that copy and reads
// its pages through the log. Benchmarks wait for the copy before they time anything.
#include "data/lBtrAPI.h"

#include <stdexcept>
#include <string>

namespace vxbench {

inline void settleStores()
{
    if (const int16_t status = CallBtrieveSettle())
        throw std::runtime_error("the store's log was not written back: status " + std::to_string(status));
}

}  // namespace vxbench
