/*
 * Connects a long run to the window and the transaction behind it. RunHooks forwards to the
 * callbacks that are set and skips the empty ones, except that begin falls back to a
 * TransactionScope. DialogRun holds a dialog's controls disabled and hands out hooks bound to
 * itself, so it must outlive them. The dialog's inProgress flag is the shared signal: set when the
 * run starts, and taken as a close request when found cleared before end.
 */
#include "shell/Run.h"

#include "data/lBtrieve.h"
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"

#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace vx {

void RunHooks::showStatus(const QString& text) const
{
    if (status)
        status(text);
}

void RunHooks::startProgress(int maximum, const QString& title) const
{
    if (progressStart)
        progressStart(maximum, title);
}

void RunHooks::step() const
{
    if (progressStep)
        progressStep();
}

void RunHooks::stopProgress() const
{
    if (progressStop)
        progressStop();
}

void RunHooks::checkStop() const
{
    if (stopRequested && stopRequested())
        throw RunStopped();
}

std::unique_ptr<RunTransaction> RunHooks::begin(TBtrieve& aFile) const
{
    if (beginTransaction)
        return beginTransaction(aFile);
    return std::make_unique<TransactionScope>(aFile);
}

// If BeginTransaction raises, the object was never constructed and its destructor does not run, so
// nothing is aborted that was not begun.
TransactionScope::TransactionScope(TBtrieve& aFile) : file_(aFile) { file_.BeginTransaction(); }

TransactionScope::~TransactionScope()
{
    if (!open_)
        return;
    // Reached while an exception unwinds the run: the abort must not raise over it, and a
    // transaction the engine could not abort is rolled back when the client's files close.
    try {
        file_.AbortTransaction();
    } catch (const Error&) {
    }
}

void TransactionScope::Commit()
{
    // Cleared before the attempt, because a failed EndTransaction is aborted right here and the
    // destructor must not abort a second time.
    open_ = false;
    try {
        file_.EndTransaction();
    } catch (...) {
        try {
            file_.AbortTransaction();
        } catch (const Error&) {
        }
        // The caller gets the commit's failure; an Error from the abort is swallowed so that it
        // does not replace it.
        throw;
    }
}

namespace {

class DialogRunTransaction : public RunTransaction {
public:
    explicit DialogRunTransaction(TLookupForm& aForm) : transaction_(aForm) {}
    void Commit() override { transaction_.Commit(); }

private:
    DialogTransaction transaction_;
};

}  // namespace

std::unique_ptr<RunTransaction> dialogRunTransaction(TLookupForm& aDialog)
{
    return std::make_unique<DialogRunTransaction>(aDialog);
}

DialogRun::DialogRun(TLookupForm& aDialog, QWidget* aOptions, const std::vector<QToolButton*>& aButtons)
    : dialog_(aDialog), options_(aOptions)
{
    for (QToolButton* b : aButtons)
        if (b) {
            // The state is noted before disabling, so that end leaves a button off that was off
            // before the run.
            buttons_.emplace_back(b, b->isEnabled());
            b->setEnabled(false);
        }
    if (options_)
        options_->setEnabled(false);
    dialog_.inProgress = true;
}

DialogRun::~DialogRun() { end(); }

RunHooks DialogRun::hooks(const QString& aTitle, bool aStatusOnBar)
{
    RunHooks h;
    h.progressStart = [this, aTitle, aStatusOnBar](int aMaximum, const QString& aRunTitle) {
        // A run may start several passes; the bar of the previous one is taken down before the
        // next goes up.
        if (progressShown_)
            dialog_.ProgressStop();
        dialog_.ProgressStart(aTitle.isEmpty() ? aRunTitle : aTitle, std::max(aMaximum, 1));
        if (aStatusOnBar)
            dialog_.fPB->setTextVisible(true);
        progressShown_ = true;
        stepsPending_ = 0;
        stepShown_ = false;
    };
    h.progressStep = [this] {
        ++stepsPending_;
        // Steps that come too soon are only counted and go to the bar together later. With
        // stepEvery_ at 100, steps at 0, 30, 60 and 120 ms call ProgressStep(1) and then
        // ProgressStep(3).
        if (stepEvery_ > 0 && stepShown_ && stepClock_.elapsed() < stepEvery_)
            return;
        stepShown_ = true;
        dialog_.ProgressStep(std::exchange(stepsPending_, 0));
        stepClock_.restart();
    };
    if (aStatusOnBar)
        h.status = [this](const QString& aText) { dialog_.fPB->setFormat(aText); };
    h.stopRequested = [this] { return stopAsked_ || !dialog_.inProgress; };
    return h;
}

void DialogRun::stopProgress()
{
    if (progressShown_)
        dialog_.ProgressStop();
    progressShown_ = false;
}

bool DialogRun::end()
{
    // The destructor calls end again after an explicit call; the second call changes nothing and
    // answers false.
    if (ended_)
        return false;
    ended_ = true;
    // Read before the next line clears the flag, after which a close could not be told from a
    // normal end.
    const bool closeAsked = !dialog_.inProgress;
    dialog_.inProgress = false;
    stopProgress();
    if (options_)
        options_->setEnabled(true);
    // A button destroyed during the run reads as null through its QPointer and is passed over.
    for (const auto& [button, enabled] : buttons_)
        if (button)
            button->setEnabled(enabled);
    return closeAsked;
}

}  // namespace vx
