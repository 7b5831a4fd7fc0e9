// The account activity report over books of 10 000, 50 000 and 100 000 unposted lines on 500
// accounts (the shared generator), for the whole year: one detail account, and the whole
// chart. The lines are read per account along the account key and a header only when its
// number changes, so one account's report should not grow with the rest of the books and
// the full report should grow with the lines alone.
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/RepGlAct.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_GlActivity(benchmark::State& state)
{
    const bool oneAccount = state.range(1) != 0;
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books) + (oneAccount ? ", one account" : ", every account"));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    vx::GlActivityFiles files;
    files.Accounts = &acct;
    files.Journals = &gljl;
    files.Headers = &glth;
    files.Lines = &gltd;
    vx::GlActivityRequest request = vx::glActivityDefaults(files, PeriodDates, 20241231);
    request.From = 20240101;
    request.To = 20241231;
    if (oneAccount)
        request.ToAcct = request.FrAcct;
    const vx::GlActivityScope scope = vx::glActivityScope(files, PeriodDates, request);
    int printed = 0;
    int rows = 0;
    for (auto _ : state) {
        TReportGrids grids;
        printed = vx::buildGlActivity(files, PeriodDates, request, scope, grids).Printed;
        rows = grids.sgReportLines.RowCount();
        benchmark::DoNotOptimize(rows);
    }
    if (printed == 0 || (oneAccount && printed != 1))
        state.SkipWithError("the report printed another number of accounts than asked");
    state.counters["lines"] = double(made.Lines);
    state.counters["accounts"] = double(printed);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GlActivity)
    ->ArgsProduct({{10000, 50000, 100000}, {1, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
