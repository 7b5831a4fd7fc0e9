// Importing 1 000, 10 000 and 100 000 invoices of an i.SAF file into a company of 5 000 partner
// cards, issued ones into the sales invoices and received ones into the purchases: each
// invoice with two totals of two VAT groups, its partner found by registration number or
// code, every tenth one new (a card made), each invoice in a transaction of its own. The
// company is fresh for every run; only the import is timed (the file's reading is the
// reader's own benchmark). s_per_invoice stays flat where the time grows with the invoices.
#include "BenchMain.h"
#include "CompanyGenerator.h"

#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "taxreports/iSafImport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
        TVexaBtrieve cust(dbCUST), wded(dbWDED);
        cust.Open();
        wded.Open();
        cust.BeginTransaction();
        customer_record_type own{};
        own.Code.setRaw("MES");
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
            cust.BeginTransaction();
            aWrites();
            cust.EndTransaction();
        };
        const iSafImportFiles files{&cust, &wded, &headers, &lines};
        return aSales ? importISafSales(aFile, files, QStringLiteral("MES"), false, hooks)
                      : importISafPurchases(aFile, files, QStringLiteral("MES"), hooks);
    }

private:
    QTemporaryDir dir_;
};

void BM_iSafImport(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool sales = state.range(1) != 0;
    const iSafFileContent content = ImportBooks::file(n, sales);
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto books = std::make_unique<ImportBooks>();
        state.ResumeTiming();
        imported = books->import(content, sales);
        state.PauseTiming();
        books.reset();
        state.ResumeTiming();
    }
    if (imported != n)
        state.SkipWithError("invoices not imported");
    state.counters["s_per_invoice"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(n) + (sales ? " issued" : " received") + " invoices, "
                   + std::to_string(kPartners) + " partners");
}

BENCHMARK(BM_iSafImport)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

}  // namespace i_saf_import_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
