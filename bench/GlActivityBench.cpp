// The account activity report over books of 10 000, 50 000 and 100 000 unposted lines on 500
// accounts (the shared generator), for the whole year, read as its report run reads them (from
// one snapshot of the store): one detail account that holds 200 lines of its own at every size,
// and the whole chart. The lines are read per account along the account key and a header only
// when its number changes, so the one account's report should not grow with the rest of the
// books and the full report should grow with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Gnrl_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "ledger/RepGlAct.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace gl_activity_bench {

namespace {

constexpr int kOwnLines = 200;
const QByteArray kOwnAccount = "1-0";

// A detail account below the first summary account with kOwnLines lines, each in an entry of
// its own against a generated account, dated over the year.
void addOwnAccount(const vxbench::BooksSize& aBooks, const vxbench::BooksMade& aMade)
{
    TVexaBtrieve acct(dbACCT), glth(dbGLTH), gltd(dbGLTD);
    for (TVexaBtrieve* f : {&acct, &glth, &gltd})
        f->Open();
    acct.BeginTransaction();
    account_record_type a{};
    a.Code.setRaw(kOwnAccount);
    a.Level = '2';
    a.Parent.setRaw("1");
    a.AccType = 'D';
    a.Group = 'T';
    vxbench::detail::insert(acct, &a);
    const QByteArray other = vxbench::detail::accountCode(aBooks, vxbench::detail::summaries(aBooks));
    for (int i = 0; i < kOwnLines; ++i) {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BZ");
        h.TransNo = aMade.Transactions + i + 1;
        h.TransDate = DMY2IntDate(uint16_t(i % 28 + 1), uint16_t(i % 12 + 1), 2024);
        h.Status = 'N';
        h.Mode = 'N';
        vxbench::detail::insert(glth, &h);
        const int32_t headerNo = static_cast<const gl_trans_header_record_type*>(glth.Data())->HeaderNo;
        for (const QByteArray& code : {kOwnAccount, other}) {
            trans_detail_record_type d{};
            d.HeaderNo = headerNo;
            d.Account.setRaw(code);
            d.Status = 'N';
            (code == kOwnAccount ? d.Bal.Debit : d.Bal.Credit) = int64_t(i + 1) * 10000;
            vxbench::detail::insert(gltd, &d);
        }
    }
    acct.EndTransaction();
}

void BM_GlActivity(benchmark::State& state)
{
    const bool oneAccount = state.range(1) != 0;
    const vxbench::BooksSize books{.Accounts = 500, .Lines = int(state.range(0))};
    state.SetLabel(vxbench::describe(books) +
                   (oneAccount ? ", one account of " + std::to_string(kOwnLines) + " lines" : ", every account"));
    auto dir = std::make_unique<QTemporaryDir>();
    vxbench::openInstallation(dir->path());
    const vxbench::BooksMade made = vxbench::generateBooks(books);
    addOwnAccount(books, made);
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
        request.FrAcct = request.ToAcct = QString::fromLatin1(kOwnAccount);
    const vx::GlActivityScope scope = vx::glActivityScope(files, PeriodDates, request);
    int printed = 0;
    int rows = 0;
    for (auto _ : state) {
        TReportGrids grids;
        vx::ReadSnapshot snapshot;
        printed = vx::buildGlActivity(files, PeriodDates, request, scope, grids).Printed;
        rows = grids.sgReportLines.RowCount();
        benchmark::DoNotOptimize(rows);
    }
    if (printed == 0 || (oneAccount && printed != 1))
        state.SkipWithError("the report printed another number of accounts than asked");
    state.counters["lines"] = double(made.Lines + 2 * kOwnLines);
    state.counters["accounts"] = double(printed);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GlActivity)
    ->ArgsProduct({{10000, 50000, 100000}, {1, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gl_activity_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
