// The EDI exports of one invoice of 10, 100 and 1 000 carded lines: the document built from
// the files and written (ediSoft and Viada), and the tree the dialog shows of it.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "sales/InvcEdi.h"
#include "sales/InvcEdiXml.h"
#include "sales/InvcSend.h"
#include "sales/InvcViad.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace invc_edi_bench {

namespace {

// Builds, in a temporary installation, the books behind one invoice, and times the EDI code
// reading them. The constructor writes customers, a tax, cards, lines and the header in one
// transaction; files() then hands the open files to the document builders. The benchmarks fetch
// their books before the timed loop, so building them is not measured, and end in perLine, which
// turns the time into a cost per line. benchMain sets up Qt before the benchmarks run, since the
// tree benchmark creates a widget.
class EdiBooks {
public:
    explicit EdiBooks(int aLines)
    {
        vxbench::openInstallation(dir_.path());
        SalePriceDecimals = 2;
        // Each of the five files is asked for here, ahead of the transaction, so none is first
        // asked for in the middle of it.
        for (db_type db : {dbINVC, dbINLN, dbWDED, dbPDHD, dbCUST})
            file(db);
        TVexaBtrieve& invoices = file(dbINVC);
        invoices.BeginTransaction();
        addCustomer("SAVAS", "4770000000011");
        addCustomer("PIRK", "4770000000028");
        addCustomer("PARD", "4770000000035");
        deduction_record_type tax{};
        tax.Code.setRaw("PVM21");
        tax.GroupCode.setRaw("PVM1");
        vxbench::detail::insert(file(dbWDED), &tax);
        invoice_header_record_type h{};
        // The benchmarks ask for the invoice by this number. The customer and tax codes below must
        // likewise match the records inserted above.
        h.InvCode.setRaw("A1");
        h.Date = 20240305;
        h.Status = 'P';
        h.Customer.Code.setRaw("SAVAS");
        h.Payee.Code.setRaw("PIRK");
        h.ediSoftDeliveryCode.setRaw("PARD");
        h.Tax.Code.setRaw("PVM21");
        for (int i = 0; i < aLines; ++i) {
            product_header_record_type p{};
            p.CtrlAcct.setRaw("2010");
            // The codes stay six digits long, 100000 to 100999 for a thousand lines, so they sort
            // in line order as text too.
            p.ProdCode.setRaw(QByteArray::number(100000 + i));
            p.Store.setRaw("S");
            p.BarCode.setRaw(QByteArray::number(4770000000000LL + i));
            p.ViadaCode.setRaw(QByteArray::number(i));
            vxbench::detail::insert(file(dbPDHD), &p);
            invoice_detail_record_type l{};
            l.InvCode = h.InvCode;
            l.LineNo = uint16_t(i);
            l.Item.CtrlAcct = p.CtrlAcct;
            l.Item.ProdCode = p.ProdCode;
            l.Item.Store = p.Store;
            l.Item.Name.setRaw("Preke " + QByteArray::number(i));
            l.Item.Measure.setRaw("vnt.");
            l.Item.Units = 1 + i % 7;
            l.UnitSale.Price = 1000 + i;
            l.UnitSale.Tax.Code.setRaw("PVM21");
            l.UnitSale.Tax.Mode = 'P';
            l.UnitSale.Tax.Amnt = 0.21 * (1000 + i);
            vxbench::detail::insert(file(dbINLN), &l);
        }
        vxbench::detail::insert(file(dbINVC), &h);
        invoices.EndTransaction();
    }

    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }
    // The order matters: all five are of one type, so the compiler would not notice two of them
    // swapped.
    vx::EdiFiles files() { return {file(dbINVC), file(dbCUST), file(dbPDHD), file(dbWDED), file(dbINLN)}; }
    QString out(const char* aName) const { return dir_.path() + u'/' + QString::fromLatin1(aName); }

private:
    void addCustomer(const char* aCode, const char* aIln)
    {
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setRaw(QByteArray("UAB ") + aCode);
        // The last nine digits of the number, so 4770000000011 gives 000000011 and each customer a
        // different one.
        c._Register.setRaw(QByteArray(aIln).right(9));
        c.Location.Address[0].setRaw("Gatve 1");
        c.Location.Address[1].setRaw("Kaunas");
        c.PostCode.setRaw("LT-44001");
        int32_t error = 0;
        String2ILN(QString::fromLatin1(aIln), error, c.ILNcode);
        vxbench::detail::insert(file(dbCUST), &c);
    }

    // Declared before files_, so it is destroyed after them and the directory outlives the files
    // opened in it.
    QTemporaryDir dir_;
    vxbench::Files files_;
};

EdiBooks& booksOf(int aLines)
{
    return vxbench::keptBooks<EdiBooks>(aLines);
}

void perLine(benchmark::State& state)
{
    const int n = int(state.range(0));
    state.SetLabel(std::to_string(n) + " lines");
    // The inverted rate is time / (lines * iterations): 20 iterations over 100 lines in 0.4 s give
    // 0.0002.
    state.counters["s_per_line"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EdiSoftFile(benchmark::State& state)
{
    EdiBooks& books = booksOf(int(state.range(0)));
    vx::EdiFiles files = books.files();
    for (auto _ : state)
        vx::ediSave(vx::EdiSoftDocument(files, QStringLiteral("A1")), books.out("INVOICE_A1.XML"));
    perLine(state);
}

void BM_ViadaFile(benchmark::State& state)
{
    EdiBooks& books = booksOf(int(state.range(0)));
    vx::EdiFiles files = books.files();
    for (auto _ : state)
        vx::ediSave(vx::ViadaDocument(files, QStringLiteral("A1"), {.Waybill = false}), books.out("INVOICE_A1.xml"));
    perLine(state);
}

void BM_Tree(benchmark::State& state)
{
    EdiBooks& books = booksOf(int(state.range(0)));
    vx::EdiFiles files = books.files();
    // Built once outside the loop, so only filling the tree is timed.
    const QDomDocument doc = vx::ViadaDocument(files, QStringLiteral("A1"), {});
    QTreeWidget tree;
    for (auto _ : state) {
        TInvoiceEdiForm::FillTree(tree, doc, true);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    perLine(state);
}

BENCHMARK(BM_EdiSoftFile)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViadaFile)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int benchMain(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace invc_edi_bench

VXBENCH_MAIN(invc_edi_bench::benchMain)
