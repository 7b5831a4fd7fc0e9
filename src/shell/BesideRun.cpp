#include "shell/BesideRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace vx {

struct BesideWork::State {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable stopped;
    std::exception_ptr error;
};

namespace {

std::atomic<bool> holdUntilStopped{false};
std::atomic<int> held{0};

constexpr int kSteps = 1000;      // the bar's steps over the whole work
constexpr int kLookEveryMs = 20;  // how often the window looks at the work: well within a glance

}  // namespace

void holdBesideWorkUntilStopped(bool aHold) { holdUntilStopped = aHold; }

bool besideWorkIsHeld() { return held > 0; }

void BesideWork::report(qint64 aDone, qint64 aTotal)
{
    state_.total = aTotal;
    state_.done = aDone;
    checkStop();
}

void BesideWork::checkStop()
{
    if (holdUntilStopped) {
        std::unique_lock<std::mutex> waiting(state_.lock);
        ++held;
        state_.stopped.wait(waiting, [this] { return state_.stop.load(); });
        --held;
    }
    if (state_.stop)
        throw RunStopped();
}

void runBesideWork(const RunHooks& aHooks, const QString& aTitle, const std::function<void(BesideWork&)>& aWork,
                   BesideEnd aEnd)
{
    BesideWork::State state;
    BesideWork work(state);
    QCoreApplication* app = QCoreApplication::instance();
    if ((!aHooks.stopRequested && !aHooks.progressStart) || !app || QThread::currentThread() != app->thread()) {
        aWork(work);
        return;
    }
    // The bar shows from the start, a first step on it: the window is alive before the work reports.
    aHooks.startProgress(kSteps, aTitle);
    aHooks.step();
    int shown = 1;
    const auto stopAsked = [&] { return aHooks.stopRequested && aHooks.stopRequested(); };
    const auto askStop = [&] {
        {
            const std::lock_guard<std::mutex> held(state.lock);
            state.stop = true;
        }
        state.stopped.notify_all();
    };
    // The bar brought up to the work's report, a stop asked looked for at each of its steps.
    bool looking = false;  // a step lets events through: no second look inside the first
    const auto look = [&] {
        if (looking || state.stop)
            return;
        looking = true;
        const qint64 total = state.total, done = state.done;
        const int now = total > 0 ? int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)) : 0;
        if (stopAsked())
            askStop();
        for (; !state.stop && shown < now; ++shown) {
            aHooks.step();
            if (stopAsked())
                askStop();
        }
        looking = false;
    };
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            work.checkStop();
            aWork(work);
        } catch (...) {
            state.error = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer timer;
    timer.setInterval(kLookEveryMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, look);
    timer.start();
    if (!finished)
        loop.exec();
    timer.stop();
    worker.join();
    if (state.error)
        std::rethrow_exception(state.error);
    look();
    if (state.stop && aEnd == BesideEnd::StopsAfterTheWork)
        throw RunStopped();
}

}  // namespace vx
