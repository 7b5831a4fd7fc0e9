// The i.VAZ file of a month of 1 000, 5 000 and 10 000 waybills of five lines each (the
// schema takes at most 10 000 waybills a file, so a larger run ends in its refusal), from
// 200 buyers, 20 transporters and 20 vehicle notes with drivers, every tenth waybill with load
// and unload notes. Measures a size: the run as the dialog makes it (INVC along its date key,
// the filter, the cards, notes and lines read through the record manager, the file streamed
// through the schema check), and the schema check alone of the written file. Peak memory of
// the process is reported beside each (sizes run from the smallest). The books are made once
// per size, in one transaction.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "KeptBooks.h"

#include "data/Cust_Dat.h"
#include "data/Inv_Dat.h"
#include "data/Msg_Dat.h"
#include "shell/Run.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iVazWriter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace i_vaz_writer_bench {

namespace {

// kIvazCarriers counts both the transporter cards and the vehicle notes, which write() makes in
// pairs.
constexpr int kIvazBuyers = 200, kIvazCarriers = 20;

double ivazPeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The waybills live only in the store, so each run has to find them by its own scan. run() gives
// back the number written, which the benchmark holds against waybills().
class WaybillBooks {
public:
    explicit WaybillBooks(int aWaybills) : waybills_(aWaybills)
    {
        vxbench::openInstallation(dir_.path());
        // MES must equal the code of the own card made first in write(), which each waybill also
        // names in Customer.
        vxbench::changeSettings("DEFAULT INVOICE", 28, [](QByteArray& r) { r.replace(18, 3, "MES"); });
        write();
    }

    int run()
    {
        iVazRequest r;
        r.From = 20240301;
        r.To = 20240331;
        // Both bounds sort after every code made below, from VZ-1000000 and B1000 up, so the
        // filter is exercised without leaving a waybill out.
        r.ToInvoice = QString(20, QLatin1Char('Z'));
        r.ToCustomer = QString(10, QLatin1Char('Z'));
        r.DispatchDate = QDate(2024, 4, 1);
        r.DispatchTime = QTime(9, 0);
        return runIVaz({&files_(dbINVC), &files_(dbINLN), &files_(dbCUST), &files_(dbMSG)}, r, path(), {});
    }
    // The name is fixed, so a second run replaces the file and the schema check reads the latest
    // one.
    QString path() const { return dir_.path() + QStringLiteral("/iVAZ_240331_123.XML"); }
    int waybills() const { return waybills_; }

private:
    void customer(const QByteArray& aCode, const QString& aName)
    {
        customer_record_type c{};
        c.Code.setRaw(aCode);
        c.Name.setText(aName);
        // The remainder keeps the number between 300000000 and 399999999, nine digits whatever the
        // code hashes to.
        c._Register.setRaw(QByteArray::number(300000000 + qHash(aCode) % 100000000));
        c.Location.Address[0].setText(QStringLiteral("Gatvė ") + aName);
        c.Location.Address[1].setText(QStringLiteral("Vilnius"));
        c.Contact.setText(QStringLiteral("+370 600 00000"));
        vxbench::detail::insert(files_(dbCUST), &c);
    }
    // The three texts depend on the note's use: a vehicle note holds the vehicle and the driver's
    // two names, a place note only an address in the first.
    void note(const QByteArray& aCode, const QString& a1, const QString& a2, const QString& a3)
    {
        message_record_type m{};
        m.Code.setRaw(aCode);
        m.Warning = 'N';
        m.Description[0].setText(a1);
        m.Description[1].setText(a2);
        m.Description[2].setText(a3);
        vxbench::detail::insert(files_(dbMSG), &m);
    }

    // Cards and notes go in before the waybills that refer to them by code. Those codes are built
    // again from the same index arithmetic, so a changed prefix or base must be changed in both
    // places.
    void write()
    {
        TVexaBtrieve& cust = files_(dbCUST);
        for (db_type db : {dbINLN, dbINVC, dbMSG})
            files_(db);
        cust.BeginTransaction();
        customer("MES", QStringLiteral("UAB Mes"));
        for (int i = 0; i < kIvazBuyers; ++i)
            customer("B" + QByteArray::number(1000 + i), QStringLiteral("Pirkėjas %1").arg(i));
        // Transporter and vehicle share the index: V103 goes with A103.
        for (int i = 0; i < kIvazCarriers; ++i) {
            customer("V" + QByteArray::number(100 + i), QStringLiteral("Vežėjas %1").arg(i));
            note("A" + QByteArray::number(100 + i), QStringLiteral("AB%1 Volvo FH").arg(1000 + i),
                 QStringLiteral("Jonas"), QStringLiteral("Jonaitis"));
        }
        note("PAKR", QStringLiteral("Pramonės g. 3, Vilnius"), {}, {});
        note("IKR", QStringLiteral("Sandėlio g. 7, Klaipėda"), {}, {});
        for (int i = 0; i < waybills_; ++i) {
            invoice_header_record_type h{};
            h.InvCode.setRaw("VZ-" + QByteArray::number(1000000 + i));
            h.Customer.Code.setRaw("MES");
            h.Payee.Code.setRaw("B" + QByteArray::number(1000 + i % kIvazBuyers));
            // Stays within March 1 to 31, the range run() asks for.
            h.Date = 20240301 + i % 31;
            // Status, Mode and InvType must be ones the export accepts; otherwise run() comes back
            // short and the benchmark reports waybills left out.
            h.Status = 'P';
            h.Mode = 'I';
            h.InvType = 'V';
            // The order is the slot order in AddCodes: transporter, vehicle, then the two place
            // notes. Waybill 20 gets V100, A100, IKR and PAKR; waybill 23 gets V103, A103 and two
            // empty slots.
            const QByteArray codes[4] = {"V" + QByteArray::number(100 + i % kIvazCarriers),
                                         "A" + QByteArray::number(100 + i % kIvazCarriers),
                                         i % 10 == 0 ? "IKR" : "", i % 10 == 0 ? "PAKR" : ""};
            // Each slot is ten bytes wide, so a longer code would run into the next one. Only the
            // code's own bytes are copied; the rest stays zero from the initialisation of h, and
            // an empty code leaves its slot untouched.
            for (int k = 0; k < 4; ++k)
                std::memcpy(h.AddCodes + 10 * k, codes[k].constData(), size_t(codes[k].size()));
            vxbench::detail::insert(files_(dbINVC), &h);
            // The five lines are alike on every waybill, tied to it by InvCode: PR1 to PR5 with
            // Units 15, 25, 35, 45 and 55.
            for (uint16_t n = 1; n <= 5; ++n) {
                invoice_detail_record_type d{};
                d.InvCode = h.InvCode;
                d.LineNo = n;
                d.Item.ProdCode.setRaw("PR" + QByteArray::number(n));
                d.Item.Name.setText(QStringLiteral("Prekė %1").arg(n));
                d.Item.Measure.setText(QStringLiteral("vnt"));
                d.Item.Decimal = 1;
                d.Item.Units = 10 * n + 5;
                vxbench::detail::insert(files_(dbINLN), &d);
            }
        }
        cust.EndTransaction();
    }

    // Comes before files_ so that it is destroyed later, once the files in the folder are gone.
    QTemporaryDir dir_;
    int waybills_;
    vxbench::Files files_;
};

WaybillBooks& waybillBooksOf(int aWaybills)
{
    return vxbench::keptBooks<WaybillBooks>(aWaybills);
}

// Runs after the loop, when the benchmark has made sure a file exists, so the size shown is that
// of a written file.
void ivazLabel(benchmark::State& state, WaybillBooks& aBooks)
{
    state.counters["peak_MiB"] = ivazPeakMiB();
    state.counters["waybills"] = aBooks.waybills();
    const qint64 size = QFile(aBooks.path()).size();
    state.SetLabel(std::to_string(aBooks.waybills()) + " waybills, file " + std::to_string(size / 1024) + " KiB");
}

void BM_iVazRun(benchmark::State& state)
{
    WaybillBooks& books = waybillBooksOf(int(state.range(0)));
    for (auto _ : state) {
        // A count below the books' own would mean less work was timed than the label says.
        if (books.run() != books.waybills())
            state.SkipWithError("waybills left out");
    }
    ivazLabel(state, books);
}

void BM_iVazSchemaCheckOnly(benchmark::State& state)
{
    WaybillBooks& books = waybillBooksOf(int(state.range(0)));
    // Only needed when the run benchmark was filtered out; the file is made before timing begins.
    if (!QFile::exists(books.path()))
        books.run();
    for (auto _ : state) {
        if (vx::taxFileSchemaFault(books.path(), vx::iVazSchema))
            state.SkipWithError("the file is refused");
    }
    ivazLabel(state, books);
}

// 10000 is the most one file may hold, so a larger size would time a refusal. Sizes ascend because
// the peak memory never falls.
#define VX_IVAZ_SIZES Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)
BENCHMARK(BM_iVazRun)->VX_IVAZ_SIZES;
BENCHMARK(BM_iVazSchemaCheckOnly)->VX_IVAZ_SIZES;

}  // namespace

}  // namespace i_vaz_writer_bench

VXBENCH_MAIN(vxbench::windowLibraryMain)
