// The sales invoice register over five years of invoices (2020 to 2024) of 5 000, 15 000
// and 50 000 invoices, two lines each, from 500 buyers with cards, each invoice with its
// journal entry and a debt line on its buyer's card, nine in ten paid a month later: one
// iteration is the register of 2024 (a fifth of the invoices) by date, by buyer, by number,
// by revenue account with only the open debts, and by date with its FR0672 data file
// written. The books are made once per size, through the record manager in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Inv_Dat.h"
#include "data/SysUtils.h"
#include "purchases/Rep_InPcFile.h"
#include "purchases/Rep_InvcReport.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace sales_register_bench {

namespace {

// Builds invoice books in a temporary folder and times the sales register over them. Each
// benchmark hands its sort order to runRegister, which gets the books of its size from booksOf and
// the request from year2024, then runs the register in the timed loop, with an e-form file when
// asked. The codes, dates and stores that write() stores must stay inside the ranges that year2024
// asks for, so the two have to change together. The benchmarks of one size share the same books,
// so nothing that is timed may alter their records.
constexpr int kBuyers = 500;

class SalesBooks {
public:
    explicit SalesBooks(int aInvoices) : invoices_(aInvoices)
    {
        // The folder has to be opened as an installation before write() touches a table. files_
        // already exists here, since members are constructed before this body runs.
        vxbench::openInstallation(dir_.path());
        write();
    }

    // The tables are matched to the fields of SalesRegisterFiles by position and all have the same
    // pointer type, so a swapped pair would still compile.
    rep_invc::SalesRegisterFiles files()
    {
        return {&files_(dbINVC), &files_(dbINLN), &files_(dbCUST), &files_(dbWDED), &files_(dbPDHD),
                &files_(dbACCT), &files_(dbGLTH), &files_(dbGLTD), &files_(dbDCHD), &files_(dbDCLN)};
    }
    int invoices() const { return invoices_; }
    QString folder() const { return dir_.path(); }

private:
    static QByteArray buyer(int i) { return "P" + QByteArray::number(10000 + i); }

    void write()
    {
        TVexaBtrieve& headers = files_(dbINVC);
        // Called only for the effect on files_, ahead of the transaction. dbWDED and dbPDHD get no
        // records in write(), yet files() passes them to the register.
        for (db_type db : {dbINLN, dbWDED, dbPDHD, dbGLTD, dbDCLN})
            files_(db);
        headers.BeginTransaction();
        for (const char* code : {"5000", "5010", "2410"}) {
            account_record_type a{};
            a.Code.setRaw(code);
            a.Group = code[0] == '5' ? 'P' : 'T';
            vxbench::detail::insert(files_(dbACCT), &a);
        }
        for (int b = 0; b < kBuyers; ++b) {
            customer_record_type c{};
            c.Code.setRaw(buyer(b));
            c.Name.setText(QStringLiteral("Pirkėjas %1").arg(b));
            c.newVATRegisterCode.setRaw("LT" + QByteArray::number(100000000 + b));
            // Odd buyers get A and even ones B, the two ends of the FrPty to ToPty range in
            // year2024.
            c.Proprty.setRaw(b % 2 ? "A" : "B");
            vxbench::detail::insert(files_(dbCUST), &c);
            // The debt lines written below repeat this card's type, account and code, which is
            // what ties them to it.
            drcr_header_record_type card{};
            card._Type = 'C';
            card.CtrlAcct.setRaw("2410");
            card.Code = c.Code;
            vxbench::detail::insert(files_(dbDCHD), &card);
        }
        // The last line number used on each buyer's card. An invoice takes one number for its debt
        // and, when paid, the next for the payment, so a card's lines run from 1 without gaps.
        std::vector<uint16_t> lineNo(kBuyers, 0);
        // The fixed seed gives the same buyers and amounts on every run, so two runs time the same
        // books. Each invoice draws the buyer first and the net amount second; a further draw
        // would change the invoices after it.
        std::mt19937 random(20200101);
        // 1827 is the number of days in 2020 to 2024. With 5 000 invoices the last, i = 4999,
        // falls 1826 days after the start, on 31 December 2024, and i = 3999 is the first of 2024,
        // at day 1461.
        for (int i = 0; i < invoices_; ++i) {
            const int b = int(random() % kBuyers);
            invoice_header_record_type h{};
            h.InvCode.setRaw("SF-" + QByteArray::number(1000000 + i));
            h.Payee.Code.setRaw(buyer(b));
            h.Customer.Code = h.Payee.Code;
            // Five years, one day after another, so each year holds a fifth.
            h.Date = IncIntDate(20200101, int(int64_t(i) * 1827 / invoices_), 0, 0);
            h.Status = i % 10 == 0 ? 'G' : 'I';
            h.InvType = 'P';
            h.Mode = 'G';
            const int64_t net = int64_t(random() % 100000 + 100);  // cents
            // A net of 10000 cents (100,00) gives a tax of 210000 (21,00) and an amount of 1210000
            // (121,00), all in whole numbers without rounding.
            h.Tax.Amnt = net * 21;                                  // money: cents x 100 x 0,21
            h.Amount = net * 100 + h.Tax.Amnt;

            gl_trans_header_record_type e{};
            e.Journal.setRaw("PARD");
            e.TransDate = h.Date;
            e.Status = 'N';
            e.Mode = 'N';
            vxbench::detail::insert(files_(dbGLTH), &e);
            // The entry's number is read from the journal table's record buffer right after the
            // insert, so the entry must be stored before its lines and before the invoice, which
            // both carry the number.
            h.TransNo = static_cast<const gl_trans_header_record_type*>(files_(dbGLTH).Data())->HeaderNo;
            // One line on the debt account and one on a revenue account: 5010 when i divides by
            // three, 5000 otherwise, which gives the register by revenue account two accounts to
            // tell apart.
            for (const char* account : {"2410", i % 3 ? "5000" : "5010"}) {
                trans_detail_record_type d{};
                d.HeaderNo = h.TransNo;
                d.Account.setRaw(account);
                d.Status = 'N';
                vxbench::detail::insert(files_(dbGLTD), &d);
            }
            vxbench::detail::insert(headers, &h);

            for (uint16_t n = 1; n <= 2; ++n) {
                invoice_detail_record_type d{};
                d.InvCode = h.InvCode;
                d.LineNo = n;
                d.Item.CtrlAcct.setRaw("2010");
                d.Item.ProdCode.setRaw("PR" + QByteArray::number(n));
                d.Item.Store.setRaw("S1");
                d.Item.Units = 1;
                // Each line takes half of the net and half of the tax, so the two add up to the
                // invoice. The double keeps the half cent of an odd net: 10001 gives 5000,5 on
                // each line.
                d.UnitSale.Price = double(net) / 2;
                d.UnitSale.Tax.Mode = 'P';
                d.UnitSale.Tax.Amnt = double(net) * 0.21 / 2;
                d.Prch.UnitCost = double(net) / 3;
                vxbench::detail::insert(files_(dbINLN), &d);
            }

            drcr_line_record_type l{};
            l._Type = 'C';
            l.CtrlAcct.setRaw("2410");
            l.Code = h.Payee.Code;
            l.LineNo = ++lineNo[std::size_t(b)];
            l.Date = h.Date;
            l.Doc.Db = dbINVC;
            l.Doc.Code = h.InvCode;
            l.DB = h.Amount;
            vxbench::detail::insert(files_(dbDCLN), &l);
            // Invoices 9, 19, 29 and so on stay unpaid. A payment copies the debt line, moves the
            // amount from DB to CR and drops the link to the invoice. It is dated 30 days on, so
            // an invoice of 2 December 2024 is paid on 1 January 2025, after the requested year.
            if (i % 10 != 9) {
                drcr_line_record_type p = l;
                p.LineNo = ++lineNo[std::size_t(b)];
                p.Date = IncIntDate(h.Date, 30, 0, 0);
                p.Doc = {};
                p.DB = 0;
                p.CR = h.Amount;
                vxbench::detail::insert(files_(dbDCLN), &p);
            }
        }
        headers.EndTransaction();
    }

    // Declared before files_ and so destroyed after it: the tables go first, then the folder they
    // lie in is removed.
    QTemporaryDir dir_;
    int invoices_;
    vxbench::Files files_;
};

SalesBooks& booksOf(int aInvoices)
{
    return vxbench::keptBooks<SalesBooks>(aInvoices);
}

rep_invc::SalesRegisterRequest year2024(rep_invc::InvcSort aSort)
{
    rep_invc::SalesRegisterRequest r;
    // The bounds are short codes that enclose the stored ones in text order: SF-1000000 to
    // SF-1049999 lie between SF-0 and SF-9, and P10000 to P10499 between P0 and P99999.
    r.FrInvoice = QStringLiteral("SF-0");
    r.ToInvoice = QStringLiteral("SF-9");
    r.FrStore = r.ToStore = QStringLiteral("S1");
    r.FrCustomer = QStringLiteral("P0");
    r.ToCustomer = QStringLiteral("P99999");
    r.FrPty = QStringLiteral("A");
    r.ToPty = QStringLiteral("B");
    r.FrDate = 20240101;
    r.ToDate = 20241231;
    r.Sort = aSort;
    // By buyer and by number every status is switched on; by date the request keeps the statuses
    // it was constructed with.
    if (aSort == rep_invc::isBuyer || aSort == rep_invc::isNumber)
        r.Status.fill(true);
    if (aSort == rep_invc::isRevenue) {
        r.Status[rep_invc::sbReturned] = false;
        r.OnlyDebts = true;
    }
    return r;
}

void runRegister(benchmark::State& state, rep_invc::InvcSort aSort, bool aEForm)
{
    SalesBooks& books = booksOf(int(state.range(0)));
    const rep_invc::SalesRegisterRequest request = year2024(aSort);
    int found = 0;
    for (auto _ : state) {
        TReportGrids grids;
        vx::EFormValues values;
        found = rep_invc::runSalesRegister(books.files(), request, grids, aEForm ? &values : nullptr, {});
        if (aEForm) {
            // The register runs first, as it is handed values to fill; the dates are added here
            // from the same request. Each pass writes to the same path, so one file is left for
            // the label to measure.
            values.FillDate = 20250105;
            values.PeriodFrom = request.FrDate;
            values.PeriodTo = request.ToDate;
            vx::writeEFormFile(books.folder() + QStringLiteral("/FR0672"), values, vx::salesEFormRegister(),
                               vx::eformSkeletons(), QStringLiteral("bench"), 20250105);
        }
        // An empty register would be quick and its time would mean nothing, so it is reported as
        // an error.
        if (found == 0)
            state.SkipWithError("nothing found");
        benchmark::DoNotOptimize(grids);
    }
    std::string label = std::to_string(books.invoices()) + " invoices over 5 years, " + std::to_string(found) +
                        " found";
    if (aEForm)
        label += ", file " + std::to_string(QFile(books.folder() + QStringLiteral("/FR0672.FFDATA")).size() / 1024) +
                 " KiB";
    state.SetLabel(label);
}

void BM_SalesRegisterByDate(benchmark::State& state) { runRegister(state, rep_invc::isDate, false); }
void BM_SalesRegisterByBuyer(benchmark::State& state) { runRegister(state, rep_invc::isBuyer, false); }
void BM_SalesRegisterByNumber(benchmark::State& state) { runRegister(state, rep_invc::isNumber, false); }
void BM_SalesRegisterOpenDebtsByRevenue(benchmark::State& state) { runRegister(state, rep_invc::isRevenue, false); }
// Sends the same request as BM_SalesRegisterByDate, so the difference between the two at one size
// is the cost of the e-form values and their file.
void BM_SalesRegisterByDateWithFR0672(benchmark::State& state) { runRegister(state, rep_invc::isDate, true); }

// Starts with Arg because it is pasted after an arrow. The fixed three iterations keep the library
// from choosing its own count for each size.
#define VX_SALES_SIZES Arg(5000)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_SalesRegisterByDate)->VX_SALES_SIZES;
BENCHMARK(BM_SalesRegisterByBuyer)->VX_SALES_SIZES;
BENCHMARK(BM_SalesRegisterByNumber)->VX_SALES_SIZES;
BENCHMARK(BM_SalesRegisterOpenDebtsByRevenue)->VX_SALES_SIZES;
BENCHMARK(BM_SalesRegisterByDateWithFR0672)->VX_SALES_SIZES;

}  // namespace

}  // namespace sales_register_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
