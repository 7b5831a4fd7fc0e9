// The balance sheet and the income statement over books of 10 000, 50 000 and 100 000
// unposted lines on 500 accounts (the shared generator), at the end of the year, read as their
// report runs read them (from one snapshot of the store): one read of the chart and one of the
// lines each. The by-journals income statement over the same
// books spread on 5 and 20 journals reads the lines once too, so its time should not grow
// with the journals: only the printing is repeated per journal.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "ledger/RepBal.h"
#include "ledger/RepBalSh.h"
#include "ledger/RepIncome.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace balance_statements_bench {

namespace {

struct Books {
    explicit Books(int aLines, int aJournals = 1)
    {
        const vxbench::BooksSize size{.Accounts = 500, .Journals = aJournals, .Lines = aLines};
        label = vxbench::describe(size);
        vxbench::openInstallation(dir.path());
        made = vxbench::generateBooks(size);
        for (db_type db : {dbACCT, dbGLJL, dbGLTH, dbGLTD}) {
            files_.push_back(std::make_unique<TVexaBtrieve>(db));
            files_.back()->Open();
        }
        const vx::repbal::JournalRange whole = vx::repbal::journalRange(*files_[1], {}, {});
        first = whole.First;
        last = whole.Last;
    }
    vx::LedgerReportFiles files() { return {files_[0].get(), files_[1].get(), files_[2].get(), files_[3].get()}; }

    QTemporaryDir dir;
    std::string label;
    vxbench::BooksMade made;
    QString first, last;

private:
    std::vector<std::unique_ptr<TVexaBtrieve>> files_;
};

void report(benchmark::State& state, const Books& aBooks)
{
    state.SetLabel(aBooks.label);
    state.counters["lines"] = double(aBooks.made.Lines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(aBooks.made.Lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BalanceSheet(benchmark::State& state)
{
    Books books(int(state.range(0)));
    vx::BalanceSheetRequest request;
    request.Period = 12;
    request.FrJournal = books.first;
    request.ToJournal = books.last;
    int taken = 0;
    for (auto _ : state) {
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        taken = vx::buildBalanceSheet(books.files(), PeriodDates, request, grids).Taken;
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    if (taken != books.made.Lines)
        state.SkipWithError("the balance sheet took another number of lines than were made");
    report(state, books);
}
BENCHMARK(BM_BalanceSheet)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every generated line is on a summary account's detail; a quarter of the groups are P and
// a quarter d, so about half the lines enter the income statement.
void BM_IncomeStatement(benchmark::State& state)
{
    const int journals = int(state.range(1));
    Books books(int(state.range(0)), journals);
    vx::IncomeRequest request;
    request.From = 20241201;
    request.To = 20241231;
    request.FrJournal = books.first;
    request.ToJournal = books.last;
    request.ByJournals = journals > 1;
    int taken = 0;
    for (auto _ : state) {
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        taken = vx::buildIncomeStatement(books.files(), PeriodDates, request, grids).Taken;
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    if (taken == 0)
        state.SkipWithError("no line entered the income statement");
    report(state, books);
    state.counters["journals"] = journals;
    state.counters["taken"] = taken;
}
BENCHMARK(BM_IncomeStatement)
    ->ArgsProduct({{10000, 50000, 100000}, {1, 5, 20}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace balance_statements_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
