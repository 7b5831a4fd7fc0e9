#pragma once
// What the process has used of the machine so far: its resident peak (the benchmarks' peak_MiB
// counters) and its processor time (Linux).
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace vxbench {

inline double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

inline long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Processor seconds of this process so far, user and system: less shaken than the clock by
// what else the machine runs.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// A "Vm...:" figure of /proc/self/status in KiB; 0 when the system gives none.
inline long statusKiB(const char* aField)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(aField, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return 0;
}

inline long residentKiB() { return statusKiB("VmRSS:"); }

// Sets the process's resident peak back to what it holds now, so that peakSinceResetKiB gives
// the peak of what runs after it alone.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline long peakSinceResetKiB() { return statusKiB("VmHWM:"); }

}  // namespace vxbench
