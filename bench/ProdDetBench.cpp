// A card's line list as its history grows: 1 000, 10 000 and 100 000 stored lines, a receipt
// at one of five costs and an issue on every date, a reservation every tenth date. Measured:
// SetOnHandData on a card just loaded (every layer line made anew) and again on the same card
// (old layers dropped first), and the lots an issue is taken from (the cost list's netting,
// then first-in order): as compact entries, as the issues take them, and as the lists of line
// copies that a card kept across a save's issues starts from. Before timing, the two must agree
// line for line. s_per_line stays flat when the time grows with the lines
// alone. Every case runs once untimed first: the first list of a size in the process touches
// its memory for the first time (about 70 MB of layer lines at 100 000 lines), which on a
// virtual machine costs milliseconds per megabyte and, as the large case runs a single
// iteration, would be counted in that case alone.
#include "BenchMain.h"
#include "CardHistory.h"
#include "MedianRuns.h"

#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace prod_det_bench {

namespace {

std::unique_ptr<TProdCollection> cardOf(int aLines) { return vxbench::cardHistory(aLines); }

void setPerLine(benchmark::State& state)
{
    state.counters["s_per_line"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_SetOnHandData(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    list->SetOnHandData();
    for (auto _ : state) {
        list->SetOnHandData();
        benchmark::DoNotOptimize(list->Count());
    }
    state.counters["list_items"] = double(list->Count());
    setPerLine(state);
}

void BM_SetOnHandDataNewCard(benchmark::State& state)
{
    cardOf(int(state.range(0)))->SetOnHandData();
    int32_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = cardOf(int(state.range(0)));
        state.ResumeTiming();
        list->SetOnHandData();
        items = list->Count();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["list_items"] = double(items);
    setPerLine(state);
}

constexpr int32_t kOrderDate = 99991231;

std::unique_ptr<TDateCollection> lotCopiesOf(const TProdCollection& aList)
{
    vx::StockWarnings warnings;
    TCostCollection costs(aList.Count(), 1, aList.pcDecimal, aList.pcCtrlAcct, aList.pcCode, aList.pcStore);
    costs.FillList(aList, warnings);
    auto dates = std::make_unique<TDateCollection>(costs.Count(), 1, aList.pcDecimal, aList.pcCtrlAcct, aList.pcCode,
                                                   aList.pcStore);
    dates->FillList(costs, kOrderDate, true);
    return dates;
}

void lotsOf(const TProdCollection& aList, vx::CostLots& aLots)
{
    vx::StockWarnings warnings;
    aLots.fill(aList, warnings);
    aLots.orderFirstIn(kOrderDate, true);
}

bool sameLots(const vx::CostLots& aLots, const TDateCollection& aCopies)
{
    if (aLots.size() != std::size_t(aCopies.Count()))
        return false;
    for (std::size_t i = 0; i < aLots.size(); ++i) {
        const product_line_record_type l = aLots[i].line();
        if (std::memcmp(&l, &aCopies.Line(int32_t(i)), sizeof l) != 0)
            return false;
    }
    return true;
}

void BM_FillList(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    list->SetOnHandData();
    vx::CostLots lots;
    lotsOf(*list, lots);
    if (!sameLots(lots, *lotCopiesOf(*list)))
        state.SkipWithError("the compact lots differ from the lists of copies");
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        vx::CostLots issueLots;
        lotsOf(*list, issueLots);
        benchmark::DoNotOptimize(issueLots.size());
    }
    state.counters["layers_left"] = double(lots.size());
    setPerLine(state);
}

void BM_FillListCopies(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    list->SetOnHandData();
    int32_t layers = lotCopiesOf(*list)->Count();
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        layers = lotCopiesOf(*list)->Count();
        benchmark::DoNotOptimize(layers);
    }
    state.counters["layers_left"] = double(layers);
    setPerLine(state);
}

BENCHMARK(BM_SetOnHandDataNewCard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetOnHandData)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The lots are taken from a card in memory: without a write over the processor's caches before
// each run, the small cards would be timed from those caches run after run and the largest,
// which outgrows them, never. A fixed count of runs, as the write takes longer than a small one.
struct FillListRuns {
    vxbench::SizeRuns Runs;
    int64_t Iterations;
};
constexpr FillListRuns kFillListRuns[] = {{{1000, 7}, 20}, {{10000, 5}, 10}, {{100000, 3}, 5}};

[[maybe_unused]] const bool kFillListsRegistered = vxbench::registerMedianCases(
    {{"BM_FillList", BM_FillList},
     {"BM_FillListCopies", BM_FillListCopies}},
    kFillListRuns, [](benchmark::internal::Benchmark* b, const FillListRuns& r) {
        b->Iterations(r.Iterations)->Unit(benchmark::kMillisecond);
    });

}  // namespace

}  // namespace prod_det_bench

VXBENCH_MAIN(vxbench::libraryMain)
