// The fixed assets through the shipped inventory template over 100, 1 000 and 5 000 assets
// with two years of monthly lines each, reported at 30 June 2024: "Kodą" (one group) and "Po
// vieną" (a HEADER, FOOTER and page per asset). Each iteration opens the template afresh and
// fills it in memory, without saving. s_per_asset stays flat where the row copies grow with
// the assets alone.
#include "BenchMain.h"
#include "AssetRegister.h"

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

namespace f_ass_form_bench {

namespace {

vxbench::AssetRegister& booksOf(int aAssets)
{
    vxbench::AssetRegister& r = vxbench::assetRegister(
        aAssets,
        [](int i, fixed_assets_header_record_type& c) {
            c.ControlAccount.setRaw(i % 2 ? "1201" : "1202");
            c.ItemName.setRaw(QByteArray("Turtas ") + QByteArray::number(i));
            c.PrchDate = c.StartDate = 20230115;
            c.EndDate = 20271231;
            c.StartValue = int64_t(6000 + i % 100) * 10000;
            c.Units = 1;
        },
        {2023, 24, 100 * 10000}, [] { vx::layShippedTemplates(GeneralFolder); });
    return r;
}

void runForm(benchmark::State& state, vx::fa::FormSort aSort)
{
    vxbench::AssetRegister& books = booksOf(int(state.range(0)));
    const QString templateFile = GeneralFolder + QStringLiteral("FA_inventorizacija.xlsx");
    TVexaBtrieve fahd(dbFAHD), faln(dbFALN), acct(dbACCT), cust(dbCUST);
    for (TVexaBtrieve* f : {&fahd, &faln, &acct, &cust})
        f->Open();
    vx::fa::FormRequest r;
    r.ToAcct = r.ToCode = r.ToPerson = QStringLiteral("ZZZZZZZZZZ");
    r.FrDate = 20230101;
    r.Date = 20240630;
    r.Sort = aSort;
    for (auto _ : state) {
        vx::TemplateWorkbook book(templateFile);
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

}  // namespace f_ass_form_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
