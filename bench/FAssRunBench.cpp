// The monthly depreciation run over 1 000, 10 000 and 50 000 assets with five years of
// monthly lines each (January 2020 to December 2024), run for December 2024: every other
// asset by the formula B10/60 (its rows read from its sixty stored lines), the others by
// their fixed amounts, each December line rewritten with a new amount and the collective
// entry collected. Each run's transaction is rolled back, so every iteration finds the same
// lines. s_per_asset stays flat where the time grows with the assets alone.
#include "CompanyGenerator.h"

#include "assets/FAssRun.h"
#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int32_t kRunDate = 20241231;
constexpr int kYears = 5;

class AssetBooks {
public:
    explicit AssetBooks(int aAssets) : assets_(aAssets)
    {
        vxbench::openInstallation(dir_.path());
        TVexaBtrieve fahd(dbFAHD), faln(dbFALN), wded(dbWDED);
        for (TVexaBtrieve* f : {&fahd, &faln, &wded})
            f->Open();
        faln.BeginTransaction();
        deduction_record_type formula{};
        formula.Code.setRaw("TIES");
        formula.Formulas[0].setRaw("B10/60");
        std::memcpy(wded.Data(), &formula, sizeof formula);
        wded.InsertRecord();
        for (int i = 0; i < aAssets; ++i) {
            fixed_assets_header_record_type c{};
            c.ControlAccount.setRaw(i % 2 ? "1201" : "1202");
            c.Code.setRaw(QByteArray("IT") + QByteArray::number(i));
            c.PrchDate = c.StartDate = 20200115;
            c.EndDate = 20291231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            c.FirstSume = c.MonthDepr = 100 * 10000;
            if (i % 2 == 0)
                c.FormulaCode.setRaw("TIES");
            c.DBAccount.setRaw("6120");
            c.CRAccount.setRaw(i % 3 ? "1209" : "1208");
            c.Mode = 'T';
            std::memcpy(fahd.Data(), &c, sizeof c);
            fahd.InsertRecord();
            for (int m = 0; m < kYears * 12; ++m) {
                fixed_assets_line_record_type l{};
                l.Code = c.Code;
                l.Year = uint16_t(2020 + m / 12);
                l.Month = uint16_t(m % 12 + 1);
                l.Depreciation = 99 * 10000;  // December's differs from the run's amount
                std::memcpy(faln.Data(), &l, sizeof l);
                faln.InsertRecord();
            }
        }
        faln.EndTransaction();
        label_ = std::to_string(aAssets) + " assets x " + std::to_string(kYears * 12) + " lines";
    }
    void enter() const
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    const std::string& label() const { return label_; }
    int assets() const { return assets_; }

private:
    QTemporaryDir dir_;
    std::string label_;
    int assets_ = 0;
};

AssetBooks& booksOf(int aAssets)
{
    static std::map<int, std::unique_ptr<AssetBooks>> books;
    auto& b = books[aAssets];
    if (!b)
        b = std::make_unique<AssetBooks>(aAssets);
    b->enter();
    return *b;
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
    AssetBooks& books = booksOf(int(state.range(0)));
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

BENCHMARK(BM_DepreciationRun)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
