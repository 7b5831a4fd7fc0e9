// Document transfer sets at three sizes: a sales set of so many invoices of three lines each and
// a card per line written in one transaction over an overwrite, then read back as an import
// reads it: opened (the store examined as one from outside), its bounds, every record checked,
// the whole set selected; then the import run of the set into an empty company's sales files
// and the export run of those invoices into a new set. Seconds by the clock for each step, and
// the peak resident size of the reading, importing and exporting process (the set is written
// by a process of its own).
//
// The set's invoices are numbered one after another, their dates cycling over four weeks, and
// the set is written twice for each size: in number order, as the benchmark first had it, and
// in date order, as the export run writes a set (its documents one date after another). An
// import reads a set in date order, so the first is read all over its files, the second from
// end to end; the company's number indexes take the import's writes all over in both.
//
// The set's reads and the two runs go through one-pass scopes, as the runs read a whole set, so
// the peak is the runs' own and not a walk's full cache. The import's log is written back into
// the company's store, and every page written so far sent to the disk, before the export is
// timed. Each size is read, imported and exported kRuns times, each time from a copy of the
// written set, the sizes' runs taking turns, one round from the smallest and the next from the
// largest. On a shared machine the same run of 30 000 documents was seen to take from 1.65 to
// 2.89 s, so one table gives the median of each figure and a second the best: what the machine
// does besides only ever adds time. The last lines give the growth of the import and the export
// from the smallest size to the largest, per tenfold of documents.
//
//   bench_TransferSetBench [documents ...]     (default: 1000 10000 30000)
#include "BenchMain.h"
#include "BtrieveFill.h"
#include "ChildRun.h"
#include "SettledStores.h"

#include "data/Inv_Dat.h"
#include "data/Prod_Dat.h"
#include "data/ReadSnapshot.h"
#include "maintenance/DocumentTransferFiles.h"
#include "maintenance/DocumentTransferRun.h"
#include "shell/Run.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <unistd.h>
#include <memory>
#include <vector>

namespace transfer_set_bench {

namespace {

using Clock = std::chrono::steady_clock;
using vx::DocumentTransferFiles;
using vx::TransferKind;

double since(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

long peakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

template <class T>
void put(TxBtrieve& aFile, const T& aRecord)
{
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

constexpr int kDays = 28;

void writeSet(const QString& aFolder, int aDocuments, bool aInDateOrder)
{
    DocumentTransferFiles set(TransferKind::Sales);
    set.holdStore(aFolder, QStringLiteral("merge"));
    TBtrieve client;
    vx::TransactionScope transaction(client);
    set.openForWrite(aFolder, QStringLiteral("merge"), true);
    // In date order: the numbers of each day, the days one after another.
    const int perDay = (aDocuments + kDays - 1) / kDays;
    for (int i = 0; i < (aInDateOrder ? kDays * perDay : aDocuments); ++i) {
        const int d = aInDateOrder ? i % perDay * kDays + i / perDay : i;
        if (d >= aDocuments)
            continue;
        invoice_header_record_type h{};
        h.InvCode.setText(QStringLiteral("SF%1").arg(d, 7, 10, QLatin1Char('0')));
        h.Date = 20240101 + (d % kDays);
        h.Status = 'I';
        h.Payee.Code.setText(QStringLiteral("B%1").arg(d % 500));
        h.Currency.setText(QStringLiteral("EUR"));
        put(set.file(vx::tpHeader), h);
        for (uint16_t l = 1; l <= 3; ++l) {
            invoice_detail_record_type line{};
            line.InvCode = h.InvCode;
            line.LineNo = l;
            line.Item.ProdCode.setText(QStringLiteral("P%1-%2").arg(d).arg(l));
            line.Item.Store.setText(QStringLiteral("S1"));
            put(set.file(vx::tpLine), line);
            product_header_record_type card{};
            card.ProdCode = line.Item.ProdCode;
            card.Store = line.Item.Store;
            put(set.file(vx::tpCard), card);
        }
    }
    transaction.Commit();
}

// A company's file of aDb in aFolder, made from the catalogue.
std::unique_ptr<TVexaBtrieve> companyFile(db_type aDb, const QString& aFolder, const char* aName)
{
    auto f = std::make_unique<TVexaBtrieve>(aDb);
    f->SetName(String2Kbl(aFolder + QLatin1String(aName)));
    f->Open();
    return f;
}

// The child that writes the set, in date order for a negative count: prints its seconds.
int build(const std::string& aFolder, int aDocuments)
{
    const auto a = Clock::now();
    writeSet(QString::fromStdString(aFolder) + u'/', std::abs(aDocuments), aDocuments < 0);
    std::printf("%.3f\n", since(a));
    return 0;
}

// The child that reads the set as an import does, imports it and exports it again: prints the
// seconds of each step and its own peak, the writer's left out.
int runOnce(const std::string& aFolder)
{
    const QString folder = QString::fromStdString(aFolder) + u'/';
    auto a = Clock::now();
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));
    const vx::TransferBounds b = vx::transferSetBounds(set.file(vx::tpHeader), TransferKind::Sales);
    const double opened = since(a);

    const vx::TransferSelection all{b.DateFrom, b.DateTo, b.NumberFrom, b.NumberTo, b.PartnerFrom, b.PartnerTo};
    a = Clock::now();
    vx::checkTransferSet(set, all);
    const double checked = since(a);

    a = Clock::now();
    int taken = 0;
    {
        const vx::OnePass pass;
        vx::TransferSelect select(set.file(vx::tpHeader), TransferKind::Sales, all);
        while (select.next())
            ++taken;
    }
    const double selected = since(a);
    const int n = int(set.file(vx::tpHeader).RecordCount());
    if (taken != n)
        throw std::runtime_error("selected " + std::to_string(taken) + " of " + std::to_string(n));
    const QString firm = folder + QStringLiteral("FIRMA/");
    QDir().mkpath(firm);
    auto headers = companyFile(dbINVC, firm, "vexaINVC.DB");
    auto lines = companyFile(dbINLN, firm, "vexaINLN.DB");
    auto cards = companyFile(dbPDHD, firm, "vexaPDHD.DB");
    const vx::TransferCompanyFiles company{*headers, *lines, *cards};
    a = Clock::now();
    const int imported = vx::importDocuments(set, false, company, all, {}).Written;
    const double importedIn = since(a);
    vxbench::settleStores();
    ::sync();  // the import's pages still on their way to the disk are not the export's
    a = Clock::now();
    const int exported =
        vx::exportDocuments(TransferKind::Sales, company, folder, QStringLiteral("again"), true, all, {}).Written;
    const double exportedIn = since(a);
    if (imported != 4 * n || exported != 4 * n)
        throw std::runtime_error("imported " + std::to_string(imported) + ", exported " + std::to_string(exported) +
                                 " of " + std::to_string(4 * n));
    std::printf("%.3f %.3f %.3f %.3f %.3f %ld\n", opened, checked, selected, importedIn, exportedIn, peakMB());
    return 0;
}

constexpr int kRuns = 5;
constexpr std::size_t kSteps = 6;  // open, check, select, import, export, peak

double median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

double best(const std::vector<double>& aValues) { return *std::min_element(aValues.begin(), aValues.end()); }

void tableOf(const std::vector<int>& aSizes, bool aInDateOrder)
{
    std::printf("the set in %s order\n", aInDateOrder ? "date" : "number");
    std::vector<std::string> sets;
    std::vector<double> written(aSizes.size());
    for (std::size_t s = 0; s < aSizes.size(); ++s) {
        sets.push_back(vxbench::benchFolder("vxtransferbench"));
        const int count = aInDateOrder ? -aSizes[s] : aSizes[s];
        if (std::sscanf(vxbench::runChild({"build", sets[s], std::to_string(count)}).c_str(), "%lf", &written[s]) != 1)
            throw std::runtime_error("no figures of the writer");
    }
    // Per size, per step, one figure of each run.
    std::vector<std::array<std::vector<double>, kSteps>> figures(aSizes.size());
    for (int r = 0; r < kRuns; ++r) {
        for (std::size_t i = 0; i < aSizes.size(); ++i) {
            // A slow spell of the machine falls on every size alike, not on the largest.
            const std::size_t s = r % 2 == 0 ? i : aSizes.size() - 1 - i;
            const std::string folder = sets[s] + "-run";
            std::filesystem::copy(sets[s], folder, std::filesystem::copy_options::recursive);
            // The copy's pages are on their way to the disk for a while yet: a run timed then
            // waits for writes of the benchmark's own.
            ::sync();
            std::array<double, kSteps> f{};
            if (std::sscanf(vxbench::runChild({"run", folder}).c_str(), "%lf %lf %lf %lf %lf %lf", &f[0], &f[1],
                            &f[2], &f[3], &f[4], &f[5]) != int(kSteps))
                throw std::runtime_error("no figures of the run");
            std::filesystem::remove_all(folder);
            for (std::size_t k = 0; k < kSteps; ++k)
                figures[s][k].push_back(f[k]);
        }
    }
    for (std::size_t s = 0; s < aSizes.size(); ++s)
        std::filesystem::remove_all(sets[s]);
    using Pick = double (*)(const std::vector<double>&);
    const auto print = [&](const char* aWhat, Pick aPick) {
        std::printf("%s of %d runs\n%10s %10s %10s %10s %10s %10s %10s %8s\n", aWhat, kRuns, "documents", "write s",
                    "open s", "check s", "select s", "import s", "export s", "peak MB");
        for (std::size_t s = 0; s < aSizes.size(); ++s) {
            const auto m = [&](std::size_t k) { return aPick(figures[s][k]); };
            std::printf("%10d %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %8.0f\n", aSizes[s], written[s], m(0), m(1),
                        m(2), m(3), m(4), m(5));
        }
    };
    const Pick byMedian = [](const std::vector<double>& v) { return median(v); };
    print("median", byMedian);
    print("best", best);
    if (aSizes.size() > 1 && aSizes.front() > 0 && aSizes.back() > aSizes.front()) {
        // Growth per tenfold: the ratio of the two sizes' times brought to a tenfold of documents.
        const double tenfolds = std::log10(double(aSizes.back()) / aSizes.front());
        const auto growth = [&](std::size_t k, Pick aPick) {
            return std::pow(aPick(figures.back()[k]) / aPick(figures.front()[k]), 1.0 / tenfolds);
        };
        for (const auto& [name, k] : {std::pair{"import", std::size_t(3)}, std::pair{"export", std::size_t(4)}})
            std::printf("%s from %d to %d documents, per tenfold: %.1fx by the medians, %.1fx by the best\n", name,
                        aSizes.front(), aSizes.back(), growth(k, byMedian), growth(k, best));
    }
    std::fflush(stdout);
}

int table(const std::vector<int>& aSizes)
{
    tableOf(aSizes, false);
    tableOf(aSizes, true);
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return vxbench::childRunMain(argc, argv, {1000, 10000, 30000}, build, runOnce, table);
}

}  // namespace transfer_set_bench

VXBENCH_MAIN(transfer_set_bench::benchMain)
