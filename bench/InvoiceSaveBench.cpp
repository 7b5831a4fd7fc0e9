// The save of a sales invoice through its dialog, prepared to issued, with 10, 100 and 500
// lines on FIFO cards of 10 000 stock lines each (receipts at costs of their own on 250
// dates, each partly taken by an issue). The lines take ten cards in turn, so the 500-line
// invoice issues fifty lines from each card. One iteration is the whole save: the stock
// question answered Yes, every line issued from the card's oldest lots, the lines and the
// header rewritten. Between iterations, untimed, the invoice is saved back to prepared,
// which takes its issues off the cards again, so every save meets the same cards; the
// second run times that save back instead.
// s_per_line stays flat where the save grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "PeakMemory.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "sales/Inv_Dlg.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "stock/Prod_Det.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

namespace invoice_save_bench {

namespace {

constexpr int kCards = 10;
constexpr int kCardLines = 10000;
constexpr int kDates = 250;
constexpr int32_t kInvoiceDate = 20241015;
constexpr int kQuestionFlagsAt = 64;          // "DEFAULT INVOICE"
constexpr uint8_t kNoFollowUps = 4 | 16 | 32;  // no debt or journal question, both answered No
constexpr int kOwnCompanyAt = 18;             // "DEFAULT INVOICE": the company's own customer

int32_t dateOf(int aDay) { return 20240101 + (aDay / 28) * 100 + aDay % 28; }

QByteArray cardCode(int aCard) { return "P" + QByteArray::number(aCard); }

class SaleBooks {
public:
    SaleBooks()
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbINVC, dbINLN, dbWDED, dbGLTH, dbDCHD, dbDCLN, dbACCT, dbPDHD, dbPDLN, dbMSG, dbPCHD,
                           dbCUST})
            file(db);
        settings();
        TodayDate = kInvoiceDate;
        TVexaBtrieve& pdln = file(dbPDLN);
        pdln.BeginTransaction();
        for (const char* code : {"PIRK", "SAVAS"}) {
            customer_record_type c{};
            c.Code.setRaw(code);
            c.Name.setRaw(code);
            c._Register.setRaw(code[0] == 'P' ? "300" : "301");
            vxbench::detail::insert(file(dbCUST), &c);
        }
        deduction_record_type d{};
        d.Code.setRaw("PVM21");
        d.Name.setRaw("PVM21");
        d.Mode = 'P';
        d.Formulas[0].setRaw("A0*21%");
        vxbench::detail::insert(file(dbWDED), &d);
        for (int c = 0; c < kCards; ++c)
            card(c);
        pdln.EndTransaction();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

    // The prepared invoice of aLines lines, two units each, made once.
    int32_t invoice(int aLines)
    {
        if (const auto it = positions_.find(aLines); it != positions_.end())
            return it->second;
        invoice_header_record_type h{};
        h.InvCode.setRaw("SF-" + QByteArray::number(aLines));
        h.Date = kInvoiceDate;
        h.Status = invsPREPARED;
        h.Mode = invmNONE;
        h.InvType = invtVAT;
        h.Payee.Code.setRaw("PIRK");
        h.Customer.Code.setRaw("SAVAS");
        TVexaBtrieve& inln = file(dbINLN);
        inln.BeginTransaction();
        for (int i = 0; i < aLines; ++i) {
            invoice_detail_record_type l{};
            l.InvCode = h.InvCode;
            l.LineNo = uint16_t(i);
            l.Item.CtrlAcct.setRaw("2010");
            l.Item.ProdCode.setRaw(cardCode(i % kCards));
            l.Item.Store.setRaw("S1");
            l.decFlag = 1;
            l.Item.Name.setText(QStringLiteral("Prekė %1").arg(i + 1));
            l.Item.Units = 2;
            l.UnitSale.Price = 25000;
            l.UnitSale.Revenue = 25000;
            l.UnitSale.Tax.Code.setRaw("PVM21");
            l.UnitSale.Tax.Amnt = 5250;
            vxbench::detail::insert(inln, &l);
        }
        vxbench::detail::insert(file(dbINVC), &h);
        const int32_t at = file(dbINVC).Position();
        inln.EndTransaction();
        return positions_[aLines] = at;
    }

    int64_t stockLines() { return file(dbPDLN).RecordCount(); }

private:
    void settings()
    {
        vxbench::changeSettings("DEFAULT INVOICE", kQuestionFlagsAt + 1, [](QByteArray& r) {
            r.replace(kOwnCompanyAt, 10, QByteArray("SAVAS").leftJustified(10, '\0', true));
            r[kQuestionFlagsAt] = char(kNoFollowUps);
        });
    }
    // A FIFO card of kCardLines lines: lots of 10 received, 4 of each issued; 30 000 on hand.
    void card(int aCard)
    {
        product_header_record_type c{};
        c.CtrlAcct.setRaw("2010");
        c.ProdCode.setRaw(cardCode(aCard));
        c.Store.setRaw("S1");
        c.Name.setText(QStringLiteral("Prekė ") + QString::fromLatin1(cardCode(aCard)));
        c.SaleMethod = plFIFO_ISSUE;
        c.pType = 'P';
        c.Assembly = 'N';
        const int lots = kCardLines / 2;
        c.OnHandUnits = lots * 6;
        vxbench::detail::insert(file(dbPDHD), &c);
        for (int i = 0; i < lots; ++i) {
            const int32_t date = dateOf(i * kDates / lots);
            const double cost = 100 + i * 0.01;
            for (const char kind : {plRECEIPT, plFIFO_ISSUE}) {
                product_line_record_type l{};
                l.CtrlAcct = c.CtrlAcct;
                l.ProdCode = c.ProdCode;
                l.Store = c.Store;
                l._type = kind;
                l.Date = date;
                l.flDate = date;
                l.Units = kind == plRECEIPT ? 10 : 4;
                l.Cost = cost;
                vxbench::detail::insert(file(dbPDLN), &l);
            }
        }
    }

    QTemporaryDir dir_;
    vxbench::Files files_;
    std::map<int, int32_t> positions_;
};

SaleBooks& books()
{
    static SaleBooks b;
    return b;
}

// Edits the shown invoice to aStatus and saves it; true when the dialog is back to browsing.
bool save(TInvcForm* f, char aStatus)
{
    if (f->ldMode == ldLOOKUP)
        f->EditStart();
    if (f->ldMode != ldEDIT)
        return false;
    f->rgStatus->button(InvoiceLetterIndex(InvoiceStatuses, aStatus))->setChecked(true);
    f->ChangesPending = true;
    f->EditSave();
    return f->ldMode == ldLOOKUP;
}

// aTimeReversal: the save back to prepared is timed instead, the issue done untimed.
void run(benchmark::State& state, bool aTimeReversal)
{
    SaleBooks& b = books();
    const int lines = int(state.range(0));
    const int32_t at = b.invoice(lines);
    const int64_t before = b.stockLines();
    // Only the stock question is expected; anything else is a failed run.
    QStringList unexpected;
    vx::setMessageBoxAnswerer([&unexpected](const vx::MessageBoxRequest& r) {
        if (r.text == QStringLiteral("Ar nurašyti atsargas?"))
            return int(vx::mrYes);
        unexpected << r.text;
        return int(vx::mrNo);
    });
    QWidget owner;
    auto* form = new TInvcForm(&owner);
    QCoreApplication::sendPostedEvents(form, WM_AFTERCREATE);
    if (!form->ShowRecordAt(at)) {
        state.SkipWithError("the invoice is not shown");
        return;
    }
    int64_t moved = 0;
    for (auto _ : state) {
        if (aTimeReversal)
            state.PauseTiming();
        const bool saved = save(form, invsISSUED);
        if (!aTimeReversal)
            state.PauseTiming();
        TVexaBtrieve& invc = b.file(dbINVC);
        invc.GetDirect(at);
        const auto& h = *static_cast<const invoice_header_record_type*>(invc.Data());
        moved = b.stockLines() - before;
        if (!saved || h.Status != invsISSUED || h.Mode != invmISSUED) {
            const std::string text = ("the save did not reach issued: " + unexpected.join(u'|')).toStdString();
            state.SkipWithError(text.c_str());
            break;
        }
        if (moved < lines) {
            state.SkipWithError("the save issued fewer stock lines than the invoice has");
            break;
        }
        if (aTimeReversal)
            state.ResumeTiming();
        const bool back = save(form, invsPREPARED);
        if (aTimeReversal)
            state.PauseTiming();
        if (!back || b.stockLines() != before) {
            state.SkipWithError("saving back to prepared did not take the issues off");
            break;
        }
        state.ResumeTiming();
    }
    vx::setMessageBoxAnswerer({});
    if (!unexpected.isEmpty()) {
        const std::string text = ("unexpected message: " + unexpected.join(u'|')).toStdString();
        state.SkipWithError(text.c_str());
    }
    state.SetLabel(std::to_string(kCards) + " cards x " + std::to_string(kCardLines) + " stock lines, "
                   + std::to_string(moved) + " issue lines");
    state.counters["peak_MiB"] = vxbench::peakMiB();
    state.counters["s_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_SaveIssued(benchmark::State& state) { run(state, false); }
void BM_SaveBackToPrepared(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_SaveIssued)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBackToPrepared)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace invoice_save_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
