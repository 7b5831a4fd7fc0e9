// The shared generator itself: the books of 10 000, 50 000 and 100 000 lines over 500
// accounts with 200 customers of 8 debt lines, written through the record manager; the
// time to make the data every other benchmark of the ledger and the debts stands on.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace generator_bench {

namespace {

void BM_GenerateBooks(benchmark::State& state)
{
    const vxbench::BooksSize books{.Lines = int(state.range(0)), .Customers = 200};
    state.SetLabel(vxbench::describe(books));
    int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        vxbench::openInstallation(dir->path());
        state.ResumeTiming();
        const vxbench::BooksMade made = vxbench::generateBooks(books);
        lines += made.Lines + made.DebtLines;
        state.PauseTiming();
        if (made.Lines != books.Lines)
            state.SkipWithError("the generator made another number of lines");
        dir.reset();
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateBooks)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace generator_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
