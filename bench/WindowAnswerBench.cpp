// How long the window waits for its events while a bank statement is read: camt.053 files of
// about 5, 16 and 50 MB read against 5 000 customer cards, once with the file's parse beside the
// window (as the dialog reads) and once with no window to let events through during the parse
// (as the parse ran before, on the window's thread). A timer of the window's thread fires
// every 5 ms; max_gap_ms is the longest it waited, the figure that must stay under 100 ms.
// The bar's steps let events through at most every 25 ms, as the dialog's do.
#include "BenchMain.h"
#include "StatementBooks.h"

#include "cashbank/BankImpRead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace window_answer_bench {

namespace {

// The window: a timer every 5 ms whose longest wait is kept, and the bar's steps letting events
// through at most every 25 ms. Beside: the hooks can stop the run, so its parse goes beside.
struct Window {
    QTimer tick;
    QElapsedTimer sinceTick, sinceStep;
    qint64 maxGap = 0;

    Window()
    {
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            maxGap = std::max(maxGap, sinceTick.elapsed());
            sinceTick.restart();
        });
    }
    vx::RunHooks hooks(bool aBeside)
    {
        vx::RunHooks h;
        h.progressStep = [this] {
            if (sinceStep.elapsed() >= 25) {
                QCoreApplication::processEvents();
                sinceStep.restart();
            }
        };
        if (aBeside)
            h.stopRequested = [] { return false; };
        return h;
    }
    // The first wait counts from the start of the reading; the last ends at the first tick after it.
    void start()
    {
        maxGap = 0;
        sinceStep.start();
        sinceTick.start();
        tick.start();
    }
    void stop()
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        tick.stop();
    }
};

void readWithWindow(benchmark::State& state, bool aBeside)
{
    const int n = int(state.range(0));
    const QString path = vxbench::statementBooks().statement(n, true);
    vxbench::StatementReading reading;
    TBankImportCollection& items = reading.Items;
    Window window;
    qint64 worst = 0;
    for (auto _ : state) {
        window.start();
        // The tree the reading keeps for the view goes after the window is measured, as the
        // dialog keeps it shown.
        const BankReadResult r = reading.Reader->read(path, QStringLiteral("IMONE"), items, window.hooks(aBeside));
        window.stop();
        worst = std::max(worst, window.maxGap);
        if (items.Count() != n)
            state.SkipWithError("not every entry was read");
    }
    state.counters["max_gap_ms"] = double(worst);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_StatementBesideTheWindow(benchmark::State& state) { readWithWindow(state, true); }
void BM_StatementOnTheWindowsThread(benchmark::State& state) { readWithWindow(state, false); }

// About 5, 16 and 50 MB.
BENCHMARK(BM_StatementBesideTheWindow)->Arg(12000)->Arg(38000)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StatementOnTheWindowsThread)->Arg(12000)->Arg(38000)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace window_answer_bench

VXBENCH_MAIN(vxbench::coreLibraryMain)
