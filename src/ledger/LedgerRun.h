#pragma once
// What the ledger's long runs (posting, locking, period close, year end) share: the hooks a
// dialog gives a run for its progress display and its stop request, the transaction scope
// that aborts unless committed, and small keyed reads over the catalogue files. A run works
// without any window: with empty hooks it shows nothing and never stops. UI thread only.
#include "data/Fld_Dat.h"
#include "data/VxError.h"
#include "data/Vexa_Dat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TBtrieve;
class TVexaBtrieve;

namespace vx {

// The journal of the year's closing entries.
inline constexpr char kClosingJournal[] = "SU";
// FallbackAccount (ledger/GlEntry.h) as a stored code.
code_type fallbackAccountCode();

// The files a ledger report reads (ACCT, GLJL, GLTH, GLTD).
struct LedgerReportFiles {
    TVexaBtrieve* Accounts = nullptr;
    TVexaBtrieve* Journals = nullptr;
    TVexaBtrieve* Headers = nullptr;
    TVexaBtrieve* Lines = nullptr;
};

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

// Opens a catalogue file of the open company (created when missing).
std::unique_ptr<TVexaBtrieve> openDataFile(db_type aDb);

// Keyed reads through the file's own buffers: the key buffer gets aLen bytes of aKey
// (zero-filled after), and the file goes by key aKeyNo.
void setKey(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool findEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool findGreaterOrEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const void* aKey, std::size_t aLen);
bool firstByKey(TBtrieve& aFile, TKeyNumber aKeyNo);
inline bool findEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aKey)
{
    return findEqual(aFile, aKeyNo, aKey.constData(), std::size_t(aKey.size()));
}
inline bool findGreaterOrEqual(TBtrieve& aFile, TKeyNumber aKeyNo, const QByteArray& aKey)
{
    return findGreaterOrEqual(aFile, aKeyNo, aKey.constData(), std::size_t(aKey.size()));
}

// The file's record buffer as its record type.
template <class R>
R& rec(TBtrieve& aFile);

// A code field holding aCode (8-bit text).
code_type codeOf(const char* aCode);
bool sameCode(const code_type& a, const code_type& b);

// The net amount a line adds to an account of group aGroup, on the group's normal side
// (normalSideOfGroup); nothing for a group without one.
int64_t signedLineAmount(char aGroup, const new_balance_record_type& aBal);
// A money amount rounded to whole cents, halves to even.
int64_t roundToCents(int64_t aAmount);

}  // namespace vx

#include "data/lBtrieve.h"

template <class R>
R& vx::rec(TBtrieve& aFile)
{
    return *static_cast<R*>(aFile.Data());
}
