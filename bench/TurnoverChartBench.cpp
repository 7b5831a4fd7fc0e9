// Turnover by periods over twelve periods, and the chart of accounts with balances and with
// the used-accounts scan, on books of 10 000, 50 000 and 100 000 unposted journal lines over
// 500 accounts (the shared generator) with half as many debt lines. Both read the chart once
// and the lines once along the account key; the scan reads each file once in physical order.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/RTrbActv.h"
#include "ledger/RepChart.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace turnover_chart_bench {

namespace {

vxbench::BooksSize sizeOfLines(int aLines)
{
    return {.Accounts = 500, .Lines = aLines, .Customers = aLines / 16, .DebtLines = 8};
}

// The files are made after the installation: a file takes its folder when it is made. Each
// size's books serve every case of that size.
struct Books {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    vxbench::BooksMade made;
    std::unique_ptr<TVexaBtrieve> acct, gljl, glth, gltd;

    explicit Books(int aLines)
    {
        vxbench::openInstallation(dir->path());
        made = vxbench::generateBooks(sizeOfLines(aLines));
        for (auto [f, db] : {std::pair{&acct, dbACCT}, {&gljl, dbGLJL}, {&glth, dbGLTH}, {&gltd, dbGLTD}}) {
            *f = std::make_unique<TVexaBtrieve>(db);
            (*f)->Open();
        }
    }
    void enter() const
    {
        vx::setProgramRoot(dir->path());
        CompanyFolder = dir->path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir->path() + QStringLiteral("/GENERAL/");
    }
    vx::TrialBalanceFiles files() { return {acct.get(), gljl.get(), glth.get(), gltd.get()}; }
};

Books& booksOf(const benchmark::State& state)
{
    Books& b = vxbench::keptBooks<Books>(int(state.range(0)));
    b.enter();
    return b;
}

vxbench::BooksSize sizeOf(const benchmark::State& state) { return sizeOfLines(int(state.range(0))); }

void BM_TurnoverByPeriods(benchmark::State& state)
{
    const vxbench::BooksSize size = sizeOf(state);
    state.SetLabel(vxbench::describe(size) + ", periods 1 to 12, every row");
    Books& books = booksOf(state);
    vx::TurnoverRequest request = vx::turnoverDefaults(books.files(), PeriodDates, 20241231);
    request.FrPeriod = 1;
    request.ToPeriod = 12;
    request.Include = vx::repbal::IncludeRows::All;
    int taken = 0;
    for (auto _ : state) {
        const vx::Turnover t = vx::buildTurnover(books.files(), PeriodDates, request);
        TReportGrids grids;
        vx::fillTurnover(t, request, *books.acct, PeriodDates, grids);
        taken = t.Taken;
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    if (taken != books.made.Lines)
        state.SkipWithError("the turnover took another number of lines than were made");
    state.counters["lines"] = double(books.made.Lines);
}

void BM_ChartOfAccounts(benchmark::State& state)
{
    const bool used = state.range(1) != 0;
    const vxbench::BooksSize size = sizeOf(state);
    state.SetLabel(vxbench::describe(size) + (used ? ", used accounts" : ", balances"));
    Books& books = booksOf(state);
    vx::ChartRequest request = vx::chartDefaults(books.files(), 20241231);
    request.Balance = true;
    request.BalDate = used ? PeriodDates.BegDate : 20241231;
    request.Used = used;
    int printed = 0;
    for (auto _ : state) {
        const vx::Chart c = vx::buildChart(books.files(), PeriodDates, request);
        TReportGrids grids;
        printed = vx::fillChart(c, request, *books.acct, grids);
        benchmark::DoNotOptimize(printed);
    }
    if (printed == 0)
        state.SkipWithError("the chart printed nothing");
    state.counters["lines"] = double(books.made.Lines);
    state.counters["debt_lines"] = double(books.made.DebtLines);
    state.counters["rows"] = double(printed);
}

BENCHMARK(BM_TurnoverByPeriods)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartOfAccounts)->ArgsProduct({{10000, 50000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace turnover_chart_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
