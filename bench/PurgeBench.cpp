// The purges of old documents over 5 000, 20 000 and 50 000 documents of 2024: the sales
// invoices and the purchases, each with two lines, and the money documents of the six kinds,
// all kinds at once and one kind of six; everything dated on or before the date goes, so a run
// reads and deletes every header and line once, inside its one transaction. The books are
// written and settled outside the time; the money books of a size are written once, and each
// money case purges a copy of their store file.
#include "BenchMain.h"
#include "CompanyGenerator.h"
#include "SettledStores.h"

#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "maintenance/DocumentPurge.h"
#include "maintenance/MP_Purge.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace purge_bench {

namespace {

std::int32_t dateOf(int i) { return 20240000 + (1 + i % 12) * 100 + 1 + i % 28; }

QByteArray number(const char* aSeries, int i) { return aSeries + QByteArray::number(i); }

class Books {
public:
    Books() { vxbench::openInstallation(dir_.path()); }

    void documents(const vx::DocumentPurgeKind& aKind, int aCount)
    {
        TVexaBtrieve& headers = files_(aKind.Headers);
        TVexaBtrieve& lines = files_(aKind.Lines);
        headers.BeginTransaction();
        QByteArray h(headers.RecSize(), '\0'), l(lines.RecSize(), '\0');
        for (int i = 0; i < aCount; ++i) {
            long_code_type code{};
            code.setRaw(number("SF", i));
            const std::int32_t date = dateOf(i);
            std::memcpy(h.data(), &code, sizeof code);
            std::memcpy(h.data() + aKind.DateOffset, &date, sizeof date);
            vxbench::detail::insert(headers, h.constData());
            for (std::uint16_t n = 1; n <= 2; ++n) {
                std::memcpy(l.data() + sizeof(std::int32_t), &code, sizeof code);
                std::memcpy(l.data() + sizeof(std::int32_t) + sizeof code, &n, sizeof n);
                vxbench::detail::insert(lines, l.constData());
            }
        }
        headers.EndTransaction();
        vxbench::settleStores();
    }
    void moneyDocuments(int aCount)
    {
        TVexaBtrieve& mpth = files_(dbMPTH);
        mpth.BeginTransaction();
        static const char kinds[] = "CRPUBD";
        for (int i = 0; i < aCount; ++i) {
            mp_trans_header_record_type d{};
            d.OrderType = kinds[i % 6];
            d.Code.setRaw(number("MP", i));
            d.Date = dateOf(i);
            vxbench::detail::insert(mpth, &d);
        }
        mpth.EndTransaction();
        vxbench::settleStores();
    }
    // The money books of aCount documents in this company: written the first time a size is
    // asked, then kept as a copy of the settled store file and copied in byte for byte, so
    // that every case of a size purges the same pages.
    void keptMoneyDocuments(int aCount)
    {
        static std::map<int, std::unique_ptr<QTemporaryDir>> kept;
        std::unique_ptr<QTemporaryDir>& master = kept[aCount];
        const QString store = CompanyFolder + QStringLiteral("vexador.sqlite");
        files_ = vxbench::Files{};
        if (master) {
            QFile::remove(store);
            if (!QFile::copy(master->filePath(QStringLiteral("vexador.sqlite")), store))
                throw std::runtime_error("the kept money books were not copied");
            return;
        }
        moneyDocuments(aCount);
        files_ = vxbench::Files{};
        master = std::make_unique<QTemporaryDir>();
        if (!QFile::copy(store, master->filePath(QStringLiteral("vexador.sqlite"))))
            throw std::runtime_error("the money books were not kept");
    }
    TVexaBtrieve& file(db_type aDb) { return files_(aDb); }

private:
    QTemporaryDir dir_;
    vxbench::Files files_;
};

void BM_DocumentPurge(benchmark::State& state)
{
    const vx::DocumentPurgeKind& kind = state.range(0) == 0 ? vx::salesInvoicePurge() : vx::purchasePurge();
    const int count = int(state.range(1));
    Books books;
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        books.documents(kind, count);
        state.ResumeTiming();
        deleted = vx::purgeDocuments(kind, books.file(kind.Headers), books.file(kind.Lines), 20241231, {}).Deleted;
    }
    if (deleted != count)
        state.SkipWithError("not every document went");
    state.counters["documents/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DocumentPurge)
    ->ArgNames({"purchases", "documents"})
    ->ArgsProduct({{0, 1}, {5000, 20000, 50000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MoneyPurge(benchmark::State& state)
{
    const bool oneKind = state.range(0) == 1;
    const int count = int(state.range(1));
    Books books;
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        books.keptMoneyDocuments(count);
        state.ResumeTiming();
        const auto counts = vx::purgeMoneyDocuments(books.file(dbMPTH), {oneKind ? 'B' : 'A'}, 20241231, {});
        deleted = counts.front().Deleted;
    }
    if (deleted != (oneKind ? count / 6 : count))
        state.SkipWithError("not every document of the kind went");
    state.counters["read/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoneyPurge)
    ->ArgNames({"one_kind", "documents"})
    ->ArgsProduct({{0, 1}, {5000, 20000, 50000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

}  // namespace purge_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
