// The buyer's debt check of the sales invoice on a buyer with 100, 1 000 and 10 000 debt
// lines on one receivable card: invoices named by their lines, each with an invoice record
// of 30 days to pay, and payments of 9.00 in turn, dated over a year. The first invoice is
// larger than all the payments, so it stays open and every line is examined (the worst
// case: one invoice lookup per invoice line). One iteration is one change of buyer in an
// invoice being added. s_per_line stays flat where the time grows with the lines alone.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "sales/Inv_Low.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace inv_debt_check_bench {

namespace {

constexpr int kWarnDebtorsAt = 160;  // "DEFAULT INVOICE": 'T' checks the buyer's debts

class BuyerBooks {
public:
    explicit BuyerBooks(int aLines) : lines_(aLines)
    {
        vxbench::openInstallation(dir_.path());
        const vxbench::BooksSize size{.Accounts = 50, .Lines = 0, .Customers = 0, .DebtLines = 0};
        vxbench::generateBooks(size);
        control_ = vxbench::detail::accountCode(size, vxbench::detail::summaries(size));  // group 'T'
        writeBuyer();
        // Every file the check may read, opened while this installation's folders are current.
        for (db_type db : {dbCUST, dbBANK, dbDCHD, dbDCLN, dbACCT, dbINVC})
            file(db);
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    int lines() const { return lines_; }

private:
    void writeBuyer()
    {
        TVexaBtrieve& cust = file(dbCUST);
        cust.BeginTransaction();
        for (const char* code : {"K1", "SAVAS"}) {
            customer_record_type c{};
            c.Code.setRaw(code);
            c.Name.setRaw(code);
            c.TermsCode.setRaw("30");
            c.CreditLimit = 5000000;
            vxbench::detail::insert(cust, &c);
        }
        drcr_header_record_type h{};
        h._Type = 'C';
        h.CtrlAcct.setRaw(control_);
        h.Code.setRaw("K1");
        vxbench::detail::insert(file(dbDCHD), &h);
        for (int l = 0; l < lines_; ++l) {
            const int32_t date = IncIntDate(20240101, l * 365 / lines_, 0, 0);
            drcr_line_record_type d{};
            d._Type = 'C';
            d.CtrlAcct = h.CtrlAcct;
            d.Code = h.Code;
            d.LineNo = uint16_t(l + 1);
            d.Date = date;
            if (l % 2 == 0) {
                d.DB = l == 0 ? int64_t(lines_) * 100000 : 100000;
                d.Doc.Db = dbINVC;
                d.Doc.Code.setRaw("SF-" + QByteArray::number(l));
                invoice_header_record_type inv{};
                inv.InvCode = d.Doc.Code;
                inv.Date = date;
                inv.DueDays = 30;
                inv.Payee.Code = h.Code;
                vxbench::detail::insert(file(dbINVC), &inv);
            } else {
                d.CR = 90000;
            }
            vxbench::detail::insert(file(dbDCLN), &d);
        }
        cust.EndTransaction();
    }

    QTemporaryDir dir_;
    int lines_;
    QByteArray control_;
    vxbench::Files files_;
};

BuyerBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<BuyerBooks>(aLines);
}

void BM_DebtCheck(benchmark::State& state)
{
    BuyerBooks& books = booksOf(int(state.range(0)));
    DefaultInvoice[kWarnDebtorsAt] = 'T';
    TodayDate = 20241231;
    vx::InvoiceModel model([&books](db_type aDb) -> TVexaBtrieve& { return books.file(aDb); });
    model.ldMode = ldADD;
    for (auto _ : state) {
        model.ePayeeCodeChange(QStringLiteral("K1"), QStringLiteral("SAVAS"));
        if (model.Payed.Items.size() != 3)
            state.SkipWithError("the buyer's debt was not listed");
        benchmark::DoNotOptimize(model.Payed.Items.data());
    }
    state.SetLabel(std::to_string(books.lines()) + " debt lines, " + std::to_string(books.lines() / 2) + " invoices");
    state.counters["s_per_line"] = benchmark::Counter(double(books.lines()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

BENCHMARK(BM_DebtCheck)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace inv_debt_check_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
