// The bank payment file writers over 500, 5 000 and 50 000 payment orders of the range
// (every order of the file, each naming two customers): the comma-separated file (variants
// 0 and 3, the second through the bank's letter table), the fixed-width and the
// tab-separated file and the SEPA credit-transfer document, each written whole and put in
// place every iteration. The SEPA writer also reports the process's peak memory over its
// runs (it streams: the peak must not grow with the orders).
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "cashbank/BankFileFormats.h"
#include "cashbank/SepaOrders.h"
#include "data/Cust_Dat.h"
#include "data/MP_Dat.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace bank_file_bench {

namespace {

class Orders {
public:
    explicit Orders(int aOrders)
    {
        vxbench::openInstallation(dir_.path());
        for (db_type db : {dbCUST, dbMPTH}) {
            files_[db] = std::make_unique<TVexaBtrieve>(db);
            files_[db]->Open();
        }
        file(dbMPTH).BeginTransaction();
        for (const char* code : {"MOKET", "GAVEJ"}) {
            customer_record_type c{};
            c.Code.setRaw(code);
            c.Name.setText(QStringLiteral("UAB \"Ąžuolas ir partneriai\" ") + QString::fromLatin1(code));
            c._Register.setRaw(code[0] == 'M' ? "300111222" : "300111333");  // unique (key 3)
            vxbench::detail::insert(file(dbCUST), &c);
        }
        for (int i = 0; i < aOrders; ++i) {
            mp_trans_header_record_type mp{};
            mp.OrderType = 'B';
            mp.Code.setRaw(QString::number(i + 1).rightJustified(10).toLatin1());
            mp.Date = 20240501 + i % 28;
            mp.Payer.Code.setRaw("MOKET");
            mp.Payer.BankCode.setRaw("70440");
            mp.Payer._Account.setRaw("LT817044000000000001");
            mp.Payee.Code.setRaw("GAVEJ");
            mp.Payee.BankCode.setRaw("73000");
            mp.Payee._Account.setRaw("LT657300000000000002");
            mp.Payer.Amount = 1250000 + i * 100;
            mp.Payer.Currency.setRaw("EUR");
            mp.Description[0].setText(QStringLiteral("Apmokėjimas už prekes pagal sąskaitą faktūrą Nr. ") +
                                      QString::number(i));
            mp.Description[1].setText(QStringLiteral("ir transporto paslaugas"));
            vxbench::detail::insert(file(dbMPTH), &mp);
        }
        file(dbMPTH).EndTransaction();
        // The last order's number. A bound takes the codes' stored, right-aligned form, in which
        // a letter bound such as "ZZZ" sorts below every number of four digits or more.
        vx::MpCodeToKey(QString::number(aOrders), 'B', range_.To);
    }
    void enter() { CompanyFolder = dir_.path() + QStringLiteral("/FIRMA/"); }
    TVexaBtrieve& file(db_type db) { return *files_.at(db); }
    vx::BankOrderSource source() { return {&file(dbMPTH), &file(dbCUST), 'B'}; }
    const vx::BankOrderRange& range() const { return range_; }
    QString target() const { return dir_.filePath(QStringLiteral("out.txt")); }

private:
    QTemporaryDir dir_;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
    vx::BankOrderRange range_;
};

Orders& ordersOf(int aOrders)
{
    Orders& o = vxbench::keptBooks<Orders>(aOrders);
    o.enter();
    return o;
}

using Writer = std::function<int(Orders&)>;

void run(benchmark::State& state, const Writer& aWrite)
{
    const int orders = int(state.range(0));
    Orders& o = ordersOf(orders);
    for (auto _ : state) {
        if (aWrite(o) != orders)
            state.SkipWithError("another count than the orders of the range");
    }
    state.SetItemsProcessed(state.iterations() * orders);
    state.SetLabel(std::to_string(orders) + " orders, " + std::to_string(QFileInfo(o.target()).size() / 1024) + " KiB");
}

void BM_CsvVariant0(benchmark::State& state)
{
    run(state, [](Orders& o) { return WriteCsvOrders(0, o.target(), o.range(), o.source()); });
}
void BM_CsvVariant3(benchmark::State& state)
{
    run(state, [](Orders& o) { return WriteCsvOrders(3, o.target(), o.range(), o.source()); });
}
void BM_FixedWidth(benchmark::State& state)
{
    run(state, [](Orders& o) { return WriteFixedBankOrders(o.target(), o.range(), o.source()); });
}
void BM_TabSeparated(benchmark::State& state)
{
    run(state, [](Orders& o) { return WriteTabBankOrders(o.target(), o.range(), o.source()); });
}

// The resident peak since the last reset, in KiB (Linux; 0 elsewhere).
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_Sepa(benchmark::State& state)
{
    Orders& o = ordersOf(int(state.range(0)));  // made before the peak is reset
    resetPeak();
    const long before = peakKiB();
    run(state, [](Orders& aOrders) { return vx::WriteSepaFile(aOrders.target(), aOrders.range(), aOrders.source()).Orders; });
    state.counters["peak_MiB"] = double(peakKiB()) / 1024;
    state.counters["peak_growth_MiB"] = double(peakKiB() - before) / 1024;
    state.SetLabel(std::to_string(state.range(0)) + " orders, " +
                   std::to_string(QFileInfo(vx::withExtension(o.target(), QStringLiteral(".XML"))).size() / 1024) +
                   " KiB");
}

BENCHMARK(BM_CsvVariant0)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvVariant3)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedWidth)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabSeparated)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sepa)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bank_file_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
