// The XML files' trees in their dialogs: an i.SAF file of 1 250, 12 500 and 125 000 invoices
// (about 0.9, 9 and 90 MB) read and shown as the import dialog does (its invoices, then its
// tree, each beside the window) and as the export dialog shows the file it wrote (the tree
// alone); a year's SAF-T file of 600, 6 000 and 60 000 journal entries (about 1, 9 and 90 MB)
// as the SAF-T dialog shows it after its run with "Visą" (the template's root, then the file's
// tree read beside the window); and a bank statement of 1 000, 10 000 and 100 000 entries read
// as its import dialog does (the file beside the window, its entries on the window's thread,
// which the run's bar lets through every 25 ms, then the tree beside it) against 5 000
// customers. Each in a view on the screen, then the view closed. A timer of the window's thread
// fires every 5 ms: max_gap_ms is the longest the window waited for its events from the start of
// the read to the close, the figure that must stay under 100 ms. above_MiB is the most the
// process's resident memory rose above its start meanwhile (sampled at each tick), held_MiB
// what the shown tree held, per_file the rise over the file's size (at most 1.5 for the tax
// files' trees; the statement's reading loads the whole file as the entries' reader needs it).
#include "BenchMain.h"
#include "ISafBenchFile.h"
#include "SaftBenchFile.h"
#include "StatementBooks.h"

#include "cashbank/BankImpRead.h"
#include "cashbank/StatementXml.h"
#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "shell/BesideRun.h"
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafFileRead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unistd.h>

namespace xml_tree_bench {

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The window's thread: a tick every 5 ms keeps the longest wait and the highest memory.
struct TreeWindow {
    QTimer tick;
    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
    double start = 0, highest = 0;

    TreeWindow()
    {
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            maxGap = std::max(maxGap, sinceTick.elapsed());
            highest = std::max(highest, residentMiB());
            sinceTick.restart();
        });
    }
    // The dialog's run: its stop is asked of the hooks, so the works go beside the window; its
    // bar lets the window's events through every 25 ms of steps on the window's thread.
    vx::RunHooks hooks()
    {
        vx::RunHooks h;
        h.stopRequested = [] { return false; };
        h.progressStep = [this] {
            if (sinceSteps.isValid() && sinceSteps.elapsed() < 25)
                return;
            sinceSteps.start();
            QCoreApplication::processEvents();
        };
        return h;
    }
    QElapsedTimer sinceSteps;
    void begin()
    {
        maxGap = 0;
        start = highest = residentMiB();
        sinceTick.start();
        tick.start();
    }
    // Events for a while, so that a wait at the end is counted too.
    void settle()
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
};

enum class TreeOf { ImportedFile, WrittenFile, SaftFile, BankStatement };

QString fileOf(TreeOf aKind, int aSize)
{
    static QTemporaryDir dir;
    static std::map<std::pair<TreeOf, int>, QString> files;
    QString& file = files[{aKind, aSize}];
    if (file.isEmpty())
        file = aKind == TreeOf::SaftFile        ? vxbench::saftBenchFile(dir, aSize)
               : aKind == TreeOf::BankStatement ? vxbench::statementBooks().statement(aSize)
                                                : vxbench::isafBenchFile(dir, aSize);
    return file;
}

void showTree(benchmark::State& state, TreeOf aKind)
{
    const int n = int(state.range(0));
    const QString path = fileOf(aKind, n);
    std::unique_ptr<vxbench::StatementReading> reading;
    if (aKind == TreeOf::BankStatement)
        reading = std::make_unique<vxbench::StatementReading>();
    const double fileMiB = double(QFile(path).size()) / (1024.0 * 1024.0);
    // The reader's limit set above the largest file, as a user's setting would.
    TreeWindow window;
    qint64 worst = 0;
    double above = 0, held = 0;
    for (auto _ : state) {
        auto view = std::make_unique<QTreeView>();
        view->setHeaderHidden(true);
        view->resize(480, 640);
        view->show();
        QCoreApplication::processEvents();
        window.begin();
        const vx::RunHooks hooks = window.hooks();
        std::optional<iSafFileContent> content;
        switch (aKind) {
        case TreeOf::ImportedFile:
            content = vx::runBeside<iSafFileContent>(hooks, {}, [&](vx::BesideWork& aWork) {
                return readISafFile(path, 1LL << 31, [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            });
            [[fallthrough]];
        case TreeOf::WrittenFile:
            vx::ShowXmlIndex(view.get(), vx::readTaxFileTree(path, QStringLiteral("i.SAF rinkmena"), hooks));
            break;
        case TreeOf::SaftFile:
            vx::ShowXmlIndex(view.get(), vx::readTaxFileTree(path, QStringLiteral("SAF-T rinkmena"), hooks),
                             vx::XmlTreeExpand::All);
            break;
        case TreeOf::BankStatement: {
            BankReadResult read = reading->Reader->read(path, QStringLiteral("IMONE"), reading->Items, hooks);
            if (reading->Items.Count() != n)
                state.SkipWithError("not every entry was read");
            vx::ShowXmlIndex(view.get(), vx::statementTree(std::move(read.Tree), QFileInfo(path).fileName(), hooks),
                             vx::XmlTreeExpand::All);
            break;
        }
        }
        window.settle();
        held = double(static_cast<const vx::XmlFileModel*>(view->model())->fileIndex().heldBytes()) / (1024.0 * 1024.0);
        above = std::max(above, window.highest - window.start);
        // The dialog closed with its tree and what it read.
        view.reset();
        content.reset();
        if (reading)
            reading->Items.FreeAll();
        window.settle();
        window.tick.stop();
        worst = std::max(worst, window.maxGap);
    }
    state.counters["max_gap_ms"] = double(worst);
    state.counters["above_MiB"] = above;
    state.counters["held_MiB"] = held;
    state.counters["file_MiB"] = fileMiB;
    state.counters["per_file"] = above / fileMiB;
}

void BM_TreeOfTheImportedFile(benchmark::State& state) { showTree(state, TreeOf::ImportedFile); }
void BM_TreeOfTheWrittenFile(benchmark::State& state) { showTree(state, TreeOf::WrittenFile); }
void BM_TreeOfTheSaftFile(benchmark::State& state) { showTree(state, TreeOf::SaftFile); }
void BM_TreeOfTheBankStatement(benchmark::State& state) { showTree(state, TreeOf::BankStatement); }

}  // namespace

BENCHMARK(BM_TreeOfTheImportedFile)->Arg(1250)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeOfTheWrittenFile)->Arg(1250)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeOfTheSaftFile)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeOfTheBankStatement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace xml_tree_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
