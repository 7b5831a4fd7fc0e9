// The journal reports over the shared generator's books (500 accounts): the general journal
// of a whole year in date order at 10 000, 50 000 and 100 000 lines, and the opening balance
// of a cash book on the last day of one, three and five years of 20 000 lines each (every
// line unposted, so that each one of the account's lines is read with its header).
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "ledger/RepAccGl.h"
#include "ledger/RepGlJrn.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace journal_report_bench {

namespace {

struct Books {
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TVexaBtrieve> Accounts, Journals, Headers, Lines;
    vx::LedgerReportFiles files() const { return {Accounts.get(), Journals.get(), Headers.get(), Lines.get()}; }
};

Books openBooks(const vxbench::BooksSize& aSize)
{
    Books b;
    b.Dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(b.Dir->path());
    vxbench::openYears(aSize.Years);
    vxbench::generateBooks(aSize);
    b.Accounts = std::make_unique<TVexaBtrieve>(dbACCT);
    b.Journals = std::make_unique<TVexaBtrieve>(dbGLJL);
    b.Headers = std::make_unique<TVexaBtrieve>(dbGLTH);
    b.Lines = std::make_unique<TVexaBtrieve>(dbGLTD);
    for (TVexaBtrieve* f : {b.Accounts.get(), b.Journals.get(), b.Headers.get(), b.Lines.get()})
        f->Open();
    return b;
}

void BM_GeneralJournal(benchmark::State& state)
{
    const vxbench::BooksSize size{.Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(size));
    const Books books = openBooks(size);
    vx::GeneralJournalRequest r;
    r.Order = vx::JournalOrder::Date;
    r.FromJournal = r.ToJournal = QStringLiteral("BZ");
    r.FromDate = 20240101;
    r.ToDate = 20241231;
    int64_t rows = 0;
    for (auto _ : state) {
        TReportGrids grids;
        const int listed = vx::buildGeneralJournal(books.files(), r, grids);
        rows += grids.sgReportLines.RowCount();
        if (listed == 0)
            state.SkipWithError("nothing listed");
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(size.Lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeneralJournal)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CashBookOpening(benchmark::State& state)
{
    const int years = int(state.range(0));
    const vxbench::BooksSize size{.Lines = 20000 * years, .Years = years};
    state.SetLabel(vxbench::describe(size));
    const Books books = openBooks(size);
    const QString cash = QString::fromLatin1(vxbench::detail::accountCode(size, vxbench::detail::summaries(size)));
    const int32_t lastDay = 20231231 + 10000 * years;
    for (auto _ : state) {
        const vx::DrCr x = vx::accountRangeOpening(books.files(), PeriodDates, cash, cash, QStringLiteral("BZ"),
                                                   QStringLiteral("BZ"), lastDay);
        benchmark::DoNotOptimize(x);
    }
}
// A fixed count: the library would call the case again with more iterations, and so make its
// books again, until the time were long enough.
BENCHMARK(BM_CashBookOpening)->Arg(1)->Arg(3)->Arg(5)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace journal_report_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
