#pragma once
// The process's resident peak so far, for the benchmarks' peak_MiB counters (Linux).
#include <sys/resource.h>

namespace vxbench {

inline double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

}  // namespace vxbench
