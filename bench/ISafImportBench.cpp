// Importing 1 000, 10 000 and 100 000 invoices of an i.SAF file into a company of 5 000 partner
// cards, issued ones into the sales invoices and received ones into the purchases: each
// invoice with two totals of two VAT groups, its partner found by registration number or
// code, every tenth one new (a card made), in the import's transactions of a group of invoices
// each. The company is fresh for every run; the import is timed (the file's reading is the
// reader's own benchmark) and beside it, in the same run, the i.SAF export of the invoices it
// stored, as the export dialog runs it (writer_s_per_invoice, and import_over_writer). s_per_invoice stays
// flat where the time grows with the invoices.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "shell/Run.h"
#include "taxreports/iSafImport.h"
#include "taxreports/iSafRun.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace i_saf_import_bench {

namespace {

constexpr int kPartners = 5000;

QByteArray partnerCode(int i) { return "P" + QByteArray::number(10000 + i); }
QByteArray partnerRegister(int i) { return QByteArray::number(300000000 + i); }

class ImportBooks {
public:
    ImportBooks()
    {
        vxbench::openInstallation(dir_.path());
        vxbench::changeSettings("DEFAULT INVOICE", 28, [](QByteArray& r) { r.replace(18, 3, "MES"); });
        TVexaBtrieve cust(dbCUST), wded(dbWDED);
        cust.Open();
        wded.Open();
        cust.BeginTransaction();
        customer_record_type own{};
        own.Code.setRaw("MES");
        own._Register.setRaw("123456789");
        vxbench::detail::insert(cust, &own);
        for (int i = 0; i < kPartners; ++i) {
            customer_record_type c{};
            c.Code.setRaw(partnerCode(i));
            c._Register.setRaw(partnerRegister(i));
            c.Name.setText(QStringLiteral("Partneris %1").arg(i));
            vxbench::detail::insert(cust, &c);
        }
        for (const auto& [code, group, line] : {std::tuple{"S21", "PVM1", "A0*21%"}, std::tuple{"S9", "PVM2", "A0*9%"},
                                                std::tuple{"S0", "PVM12", ""}}) {
            deduction_record_type d{};
            d.Code.setRaw(code);
            d.GroupCode.setRaw(group);
            d.Mode = 'P';
            d.Formulas[0].setRaw(line);
            vxbench::detail::insert(wded, &d);
        }
        cust.EndTransaction();
    }

    static iSafFileContent file(int n, bool aSales)
    {
        iSafFileContent c;
        std::vector<iSafReadInvoice>& side = aSales ? c.Sales : c.Purchases;
        side.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            iSafReadInvoice inv;
            inv.Number = QStringLiteral("%1-%2").arg(aSales ? QStringLiteral("SF") : QStringLiteral("PF")).arg(1000000 + i);
            inv.Date = 20240301 + i % 28;
            inv.Type = QStringLiteral("SF");
            const bool fresh = i % 10 == 9;
            const int who = i % kPartners;
            inv.Partner.Id = fresh ? QStringLiteral("N%1").arg(i) : QString::fromLatin1(partnerCode(who));
            inv.Partner.RegNumber = fresh ? QStringLiteral("ND") : QString::fromLatin1(partnerRegister(who));
            inv.Partner.VatNumber = QStringLiteral("ND");
            inv.Partner.Name = QStringLiteral("Partneris %1").arg(fresh ? kPartners + i : who);
            inv.Totals = {{1005000, QStringLiteral("PVM1"), QStringLiteral("21"), 211100, {}, true},
                          {500000, QStringLiteral("PVM12"), QStringLiteral("0"), 0, {}, true}};
            side.push_back(std::move(inv));
        }
        return c;
    }

    int import(const iSafFileContent& aFile, bool aSales)
    {
        TVexaBtrieve cust(dbCUST), wded(dbWDED), headers(aSales ? dbINVC : dbPCHD), lines(aSales ? dbINLN : dbPCLN);
        for (TVexaBtrieve* f : {&cust, &wded, &headers, &lines})
            f->Open();
        iSafImportHooks hooks;
        hooks.Atomically = [&cust](const std::function<void()>& aWrites) {
            vx::TransactionScope transaction(cust);
            aWrites();
            transaction.Commit();
        };
        const iSafImportFiles files{&cust, &wded, &headers, &lines};
        return aSales ? importISafSales(aFile, files, QStringLiteral("MES"), false, hooks)
                      : importISafPurchases(aFile, files, QStringLiteral("MES"), hooks);
    }

    // The i.SAF file of the side's invoices of March, as the export dialog writes it; answers
    // how many it wrote.
    int exported(bool aSales)
    {
        TVexaBtrieve cust(dbCUST), wded(dbWDED), invc(dbINVC), inln(dbINLN), pchd(dbPCHD), pcln(dbPCLN);
        for (TVexaBtrieve* f : {&cust, &wded, &invc, &inln, &pchd, &pcln})
            f->Open();
        iSafRequest r;
        r.Selection.Issued = aSales;
        r.Selection.Received = !aSales;
        r.Selection.IssuedFrom = r.Selection.ReceivedFrom = 20240301;
        r.Selection.IssuedTo = r.Selection.ReceivedTo = 20240331;
        r.Selection.PartNumber = QStringLiteral("MES2403111234");
        r.ToPurchase = r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToVendor = r.ToCustomer = QString(10, QLatin1Char('Z'));
        const iSafRunResult result = runISaf({&invc, &pchd, {&cust, &inln, &pcln, &wded}}, r,
                                             dir_.filePath(QStringLiteral("iSAF_MES2403111234.XML")), {});
        return aSales ? result.Issued : result.Received;
    }

private:
    QTemporaryDir dir_;
};

double secondsOf(const std::function<void()>& aWork)
{
    const auto start = std::chrono::steady_clock::now();
    aWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_iSafImport(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool sales = state.range(1) != 0;
    const iSafFileContent content = ImportBooks::file(n, sales);
    int imported = 0, exported = 0;
    double import = 0, writer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto books = std::make_unique<ImportBooks>();
        state.ResumeTiming();
        import += secondsOf([&] { imported = books->import(content, sales); });
        state.PauseTiming();
        writer += secondsOf([&] { exported = books->exported(sales); });
        books.reset();
        state.ResumeTiming();
    }
    if (imported != n || exported != n)
        state.SkipWithError("invoices not imported or not exported");
    state.counters["writer_s_per_invoice"] = benchmark::Counter(writer / double(n), benchmark::Counter::kAvgIterations);
    state.counters["import_over_writer"] = benchmark::Counter(import / writer);
    state.counters["s_per_invoice"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(n) + (sales ? " issued" : " received") + " invoices, "
                   + std::to_string(kPartners) + " partners");
}

BENCHMARK(BM_iSafImport)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()  // a store on a disk waits for its writes: the clock's time is the user's
    ->Iterations(1);

}  // namespace

}  // namespace i_saf_import_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
