#include "shell/DialogTransaction.h"

#include "data/Gnrl_Dat.h"
#include "data/lBtrErr.h"
#include "shell/Lookup.h"

#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

// The one open transaction of the UI thread.
namespace {

struct OpenTransaction {
    QPointer<TLookupForm> owner;
    TBtrieve* file = nullptr;  // the wrapper it was begun on; every wrapper of the thread shares it
    bool aborted = false;      // aborted by the close of its dialog while a write was under way
    std::vector<const TLookupForm*> guests;
    std::vector<std::function<void()>> afterCommit;  // notices waiting for the commit
    std::vector<std::pair<QPointer<const TLookupForm>, int>> noticed;  // senders and kinds among them

    bool admits(const TLookupForm* form) const
    {
        return form == owner.data() || std::find(guests.begin(), guests.end(), form) != guests.end();
    }
    void clear()
    {
        owner = nullptr;
        file = nullptr;
        aborted = false;
        afterCommit.clear();
        noticed.clear();
    }
};

OpenTransaction& openTransaction()
{
    static OpenTransaction t;
    return t;
}

QString refusedText()
{
    return QStringLiteral("Kitame lange dabar vyksta duomenų pakeitimai. Palaukite, kol jie baigsis, ir pabandykite dar kartą.");
}
QString abortedText() { return QStringLiteral("Duomenų pakeitimai atšaukti, nes langas buvo uždarytas."); }

TBtrieve* transactionFile(TLookupForm& form)
{
    if (form.ldBtr)
        return form.ldBtr;
    for (int i = 0; i < db_type_count; ++i)
        if (TVexaBtrieve* f = form.Btr(db_type(i)))
            return f;
    if (SettingsFile)
        return SettingsFile;
    throw vx::AssertionFailure(QStringLiteral("LOOKUP.BeginTransaction -> no file"));
}

}  // namespace

namespace vx {

DialogTransaction::DialogTransaction(TLookupForm& form) : form_(form)
{
    OpenTransaction& t = openTransaction();
    if (t.owner) {
        if (!t.admits(&form))
            throw TransactionError(refusedText());
        if (t.aborted)
            throw TransactionError(abortedText());
        joined_ = true;
        return;
    }
    TBtrieve* file = transactionFile(form);
    file->BeginTransaction();
    t.owner = &form;
    t.file = file;
    t.aborted = false;
    form.inTransaction = true;
}

DialogTransaction::~DialogTransaction()
{
    if (done_ || joined_)
        return;
    try {
        Abort();
    } catch (const std::exception&) {
        // Unwinding already carries the failure that made this abort; the engine drops
        // an unfinished transaction with the client anyway.
    }
}

void DialogTransaction::Commit()
{
    if (done_)
        return;
    done_ = true;
    if (joined_)
        return;
    OpenTransaction& t = openTransaction();
    if (t.owner != &form_ || t.aborted) {
        if (t.owner == &form_)
            t.clear();
        throw TransactionError(abortedText());
    }
    TBtrieve* file = t.file;
    std::vector<std::function<void()>> notices = std::move(t.afterCommit);
    t.clear();
    if (!form_.inTransaction)
        return;  // a hook ended (or aborted) the transaction itself
    form_.inTransaction = false;
    try {
        file->EndTransaction();
    } catch (const EBtrieveException&) {
        // A commit that failed is rolled back, never left open for the next write to join.
        try {
            file->AbortTransaction();
        } catch (const EBtrieveException&) {
            // the engine closed it already
        }
        throw;
    }
    for (const std::function<void()>& notice : notices)
        notice();
}

void DialogTransaction::AfterCommit(std::function<void()> aNotice)
{
    OpenTransaction& t = openTransaction();
    if (!t.owner) {
        aNotice();
        return;
    }
    t.afterCommit.push_back(std::move(aNotice));
}

void DialogTransaction::AfterCommit(const TLookupForm& aSender, int aKind, std::function<void()> aNotice)
{
    OpenTransaction& t = openTransaction();
    if (t.owner) {
        // Told once after the commit, the others see every save the sender made of that file.
        const auto same = [&](const auto& aNoticed) { return aNoticed.first == &aSender && aNoticed.second == aKind; };
        if (std::any_of(t.noticed.begin(), t.noticed.end(), same))
            return;
        t.noticed.emplace_back(&aSender, aKind);
    }
    AfterCommit(std::move(aNotice));
}

void DialogTransaction::Abort()
{
    if (done_)
        return;
    done_ = true;
    if (joined_)
        return;  // the owner aborts the whole transaction when the failure reaches it
    OpenTransaction& t = openTransaction();
    if (t.owner != &form_)
        return;
    TBtrieve* file = t.file;
    const bool open = !t.aborted && form_.inTransaction;
    t.clear();
    form_.inTransaction = false;
    if (open)
        file->AbortTransaction();
}

TLookupForm* DialogTransaction::Owner() { return openTransaction().owner.data(); }

void DialogTransaction::RequireFree(const TLookupForm& form)
{
    const OpenTransaction& t = openTransaction();
    if (t.owner && !t.admits(&form))
        throw TransactionError(refusedText());
}

void DialogTransaction::RaiseClosed() { throw TransactionError(abortedText()); }

void DialogTransaction::AbortOpen()
{
    OpenTransaction& t = openTransaction();
    if (!t.owner || t.aborted)
        return;
    t.aborted = true;
    const bool open = t.owner->inTransaction;
    t.owner->inTransaction = false;
    if (open)
        t.file->AbortTransaction();
}

TransactionGuest::TransactionGuest(const TLookupForm& host, const TLookupForm& guest) : guest_(&guest)
{
    OpenTransaction& t = openTransaction();
    if (t.owner != &host)
        throw AssertionFailure(QStringLiteral("LOOKUP.TransactionGuest -> host has no transaction"));
    t.guests.push_back(guest_);
}

TransactionGuest::~TransactionGuest()
{
    auto& guests = openTransaction().guests;
    if (auto it = std::find(guests.begin(), guests.end(), guest_); it != guests.end())
        guests.erase(it);
}

namespace {

std::vector<JoinedSave*>& joinedSaves()
{
    static std::vector<JoinedSave*> all;
    return all;
}

JoinedSave* runningJoin = nullptr;  // the write RunFor runs now

}  // namespace

JoinedSave::JoinedSave(const TLookupForm& saver, TLookupForm& guest, std::function<void()> write)
    : saver_(&saver), guest_(&guest), write_(std::move(write)), committed_(std::make_shared<bool>(false))
{
    joinedSaves().push_back(this);
}

JoinedSave::~JoinedSave()
{
    auto& all = joinedSaves();
    if (auto it = std::find(all.begin(), all.end(), this); it != all.end())
        all.erase(it);
}

void JoinedSave::AskFor(const TLookupForm& saver)
{
    for (JoinedSave* j : joinedSaves())
        if (j->saver_ == &saver && !*j->committed_)
            j->guest_->CheckLicence(pwEDIT);
}

bool JoinedSave::Running(const TLookupForm& guest) { return runningJoin && runningJoin->guest_ == &guest; }

void JoinedSave::Defer()
{
    if (!runningJoin)
        throw AssertionFailure(QStringLiteral("LOOKUP.JoinedSave -> nothing runs"));
    runningJoin->deferred_ = true;
}

void JoinedSave::RunFor(const TLookupForm& saver)
{
    for (JoinedSave* j : joinedSaves()) {
        if (j->saver_ != &saver || *j->committed_)
            continue;
        TLookupForm* host = DialogTransaction::Owner();
        if (!host)
            throw AssertionFailure(QStringLiteral("LOOKUP.JoinedSave -> no transaction"));
        {
            TransactionGuest admitted(*host, *j->guest_);
            j->ran_ = true;
            TLookupForm& guest = *j->guest_;
            // Only a record shown as stored is read again: an edit's buffer holds the user's work.
            if (guest.ldMode == ldLOOKUP) {
                const int32_t at = guest.ldDataRef;
                guest.RereadPosition();
                guest.ldDataRef = at;  // a record gone meanwhile is the write's to report
            }
            j->deferred_ = false;
            runningJoin = j;
            try {
                j->write_();
            } catch (...) {
                runningJoin = nullptr;
                throw;
            }
            runningJoin = nullptr;
        }
        if (j->deferred_)
            return;
        // Shared, so that a notice outliving the object writes into nothing that is gone.
        DialogTransaction::AfterCommit([committed = j->committed_] { *committed = true; });
        return;
    }
}

}  // namespace vx
