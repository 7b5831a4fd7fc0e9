// The fixed assets through the shipped inventory template over 100, 1 000 and 5 000 assets
// with two years of monthly lines each, reported at 30 June 2024: "Kodą" (one group) and "Po
// vieną" (a HEADER, FOOTER and page per asset). Each iteration opens the template afresh and
// fills it in memory, without saving. s_per_asset stays flat where the row copies grow with
// the assets alone.
#include "CompanyGenerator.h"

#include "assets/FassFormReport.h"
#include "data/FAss_Dat.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/Run.h"
#include "shell/ShippedTemplates.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

class AssetBooks {
public:
    explicit AssetBooks(int aAssets) : assets_(aAssets)
    {
        vxbench::openInstallation(dir_.path());
        template_ = dir_.path() + QStringLiteral("/FA_inventorizacija.xlsx");
        vx::layShippedTemplates(dir_.path());
        TVexaBtrieve fahd(dbFAHD), faln(dbFALN);
        for (TVexaBtrieve* f : {&fahd, &faln})
            f->Open();
        faln.BeginTransaction();
        for (int i = 0; i < aAssets; ++i) {
            fixed_assets_header_record_type c{};
            c.ControlAccount.setRaw(i % 2 ? "1201" : "1202");
            c.Code.setRaw(QByteArray("IT") + QByteArray::number(i));
            c.ItemName.setRaw(QByteArray("Turtas ") + QByteArray::number(i));
            c.PrchDate = c.StartDate = 20230115;
            c.EndDate = 20271231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            c.Units = 1;
            c.Mode = 'T';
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
        label_ = std::to_string(aAssets) + " assets x 24 lines";
    }
    void enter() const
    {
        CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/");
        GeneralFolder = dir_.path() + QStringLiteral("/GENERAL/");
    }
    const QString& templateFile() const { return template_; }
    const std::string& label() const { return label_; }
    int assets() const { return assets_; }

private:
    QTemporaryDir dir_;
    QString template_;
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

void runForm(benchmark::State& state, vx::fa::FormSort aSort)
{
    AssetBooks& books = booksOf(int(state.range(0)));
    TVexaBtrieve fahd(dbFAHD), faln(dbFALN), acct(dbACCT), cust(dbCUST);
    for (TVexaBtrieve* f : {&fahd, &faln, &acct, &cust})
        f->Open();
    vx::fa::FormRequest r;
    r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
    r.FrDate = 20230101;
    r.Date = 20240630;
    r.Sort = aSort;
    for (auto _ : state) {
        vx::TemplateWorkbook book(books.templateFile());
        const int written = vx::fa::fillAssetTemplate(book, r, {fahd, faln, acct, cust}, {});
        if (written != books.assets())
            state.SkipWithError("the template left assets out");
        benchmark::DoNotOptimize(book.rowCount());
    }
    state.SetLabel(books.label());
    state.counters["s_per_asset"] = benchmark::Counter(double(books.assets()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_AssetTemplateByCode(benchmark::State& state) { runForm(state, vx::fa::FormSort::Code); }
void BM_AssetTemplateOneByOne(benchmark::State& state) { runForm(state, vx::fa::FormSort::One); }

}  // namespace

BENCHMARK(BM_AssetTemplateByCode)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetTemplateOneByOne)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
