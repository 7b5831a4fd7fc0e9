#pragma once
// What every long run (a posting, a close, a report build, a file import) shares: the hooks a
// window gives a run for its progress display and its stop request, and the transaction scope
// that aborts unless committed. A run works without any window: with empty hooks it shows
// nothing and never stops. UI thread only.
#include "data/VxError.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QToolButton;
class QWidget;
class TBtrieve;
class TLookupForm;

namespace vx {

// A record-manager transaction of a run: aborted when destroyed without Commit.
class RunTransaction {
public:
    virtual ~RunTransaction() = default;
    virtual void Commit() = 0;
};

// How a run reports, how it learns that the user wants it stopped, and how it begins its
// transactions (a dialog makes them its own; by default a TransactionScope on aFile).
struct RunHooks {
    std::function<void(const QString& text)> status;
    std::function<void(int maximum, const QString& title)> progressStart;
    std::function<void()> progressStep;
    std::function<void()> progressStop;
    std::function<bool()> stopRequested;
    std::function<std::unique_ptr<RunTransaction>(TBtrieve& aFile)> beginTransaction;

    std::unique_ptr<RunTransaction> begin(TBtrieve& aFile) const;

    void showStatus(const QString& text) const;
    void startProgress(int maximum, const QString& title = {}) const;
    void step() const;
    void stopProgress() const;
    // Raises RunStopped when the user asked to stop.
    void checkStop() const;
};

// Raised inside a run when the user stops it; the run's transaction is aborted and the run
// answers that it was stopped. Never shown.
class RunStopped : public Error {
public:
    RunStopped() : Error(QString()) {}
};

// How a run ended when it did not raise.
enum class RunOutcome {
    Done,     // committed
    Nothing,  // nothing to do: nothing was changed
    Stopped,  // stopped by the user: nothing of the transaction stays
};

// A record-manager transaction of the calling thread's client: aborted when the scope is
// left without Commit, so a failure or a stop leaves nothing of it.
class TransactionScope : public RunTransaction {
public:
    explicit TransactionScope(TBtrieve& aFile);
    ~TransactionScope() override;
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    void Commit() override;

private:
    TBtrieve& file_;
    bool open_ = true;
};

// A run's transaction as the dialog's own (vx::DialogTransaction), for RunHooks::beginTransaction.
std::unique_ptr<RunTransaction> dialogRunTransaction(TLookupForm& aDialog);

// A dialog while one of its runs goes: the dialog is in progress (a close asked meanwhile
// stops the run instead, and the dialog closes once the run has ended), aOptions and aButtons
// are disabled, and all comes back as it was when the run ends, however it ends.
class DialogRun {
public:
    DialogRun(TLookupForm& aDialog, QWidget* aOptions, const std::vector<QToolButton*>& aButtons = {});
    ~DialogRun();
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    // Hooks that show the run's progress on the dialog's bar under the run's titles (aTitle in
    // their place when given), its status texts on the bar when aStatusOnBar, and stop it at
    // its next check once a close was asked.
    RunHooks hooks(const QString& aTitle = {}, bool aStatusOnBar = false);
    // The bar and the window are brought up to date at most every aMilliseconds rather than at
    // every step (the first step of each pass shows at once): a run of a hundred thousand
    // short steps would otherwise spend more time painting than working.
    void showStepsEvery(int aMilliseconds) { stepEvery_ = aMilliseconds; }
    // Stops the run at its next check with the dialog left open (Esc); a close stops and closes.
    void stop() { stopAsked_ = true; }
    bool stopAsked() const { return stopAsked_; }
    // The bar goes (a report's, before its viewer is shown).
    void stopProgress();
    // Gives everything back; true when a close was asked during the run (the caller closes).
    bool end();

private:
    TLookupForm& dialog_;
    QPointer<QWidget> options_;
    std::vector<std::pair<QPointer<QToolButton>, bool>> buttons_;
    bool progressShown_ = false;
    bool ended_ = false;
    bool stopAsked_ = false;
    int stepEvery_ = 0;
    int stepsPending_ = 0;
    bool stepShown_ = false;
    QElapsedTimer stepClock_;
};

}  // namespace vx
