#include "shell/Run.h"

#include "data/lBtrieve.h"
#include "shell/DialogTransaction.h"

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
    open_ = false;
    try {
        file_.EndTransaction();
    } catch (...) {
        try {
            file_.AbortTransaction();
        } catch (const Error&) {
        }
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

}  // namespace vx
