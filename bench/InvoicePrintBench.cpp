// The invoice print from the shipped template with 10, 100 and 500 lines: the whole run of
// the dialog (placeholders found, the line block grown by copies of its last row with the
// formula texts below moved along, every line written, the formulas made live) up to the
// saved scratch workbook. s_per_line stays flat where the row copies and the formula moves
// do not grow with the square of the lines. The second run prints every placeholder with
// the program's own values for an issued invoice whose every line has its card, its
// receipt and its issue, so each line's acquisition is looked up in the stock lines.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/DocumentFile.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/SysUtils.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "sales/Inv_Form.h"
#include "sales/Inv_FormFields.h"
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

namespace invoice_print_bench {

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
        for (db_type db : {dbINVC, dbINLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD, dbPDLN, dbMSG, dbPCHD, dbRATE}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
        // The currency texts convert at the invoice date's rate.
        currency_rates_record_type rate{};
        rate.Date = 20240310;
        rate.Origin[0].Picture.setRaw("EUR");
        rate.Origin[0].Rate2015 = 1;
        insert(dbRATE, &rate, sizeof rate);
    }
    // The stored invoice of aLines lines, made once; aStocked: issued, every line with its
    // card, a receipt and the invoice's issue.
    int32_t invoice(int aLines, bool aStocked = false)
    {
        const int id = aStocked ? -aLines : aLines;
        if (const auto it = positions_.find(id); it != positions_.end())
            return it->second;
        invoice_header_record_type h{};
        h.InvCode.setRaw(QByteArray(aStocked ? "SK-" : "SF-") + QByteArray::number(aLines));
        h.Date = 20240310;
        h.Status = aStocked ? invsISSUED : invsPREPARED;
        h.Currency.setRaw("EUR");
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
            l.UnitSale.Tax.Code.setRaw(i % 3 == 0 ? "PVM9" : "PVM21");
            l.UnitSale.Tax.Amnt = i % 3 == 0 ? 22.5 : 52.5;
            if (aStocked)
                stock(h, l, i);
            insert(dbINLN, &l, sizeof l);
        }
        return positions_[id] = insert(dbINVC, &h, sizeof h);
    }
    // Every placeholder: the header ones eight to a row, the line ones in the row below.
    QString fullTemplate()
    {
        const QString file = dir_.path() + QStringLiteral("/Visi.xlsx");
        vx::Workbook book;
        int k = 0, col = 1;
        for (int n = 1; n <= vx::kInvoiceFieldCount; ++n)
            if (!vx::IsInvoiceLineField(n)) {
                book.writeValue(1 + k / 8, 1 + k % 8, vx::CellValue(vx::InvoiceFieldCode(n)));
                ++k;
            }
        for (int n = 1; n <= vx::kInvoiceFieldCount; ++n)
            if (vx::IsInvoiceLineField(n))
                book.writeValue(3 + k / 8, col++, vx::CellValue(vx::InvoiceFieldCode(n)));
        book.save(file);
        return file;
    }
    QString templateFile() const { return GeneralFolder + QStringLiteral("Invoice.xlsx"); }

private:
    void stock(const invoice_header_record_type& h, invoice_detail_record_type& l, int i)
    {
        product_header_record_type c{};
        c.CtrlAcct.setRaw("2010");
        c.ProdCode.setRaw(QByteArray(h.InvCode.raw()) + '-' + QByteArray::number(i));
        c.Store.setRaw("S");
        c.SaleMethod = 'F';
        c.Assembly = 'N';
        c.Weight = 0.5;
        c.UnitSalePrice = 300;
        insert(dbPDHD, &c, sizeof c);
        l.Item.CtrlAcct = c.CtrlAcct;
        l.Item.ProdCode = c.ProdCode;
        l.Item.Store = c.Store;
        for (const char kind : {'+', 'F'}) {
            product_line_record_type m{};
            m.CtrlAcct = c.CtrlAcct;
            m.ProdCode = c.ProdCode;
            m.Store = c.Store;
            m._type = kind;
            m.Date = kind == '+' ? 20240301 : h.Date;
            m.flDate = 20240301;
            m.Cost = 150;
            m.Units = kind == '+' ? 10 : -l.Item.Units;
            m.Doc.Db = kind == '+' ? uint8_t(dbPCHD) : uint8_t(dbINVC);
            m.Doc.Code.setRaw(kind == '+' ? QByteArray("PIR-1") : h.InvCode.raw());
            insert(dbPDLN, &m, sizeof m);
        }
    }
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
    const QString out = DocumentFileName(QStringLiteral("Sąskaita ") + form->CurInvc().InvCode.text().trimmed(), QStringLiteral("xlsx"));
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

void BM_PrintEveryPlaceholder(benchmark::State& state)
{
    PrintBooks& b = books();
    const int lines = int(state.range(0));
    const int32_t at = b.invoice(lines, true);
    const QString form = b.fullTemplate();
    QWidget owner;
    auto* dialog = new TInvcPrtForm(&owner);
    QCoreApplication::sendPostedEvents(dialog, WM_AFTERCREATE);
    dialog->values = vx::makeInvoicePrintValues();
    if (!dialog->ShowRecordAt(at)) {
        state.SkipWithError("the invoice is not shown");
        return;
    }
    const QString out = DocumentFileName(QStringLiteral("Sąskaita ") + dialog->CurInvc().InvCode.text().trimmed(), QStringLiteral("xlsx"));
    for (auto _ : state)
        dialog->PrintForm(dialog->Button(bbiEXCEL), form);
    if (!QFileInfo::exists(out) || vx::TemplateWorkbook(out).rowCount() < lines)
        state.SkipWithError("the workbook does not hold every line");
    state.counters["s_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintEveryPlaceholder)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace invoice_print_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
