// The acquisition and issue report over 10 000, 30 000 and 100 000 stock lines of 1 000
// cards, through the record manager: half the lines receipts of purchases, half issues of
// sales invoices, each document with one line of its card and ten stock lines of it. Measured:
// the report by code and store, and by store and code (the list sorted away from the
// line key). s_per_line stays flat when the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "stock/Prod_Det.h"
#include "stock/PurchaseSale.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <memory>

namespace purchase_sale_bench {

namespace {

constexpr int kCards = 1000;
// Receipts and issues are counted apart, so a card needs twenty stock lines to fill one purchase
// and one invoice. With 10 000 lines a card has ten, and each of its two documents gets five.
constexpr int kLinesPerDoc = 10;

// The files are declared after the folder and so are destroyed before it is removed. Asking for a
// file that storeOf did not open throws std::out_of_range from at().
struct Store {
    QTemporaryDir dir;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> f;
    TVexaBtrieve& operator()(db_type aDb) { return *f.at(aDb); }
};

// Copies the record byte for byte into the file's own buffer, then inserts it. Nothing checks that
// R is the record type of aFile, so the caller must pair them rightly.
template <class R>
void insert(TVexaBtrieve& aFile, const R& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

// Builds the books of a size at the first request and keeps them until the program ends, so both
// reports read the same records.
Store& storeOf(int aLines)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    // A new key gives an empty pointer, which marks a size not built yet. The reference stays good
    // because std::map does not move its elements.
    std::unique_ptr<Store>& s = stores[aLines];
    if (s)
        return *s;
    s = std::make_unique<Store>();
    vxbench::openInstallation(s->dir.path() + QStringLiteral("/L") + QString::number(aLines));
    for (db_type db : {dbPDHD, dbPDLN, dbCUST, dbACCT, dbINVC, dbINLN, dbPCHD, dbPCLN, dbWDED}) {
        s->f[db] = std::make_unique<TVexaBtrieve>(db);
        s->f[db]->Open();
    }
    Store& st = *s;
    // Whole division: 10, 30 or 100 lines a card. A size that is not a multiple of kCards would
    // lose the remainder, while the counters would still divide by the full number.
    const int perCard = aLines / kCards;
    st(dbPDLN).BeginTransaction();
    for (int i = 0; i < kCards; ++i) {
        product_header_record_type c{};
        // Two accounts and seven stores have no common factor, so each account occurs with each
        // store.
        c.CtrlAcct.setRaw(i % 2 ? "2010" : "2040");
        c.ProdCode.setRaw(QByteArray("P") + QByteArray::number(100000 + i));
        c.Store.setRaw(QByteArray("S") + QByteArray::number(i % 7));
        c.Name.setRaw(QByteArray("Preke ") + QByteArray::number(i));
        c.SaleMethod = plFIFO_ISSUE;
        c.Assembly = 'N';
        c.pType = 'P';
        insert(st(dbPDHD), c);
        for (int n = 0; n < perCard; ++n) {
            // Even n is a receipt and odd n an issue, so n / 2 numbers each kind by itself. For
            // card 3, n = 24 gives PR-3-1 and n = 25 gives SF-3-1, as 12 / 10 is 1.
            const bool receipt = n % 2 == 0;
            const QByteArray doc = (receipt ? QByteArray("PR-") : QByteArray("SF-")) + QByteArray::number(i) + '-' +
                                   QByteArray::number(n / 2 / kLinesPerDoc);
            // True at the first stock line of a document, such as n = 0, 1, 20 and 21, so its
            // header and single line are written once, before the stock lines that name it.
            if ((n / 2) % kLinesPerDoc == 0) {
                if (receipt) {
                    purchase_header_record_type h{};
                    h.PrchCode.setRaw(doc);
                    h.Status = prchsRECEIVED;
                    h.Mode = 'P';
                    h.Amount = 1210000;
                    h.Tax.Amnt = 210000;
                    insert(st(dbPCHD), h);
                    purchase_detail_record_type l{};
                    l.PrchCode.setRaw(doc);
                    l.LineNo = 1;
                    l.ItemCtrlAcct = c.CtrlAcct;
                    l.ItemProdCode = c.ProdCode;
                    l.ItemStore = c.Store;
                    // Matches ten stock lines of 10 units. At a cost of 100 that is 10 000, the
                    // header's amount less its tax in hundredths.
                    l.Quantity = 100;
                    l.UnitCost = 100;
                    insert(st(dbPCLN), l);
                } else {
                    invoice_header_record_type h{};
                    h.InvCode.setRaw(doc);
                    h.Status = invsPAID;
                    h.Mode = invmISSUED;
                    insert(st(dbINVC), h);
                    invoice_detail_record_type l{};
                    l.InvCode.setRaw(doc);
                    l.LineNo = 1;
                    l.Item.CtrlAcct = c.CtrlAcct;
                    l.Item.ProdCode = c.ProdCode;
                    l.Item.Store = c.Store;
                    // Matches ten stock lines of 6 units; the tax of 31.5 below is 21 % of the
                    // price of 150.
                    l.Item.Units = 60;
                    l.UnitSale.Price = 150;
                    l.UnitSale.Tax.Mode = 'P';
                    l.UnitSale.Tax.Amnt = 31.5;
                    l.UnitSale.Revenue = 150;
                    insert(st(dbINLN), l);
                }
            }
            product_line_record_type l{};
            l.CtrlAcct = c.CtrlAcct;
            l.ProdCode = c.ProdCode;
            l.Store = c.Store;
            // Days run from 2 to 29 and then the month moves on: n / 2 = 27 gives 20240129 and 28
            // gives 20240202. All these dates exist, since 2024 is a leap year, and lie within the
            // year asked for.
            l.Date = 20240101 + (n / 2 / 28) % 12 * 100 + (n / 2) % 28 + 1;
            l.flDate = l.Date;
            l._type = receipt ? plRECEIPT : plFIFO_ISSUE;
            // An issue takes less than the receipt before it brought, so the card gains 4 units a
            // pair and its stock never falls below zero.
            l.Units = receipt ? 10 : 6;
            l.Cost = 100;
            l.CustCode.setRaw(receipt ? "TIEK" : "PIRK");
            // The file number and the code together name the document, so both must agree with the
            // header inserted above.
            l.Doc.Db = uint8_t(receipt ? dbPCHD : dbINVC);
            l.Doc.Code.setRaw(doc);
            insert(st(dbPDLN), l);
        }
    }
    st(dbPDLN).EndTransaction();
    return *s;
}

void run(benchmark::State& state, int aSortItem)
{
    Store& s = storeOf(int(state.range(0)));
    vx::PurchaseSaleRequest r;
    // The default ranges are taken from the card file, so the cards must be in place first;
    // storeOf has seen to that.
    r.Ranges = vx::prodRangeDefaults(s(dbPDHD));
    r.FrDate = 20240101;
    r.ToDate = 20241231;
    r.SortItem = aSortItem;
    const vx::PurchaseSaleFiles files{&s(dbPDHD), &s(dbPDLN), &s(dbCUST), &s(dbACCT), &s(dbINVC),
                                      &s(dbINLN), &s(dbPCHD), &s(dbPCLN), &s(dbWDED), {}};
    int groups = 0;
    for (auto _ : state) {
        TReportGrids g;
        groups = vx::buildPurchaseSale(files, r, g, {});
        benchmark::DoNotOptimize(g.sgReportLines.RowCount());
    }
    // A report without groups would finish quickly and pass for a good time, so it is marked as an
    // error.
    if (groups == 0)
        state.SkipWithError("nothing was printed");
    state.counters["lines"] = double(state.range(0));
    // The rate counts the lines anew for each iteration and is then inverted into seconds per
    // line: 10 000 lines in 0.5 s show as 0.00005.
    state.counters["s_per_line"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_PurchaseSaleByCode(benchmark::State& state) { run(state, 0); }
void BM_PurchaseSaleByStore(benchmark::State& state) { run(state, 3); }

// One iteration is one whole report. The books are built before the timed loop, so the case that
// builds them is not charged for it.
BENCHMARK(BM_PurchaseSaleByCode)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PurchaseSaleByStore)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace purchase_sale_bench

VXBENCH_MAIN(vxbench::libraryMain)
