// The fixed-asset list over 2 000, 10 000 and 20 000 assets of 200 persons on four control
// accounts, each with two years of monthly lines (2023 and 2024), reported at 30 June 2024:
// grouped by account and grouped by person. s_per_asset stays flat where the time grows with
// the assets alone.
#include "BenchMain.h"
#include "AssetRegister.h"

#include "assets/Fass_PrtReport.h"
#include "data/Acct_Dat.h"
#include "data/FAss_Dat.h"
#include "data/ReadSnapshot.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace f_ass_list_bench {

namespace {

// Asset i goes to person i % 200 and account i % 4. As 4 divides 200, each person's assets all lie
// on one account: P5 holds assets 5, 205, 405 and so on, all on 1201.
constexpr int kPersons = 200;
constexpr int kAccounts = 4;

vxbench::AssetRegister& booksOf(int aAssets)
{
    return vxbench::assetRegister(
        aAssets,
        [](int i, fixed_assets_header_record_type& c) {
            c.ControlAccount.setRaw(QByteArray("120") + QByteArray::number(i % kAccounts));
            c.ItemName.setRaw(QByteArray("Turtas ") + QByteArray::number(i));
            c.PersonCode.setRaw(QByteArray("P") + QByteArray::number(i % kPersons));
            c.PersonName.setRaw(QByteArray("Asmuo ") + QByteArray::number(i % kPersons));
            // Bought after the report's first date and ending after its last, so that no asset
            // falls outside the reported period.
            c.PrchDate = c.StartDate = 20230115;
            c.EndDate = 20271231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            // Every tenth asset gets the other mode. The list must still show it, since runList
            // compares the listed count with all the assets.
            c.Mode = i % 10 ? 'T' : '*';
        },
        {2023, 24, 100 * 10000},
        [] {
            // Adds the accounts 1200 to 1203, the same codes that the assets above carry as their
            // control accounts.
            TVexaBtrieve acct(dbACCT);
            acct.Open();
            for (int a = 0; a < kAccounts; ++a) {
                account_record_type r{};
                r.Code.setRaw(QByteArray("120") + QByteArray::number(a));
                r.Name.setRaw(QByteArray("Turto grupe ") + QByteArray::number(a));
                r.Level = '1';
                r.AccType = 'D';
                r.Group = 'T';
                std::memcpy(acct.Data(), &r, sizeof r);
                acct.InsertRecord();
            }
        });
}

void runList(benchmark::State& state, vx::fa::ListSort aSort)
{
    vxbench::AssetRegister& books = booksOf(int(state.range(0)));
    TVexaBtrieve fahd(dbFAHD), faln(dbFALN), acct(dbACCT);
    for (TVexaBtrieve* f : {&fahd, &faln, &acct})
        f->Open();
    vx::fa::ListRequest r;
    // Upper bounds that sort after codes such as 1203 and P199; the lower bounds keep their
    // defaults.
    r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
    r.FrDate = 20230101;
    // The stored lines run on to December 2024, so 18 of each asset's 24 months fall within the
    // report and six lie after it.
    r.Date = 20240630;
    r.Sort = aSort;
    for (auto _ : state) {
        // Fresh grids for each iteration, so rows do not pile up from one pass to the next; making
        // and freeing them is part of the measured time.
        TReportGrids grids;
        // Under one read snapshot, as the report dialog builds it.
        const vx::ReadSnapshot snapshot;
        const int listed = vx::fa::buildAssetList(r, {fahd, faln, acct}, grids, {});
        if (listed != books.assets())
            state.SkipWithError("the list left assets out");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    state.SetLabel(books.label());
    // The inverted rate is time divided by assets times iterations: 10 passes over 2 000 assets in
    // one second give 0.00005.
    state.counters["s_per_asset"] = benchmark::Counter(double(books.assets()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_AssetListByAccount(benchmark::State& state) { runList(state, vx::fa::ListSort::Account); }
void BM_AssetListByPerson(benchmark::State& state) { runList(state, vx::fa::ListSort::Person); }

}  // namespace

BENCHMARK(BM_AssetListByAccount)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetListByPerson)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace f_ass_list_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
