// The invoice-wide stock routines as a card's history grows: a FIFO card with 1 000, 10 000
// and 100 000 lines (receipts at costs of their own on 250 dates, each partly taken by an
// issue, and an earlier invoice's issues on the last date), stored through the record
// manager. Measured, each inside a transaction as a save runs it (aborted, so that every run
// meets the same card): the write-off of a line of 50 units, its move to a new store, and
// the reversal of the earlier invoice; and the write-off from a card whose receipts come at
// five costs only, each lot on a day of its own since 1990, so that the lots of one cost
// merge. s_per_line stays flat when the time
// grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "MedianRuns.h"
#include "data/DUtils.h"
#include "data/InvLines.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "stock/InvoiceStockForm.h"
#include "stock/ProdMove.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Off.h"
#include "stock/StockWarnings.h"
#include "stock/prod_del.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace invoice_stock_bench {

namespace {

constexpr int kDates = 250;

int32_t dateOf(int aDay) { return 20240101 + (aDay / 28) * 100 + aDay % 28; }

code_type codeOf(const char* aText)
{
    code_type c{};
    c.setRaw(aText);
    return c;
}

long_doc_type invoiceOf(const char* aCode)
{
    long_doc_type d{};
    d.Db = dbINVC;
    d.Code.setRaw(aCode);
    return d;
}

// The invoice as the routines see it: one line, the company's card and line files.
class BenchInvoice : public vx::InvoiceStockForm {
public:
    TInvCollection Lines{10, 10};
    TVexaBtrieve* Pdhd = nullptr;
    TVexaBtrieve* Pdln = nullptr;
    vx::StockWarnings Sink;

    TInvCollection& InvoiceLines() override { return Lines; }
    TVexaBtrieve* Btr(db_type aDb) const override { return aDb == dbPDHD ? Pdhd : aDb == dbPDLN ? Pdln : nullptr; }
    bool InTransaction() const override { return true; }
    void SelectLine(int32_t) override {}
    void SetDataLine(int32_t, invoice_detail_class_type&) override {}
    void SetDataLines() override {}
    void RecalcDiscount() override {}
    void RecalcTax() override {}
    void RecalcTotal() override {}
    vx::StockWarnings& Warnings() override { return Sink; }
};

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<TVexaBtrieve> pdhd, pdln;
    product_header_record_type card{};
    int lines = 0;
};

void insertLine(Store& s, char aKind, int32_t aDate, int32_t aUnits, double aCost, const char* aCust = "",
                const char* aDoc = "")
{
    product_line_record_type l{};
    l.CtrlAcct = s.card.CtrlAcct;
    l.ProdCode = s.card.ProdCode;
    l.Store = s.card.Store;
    l._type = aKind;
    l.Date = aDate;
    l.flDate = aDate;
    l.Units = aUnits;
    l.Cost = aCost;
    l.CustCode.setRaw(aCust);
    if (*aDoc)
        l.Doc = invoiceOf(aDoc);
    std::memcpy(s.pdln->Data(), &l, sizeof l);
    s.pdln->InsertRecord();
    ++s.lines;
}

// One store per size and number of costs (0: every lot a cost of its own), built on first
// use and kept for the run.
Store& storeOf(int aLines, int aCosts = 0)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& s = stores[{aLines, aCosts}];
    if (s)
        return *s;
    s = std::make_unique<Store>();
    vxbench::openInstallation(s->dir.path() + QStringLiteral("/I") + QString::number(aLines));
    s->pdhd = std::make_unique<TVexaBtrieve>(dbPDHD);
    s->pdln = std::make_unique<TVexaBtrieve>(dbPDLN);
    s->pdhd->Open();
    s->pdln->Open();
    product_header_record_type& c = s->card;
    c.CtrlAcct.setRaw("2010");
    c.ProdCode.setRaw("P1");
    c.Store.setRaw("S1");
    c.SaleMethod = plFIFO_ISSUE;
    c.pType = 'P';
    c.Assembly = 'N';
    s->pdln->BeginTransaction();
    std::memcpy(s->pdhd->Data(), &c, sizeof c);
    s->pdhd->InsertRecord();
    const int lots = (aLines - 4) / 2;
    for (int i = 0; i < lots; ++i) {
        const int32_t date = aCosts > 0 ? IncIntDate(19900101, i / aCosts, 0, 0) : dateOf(i * kDates / lots);
        const double cost = 100 + (aCosts > 0 ? i % aCosts : i) * 0.01;
        insertLine(*s, plRECEIPT, date, 10, cost);
        insertLine(*s, plFIFO_ISSUE, date, 4, cost);
    }
    for (int i = 0; i < 4; ++i)
        insertLine(*s, plFIFO_ISSUE, dateOf(kDates), 1, 100, "PIRK9", "S-R");
    s->pdln->EndTransaction();
    return *s;
}

enum class Routine { WriteOff, Move, Reversal };

void run(benchmark::State& state, Routine aRoutine, int aCosts = 0)
{
    Store& s = storeOf(int(state.range(0)), aCosts);
    const int32_t date = dateOf(kDates);
    for (auto _ : state) {
        state.PauseTiming();
        vxbench::evictProcessorCaches();
        state.ResumeTiming();
        BenchInvoice inv;
        inv.Pdhd = s.pdhd.get();
        inv.Pdln = s.pdln.get();
        invoice_detail_record_type l{};
        l.Item.CtrlAcct = s.card.CtrlAcct;
        l.Item.ProdCode = s.card.ProdCode;
        l.Item.Store = s.card.Store;
        l.Item.Units = aRoutine == Routine::Reversal ? 4 : 50;
        l.UnitSale.Price = 500;
        inv.Lines.Insert(std::make_unique<invoice_detail_class_type>(l));
        s.pdhd->BeginTransaction();  // as a save runs them
        switch (aRoutine) {
        case Routine::WriteOff:
            WriteOffInvoiceProducts(inv, date, codeOf("PIRK1"), invoiceOf("S-1"), true);
            break;
        case Routine::Move:
            MoveInvoiceProducts(inv, date, codeOf("S2"), codeOf(""), invoiceOf("S-1"), true, true);
            break;
        case Routine::Reversal:
            DeleteInvoiceProducts(inv, date, codeOf("PIRK9"), invoiceOf("S-R"), true);
            break;
        }
        s.pdhd->AbortTransaction();
        if (aRoutine != Routine::Reversal && aCosts == 0 && inv.Lines.Count() < 2)
            state.SkipWithError("the line was not split per lot");
        if (!inv.Sink.Empty())
            state.SkipWithError("the reversal found nothing");
    }
    state.counters["lines"] = double(s.lines);
    state.counters["s_per_line"] =
        benchmark::Counter(double(s.lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteOff(benchmark::State& state) { run(state, Routine::WriteOff); }
void BM_Move(benchmark::State& state) { run(state, Routine::Move); }
void BM_Reversal(benchmark::State& state) { run(state, Routine::Reversal); }
void BM_WriteOffFiveCosts(benchmark::State& state) { run(state, Routine::WriteOff, 5); }

// Every run starts after a write over the processor's caches, or the small cards would be
// timed from them run after run while the largest outgrows them; the median of several runs is
// reported: some 0.05 s of runs at 1 000 lines, 0.15 s at 10 000, one at the largest.
struct RoutineRuns {
    vxbench::SizeRuns Runs;
    double Seconds;
};
constexpr RoutineRuns kRoutineRuns[] = {{{1000, 7}, 0.05}, {{10000, 5}, 0.15}, {{100000, 3}, 0.01}};

[[maybe_unused]] const bool kRoutinesRegistered = vxbench::registerMedianCases(
    {{"BM_WriteOff", BM_WriteOff},
     {"BM_Move", BM_Move},
     {"BM_Reversal", BM_Reversal},
     {"BM_WriteOffFiveCosts", BM_WriteOffFiveCosts}},
    kRoutineRuns, [](benchmark::internal::Benchmark* b, const RoutineRuns& r) {
        b->MinTime(r.Seconds)->Unit(benchmark::kMillisecond);
    });

}  // namespace

}  // namespace invoice_stock_bench

VXBENCH_MAIN(vxbench::libraryMain)
