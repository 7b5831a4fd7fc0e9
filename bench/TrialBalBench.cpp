// The trial balance over books of 10 000, 50 000 and 100 000 unposted lines on 500 accounts
// (the shared generator), with its summary rows, for the whole year and the whole chart:
// one read of the chart and one of the lines along the account key, the header read when
// its number changes. The time per line should stay flat as the books grow.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "YearTrialBalance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace trial_bal_bench {

namespace {

void BM_TrialBalance(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    vxbench::YearTrialBalance report;
    int taken = 0;
    for (auto _ : state) {
        const vx::TrialBalance b = report.build();
        taken = b.Taken;
        benchmark::DoNotOptimize(b.Rows->Count());
    }
    if (taken != made.Lines)
        state.SkipWithError("the trial balance took another number of lines than were made");
    state.counters["lines"] = double(made.Lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(made.Lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TrialBalance)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace trial_bal_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
