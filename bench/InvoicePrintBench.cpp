// The invoice print from the shipped template with 10, 100 and 500 lines: the whole run of
// the dialog (placeholders found, the line block grown by copies of its last row with the
// formula texts below moved along, every line written, the formulas made live) up to the
// saved scratch workbook. s_per_line stays flat where the row copies and the formula moves
// do not grow with the square of the lines.
#include "CompanyGenerator.h"

#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "sales/Inv_Form.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/ShellOpen.h"
#include "shell/ShippedTemplates.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// A few header values and the name, units, price and amount of a line; the other
// placeholders print empty.
class BenchValues : public vx::InvoiceTemplateValues {
public:
    void StartRun(TInvcPrtForm&) override {}
    void HeaderValue(TInvcPrtForm& aForm, int n) override
    {
        aForm.tmpStr.clear();
        switch (n) {
        case 1:
            aForm.tmpStr = QStringLiteral("SF-1");
            break;
        case 15:
            aForm.tmpStr = QStringLiteral("UAB Pirkėjas");
            break;
        case 35:
            aForm.tmpNumber = 1210.0;
            aForm.tmpStr = QStringLiteral("1210");
            break;
        default:
            break;
        }
    }
    void LineValue(TInvcPrtForm& aForm, int n) override
    {
        const invoice_detail_record_type& l = aForm.P->Line;
        aForm.tmpStr.clear();
        switch (n) {
        case 27:
            aForm.tmpStr = l.Item.Name.text();
            break;
        case 29:
            aForm.tmpNumber = l.Item.Units;
            break;
        case 30:
            aForm.tmpNumber = l.UnitSale.Price / 100;
            break;
        case 31:
            aForm.tmpNumber = l.Item.Units * l.UnitSale.Price / 100;
            break;
        default:
            break;
        }
    }
};

class PrintBooks {
public:
    PrintBooks()
    {
        vxbench::openInstallation(dir_.path());
        SpoolFolder = dir_.path() + u'/';
        vx::setShellOpener([](const QString&) { return true; });
        if (!vx::layShippedTemplates(GeneralFolder).contains(QStringLiteral("Invoice.xlsx")))
            throw std::logic_error("the invoice template is not laid");
        for (db_type db : {dbINVC, dbINLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD, dbPDLN, dbMSG, dbPCHD}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
    }
    // The stored invoice of aLines lines, made once.
    int32_t invoice(int aLines)
    {
        if (const auto it = positions_.find(aLines); it != positions_.end())
            return it->second;
        invoice_header_record_type h{};
        h.InvCode.setRaw(QByteArray("SF-") + QByteArray::number(aLines));
        h.Date = 20240310;
        h.Status = invsPREPARED;
        h.InvType = invtVAT;
        h.Payee.Code.setRaw("PIRK");
        for (int i = 0; i < aLines; ++i) {
            invoice_detail_record_type l{};
            l.InvCode = h.InvCode;
            l.LineNo = uint16_t(i);
            l.Item.Name.setText(QStringLiteral("Prekė %1").arg(i + 1));
            l.Item.Units = 1 + i % 7;
            l.UnitSale.Price = 250;
            l.UnitSale.Revenue = 250;
            insert(dbINLN, &l, sizeof l);
        }
        return positions_[aLines] = insert(dbINVC, &h, sizeof h);
    }
    QString templateFile() const { return GeneralFolder + QStringLiteral("Invoice.xlsx"); }

private:
    int32_t insert(db_type aDb, const void* aRecord, size_t aSize)
    {
        TVexaBtrieve& f = *files_[aDb];
        std::memcpy(f.Data(), aRecord, aSize);
        f.InsertRecord();
        return f.Position();
    }

    QTemporaryDir dir_;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
    std::map<int, int32_t> positions_;
};

PrintBooks& books()
{
    static PrintBooks b;
    return b;
}

void BM_PrintInvoice(benchmark::State& state)
{
    PrintBooks& b = books();
    const int lines = int(state.range(0));
    const int32_t at = b.invoice(lines);
    QWidget owner;
    auto* form = new TInvcPrtForm(&owner);
    QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
    form->values = std::make_unique<BenchValues>();
    if (!form->ShowRecordAt(at)) {
        state.SkipWithError("the invoice is not shown");
        return;
    }
    const QString out = TempXlsFileName();
    for (auto _ : state) {
        form->PrintForm(form->Button(bbiEXCEL), b.templateFile());
    }
    // The template's block is one row: a workbook without every line is a failed run.
    if (!QFileInfo::exists(out) || vx::TemplateWorkbook(out).rowCount() < lines)
        state.SkipWithError("the workbook does not hold every line");
    state.counters["s_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintInvoice)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
