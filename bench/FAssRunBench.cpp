// The monthly depreciation run over 500, 5 000 and 20 000 assets with five years of
// monthly lines each (January 2020 to December 2024), run for December 2024: every other
// asset by the formula B10/60 (its rows read from its sixty stored lines), the others by
// their fixed amounts, each December line rewritten with a new amount and the collective
// entry collected. Each run's transaction is rolled back, so every iteration finds the same
// lines. s_per_asset stays flat where the time grows with the assets alone.
#include "BenchMain.h"
#include "AssetRegister.h"

#include "assets/FAssRun.h"
#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace f_ass_run_bench {

namespace {

constexpr int32_t kRunDate = 20241231;
constexpr int kYears = 5;

vxbench::AssetRegister& booksOf(int aAssets)
{
    return vxbench::assetRegister(
        aAssets,
        [](int i, fixed_assets_header_record_type& c) {
            c.ControlAccount.setRaw(i % 2 ? "1201" : "1202");
            c.PrchDate = c.StartDate = 20200115;
            c.EndDate = 20291231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            c.FirstSume = c.MonthDepr = 100 * 10000;
            if (i % 2 == 0)
                c.FormulaCode.setRaw("TIES");
            c.DBAccount.setRaw("6120");
            c.CRAccount.setRaw(i % 3 ? "1209" : "1208");
        },
        // December's amount differs from the run's.
        {2020, kYears * 12, 99 * 10000},
        [] {
            TVexaBtrieve wded(dbWDED);
            wded.Open();
            deduction_record_type formula{};
            formula.Code.setRaw("TIES");
            formula.Formulas[0].setRaw("B10/60");
            std::memcpy(wded.Data(), &formula, sizeof formula);
            wded.InsertRecord();
        });
}

// A run whose transaction never commits: the lines stay as generated.
class RolledBack : public vx::RunTransaction {
public:
    explicit RolledBack(TBtrieve& aFile) : scope_(aFile) {}
    void Commit() override {}

private:
    vx::TransactionScope scope_;
};

void BM_DepreciationRun(benchmark::State& state)
{
    vxbench::AssetRegister& books = booksOf(int(state.range(0)));
    TVexaBtrieve fahd(dbFAHD), faln(dbFALN), wded(dbWDED);
    for (TVexaBtrieve* f : {&fahd, &faln, &wded})
        f->Open();
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& aFile) { return std::make_unique<RolledBack>(aFile); };
    for (auto _ : state) {
        const vx::fa::RunResult r = vx::fa::runDepreciation({kRunDate, true, true}, {fahd, faln, wded}, hooks);
        if (!r.LinesWritten || !r.Proposal || r.Proposal->Lines.size() != 3)
            state.SkipWithError("the run wrote no line or proposed another entry");
        benchmark::DoNotOptimize(r.Proposal->Lines.size());
    }
    state.SetLabel(books.label());
    state.counters["s_per_asset"] = benchmark::Counter(double(books.assets()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_DepreciationRun)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace f_ass_run_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
