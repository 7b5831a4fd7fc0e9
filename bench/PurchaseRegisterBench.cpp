// The purchase invoice register over five years of purchases (2020 to 2024) of 5 000,
// 15 000 and 50 000 purchases, two lines each, from 500 suppliers with cards: one
// iteration is the register of 2024 (a fifth of the purchases) by date and by supplier,
// and the date register with its FR0671 data file written. The books are made once per
// size, through the record manager in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Prch_Dat.h"
#include "purchases/Rep_InPcFile.h"
#include "purchases/Rep_PrchReport.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace purchase_register_bench {

namespace {

// Supplier codes run from T10000 to T10499, which the T0 to T99999 range of the request takes in
// whole.
constexpr int kSuppliers = 500;

// Owns one set of books from its folder to its open files. The folder is declared before the
// files, so on destruction the files go first and the directory is removed after them.
class PurchaseBooks {
public:
    explicit PurchaseBooks(int aPurchases) : purchases_(aPurchases)
    {
        vxbench::openInstallation(dir_.path());
        write();
    }

    rep_prch::PurchaseRegisterFiles files()
    {
        // The pointers lead into files_, so they hold only as long as this object lives. Nothing
        // is inserted into dbPDHD here, so the register meets no product cards.
        return {&files_(dbPCHD), &files_(dbPCLN), &files_(dbCUST), &files_(dbWDED), &files_(dbPDHD)};
    }
    int purchases() const { return purchases_; }
    QString folder() const { return dir_.path(); }

private:
    // Adding 10000 keeps the codes at five digits, so their text order is also their number order.
    static QByteArray supplier(int i) { return "T" + QByteArray::number(10000 + i); }

    void write()
    {
        TVexaBtrieve& headers = files_(dbPCHD);
        files_(dbPCLN);
        files_(dbPDHD);
        headers.BeginTransaction();
        deduction_record_type vat{};
        vat.Code.setRaw("P21");
        vat.Mode = 'P';
        vat.Formulas[0].setRaw("A0*21%");
        vxbench::detail::insert(files_(dbWDED), &vat);
        for (int s = 0; s < kSuppliers; ++s) {
            customer_record_type c{};
            c.Code.setRaw(supplier(s));
            c.Name.setText(QStringLiteral("Tiekėjas %1").arg(s));
            c.newVATRegisterCode.setRaw("LT" + QByteArray::number(100000000 + s));
            c.Proprty.setRaw(s % 2 ? "A" : "B");
            vxbench::detail::insert(files_(dbCUST), &c);
        }
        // The fixed seed repeats the same suppliers and amounts on each run, so timings stay
        // comparable. Each purchase draws its supplier first and its net second; another draw in
        // between would change all the books after it.
        std::mt19937 random(20200101);
        for (int i = 0; i < purchases_; ++i) {
            purchase_header_record_type p{};
            // Seven digits from 1000000 up keep the codes in number order as text and between the
            // PS-0 and PS-9 of the request.
            p.PrchCode.setRaw("PS-" + QByteArray::number(1000000 + i));
            p.From.Code.setRaw(supplier(int(random() % kSuppliers)));
            // Five years, one day after another, so each year holds a fifth.
            p.Date = IncIntDate(20200101, int(int64_t(i) * 1827 / purchases_), 0, 0);
            // Each tenth purchase, from the first on, gets 'N' and the others 'G', spread evenly
            // over the dates.
            p.Status = i % 10 == 0 ? 'N' : 'G';
            p.Mode = 'G';
            p.TransNo = i + 1;
            // The net is a multiple of 100, from 10 000 to 10 009 900, so the 21 % below divides
            // without a remainder: a net of 10 000 gives a tax of 2 100 and an amount of 12 100.
            const int64_t net = int64_t(random() % 100000 + 100) * 100;
            p.Tax.Code.setRaw("P21");
            p.Tax.Amnt = net * 21 / 100;
            p.Amount = net + p.Tax.Amnt;
            vxbench::detail::insert(headers, &p);
            for (uint16_t n = 1; n <= 2; ++n) {
                purchase_detail_record_type d{};
                d.PrchCode = p.PrchCode;
                d.LineNo = n;
                d.ItemCtrlAcct.setRaw("2010");
                d.ItemProdCode.setRaw("PR" + QByteArray::number(n));
                d.ItemStore.setRaw("S1");
                d.Quantity = 1;
                // Each of the two lines carries half the net, brought from hundredths to whole
                // units: a net of 10 000 gives 50 a line, 100 together.
                d.UnitCost = double(net) / 200;
                vxbench::detail::insert(files_(dbPCLN), &d);
            }
        }
        headers.EndTransaction();
    }

    QTemporaryDir dir_;
    int purchases_;
    vxbench::Files files_;
};

PurchaseBooks& booksOf(int aPurchases)
{
    return vxbench::keptBooks<PurchaseBooks>(aPurchases);
}

// Apart from the dates, each range is wide enough for everything write() makes, so the year alone
// narrows the purchases. The 1 827 days include 1 461 before 2024, so of 5 000 purchases those
// from index 3 999 on, 1 001 in all, fall in the year.
rep_prch::PurchaseRegisterRequest year2024(rep_prch::PrchSort aSort)
{
    rep_prch::PurchaseRegisterRequest r;
    r.FrInvoice = QStringLiteral("PS-0");
    r.ToInvoice = QStringLiteral("PS-9");
    r.FrStore = r.ToStore = QStringLiteral("S1");
    r.FrCustomer = QStringLiteral("T0");
    r.ToCustomer = QStringLiteral("T99999");
    r.FrPty = QStringLiteral("A");
    r.ToPty = QStringLiteral("B");
    r.FrDate = 20240101;
    r.ToDate = 20241231;
    r.Sort = aSort;
    return r;
}

void runRegister(benchmark::State& state, rep_prch::PrchSort aSort, bool aEForm)
{
    // Fetched ahead of the loop, so making the books stays out of the measured time.
    PurchaseBooks& books = booksOf(int(state.range(0)));
    const rep_prch::PurchaseRegisterRequest request = year2024(aSort);
    int listed = 0;
    for (auto _ : state) {
        // Grids and values are new in each iteration, so no run adds to the rows of the one
        // before.
        TReportGrids grids;
        vx::EFormValues values;
        listed = rep_prch::runPurchaseRegister(books.files(), request, grids, aEForm ? &values : nullptr, {});
        if (aEForm) {
            values.FillDate = 20250105;
            values.PeriodFrom = request.FrDate;
            values.PeriodTo = request.ToDate;
            // Writing the file belongs to the measured time. The name is the same in each
            // iteration, and the label below reads the size of what the last one left.
            vx::writeEFormFile(books.folder() + QStringLiteral("/FR0671"), values, vx::purchaseEFormRegister(),
                               vx::eformSkeletons(), QStringLiteral("bench"), 20250105);
        }
        if (listed == 0)
            state.SkipWithError("nothing listed");
        benchmark::DoNotOptimize(grids);
    }
    std::string label = std::to_string(books.purchases()) + " purchases over 5 years, " + std::to_string(listed) +
                        " listed";
    if (aEForm)
        label += ", file " + std::to_string(QFile(books.folder() + QStringLiteral("/FR0671.FFDATA")).size() / 1024) +
                 " KiB";
    state.SetLabel(label);
}

void BM_RegisterByDate(benchmark::State& state) { runRegister(state, rep_prch::psDate, false); }
void BM_RegisterBySupplier(benchmark::State& state) { runRegister(state, rep_prch::psSupplier, false); }
// Differs from the plain date register by the flag alone, so the gap between the two times is the
// cost of collecting the values and writing the file.
void BM_RegisterByDateWithFR0671(benchmark::State& state) { runRegister(state, rep_prch::psDate, true); }

// A fixed count of three spares the library its trial runs to find an iteration count, which would
// be slow with the largest books.
BENCHMARK(BM_RegisterByDate)->Arg(5000)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterBySupplier)->Arg(5000)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterByDateWithFR0671)->Arg(5000)->Arg(15000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace purchase_register_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
