// The fixed-asset list over 2 000, 10 000 and 20 000 assets of 200 persons on four control
// accounts, each with two years of monthly lines (2023 and 2024), reported at 30 June 2024:
// grouped by account and grouped by person. s_per_asset stays flat where the time grows with
// the assets alone.
#include "CompanyGenerator.h"

#include "assets/Fass_PrtReport.h"
#include "data/Acct_Dat.h"
#include "data/FAss_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kPersons = 200;
constexpr int kAccounts = 4;

class AssetBooks {
public:
    explicit AssetBooks(int aAssets) : assets_(aAssets)
    {
        vxbench::openInstallation(dir_.path());
        TVexaBtrieve fahd(dbFAHD), faln(dbFALN), acct(dbACCT);
        for (TVexaBtrieve* f : {&fahd, &faln, &acct})
            f->Open();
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
        faln.BeginTransaction();
        for (int i = 0; i < aAssets; ++i) {
            fixed_assets_header_record_type c{};
            c.ControlAccount.setRaw(QByteArray("120") + QByteArray::number(i % kAccounts));
            c.Code.setRaw(QByteArray("IT") + QByteArray::number(i));
            c.ItemName.setRaw(QByteArray("Turtas ") + QByteArray::number(i));
            c.PersonCode.setRaw(QByteArray("P") + QByteArray::number(i % kPersons));
            c.PersonName.setRaw(QByteArray("Asmuo ") + QByteArray::number(i % kPersons));
            c.PrchDate = c.StartDate = 20230115;
            c.EndDate = 20271231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            c.Mode = i % 10 ? 'T' : '*';
            std::memcpy(fahd.Data(), &c, sizeof c);
            fahd.InsertRecord();
            for (int m = 0; m < 24; ++m) {
                fixed_assets_line_record_type l{};
                l.Code = c.Code;
                l.Year = uint16_t(2023 + m / 12);
                l.Month = uint16_t(m % 12 + 1);
                l.Depreciation = 100 * 10000;
                std::memcpy(faln.Data(), &l, sizeof l);
                faln.InsertRecord();
            }
        }
        faln.EndTransaction();
        label_ = std::to_string(aAssets) + " assets of " + std::to_string(kPersons) + " persons x 24 lines";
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

void runList(benchmark::State& state, vx::fa::ListSort aSort)
{
    AssetBooks& books = booksOf(int(state.range(0)));
    TVexaBtrieve fahd(dbFAHD), faln(dbFALN), acct(dbACCT);
    for (TVexaBtrieve* f : {&fahd, &faln, &acct})
        f->Open();
    vx::fa::ListRequest r;
    r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
    r.FrDate = 20230101;
    r.Date = 20240630;
    r.Sort = aSort;
    for (auto _ : state) {
        TReportGrids grids;
        const int listed = vx::fa::buildAssetList(r, {fahd, faln, acct}, grids, {});
        if (listed != books.assets())
            state.SkipWithError("the list left assets out");
        benchmark::DoNotOptimize(grids.sgReportLines.RowCount());
    }
    state.SetLabel(books.label());
    state.counters["s_per_asset"] = benchmark::Counter(double(books.assets()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_AssetListByAccount(benchmark::State& state) { runList(state, vx::fa::ListSort::Account); }
void BM_AssetListByPerson(benchmark::State& state) { runList(state, vx::fa::ListSort::Person); }

}  // namespace

BENCHMARK(BM_AssetListByAccount)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetListByPerson)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
