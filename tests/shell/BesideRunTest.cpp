// A work beside the window: its result or its error comes back to the caller, its reports
// move the bar, the window's events go on while it works, and a stop asked reaches it at its
// next report and leaves what it would have made unmade. The stop is made through the hold of
// the work at its first check, never by the work's speed.
#include "shell/BesideRun.h"

#include "data/MyErrors.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Held {
    Held() { vx::holdBesideWorkUntilStopped(true); }
    ~Held() { vx::holdBesideWorkUntilStopped(false); }
};

vx::RunHooks countingHooks(int& aStarted, std::atomic<int>& aSteps, const bool& aStop)
{
    vx::RunHooks h;
    h.progressStart = [&aStarted](int aMaximum, const QString&) { aStarted = aMaximum; };
    h.progressStep = [&aSteps] { ++aSteps; };
    h.stopRequested = [&aStop] { return aStop; };
    return h;
}

TEST(BesideRunTest, TheWorkRunsOnItsOwnThreadAndGivesItsResultOrItsError)
{
    int started = 0;
    std::atomic<int> steps{0};
    bool stop = false;
    const vx::RunHooks hooks = countingHooks(started, steps, stop);
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id worker;
    const int answer = vx::runBeside<int>(hooks, QStringLiteral("minutėlę..."), [&](vx::BesideWork& w) {
        worker = std::this_thread::get_id();
        w.report(1, 2);
        // Waits for the window to look (the first step is the bar's at its start): the bar
        // moves while the work goes on.
        while (steps < 2)
            std::this_thread::yield();
        w.report(2, 2);
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_NE(worker, window);
    EXPECT_EQ(started, 1000);
    EXPECT_EQ(steps, 1000) << "the bar full once the work reported its end";

    try {
        vx::runBesideWork(hooks, {}, [](vx::BesideWork&) { throw EVexadorException(1087, QStringLiteral("X")); });
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
    }

    // Without a window to show or stop it, the work runs where it is called.
    std::thread::id inline_;
    vx::runBesideWork({}, {}, [&](vx::BesideWork&) { inline_ = std::this_thread::get_id(); });
    EXPECT_EQ(inline_, window);
}

TEST(BesideRunTest, AStopReachesTheWorkAtItsNextReportAndNothingIsMade)
{
    const Held held;
    int started = 0;
    std::atomic<int> steps{0};
    bool stop = false;
    const vx::RunHooks hooks = countingHooks(started, steps, stop);
    // The window's events go on while the work is held: the stop is asked from one of them.
    bool heard = false;
    QTimer::singleShot(0, [&] {
        heard = true;
        stop = true;
    });
    std::atomic<bool> made{false};
    EXPECT_THROW(vx::runBesideWork(hooks, {},
                                   [&](vx::BesideWork& w) {
                                       w.report(0, 1);
                                       made = true;
                                   }),
                 vx::RunStopped);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(made);
}

}  // namespace
