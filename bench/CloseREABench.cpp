// The closing of income and expense accounts over books of 10 000, 50 000 and 100 000
// unposted lines on 500 accounts (the shared generator): one read of the chart, one of the
// lines along the account key with the header read when its number changes, and the three
// closing transactions, all in one write transaction. Each run is rolled back so that every
// iteration closes the same books. The time per line should stay flat as the books grow.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Vexa_DB.h"
#include "ledger/CloseREA.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace close_rea_bench {

namespace {

// The run's transaction, never committed: aborted when the run lets it go.
class RolledBack : public vx::RunTransaction {
public:
    explicit RolledBack(TBtrieve& aFile) : scope_(aFile) {}
    void Commit() override {}

private:
    vx::TransactionScope scope_;
};

void BM_CloseIncomeExpense(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    // Detail accounts of group N among the generated ones.
    const int n = vxbench::detail::summaries(books);
    const QByteArray summary = vxbench::detail::accountCode(books, n + 1);
    const QByteArray profit = vxbench::detail::accountCode(books, 2 * n + 1);
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& f) -> std::unique_ptr<vx::RunTransaction> {
        return std::make_unique<RolledBack>(f);
    };
    std::size_t written = 0;
    for (auto _ : state) {
        const vx::CloseREAResult r = vx::CloseIncomeExpense({"UZ", summary, profit, 20241231}, hooks);
        written = r.Headers.size();
    }
    if (written == 0)
        state.SkipWithError("the closing wrote no transaction");
    state.counters["lines"] = double(made.Lines);
    state.counters["lines_per_s"] = benchmark::Counter(double(made.Lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CloseIncomeExpense)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace close_rea_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
