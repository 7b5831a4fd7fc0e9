#pragma once
// The process's peak resident memory so far (ru_maxrss), for a benchmark's counters. The
// sizes of a case run smallest first, so the figure after a size is that size's peak unless
// an earlier case of the program held more.
#include <sys/resource.h>

namespace vxbench {

inline double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

}  // namespace vxbench
