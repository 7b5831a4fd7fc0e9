#pragma once
// A case timed in several runs at each size and reported by their median (bench/run_all.py
// takes it for the case's figure): on a loaded machine one run moves by a tenth or more either
// way, which over a 10x step of size reads as a growth anywhere from 9 to 14. Small sizes are
// cheap, so they get the most runs; a size whose run takes seconds gets a few.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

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

}  // namespace vxbench
