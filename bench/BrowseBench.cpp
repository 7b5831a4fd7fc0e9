// The record browser, offscreen, over the journal headers (by journal and date) and the
// customers (by code) at 1 000, 10 000 and 100 000 records: the first screen at the start,
// in the middle by a typed key and at the end, then ten pages down, End and Home, and a key
// typed in the list. It should read only what it shows, so each figure is the same at every
// size; the last columns are the largest size's times over the smallest's (best of five
// runs each, the runs going round the sizes), by the clock and in processor time.
//
//   bench_BrowseBench [--keep <folder>] [records ...]   (default: 1000 10000 100000)
//
// With --keep the files of each size are built once under <folder>/<records> and opened
// from there on later runs, so that a profiler run (callgrind) measures the browsing alone.
#include "BenchMain.h"
#include "data/Cust_Dat.h"
#include "data/GL_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrErr.h"
#include "shell/LookupListView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace browse_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr int kPages = 10;
constexpr int kJournals = 10;

double msSince(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

// Processor time of this process in ms: less shaken than the clock by what else the machine runs.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A step's time by the clock and in processor time.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = cpuMs();
    std::pair<double, double> ms() const { return {msSince(wall), cpuMs() - cpu}; }
};

QByteArray journalCode(int j) { return "J" + QByteArray::number(10 + j); }
QByteArray customerCode(int i) { return "C" + QByteArray::number(1000000 + i); }

struct Browsed {
    const char* name;
    db_type db;
    TKeyNumber key;
    QString middle;  // what the user types to start in the middle
    std::function<void(void* record, int i)> make;
    std::function<void(const void* record, TLookupItem& item)> show;
};

std::vector<Browsed> browsed(int n)
{
    return {
        {"journal headers", dbGLTH, keys::GLTH::Journal, QString::fromLatin1(journalCode(kJournals / 2)),
         [n](void* p, int i) {
             auto* h = static_cast<gl_trans_header_record_type*>(p);
             std::memset(h, 0, sizeof *h);
             h->Journal.setRaw(journalCode(i % kJournals));
             h->TransNo = i / kJournals + 1;
             h->TransDate = 20240101 + (i * 37 / std::max(1, n / 300)) % 28;
             h->Status = 'N';
             h->Mode = 'N';
         },
         [](const void* p, TLookupItem& item) {
             const auto* h = static_cast<const gl_trans_header_record_type*>(p);
             item.Caption = QString::fromLatin1(h->Journal.raw());
             item.SubItems = {QString::number(h->TransDate), QString::number(h->TransNo)};
         }},
        {"customers", dbCUST, keys::CUST::Code, QString::fromLatin1(customerCode(n / 2)),
         [](void* p, int i) {
             auto* c = static_cast<customer_record_type*>(p);
             std::memset(c, 0, sizeof *c);
             c->Code.setRaw(customerCode(i));
             c->Name.setRaw("Pirkejas " + QByteArray::number(i));
         },
         [](const void* p, TLookupItem& item) {
             const auto* c = static_cast<const customer_record_type*>(p);
             item.Caption = QString::fromLatin1(c->Code.raw());
             item.SubItems = {QString::fromLatin1(c->Name.raw())};
         }},
    };
}

struct Figures {
    double first = 1e30;  // ms to the painted first screen
    double page = 1e30;   // ms a painted page down, the mean of ten
    double ends = 1e30;   // ms a painted End or Home, the mean of both
    double typed = 1e30;  // ms to the painted screen of a key typed in the list
};

// The best of the runs by the clock and in processor time.
struct Best {
    Figures wall, cpu;
    void take(double Figures::*step, const Stopwatch& w, double per = 1)
    {
        const auto [clock, processor] = w.ms();
        wall.*step = std::min(wall.*step, clock / per);
        cpu.*step = std::min(cpu.*step, processor / per);
    }
};

void paint(TLookupListView& view)
{
    view.viewport()->repaint();
    QApplication::processEvents();
}

void press(TLookupListView& view, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
    paint(view);
}

// One run of every step over the file, kept where it beats the best so far.
void measure(TxBtrieve& file, const Browsed& b, const QString& start, const QString& typed, Best& best)
{
    TLookupListView view;
    view.setColumns({QStringLiteral("Kodas"), QStringLiteral("Kita"), QStringLiteral("Dar")});
    view.resize(600, 420);
    view.OnSetData = [&](TLookupListView*, TLookupItem& item) { b.show(file.Data(), item); };
    const Stopwatch t0;
    view.LookupStart(&file, b.key, start, 0);
    paint(view);
    best.take(&Figures::first, t0);
    const Stopwatch t1;
    for (int p = 0; p < kPages; ++p)
        press(view, Qt::Key_PageDown);
    best.take(&Figures::page, t1, kPages);
    const Stopwatch t2;
    press(view, Qt::Key_End);
    press(view, Qt::Key_Home);
    best.take(&Figures::ends, t2, 2);
    // Typed as one key: the letters come within the keyboard interval.
    const Stopwatch t3;
    for (const QChar c : typed) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&view, &key);
    }
    paint(view);
    best.take(&Figures::typed, t3);
    view.LookupEnd();
}

// A file of one size, built and open for the whole benchmark.
struct Built {
    int size;
    Browsed browsed;
    std::unique_ptr<TxBtrieve> file;
};

}  // namespace

int benchMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on every raise() would bury the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    std::vector<int> sizes;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    // Every size is built first and the runs go round the sizes, so that a change in the
    // machine's load falls on every size alike and the ratios stay fair.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<Built> files;
    for (int n : sizes) {
        QString folder;
        if (keep.isEmpty()) {
            dirs.push_back(std::make_unique<QTemporaryDir>());
            folder = dirs.back()->path();
        } else {
            folder = keep + QLatin1Char('/') + QString::number(n);
            QDir().mkpath(folder);
        }
        for (const Browsed& b : browsed(n)) {
            auto file = std::make_unique<TxBtrieve>();
            file->SetName(QFile::encodeName(folder + QStringLiteral("/vexa") + QLatin1String(DbFileCode[b.db]) +
                                            QStringLiteral(".DB")));
            file->ldDb = b.db;
            if (!keep.isEmpty()) {
                try {
                    file->Open();
                } catch (const EBtrieveException&) {
                }
                if (file->Active()) {
                    if (file->RecordCount() != n) {
                        std::fprintf(stderr, "%s: a kept file of another size\n", qPrintable(folder));
                        return 1;
                    }
                    files.push_back({n, b, std::move(file)});
                    continue;
                }
            }
            const QByteArray spec = vx::dataFileCreateBuffer(b.db);
            file->CreateTable(spec.constData(), static_cast<uint32_t>(spec.size()));
            file->Open();
            const auto built = Clock::now();
            file->BeginTransaction();
            for (int i = 0; i < n; ++i) {
                b.make(file->Data(), i);
                file->InsertRecord();
            }
            file->EndTransaction();
            std::fprintf(stderr, "%s: %d records built in %.1f s\n", b.name, n, msSince(built) / 1000);
            files.push_back({n, b, std::move(file)});
        }
    }
    // figures[file][where] by size
    std::map<std::string, std::map<int, Best>> table;
    std::vector<std::string> order;
    for (int run = 0; run < kRuns; ++run) {
        for (Built& f : files) {
            const std::pair<const char*, QString> starts[] = {
                {"start", QString()}, {"middle", f.browsed.middle}, {"end", QStringLiteral("ZZZZZZ")}};
            for (const auto& [where, text] : starts) {
                const std::string row = std::string(f.browsed.name) + ", " + where;
                if (std::find(order.begin(), order.end(), row) == order.end())
                    order.push_back(row);
                measure(*f.file, f.browsed, text, f.browsed.middle, table[row][f.size]);
            }
        }
    }
    for (Built& f : files)
        f.file->Close();
    for (const bool processor : {false, true}) {
        std::printf("%-24s", processor ? "processor ms" : "first/page/ends/typed ms");
        for (int n : sizes)
            std::printf(" %31d", n);
        std::printf(" %27s\n", "ratio");
        for (const std::string& row : order) {
            std::printf("%-24s", row.c_str());
            auto of = [&](int n) -> const Figures& { return processor ? table[row][n].cpu : table[row][n].wall; };
            for (int n : sizes) {
                const Figures& f = of(n);
                std::printf("  %6.2f/%6.2f/%6.2f/%6.2f", f.first, f.page, f.ends, f.typed);
            }
            const Figures& a = of(sizes.front());
            const Figures& z = of(sizes.back());
            std::printf("   %4.2f/%4.2f/%4.2f/%4.2f\n", z.first / a.first, z.page / a.page, z.ends / a.ends,
                        z.typed / a.typed);
        }
    }
    return 0;
}

}  // namespace browse_bench

VXBENCH_MAIN(browse_bench::benchMain)
