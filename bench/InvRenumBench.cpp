// The series renumbering of 100, 1 000 and 3 000 sales invoices dated over 250 days, each
// with two lines on two of n/20 product cards and their two stock lines, a debt line of one
// of n/50 buyers and a journal header naming it, so that the cards, the buyers' debt cards
// and each day's journal grow with the books. One iteration renumbers every invoice of the
// year, one transaction each; the books are made anew, untimed, before each iteration, since
// a renumbered number no longer begins with a digit. s_per_invoice stays flat where the run
// grows with the invoices alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "sales/InvRenumRun.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace inv_renum_bench {

namespace {

constexpr int kDays = 250;

int32_t dayDate(int aDay) { return 20240101 + (aDay / 28) * 100 + aDay % 28; }

class RenumBooks {
public:
    explicit RenumBooks(int aInvoices)
    {
        vxbench::openInstallation(dir_.path());
        const int cards = std::max(10, aInvoices / 20);
        const int buyers = std::max(10, aInvoices / 50);
        TVexaBtrieve& invc = files_(dbINVC);
        invc.BeginTransaction();
        for (int i = 0; i < aInvoices; ++i) {
            const QByteArray number = QByteArray::number(i + 1).rightJustified(6, '0');
            const int32_t date = dayDate(i * kDays / aInvoices);
            const QByteArray buyer = "K" + QByteArray::number(i % buyers);
            invoice_header_record_type h{};
            h.InvCode.setRaw(number);
            h.Date = date;
            h.Status = 'I';
            h.Mode = 'I';
            h.Payee.Code.setRaw(buyer);
            vxbench::detail::insert(invc, &h);
            for (int k = 0; k < 2; ++k) {
                const QByteArray card = "P" + QByteArray::number((i + k) % cards);
                invoice_detail_record_type l{};
                l.InvCode = h.InvCode;
                l.LineNo = uint16_t(k);
                l.Item.CtrlAcct.setRaw("2010");
                l.Item.ProdCode.setRaw(card);
                l.Item.Store.setRaw("S");
                l.Item.Units = 1;
                vxbench::detail::insert(files_(dbINLN), &l);
                product_line_record_type s{};
                s.CtrlAcct = l.Item.CtrlAcct;
                s.ProdCode = l.Item.ProdCode;
                s.Store = l.Item.Store;
                s.Date = date;
                s._type = 'F';
                s.Units = 1;
                s.CustCode.setRaw(buyer);
                s.Doc.Db = dbINVC;
                s.Doc.Code = h.InvCode;
                vxbench::detail::insert(files_(dbPDLN), &s);
            }
            drcr_line_record_type d{};
            d._Type = 'D';
            d.CtrlAcct.setRaw("2410");
            d.Code.setRaw(buyer);
            d.Date = date;
            d.DB = 100000;
            d.Doc.Db = dbINVC;
            d.Doc.Code = h.InvCode;
            vxbench::detail::insert(files_(dbDCLN), &d);
            gl_trans_header_record_type g{};
            g.TransDate = date;
            g.Description[0].setText(QStringLiteral("Sąskaita ") + QString::fromLatin1(number) +
                                     QStringLiteral(" už prekes"));
            vxbench::detail::insert(files_(dbGLTH), &g);
        }
        invc.EndTransaction();
    }
    vx::InvoiceRenumberFiles files()
    {
        return {files_(dbINVC), files_(dbINLN), files_(dbPDLN), files_(dbDCLN), files_(dbGLTH)};
    }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_RenumberInvoices(benchmark::State& state)
{
    const int invoices = int(state.range(0));
    std::unique_ptr<RenumBooks> books;
    for (auto _ : state) {
        state.PauseTiming();
        books.reset();
        books = std::make_unique<RenumBooks>(invoices);
        state.ResumeTiming();
        const int done = vx::renumberInvoices(books->files(), {QStringLiteral("AB-"), 20240101, 20241231},
                                              [](const QString&) { return false; });
        if (done != invoices)
            state.SkipWithError("not every invoice was renumbered");
    }
    state.counters["s_per_invoice"] =
        benchmark::Counter(double(invoices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(invoices) + " invoices, " + std::to_string(std::max(10, invoices / 20)) +
                   " cards, " + std::to_string(std::max(10, invoices / 50)) + " buyers");
}

BENCHMARK(BM_RenumberInvoices)->Arg(100)->Arg(1000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace inv_renum_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
