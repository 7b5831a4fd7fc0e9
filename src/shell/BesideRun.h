#pragma once
// A long read or write of a file beside the window: the work runs on a thread of its own while
// the window's event loop goes on (it paints, its timers fire, a close or Esc is heard), its
// progress on the run's bar, and a stop asked (RunHooks::stopRequested) reaches the work at its
// next report, which raises RunStopped there. The work touches no window and no record manager:
// it reads or writes a file and gives back what it made, which the caller applies afterwards,
// so that a stopped or failed run changes nothing. Without hooks to show or stop it (no window)
// the work simply runs on the calling thread. The caller: UI thread only.
#include "shell/Run.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace vx {

class BesideWork {
public:
    struct State;
    explicit BesideWork(State& aState) : state_(aState) {}

    // How far the work got (aDone of aTotal, in any unit); raises RunStopped once a stop was asked.
    void report(qint64 aDone, qint64 aTotal);
    // Raises RunStopped once a stop was asked.
    void checkStop();

private:
    State& state_;
};

// What a stop asked once the work has ended means: a read is stopped all the same (what it
// made is not taken), a write that ended has committed its file and stands.
enum class BesideEnd { StopsAfterTheWork, StandsOnceDone };

// Runs aWork beside the window under aHooks (the bar titled aTitle); raises what the work
// raised, RunStopped when it was stopped.
void runBesideWork(const RunHooks& aHooks, const QString& aTitle, const std::function<void(BesideWork&)>& aWork,
                   BesideEnd aEnd = BesideEnd::StopsAfterTheWork);

template <class T>
T runBeside(const RunHooks& aHooks, const QString& aTitle, const std::function<T(BesideWork&)>& aWork)
{
    std::optional<T> result;
    runBesideWork(aHooks, aTitle, [&](BesideWork& w) { result.emplace(aWork(w)); });
    return std::move(*result);
}

// For tests: while set, every work beside the window waits at its first check until a stop is
// asked, so that a run can be stopped at a known point without depending on its speed.
void holdBesideWorkUntilStopped(bool aHold);
// For tests: whether a work is waiting in that hold now.
bool besideWorkIsHeld();

}  // namespace vx
