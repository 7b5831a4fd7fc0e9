// A card's line list as its history grows: 1 000, 10 000 and 100 000 stored lines, a receipt
// at one of five costs and an issue on every date, a reservation every tenth date. Measured:
// SetOnHandData on a card just loaded (every layer line made anew) and again on the same card
// (old layers dropped first), and the layers an issue is taken from (cost list with its
// netting, then first-in order). s_per_line stays flat when the time grows with the lines
// alone. Every case runs once untimed first: the first list of a size in the process touches
// its memory for the first time (about 70 MB of layer lines at 100 000 lines), which on a
// virtual machine costs milliseconds per megabyte and, as the large case runs a single
// iteration, would be counted in that case alone.
#include "BenchMain.h"
#include "CardHistory.h"

#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <benchmark/benchmark.h>

#include <memory>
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

void BM_FillList(benchmark::State& state)
{
    auto list = cardOf(int(state.range(0)));
    list->SetOnHandData();
    const auto layersOfIssue = [&list] {
        vx::StockWarnings warnings;
        TCostCollection costs(list->Count(), 1, list->pcDecimal, list->pcCtrlAcct, list->pcCode, list->pcStore);
        costs.FillList(*list, warnings);
        TDateCollection dates(costs.Count(), 1, list->pcDecimal, list->pcCtrlAcct, list->pcCode, list->pcStore);
        dates.FillList(costs, 99991231, true);
        return dates.Count();
    };
    int32_t layers = layersOfIssue();
    for (auto _ : state) {
        layers = layersOfIssue();
        benchmark::DoNotOptimize(layers);
    }
    state.counters["layers_left"] = double(layers);
    setPerLine(state);
}

BENCHMARK(BM_SetOnHandDataNewCard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetOnHandData)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace prod_det_bench

VXBENCH_MAIN(vxbench::libraryMain)
