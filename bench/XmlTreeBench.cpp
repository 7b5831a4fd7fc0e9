// The tax files' tree in their dialogs: an i.SAF file of 1 250, 12 500 and 125 000 invoices
// (about 0.9, 9 and 90 MB) read and shown as the import dialog does (its invoices, then its
// tree, each beside the window) and as the export dialog shows the file it wrote (the tree
// alone), in a view on the screen, then the view closed. A timer of the window's thread fires
// every 5 ms: max_gap_ms is the longest the window waited for its events from the start of the
// read to the close, the figure that must stay under 100 ms. above_MiB is the most the
// process's resident memory rose above its start meanwhile (sampled at each tick), held_MiB
// what the shown tree held, per_file the rise over the file's size (at most 1.5).
#include "BenchMain.h"
#include "ISafBenchFile.h"

#include "cashbank/XmlFileIndex.h"
#include "cashbank/XmlFileModel.h"
#include "shell/BesideRun.h"
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafFileRead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    // The dialog's run: its stop is asked of the hooks, so the works go beside the window.
    static vx::RunHooks hooks()
    {
        vx::RunHooks h;
        h.stopRequested = [] { return false; };
        return h;
    }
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

const QString& fileOf(int aInvoices)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    if (!files.count(aInvoices))
        files[aInvoices] = vxbench::isafBenchFile(dir, aInvoices);
    return files[aInvoices];
}

void showTree(benchmark::State& state, bool aImport)
{
    const int n = int(state.range(0));
    const QString path = fileOf(n);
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
        const vx::RunHooks hooks = TreeWindow::hooks();
        std::optional<iSafFileContent> content;
        if (aImport)
            content = vx::runBeside<iSafFileContent>(hooks, {}, [&](vx::BesideWork& aWork) {
                return readISafFile(path, 1LL << 31, [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            });
        vx::ShowXmlIndex(view.get(), vx::readTaxFileTree(path, QStringLiteral("i.SAF rinkmena"), hooks));
        window.settle();
        held = double(static_cast<const vx::XmlFileModel*>(view->model())->fileIndex().heldBytes()) / (1024.0 * 1024.0);
        above = std::max(above, window.highest - window.start);
        // The dialog closed with its tree and what it read.
        view.reset();
        content.reset();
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

void BM_TreeOfTheImportedFile(benchmark::State& state) { showTree(state, true); }
void BM_TreeOfTheWrittenFile(benchmark::State& state) { showTree(state, false); }

}  // namespace

BENCHMARK(BM_TreeOfTheImportedFile)->Arg(1250)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeOfTheWrittenFile)->Arg(1250)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace xml_tree_bench

VXBENCH_MAIN(vxbench::offscreenLibraryMain)
