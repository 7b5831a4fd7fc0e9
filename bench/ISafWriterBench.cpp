// The i.SAF file of a month of 1 000, 10 000 and 25 000 invoices, half issued and half
// received, two VAT groups a sale (PVM1 and PVM12) and one a purchase, from 500 partners
// with cards. Measures a size: computing every document (the partners, the lines and
// their VAT groups read through the record manager, the classifier checks), writing the file
// through the schema check, the schema check alone of the written file, the export run as the
// dialog makes it (both scans along the date keys with the received one reaching a year back,
// the filters, the documents and the checked file), its summary report, and the written file
// read back into the dialog's tree as it shows it. Peak memory of
// the process is reported beside each (sizes run from the smallest). The books are made once
// per size, in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/ReadSnapshot.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/TaxFileDialog.h"
#include "cashbank/XmlFileModel.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "taxreports/iSafFileRead.h"
#include "taxreports/iSafReport.h"
#include "taxreports/iSafRun.h"
#include "taxreports/iSafWriter.h"

#include <QApplication>
#include <QTreeView>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace i_saf_writer_bench {

namespace {

constexpr int kPartners = 500;

// On Linux ru_maxrss is in KiB, hence the division. It is a high-water mark that never falls, so a
// figure also covers whatever ran earlier in the same process.
double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// One month of invoices held twice: as records in the store and as header copies in sales_ and
// purchases_. computed() feeds the writer from the copies, so it measures the documents without
// the header scans, while run() goes through the store as a user's export would. Both use the same
// selection() and the same path().
class MonthBooks {
public:
    explicit MonthBooks(int aInvoices) : invoices_(aInvoices)
    {
        vxbench::openInstallation(dir_.path());
        // MES is the code of the company's own card that write() inserts; the two must stay equal.
        // Three bytes replace three, so the settings record keeps its length.
        vxbench::changeSettings("DEFAULT INVOICE", 28, [](QByteArray& r) { r.replace(18, 3, "MES"); });
        write();
    }

    // The pointers are borrowed from files_, so whatever is given them must not outlive these
    // books.
    iSafFiles files() { return {&files_(dbCUST), &files_(dbINLN), &files_(dbPCLN), &files_(dbWDED)}; }
    iSafSelection selection() const
    {
        iSafSelection s;
        s.Issued = s.Received = true;
        s.IssuedFrom = s.ReceivedFrom = 20240301;
        s.IssuedTo = s.ReceivedTo = 20240331;
        s.PartNumber = QStringLiteral("MES2403111234");
        return s;
    }
    // Answers a writer that holds the computed documents but has put nothing on disk yet; the
    // caller decides whether to call write(). The snapshot ends on return, while the writer lives
    // on.
    std::unique_ptr<TiSafWriter> computed()
    {
        auto w = std::make_unique<TiSafWriter>(selection(), files());
        // Under one read snapshot, as the run reads them.
        const vx::ReadSnapshot snapshot;
        for (const invoice_header_record_type& h : sales_)
            w->addIssued(h);
        for (const purchase_header_record_type& h : purchases_)
            w->addReceived(h);
        return w;
    }
    // One fixed name per books: each write or run replaces the file, and the benchmarks that need
    // only an existing file take whichever was left there.
    QString path() const { return dir_.path() + QStringLiteral("/iSAF_MES2403111234.XML"); }
    iSafRunResult run()
    {
        iSafRequest r;
        r.Selection = selection();
        // The upper bounds have to sort after every code made in write(), such as SF-1012499 or
        // P10499, so that the filters do their work yet drop nothing. BM_iSafRun counts on that.
        r.ToPurchase = r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToVendor = r.ToCustomer = QString(10, QLatin1Char('Z'));
        return runISaf({&files_(dbINVC), &files_(dbPCHD), files()}, r, path(), {});
    }
    int invoices() const { return invoices_; }

private:
    static QByteArray partner(int i) { return "P" + QByteArray::number(10000 + i); }

    // Fills the store inside one transaction: the VAT codes, the company's own card and the
    // partners, then the sale and the purchase of each index. Amounts are chosen so that header
    // and lines agree.
    void write()
    {
        TVexaBtrieve& cust = files_(dbCUST);
        // Each file is asked for once before the transaction begins, so none is first reached in
        // the middle of it.
        for (db_type db : {dbINLN, dbPCLN, dbWDED, dbINVC, dbPCHD})
            files_(db);
        cust.BeginTransaction();
        // These are the codes the invoice lines carry below: S21 with a 21% formula, S0 with an
        // empty one and so no tax.
        for (const auto& [code, group, line] : {std::tuple{"S21", "PVM1", "A0*21%"}, {"S0", "PVM12", ""}}) {
            deduction_record_type d{};
            d.Code.setRaw(code);
            d.GroupCode.setRaw(group);
            d.Formulas[0].setRaw(line);
            vxbench::detail::insert(files_(dbWDED), &d);
        }
        customer_record_type own{};
        own.Code.setRaw("MES");
        own._Register.setRaw("123456789");
        vxbench::detail::insert(cust, &own);
        for (int p = 0; p < kPartners; ++p) {
            customer_record_type c{};
            c.Code.setRaw(partner(p));
            c.Name.setText(QStringLiteral("Partneris %1").arg(p));
            c.newVATRegisterCode.setRaw("LT" + QByteArray::number(100000000 + p));
            c._Register.setRaw(QByteArray::number(300000000 + p));
            vxbench::detail::insert(cust, &c);
        }
        // One pass makes one sale and one purchase, so an odd count would leave the store one
        // short of invoices().
        for (int i = 0; i < invoices_ / 2; ++i) {
            // Covers March 1 to 31, so every invoice falls within the dates of selection().
            const int32_t day = 20240301 + i % 31;
            // A multiple of 100, so the 21% tax and the half taken below divide without remainder.
            // For i = 0 net is 10000, the tax 2100 and the sale's Amount 10000 + 2100 + 5000 =
            // 17100.
            const int64_t net = 10000 + (i % 977) * 100;  // money of whole cents
            invoice_header_record_type h{};
            h.InvCode.setRaw("SF-" + QByteArray::number(1000000 + i));
            h.Payee.Code.setRaw(partner(i % kPartners));
            h.Date = day;
            h.Status = 'I';
            h.InvType = 'P';
            h.Tax.Code.setRaw("S21");
            h.Tax.Mode = 'P';
            h.Tax.Amnt = net * 21 / 100;
            h.Amount = net + h.Tax.Amnt + net / 2;
            vxbench::detail::insert(files_(dbINVC), &h);
            // Kept for computed(), which walks these copies instead of the header file.
            sales_.push_back(h);
            for (uint16_t n = 1; n <= 2; ++n) {
                invoice_detail_record_type d{};
                d.InvCode = h.InvCode;
                d.LineNo = n;
                d.Item.ProdCode.setRaw("PR");
                d.Item.Units = 1;
                d.UnitSale.Tax.Code.setRaw(n == 1 ? "S21" : "S0");
                d.UnitSale.Tax.Mode = 'P';
                d.UnitSale.Price = double(n == 1 ? net : net / 2) / 100;
                d.UnitSale.Tax.Amnt = n == 1 ? double(h.Tax.Amnt) / 100 : 0;
                vxbench::detail::insert(files_(dbINLN), &d);
            }

            purchase_header_record_type p{};
            p.PrchCode.setRaw("PF-" + QByteArray::number(1000000 + i));
            // 7 and 500 share no factor, so any 500 purchases in a row still reach each partner
            // once, in another order than the sales do.
            p.From.Code.setRaw(partner((i * 7) % kPartners));
            p.Date = p.RcptDate = day;
            p.Status = 'P';
            p.InvType = 'P';
            p.Tax = h.Tax;
            p.Amount = net + h.Tax.Amnt;
            vxbench::detail::insert(files_(dbPCHD), &p);
            purchases_.push_back(p);
            // The single line repeats the header's tax and net, so the purchase has one VAT group
            // and its taxable amount plus tax equals p.Amount.
            purchase_detail_record_type l{};
            l.PrchCode = p.PrchCode;
            l.LineNo = 1;
            l.Quantity = 1;
            l.iSAF.Tax = h.Tax;
            l.iSAF.TaxableAmnt = net;
            vxbench::detail::insert(files_(dbPCLN), &l);
        }
        cust.EndTransaction();
    }

    // Declared before files_ and so destroyed after it: the folder must outlast the files open in
    // it.
    QTemporaryDir dir_;
    int invoices_;
    vxbench::Files files_;
    std::vector<invoice_header_record_type> sales_;
    std::vector<purchase_header_record_type> purchases_;
};

// Benchmarks of the same size share these books, and with them the file at path().
MonthBooks& booksOf(int aInvoices)
{
    return vxbench::keptBooks<MonthBooks>(aInvoices);
}

// Called after the timed loop, so it costs the measurement nothing. The size is read from disk and
// shows 0 KiB if no benchmark has written the file yet.
void label(benchmark::State& state, MonthBooks& aBooks)
{
    state.counters["peak_MiB"] = peakMiB();
    state.counters["invoices"] = aBooks.invoices();
    const qint64 size = QFile(aBooks.path()).size();
    state.SetLabel(std::to_string(aBooks.invoices()) + " invoices, file " + std::to_string(size / 1024) + " KiB");
}

void BM_iSafCompute(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        auto w = books.computed();
        benchmark::DoNotOptimize(w->issuedCount());
    }
    label(state, books);
}

void BM_iSafWriteChecked(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        // The documents are computed anew for each iteration with the clock stopped, which leaves
        // the writing and its schema check in the time.
        state.PauseTiming();
        auto w = books.computed();
        state.ResumeTiming();
        w->write(books.path());
    }
    label(state, books);
}

void BM_iSafSchemaCheckOnly(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    // Lets this benchmark run alone under a filter; the file is then made before the clock starts.
    if (!QFile::exists(books.path()))
        books.computed()->write(books.path());
    for (auto _ : state) {
        if (vx::taxFileSchemaFault(books.path(), vx::iSafSchema))
            state.SkipWithError("the file is refused");
    }
    label(state, books);
}

void BM_iSafRun(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    for (auto _ : state) {
        const iSafRunResult result = books.run();
        // Guards the measurement: a run that skipped invoices would look fast. The sum can match
        // only for even sizes, as write() makes pairs.
        if (result.Issued + result.Received != books.invoices())
            state.SkipWithError("documents left out");
    }
    label(state, books);
}

void BM_iSafReport(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    // The export runs once, untimed, and its rows feed every iteration; the grids are new each
    // time so rows do not pile up.
    const iSafRunResult result = books.run();
    for (auto _ : state) {
        TReportGrids grids;
        benchmark::DoNotOptimize(
            fillISafReport(grids, result.PurchaseRows, result.InvoiceRows, {true, true, 20240301, 20240331}));
    }
    label(state, books);
}

void BM_iSafTreeOpenedWhole(benchmark::State& state)
{
    MonthBooks& books = booksOf(int(state.range(0)));
    if (!QFile::exists(books.path()))
        books.run();
    QTreeView tree;
    for (auto _ : state) {
        // Reading the file and filling the view are timed together. The next line relies on a
        // model having been set here.
        vx::ShowXmlIndex(&tree, vx::readTaxFileTree(books.path(), QStringLiteral("i.SAF rinkmena"), {}));
        benchmark::DoNotOptimize(tree.model()->rowCount());
    }
    label(state, books);
}

// The leading arrow is left to the use below. Keep the sizes ascending, or the peak of a larger
// run would hide that of a smaller one.
#define VX_ISAF_SIZES Arg(1000)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_iSafCompute)->VX_ISAF_SIZES;
BENCHMARK(BM_iSafWriteChecked)->VX_ISAF_SIZES;
BENCHMARK(BM_iSafSchemaCheckOnly)->VX_ISAF_SIZES;
BENCHMARK(BM_iSafRun)->VX_ISAF_SIZES;
BENCHMARK(BM_iSafReport)->VX_ISAF_SIZES;
BENCHMARK(BM_iSafTreeOpenedWhole)->VX_ISAF_SIZES;

}  // namespace

}  // namespace i_saf_writer_bench

// QTreeView needs a living QApplication, so the main chosen here has to provide one before the
// benchmarks run.
VXBENCH_MAIN(vxbench::windowLibraryMain)
