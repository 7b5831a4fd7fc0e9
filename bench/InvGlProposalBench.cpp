// The sales invoice's journal proposal for invoices of 100, 1 000 and 10 000 lines over 500
// product cards with 20 revenue and 10 stock accounts, every line with VAT and a cost (a
// tenth below cost), the buyer's receivable card holding as many debt lines as the invoice
// has lines with the invoice's own line last (the worst case of the search). One iteration
// is one proposal. s_per_line stays flat where the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/DocStatus.h"
#include "data/Inv_Dat.h"
#include "data/InvLines.h"
#include "data/Prod_Dat.h"
#include "sales/InvGlProposal.h"
#include "data/GnrlSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace inv_gl_proposal_bench {

namespace {

// Cards spread over stock accounts 2010 to 2019 and revenue accounts 5010 to 5029, which the
// expected count of entry lines relies on.
constexpr int kCards = 500;

// Holds one installation on disk plus one invoice that exists only in memory: the constructor
// writes the buyer, tax, cards and debt lines to files, while inv and invLines are never inserted.
// The benchmark passes both to the proposal together with the open files.
class SaleBooks {
public:
    explicit SaleBooks(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 0, .DebtLines = 0};
        vxbench::generateBooks(size);
        // Set before write(), which puts this account on the buyer's card and on each debt line.
        control_ = vxbench::detail::accountCode(size, vxbench::detail::summaries(size));  // group 'T'
        // Opens the files while this installation's folder is the current one, as books of another
        // size switch it.
        for (db_type db : {dbCUST, dbWDED, dbPDHD, dbDCHD, dbDCLN, dbACCT})
            file(db);
        setCode(DefaultInvoice, vx::gnrl::CreditSalesAcctAt, "2410");
        setCode(DefaultInvoice, vx::gnrl::TaxCreditAcctAt, "4492");
        setCode(DefaultPurchase, vx::gnrl::PrchTaxDebitAcctAt, "2441");
        setCode(DefaultProduct, vx::gnrl::CostOfSalesAcctAt, "6000");
        write();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    int lines() const { return lines_; }
    invoice_header_record_type inv{};
    TInvCollection invLines{16, 16};

private:
    // Overwrites the whole code field at offset aAt, so nothing of a longer earlier code remains.
    // A record too short for the field is first extended with zero bytes, which keeps the copy
    // inside the buffer.
    static void setCode(QByteArray& aRecord, int aAt, const char* aCode)
    {
        code_type c{};
        c.setRaw(aCode);
        if (aRecord.size() < aAt + int(sizeof c.Chars))
            aRecord.resize(aAt + int(sizeof c.Chars), '\0');
        std::memcpy(aRecord.data() + aAt, c.Chars, sizeof c.Chars);
    }
    void write()
    {
        TVexaBtrieve& cust = file(dbCUST);
        // One transaction, begun on the customer file, brackets the inserts into all five files
        // written here.
        cust.BeginTransaction();
        customer_record_type buyer{};
        buyer.Code.setRaw("K1");
        buyer.Name.setRaw("Pirkejas K1");
        vxbench::detail::insert(cust, &buyer);
        deduction_record_type tax{};
        tax.Code.setRaw("PVM21");
        tax.Mode = 'P';
        // The same 21% is written out as 0.21 for the invoice lines below; change both together.
        tax.Formulas[0].setRaw("A0*21%");
        vxbench::detail::insert(file(dbWDED), &tax);
        for (int c = 0; c < kCards; ++c) {
            product_header_record_type p{};
            p.CtrlAcct.setRaw("20" + QByteArray::number(10 + c % 10));
            p.ProdCode.setRaw("P" + QByteArray::number(c));
            p.Store.setRaw("S");
            p.RevenueAcct.setRaw("50" + QByteArray::number(10 + c % 20));
            vxbench::detail::insert(file(dbPDHD), &p);
        }
        drcr_header_record_type h{};
        h._Type = 'C';
        h.CtrlAcct.setRaw(control_);
        h.Code.setRaw("K1");
        vxbench::detail::insert(file(dbDCHD), &h);
        for (int l = 0; l < lines_; ++l) {
            drcr_line_record_type d{};
            d._Type = 'C';
            d.CtrlAcct = h.CtrlAcct;
            d.Code = h.Code;
            // The 16-bit number holds up to 65535, enough for the largest size of 10000.
            d.LineNo = uint16_t(l + 1);
            d.Date = IncIntDate(20240101, l * 365 / lines_, 0, 0);
            d.Doc.Db = dbINVC;
            // Only the last line carries the invoice's own code; the others read SF-X0, SF-X1 and
            // so on, so none matches earlier.
            d.Doc.Code.setRaw(l + 1 == lines_ ? QByteArray("SF-1") : "SF-X" + QByteArray::number(l));
            d.DB = 100000;
            vxbench::detail::insert(file(dbDCLN), &d);
        }
        cust.EndTransaction();

        inv.InvCode.setRaw("SF-1");
        inv.Date = 20241231;
        inv.Status = invsISSUED;
        inv.Payee.Code = buyer.Code;
        inv.Tax.Code = tax.Code;
        inv.Tax.Mode = 'P';
        for (int l = 0; l < lines_; ++l) {
            invoice_detail_record_type d{};
            // 7 shares no factor with 500, so 500 successive lines take each card once. It shares
            // none with 20 either, so any 20 successive lines reach all revenue and stock
            // accounts, and even 100 lines give the full set of entries.
            const int c = (l * 7) % kCards;
            d.Item.CtrlAcct.setRaw("20" + QByteArray::number(10 + c % 10));
            d.Item.ProdCode.setRaw("P" + QByteArray::number(c));
            d.Item.Store.setRaw("S");
            d.Item.Units = 2;
            d.UnitSale.Price = 1000 + l % 97;
            d.UnitSale.Revenue = d.UnitSale.Price;
            d.UnitSale.Tax.Code = tax.Code;
            d.UnitSale.Tax.Mode = 'P';
            d.UnitSale.Tax.Amnt = d.UnitSale.Price * 0.21;
            d.Prch.UnitCost = l % 10 == 0 ? d.UnitSale.Price + 50 : d.UnitSale.Price * 0.6;
            invLines.Insert(std::make_unique<invoice_detail_class_type>(d));
            tax_ += 2 * d.UnitSale.Tax.Amnt;
            sum_ += 2 * (d.UnitSale.Price + d.UnitSale.Tax.Amnt);
        }
        // Totals stay in floating point until here, so they are converted once and not line by
        // line.
        inv.Tax.Amnt = CentsFloat2Money(tax_);
        inv.Amount = CentsFloat2Money(sum_);
    }

    // Declared before files_, so it is destroyed after it and the folder outlasts the files
    // object.
    QTemporaryDir dir_;
    int lines_;
    double tax_ = 0, sum_ = 0;
    QByteArray control_;
    vxbench::Files files_;
};

SaleBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<SaleBooks>(aLines);
}

void BM_InvoiceProposal(benchmark::State& state)
{
    // Fetched before the timed loop, so building the books is not measured.
    SaleBooks& books = booksOf(int(state.range(0)));
    const vx::InvoiceGlFiles files{books.file(dbCUST),  books.file(dbWDED), books.file(dbPDHD),
                                   books.file(dbDCHD), books.file(dbDCLN), books.file(dbACCT)};
    size_t made = 0;
    for (auto _ : state) {
        const vx::GlProposal p = vx::invoiceGlProposal(books.inv, books.invLines, files);
        made = p.Lines.size();
        benchmark::DoNotOptimize(p.Lines.data());
    }
    // The receivable, 20 revenue, one VAT, one expense and 10 stock lines, the shortfall's VAT.
    if (made != 34)
        state.SkipWithError(("the proposal has " + std::to_string(made) + " lines").c_str());
    state.SetLabel(std::to_string(books.lines()) + " invoice lines, " + std::to_string(books.lines()) +
                   " debt lines, " + std::to_string(made) + " entry lines");
    // The inverted rate is time divided by lines times iterations: 20 ms for 10000 lines shows as
    // 2 microseconds.
    state.counters["s_per_line"] = benchmark::Counter(double(books.lines()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

BENCHMARK(BM_InvoiceProposal)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace inv_gl_proposal_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
