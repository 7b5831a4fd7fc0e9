// The purchase print from the shipped template with 10, 100 and 1 000 lines, through the
// purchase dialog up to the saved scratch workbook: placeholders named and filled, the line
// row copied once per further line and every line written. Every line has its product
// card, so the weights are read too. s_per_line stays flat where the row copies do not
// grow with the square of the lines.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/DocumentFile.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "purchases/PrchForm.h"
#include "shell/Messages.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"

#include <QApplication>
#include <QToolButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

namespace purchase_print_bench {

namespace {

class PurchaseBooks {
public:
    PurchaseBooks()
    {
        vxbench::openInstallation(dir_.path());
        SpoolFolder = dir_.path() + u'/';
        vx::setShellOpener([](const QString&) { return true; });
        if (!vx::layShippedTemplates(GeneralFolder).contains(QStringLiteral("Purchase.xlsx")))
            throw std::logic_error("the purchase template is not laid");
    }
    // The stored purchase of aLines lines, made once.
    int32_t purchase(int aLines)
    {
        if (const auto it = positions_.find(aLines); it != positions_.end())
            return it->second;
        purchase_header_record_type h{};
        h.PrchCode.setRaw("PS-" + QByteArray::number(aLines));
        h.Date = 20240310;
        h.Status = 'G';
        h.From.Code.setRaw("TIEK");
        h.Tax.Code.setRaw("PVM21");
        h.Tax.Mode = 'P';
        for (int i = 0; i < aLines; ++i) {
            product_header_record_type c{};
            c.CtrlAcct.setRaw("2010");
            c.ProdCode.setRaw(h.PrchCode.raw() + '-' + QByteArray::number(i));
            c.Store.setRaw("S");
            c.Weight = 0.5;
            c.Customs.WeightBrutto = 0.6;
            vxbench::detail::insert(files_(dbPDHD), &c);
            purchase_detail_record_type l{};
            l.PrchCode = h.PrchCode;
            l.LineNo = uint16_t(i + 1);
            l.ItemCtrlAcct = c.CtrlAcct;
            l.ItemProdCode = c.ProdCode;
            l.ItemStore = c.Store;
            l.ItemName.setText(QStringLiteral("Prekė %1").arg(i + 1));
            l.Quantity = 1 + i % 7;
            l.PrchPrice = 250;
            l.UnitCost = 250;
            l.iSAF.Tax.Code.setRaw(i % 3 == 0 ? "PVM9" : "PVM21");
            l.iSAF.Tax.Mode = 'P';
            l.iSAF.Tax.Amnt = i % 3 == 0 ? 2250 : 5250;
            vxbench::detail::insert(files_(dbPCLN), &l);
        }
        vxbench::detail::insert(files_(dbPCHD), &h);
        return positions_[aLines] = files_(dbPCHD).Position();
    }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
    std::map<int, int32_t> positions_;
};

PurchaseBooks& books()
{
    static PurchaseBooks b;
    return b;
}

void BM_PrintPurchase(benchmark::State& state)
{
    PurchaseBooks& b = books();
    const int lines = int(state.range(0));
    const int32_t at = b.purchase(lines);
    QWidget owner;
    auto* form = new TPrchPrtForm(&owner);
    QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
    if (!form->ShowRecordAt(at)) {
        state.SkipWithError("the purchase is not shown");
        return;
    }
    const QString out = DocumentFileName(QStringLiteral("Įsigijimo sąskaita ") + form->CurPcHd().PrchCode.text().trimmed(), QStringLiteral("xlsx"));
    for (auto _ : state)
        form->PrintForm(form->Button(bbiEXCEL), GeneralFolder + QStringLiteral("Purchase.xlsx"));
    if (!QFileInfo::exists(out) || vx::TemplateWorkbook(out).rowCount() < lines)
        state.SkipWithError("the workbook does not hold every line");
    state.counters["s_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintPurchase)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace purchase_print_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
