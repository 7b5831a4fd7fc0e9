// The movement margin and the sales with their acquisition documents over 1 000, 10 000 and
// 100 000 issue lines with their invoices, through the record manager: one card per ten
// issues, each card received once on a purchase, every issue made by an invoice of five
// lines of five cards, so that consecutive issues of a card read another invoice each time.
// Measured: the margin in code order, the sales in code order and in the acquisition order
// with its pre-pass. s_per_line stays flat when the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/MovementMargin.h"
#include "stock/Prod_Det.h"
#include "stock/SaleDocs.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace margin_sale_docs_bench {

namespace {

// Times two stock reports over books that are built once for each count of issues and then kept.
// The codes, dates and amounts in booksOf follow from loop counters alone, so a size gives the
// same records whenever it is built. Each benchmark gets its books before the timed loop, asks for
// the default card ranges between kFrom and kTo, and fills new grids in every iteration.
// Afterwards counters compares the report's return value with the number of cards made and turns
// the issue count into a time per line.
constexpr int kIssuesPerCard = 10, kLinesPerInvoice = 5;
constexpr int32_t kFrom = 20240201, kTo = 20240331;

struct Books {
    QTemporaryDir dir;
    std::unique_ptr<TVexaBtrieve> pdhd, pdln, invc, inln, pchd, wded;
    int cards = 0;
};

// The record's bytes are copied over the file's own buffer, so R has to be the record type of
// aFile; nothing here checks that the two match.
template <class R>
void put(TVexaBtrieve& aFile, const R& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

// Counting from 100000 keeps six digits up to number 899999, so codes sort as text in the order of
// their numbers: P100007 comes before P100010.
QByteArray numbered(const char* aPrefix, int aNo) { return QByteArray(aPrefix) + QByteArray::number(100000 + aNo); }

Books& booksOf(int aIssues)
{
    // The library may call a benchmark again while it looks for an iteration count, and three
    // benchmarks use each size; the map hands all of them the same books.
    static std::map<int, std::unique_ptr<Books>> all;
    std::unique_ptr<Books>& b = all[aIssues];
    if (b)
        return *b;
    b = std::make_unique<Books>();
    vxbench::openInstallation(b->dir.path() + QStringLiteral("/M") + QString::number(aIssues));
    b->pdhd = std::make_unique<TVexaBtrieve>(dbPDHD);
    b->pdln = std::make_unique<TVexaBtrieve>(dbPDLN);
    b->invc = std::make_unique<TVexaBtrieve>(dbINVC);
    b->inln = std::make_unique<TVexaBtrieve>(dbINLN);
    b->pchd = std::make_unique<TVexaBtrieve>(dbPCHD);
    b->wded = std::make_unique<TVexaBtrieve>(dbWDED);
    for (TVexaBtrieve* f : {b->pdhd.get(), b->pdln.get(), b->invc.get(), b->inln.get(), b->pchd.get(), b->wded.get()})
        f->Open();
    const int cards = aIssues / kIssuesPerCard;
    b->cards = cards;
    b->pdln->BeginTransaction();
    deduction_record_type tax{};
    tax.Code.setRaw("PVM21");
    put(*b->wded, tax);
    std::vector<product_header_record_type> cardList(static_cast<std::size_t>(cards));
    for (int i = 0; i < cards; ++i) {
        product_header_record_type& c = cardList[std::size_t(i)];
        c.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
        c.ProdCode.setRaw(numbered("P", i));
        c.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
        // 7919 and 100003 share no factor, so the names stay distinct for i below 100003 without
        // following the code order: card 12 is Preke 95028, card 13 is Preke 2944.
        c.Name.setRaw(QByteArray("Preke ") + QByteArray::number(i * 7919 % 100003));
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        put(*b->pdhd, c);
        // One purchase serves a hundred cards: cards 0 to 99 name PR-100000, card 100 starts
        // PR-100001. The header goes in before the first receipt that names it.
        if (i % 100 == 0) {
            purchase_header_record_type p{};
            p.PrchCode.setRaw(numbered("PR-", i / 100));
            p.Status = prchsRECEIVED;
            p.Mode = 'P';
            p.Date = 20240102;
            p.Tax.Code.setRaw("PVM21");
            put(*b->pchd, p);
        }
        product_line_record_type r{};
        r.CtrlAcct = c.CtrlAcct;
        r.ProdCode = c.ProdCode;
        r.Store = c.Store;
        r.Date = r.flDate = 20240105;
        r._type = plRECEIPT;
        // 100 units come in and ten issues of 6 take out 60, so a card's stock covers all its
        // issues.
        r.Units = 10 * kIssuesPerCard;
        r.Cost = 150;
        r.Doc.Db = dbPCHD;
        r.Doc.Code.setRaw(numbered("PR-", i / 100));
        r.Purchase.Sign = char(0xFF);
        r.Purchase.Doc = r.Doc;
        put(*b->pdln, r);
    }
    for (int j = 0; j < aIssues; ++j) {
        const int invoice = j / kLinesPerInvoice;
        // The issues go round the cards: 1 000 issues have 100 cards, so card 0 is issued at j =
        // 0, 100, 200 and so on, by invoices 0, 20, 40.
        const product_header_record_type& c = cardList[std::size_t(j % cards)];
        const QByteArray code = numbered("SF-", invoice);
        if (j % kLinesPerInvoice == 0) {
            invoice_header_record_type h{};
            h.InvCode.setRaw(code);
            h.Status = invsISSUED;
            h.Mode = invmISSUED;
            // The round over the cards sets the day: ten rounds give 1 to 10 February, inside the
            // period asked for and after the receipts of 5 January. The issue's own Date below
            // uses the same expression.
            h.Date = kFrom + (j / cards) % 28;
            put(*b->invc, h);
        }
        invoice_detail_record_type il{};
        il.InvCode.setRaw(code);
        il.LineNo = uint16_t(j % kLinesPerInvoice + 1);
        il.Item.CtrlAcct = c.CtrlAcct;
        il.Item.ProdCode = c.ProdCode;
        il.Item.Store = c.Store;
        il.Item.Units = 6;
        il.UnitSale.Price = 300;
        il.UnitSale.Tax.Amnt = 63;
        il.UnitSale.Tax.Mode = 'P';
        il.UnitSale.Revenue = 300;
        put(*b->inln, il);
        product_line_record_type l{};
        l.CtrlAcct = c.CtrlAcct;
        l.ProdCode = c.ProdCode;
        l.Store = c.Store;
        l.Date = kFrom + (j / cards) % 28;
        l.flDate = 20240105;
        l._type = plFIFO_ISSUE;
        l.Units = 6;
        l.Cost = 150;
        l.CustCode.setRaw("PIRK");
        l.Doc.Db = dbINVC;
        l.Doc.Code.setRaw(code);
        put(*b->pdln, l);
    }
    b->pdln->EndTransaction();
    return *b;
}

void counters(benchmark::State& state, int aFound, int aCards)
{
    // Each card has issues within the period, so either report must count them all; a time taken
    // over fewer cards would mean nothing.
    if (aFound != aCards)
        state.SkipWithError("not every card was found");
    state.counters["cards"] = double(aCards);
    // The inverted rate is the time divided by iterations and lines: 2 s an iteration over 100 000
    // lines shows as 0.00002.
    state.counters["s_per_line"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_MovementMargin(benchmark::State& state)
{
    Books& b = booksOf(int(state.range(0)));
    vx::MovementMarginRequest r;
    r.Ranges = vx::prodRangeDefaults(*b.pdhd);
    r.From = kFrom;
    r.To = kTo;
    const vx::MovementMarginFiles files{b.pdhd.get(), b.pdln.get(), b.invc.get(), b.inln.get(), {}};
    int found = 0;
    for (auto _ : state) {
        TReportGrids g;
        found = vx::buildMovementMargin(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    counters(state, found, b.cards);
}

void saleDocs(benchmark::State& state, vx::SaleDocsSort aSort)
{
    Books& b = booksOf(int(state.range(0)));
    vx::SaleDocsRequest r;
    r.Ranges = vx::prodRangeDefaults(*b.pdhd);
    r.From = kFrom;
    r.To = kTo;
    r.Sort = aSort;
    const vx::SaleDocsFiles files{b.pdhd.get(), b.pdln.get(), b.invc.get(), b.inln.get(),
                                  b.pchd.get(), b.wded.get(), {}};
    int found = 0;
    for (auto _ : state) {
        TReportGrids g;
        found = vx::buildSaleDocs(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    counters(state, found, b.cards);
}

void BM_SaleDocsByCode(benchmark::State& state) { saleDocs(state, vx::SaleDocsSort::CodeStore); }
void BM_SaleDocsByAcquisition(benchmark::State& state) { saleDocs(state, vx::SaleDocsSort::Acquisition); }

// A size should be a multiple of 50: the card count is then a multiple of five, and an invoice's
// lines fall on five different cards and one date. Below 10 there would be no card, and j % cards
// would divide by zero.
BENCHMARK(BM_MovementMargin)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleDocsByCode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleDocsByAcquisition)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace margin_sale_docs_bench

VXBENCH_MAIN(vxbench::libraryMain)
