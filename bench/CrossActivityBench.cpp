// The account correspondence report over books of 10 000, 50 000 and 100 000 unposted lines
// on 500 accounts (the shared generator), for the whole year with "Visas": every account
// against every other of each entry, the summary accounts collecting what lies below them.
// The entries are read once along the status and date key; the lists are searched, never
// scanned, so the build should grow with the lines and the correspondences found.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/RepCrAct.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace cross_activity_bench {

namespace {

void BM_CrossActivity(benchmark::State& state)
{
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books) + ", \"Visas\"");
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    vx::CrossActivityFiles files;
    files.Accounts = &acct;
    files.Journals = &gljl;
    files.Headers = &glth;
    files.Lines = &gltd;
    vx::CrossActivityRequest request = vx::crossActivityDefaults(files, PeriodDates, 20241231);
    request.From = 20240101;
    request.To = 20241231;
    request.Include = vx::repbal::IncludeRows::All;
    const vx::CrossActivityScope scope = vx::crossActivityScope(files, PeriodDates, request);
    int counted = 0;
    int rows = 0;
    for (auto _ : state) {
        TReportGrids grids;
        counted = vx::buildCrossActivity(files, PeriodDates, request, scope, grids);
        rows = grids.sgReportLines.RowCount();
        benchmark::DoNotOptimize(rows);
    }
    if (counted == 0)
        state.SkipWithError("the report counted no account");
    state.counters["lines"] = double(made.Lines);
    state.counters["accounts"] = double(counted);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CrossActivity)->Arg(10000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace cross_activity_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
