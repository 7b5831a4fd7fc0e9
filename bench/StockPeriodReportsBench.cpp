// The stock movement and the stock requirement over a period, over 100, 1 000 and 10 000
// product cards of 50 stored lines each (25 receipts at one of five costs, 25 issues), through
// the record manager; the period takes the second half of the lines, the first half is the
// opening. Measured: the movement on the cost basis in code order, by document with its
// pre-pass and the re-reads by position, and the requirement in account order. s_per_card
// stays flat when the time grows with the cards alone.
#include "BenchMain.h"
#include "StockCards.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/StockMovement.h"
#include "stock/StockRequirement.h"

#include <benchmark/benchmark.h>

namespace stock_period_reports_bench {

namespace {

using vxbench::kLinesPerCard;
using vxbench::Store;
using vxbench::storeOf;

constexpr int32_t kFrom = 20240114, kTo = 20240131;

void counters(benchmark::State& state, int aReported)
{
    if (aReported != state.range(0))
        state.SkipWithError("not every card was reported");
    state.counters["lines"] = double(state.range(0) * kLinesPerCard);
    state.counters["s_per_card"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void movement(benchmark::State& state, vx::MovementSort aSort)
{
    Store& s = storeOf(int(state.range(0)));
    vx::StockMovementRequest r;
    r.Ranges = vx::prodRangeDefaults(*s.pdhd);
    r.From = kFrom;
    r.To = kTo;
    r.Sort = aSort;
    const vx::StockMovementFiles files{s.pdhd.get(), s.pdln.get(), s.acct.get()};
    int reported = 0;
    for (auto _ : state) {
        TReportGrids g;
        reported = vx::buildStockMovement(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    // By document a card is reported once for each of its documents: here each line has none,
    // so one entry per card.
    counters(state, reported);
}

void BM_StockMovementByCode(benchmark::State& state) { movement(state, vx::MovementSort::CodeStore); }
void BM_StockMovementByDocument(benchmark::State& state) { movement(state, vx::MovementSort::Document); }

void BM_StockRequirement(benchmark::State& state)
{
    Store& s = storeOf(int(state.range(0)));
    vx::StockRequirementRequest r;
    r.Ranges = vx::prodRangeDefaults(*s.pdhd);
    r.From = kFrom;
    r.To = kTo;
    const vx::StockRequirementFiles files{s.pdhd.get(), s.pdln.get(), s.acct.get()};
    int found = 0;
    for (auto _ : state) {
        TReportGrids g;
        found = vx::buildStockRequirement(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    counters(state, found);
}

BENCHMARK(BM_StockMovementByCode)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockMovementByDocument)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockRequirement)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace stock_period_reports_bench

VXBENCH_MAIN(vxbench::libraryMain)
