// The price proposal of an invoice line for a buyer. Second search: a buyer with 100,
// 1 000 and 10 000 invoices of 10 lines, each with a line of the card, none reached through
// the card's stock lines (so every invoice of the buyer is met; the lines of the latest
// invoice and of those dated later than the best so far are read). First search: a card of
// 10 000 stock lines of other buyers, newest first, with the buyer's one issue at the oldest
// end (the whole card is walked before its invoice gives the price).
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "sales/InvPrice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace inv_price_bench {

namespace {

class PriceBooks {
public:
    PriceBooks(int aInvoices, int aStockLines) : invoices_(aInvoices), stockLines_(aStockLines)
    {
        vxbench::openInstallation(dir_.path());
        vxbench::generateBooks({.Accounts = 20, .Lines = 0, .Customers = 0, .DebtLines = 0});
        for (db_type db : {dbPDHD, dbPDLN, dbINVC, dbINLN})
            file(db);
        card_.CtrlAcct.setRaw("2010");
        card_.ProdCode.setRaw("A");
        card_.Store.setRaw("S");
        card_.UnitSalePrice = 1000;
        buyer_.setRaw("K1");
        write();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    const product_header_record_type& card() const { return card_; }
    const code_type& buyer() const { return buyer_; }

private:
    void addInvoice(const QByteArray& aCode, const code_type& aBuyer, int32_t aDate, char aMode, double aPrice)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.Date = aDate;
        h.Status = invsISSUED;
        h.Mode = aMode;
        h.Payee.Code = aBuyer;
        vxbench::detail::insert(file(dbINVC), &h);
        for (uint16_t n = 0; n < 10; ++n) {
            invoice_detail_record_type l{};
            l.InvCode = h.InvCode;
            l.LineNo = n;
            l.Item.CtrlAcct.setRaw(n == 9 ? "2010" : "2020");
            l.Item.ProdCode = card_.ProdCode;
            l.Item.Store = card_.Store;
            l.Item.Units = 1;
            l.UnitSale.Price = aPrice;
            vxbench::detail::insert(file(dbINLN), &l);
        }
    }
    void write()
    {
        TVexaBtrieve& invoices = file(dbINVC);
        invoices.BeginTransaction();
        vxbench::detail::insert(file(dbPDHD), &card_);
        // The buyer's invoices, annulled so that only the second search takes them.
        for (int i = 0; i < invoices_; ++i)
            addInvoice("SF-" + QByteArray::number(i), buyer_, IncIntDate(20200101, i % 1500, 0, 0), invFINAL,
                       1000 + i);
        // The card's lines: other buyers' issues newest, the buyer's own issue the oldest.
        code_type other{};
        other.setRaw("K2");
        for (int i = 0; i < stockLines_; ++i) {
            product_line_record_type l{};
            l.CtrlAcct = card_.CtrlAcct;
            l.ProdCode = card_.ProdCode;
            l.Store = card_.Store;
            l.Date = IncIntDate(20200101, i / 5, 0, 0);
            l._type = 'F';
            l.Units = -1;
            l.CustCode = i == 0 ? buyer_ : other;
            l.Doc.Db = dbINVC;
            l.Doc.Code.setRaw(i == 0 ? "OWN-1" : "X-" + QByteArray::number(i));
            vxbench::detail::insert(file(dbPDLN), &l);
        }
        if (stockLines_ > 0)
            addInvoice("OWN-1", buyer_, 20200101, invmISSUED, 777);
        invoices.EndTransaction();
    }

    QTemporaryDir dir_;
    int invoices_;
    int stockLines_;
    product_header_record_type card_{};
    code_type buyer_{};
    vxbench::Files files_;
};

PriceBooks& booksOf(int aInvoices, int aStockLines)
{
    return vxbench::keptBooks<PriceBooks>(aInvoices, aStockLines);
}

void propose(benchmark::State& state, PriceBooks& books, double aExpected)
{
    const vx::PriceFiles files{books.file(dbPDLN), books.file(dbINVC), books.file(dbINLN)};
    for (auto _ : state) {
        const std::optional<double> price = vx::buyersLastPrice(files, books.card(), books.buyer());
        if (!price || *price != aExpected)
            state.SkipWithError("the buyer's price was not the expected one");
        benchmark::DoNotOptimize(price);
    }
}

void BM_SecondSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    PriceBooks& books = booksOf(n, 0);
    // The latest date is that of invoice (n - 1) % 1500, the first met at that date in key order.
    int latest = 0;
    for (int i = 0; i < n; ++i)
        if (i % 1500 > latest % 1500)
            latest = i;
    propose(state, books, 1000 + latest);
    state.SetLabel(std::to_string(n) + " invoices of 10 lines");
    state.counters["s_per_invoice"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FirstSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    PriceBooks& books = booksOf(0, n);
    propose(state, books, 777);
    state.SetLabel(std::to_string(n) + " stock lines");
    state.counters["s_per_line"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SecondSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace inv_price_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
