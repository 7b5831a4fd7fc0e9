// The year's trial balance beside a plain-text ledger tool. The shared generator (CompanyGenerator.h)
// makes 10 000, 30 000 and 100 000 transactions of 2 to 6 lines over 500 accounts, dated at random
// over the twelve periods; each size is built once and posted once, its unposted books kept
// beside the posted ones. A run builds and fills the report of the whole year and the whole chart
// with its summary rows, as its run reads them (one snapshot), in a process of its own that only
// opens the company and reports: its peak memory is that of the report (the process's peak from
// the report's start, and its growth over what the opened company held). The runs of every size
// and state alternate with `ledger bal --flat` (Debian's ledger) over the same entries written
// as its journal, five of each, and the medians are compared, so that a change of the machine's
// speed falls on both. Each run prints a checksum of every printed row and total: equal
// checksums are equal figures to the cent, from run to run and from one build of the program
// to the next.
//
//   bench_TrialBalBench [transactions ...]      the table (default: 10000 30000 100000)
//   bench_TrialBalBench build <folder> <n>      builds a company of n transactions, unposted
//   bench_TrialBalBench post <folder>           posts a built company's year
//   bench_TrialBalBench report <folder>         one trial balance over a built company
//   bench_TrialBalBench journal <folder> <file> writes a built company's entries as a ledger journal
#include "BenchMain.h"
#include "ChildRun.h"
#include "CompanyGenerator.h"
#include "LedgerTool.h"
#include "PeakMemory.h"
#include "YearTrialBalance.h"
#include "data/Vexa_DB.h"
#include "ledger/Post.h"
#include "shell/ReportLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace trial_bal_bench {

namespace {

constexpr int kRuns = 5;
using Clock = std::chrono::steady_clock;

// FNV-1a over the printed rows' texts, a cell's end and a row's end marked.
uint64_t printedChecksum(const TStringGrid& aBody)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const QByteArray& aBytes) {
        for (const char ch : aBytes) {
            h ^= uint8_t(ch);
            h *= 1099511628211ull;
        }
    };
    for (int r = 0; r < aBody.RowCount(); ++r) {
        for (int c = 0; c < aBody.ColCount(); ++c)
            add(aBody.Cells(c, r).toUtf8() + '\t');
        add("\n");
    }
    return h;
}

// One report: "seconds cpu-seconds report-peak-KiB start-KiB taken rows checksum".
int reportRun()
{
    vxbench::YearTrialBalance report;
    const long start = vxbench::residentKiB();
    vxbench::resetPeak();
    const auto clock = Clock::now();
    const double cpu = vxbench::cpuSeconds();
    const vx::TrialBalance b = report.build();
    TReportGrids grids;
    TVexaBtrieve acct(dbACCT);
    acct.Open();
    vx::fillTrialBalance(b, report.request(), acct, grids);
    const double seconds = std::chrono::duration<double>(Clock::now() - clock).count();
    const double cpuUsed = vxbench::cpuSeconds() - cpu;
    const long peak = vxbench::peakSinceResetKiB();
    // A report that wrote (a line's status repaired, a correction booked) left other books for the next run.
    if (b.Repaired != 0 || b.Correction != 0)
        throw std::runtime_error("the trial balance wrote to the books it measures");
    std::printf("%.6f %.6f %ld %ld %d %d %016llx\n", seconds, cpuUsed, peak, start, b.Taken,
                grids.sgReportLines.RowCount(), (unsigned long long)printedChecksum(grids.sgReportLines));
    return 0;
}

int postRun()
{
    TVexaBtrieve settings(dbGNRL);  // the main window's, and with it the company's store
    settings.Open();
    const vx::PostResult r = vx::PostTransactions({20241231, true});
    vxbench::settleStores();
    std::printf("%d\n", r.Headers);
    return 0;
}

struct Figures {
    double seconds = 0;
    double cpu = 0;
    long peak = 0;   // KiB, the report's
    long start = 0;  // KiB, resident at its start
    int taken = 0;
    int rows = 0;
    std::string checksum;
};

Figures reportOnce(const std::string& aFolder)
{
    Figures f;
    char sum[32] = {};
    const std::string out = vxbench::runChild({"report", aFolder});
    if (std::sscanf(out.c_str(), "%lf %lf %ld %ld %d %d %31s", &f.seconds, &f.cpu, &f.peak, &f.start, &f.taken,
                    &f.rows, sum) != 7)
        throw std::runtime_error("a report run answered: " + out);
    f.checksum = sum;
    return f;
}

// The books of one size: unposted and posted, and as the tool's journal.
struct Books {
    int Transactions = 0;
    long Lines = 0;
    QTemporaryDir Dir;
    std::string Unposted, Posted, Journal;
};

void buildBooks(Books& aBooks)
{
    const std::string dir = aBooks.Dir.path().toStdString();
    aBooks.Unposted = dir + "/unposted";
    aBooks.Posted = dir + "/posted";
    aBooks.Journal = dir + "/books.journal";
    std::filesystem::create_directories(aBooks.Unposted);
    aBooks.Lines = std::stol(vxbench::runChild({"build", aBooks.Unposted, std::to_string(aBooks.Transactions)}));
    if (std::stoi(vxbench::runChild({"journal", aBooks.Unposted, aBooks.Journal})) != aBooks.Transactions)
        throw std::runtime_error("the journal holds another number of entries than were built");
    std::filesystem::copy(aBooks.Unposted, aBooks.Posted, std::filesystem::copy_options::recursive);
    if (std::stoi(vxbench::runChild({"post", aBooks.Posted})) != aBooks.Transactions)
        throw std::runtime_error("the posting did not post every transaction");
}

// The median of a field over the runs; the peaks the largest; every run's checksum the same.
Figures medianOf(const std::vector<Figures>& aRuns)
{
    Figures m = aRuns.front();
    m.seconds = vxbench::median(aRuns, &Figures::seconds);
    m.cpu = vxbench::median(aRuns, &Figures::cpu);
    for (const Figures& f : aRuns) {
        m.peak = std::max(m.peak, f.peak);
        m.start = std::max(m.start, f.start);
        if (f.checksum != m.checksum || f.taken != m.taken)
            throw std::runtime_error("two runs of one report printed other figures");
    }
    return m;
}

int table(const std::vector<int>& aSizes)
{
    std::vector<std::unique_ptr<Books>> books;
    for (int n : aSizes) {
        books.push_back(std::make_unique<Books>());
        books.back()->Transactions = n;
        buildBooks(*books.back());
    }
    std::vector<std::vector<Figures>> posted(books.size()), unposted(books.size());
    std::vector<std::vector<double>> plains(books.size());
    for (int i = 0; i < kRuns; ++i)
        for (size_t b = 0; b < books.size(); ++b) {
            posted[b].push_back(reportOnce(books[b]->Posted));
            plains[b].push_back(vxbench::plainLedgerSeconds(books[b]->Journal));
            unposted[b].push_back(reportOnce(books[b]->Unposted));
        }
    std::printf("%-12s %-7s %-8s %8s %6s %8s %8s %8s %6s %8s %8s %6s  %-16s %-16s\n", "transactions", "lines",
                "ledger s", "posted s", "ratio", "peak MB", "growth", "unpost s", "ratio", "peak MB", "growth",
                "us", "posted sum", "unposted sum");
    for (size_t b = 0; b < books.size(); ++b) {
        const Books& k = *books[b];
        const double plain = vxbench::median(plains[b]);
        const Figures p = medianOf(posted[b]);
        const Figures u = medianOf(unposted[b]);
        if (p.taken != 0 || u.taken != k.Lines)
            throw std::runtime_error("the trial balance took another number of lines than the books hold unposted");
        auto mib = [](long aKiB) { return double(aKiB) / 1024.0; };
        std::printf("%-12d %-7ld %8.3f %8.3f %6.2f %8.1f %8.1f %8.3f %6.2f %8.1f %8.1f %6.2f  %-16s %-16s\n",
                    k.Transactions, k.Lines, plain, p.seconds, p.seconds / plain, mib(p.peak), mib(p.peak - p.start),
                    u.seconds, u.seconds / plain, mib(u.peak), mib(u.peak - u.start), p.seconds / double(k.Lines) * 1e6,
                    p.checksum.c_str(), u.checksum.c_str());
        std::fflush(stdout);
    }
    std::printf("ledger: `ledger bal --flat` over the same entries written as its journal, the median of %d runs "
                "alternating with the reports'; posted, unposted: the trial balance of the year and the whole chart "
                "with its summary rows, built and printed into its grids, over the books after the year's posting "
                "(every line read, none taken) and before it (every line taken), the median of %d runs in a process "
                "of its own each; ratio: over the ledger tool; peak MB: the report's resident peak (MiB, the "
                "largest of the runs), growth: that peak over what the process held at the report's start; us: "
                "microseconds a line, posted; sum: the checksum of the printed rows and totals, equal in every run\n",
                kRuns, kRuns);
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "build") {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            const vxbench::BooksMade made = vxbench::generateBooks({.Transactions = std::stoi(args[2])});
            std::printf("%d\n", made.Lines);
            return 0;
        }
        if (args.size() == 3 && args[0] == "journal") {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            std::printf("%zu\n", vxbench::writeLedgerJournal(args[2]));
            return 0;
        }
        if (args.size() == 2 && (args[0] == "post" || args[0] == "report")) {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            return args[0] == "post" ? postRun() : reportRun();
        }
        std::vector<int> sizes;
        for (const std::string& a : args)
            sizes.push_back(std::stoi(a));
        if (sizes.empty())
            sizes = {10000, 30000, 100000};
        return table(sizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_TrialBalBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace trial_bal_bench

VXBENCH_MAIN(trial_bal_bench::benchMain)
