#pragma once
// A case timed in several runs at each size and reported by their median (bench/run_all.py
// takes it for the case's figure): on a loaded machine one run moves by a tenth or more either
// way, which over a 10x step of size reads as a growth anywhere from 9 to 14. Small sizes are
// cheap, so they get the most runs; a size whose run takes seconds gets a few. The runs of all
// sizes are dealt out in shuffled order (BenchMain.h turns the library's interleaving on), so
// that the machine changing its speed between runs moves every size's median alike.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vxbench {

struct SizeRuns {
    int64_t Size;
    int Runs;
};

// Registers aName at each size, then lets aSetUp set the rest (unit, iterations) on each.
template <class SetUp>
bool registerMedianRuns(const char* aName, void (*aCase)(benchmark::State&), std::initializer_list<SizeRuns> aSizes,
                        SetUp aSetUp)
{
    for (const SizeRuns& s : aSizes)
        aSetUp(benchmark::RegisterBenchmark(aName, aCase)->Arg(s.Size)->Repetitions(s.Runs)->DisplayAggregatesOnly(true));
    return true;
}

using MedianCase = std::pair<const char*, void (*)(benchmark::State&)>;

// Registers every case at each size of aRuns, whose entries hold their SizeRuns as Runs; aSetUp
// sets the rest from the size's entry.
template <class Runs, std::size_t N, class SetUp>
bool registerMedianCases(std::initializer_list<MedianCase> aCases, const Runs (&aRuns)[N], SetUp aSetUp)
{
    for (const MedianCase& c : aCases)
        for (const Runs& r : aRuns)
            registerMedianRuns(c.first, c.second, {r.Runs}, [&](benchmark::internal::Benchmark* b) { aSetUp(b, r); });
    return true;
}

// Writes over a buffer larger than the processor's last-level cache. Called before each run of
// a case whose small books would otherwise stay in that cache from one run to the next: every
// run then starts as a single run after other work does, the store's pages in the record
// manager's cache and none of them in the processor's, whatever the size.
inline void evictProcessorCaches()
{
    static std::vector<unsigned char> buffer(std::size_t(96) << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        ++buffer[i];
    benchmark::DoNotOptimize(buffer.data());
}

}  // namespace vxbench
