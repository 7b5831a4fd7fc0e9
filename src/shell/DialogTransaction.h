#pragma once
// The record-manager transaction of one dialog's write, and the admission of another dialog
// into it. Every wrapper of the UI thread shares one transaction, so at most one dialog has
// one open; a second is refused with TransactionError and nothing changes. UI thread only.
#include "data/VxError.h"

#include <functional>
#include <memory>

class TLookupForm;

namespace vx {

// A write refused or undone because of another dialog's transaction.
class TransactionError : public Error {
public:
    using Error::Error;
};

// The record-manager transaction of one dialog's write. Every wrapper of the UI thread
// shares one transaction, so a second dialog must not begin (or silently join) one while
// another dialog's is open: it is refused with TransactionError and nothing changes.
// A dialog nested into its own transaction (a hook calling another write of the same
// dialog) joins it, as does a dialog admitted with TransactionGuest. The destructor
// aborts unless Commit ran; the owner's inTransaction follows the transaction.
class DialogTransaction {
public:
    explicit DialogTransaction(TLookupForm& form);
    ~DialogTransaction();
    DialogTransaction(const DialogTransaction&) = delete;
    DialogTransaction& operator=(const DialogTransaction&) = delete;

    // Ends the transaction (a joined one is ended by its owner). Raises TransactionError
    // when the transaction was aborted meanwhile (the dialog was closed with "Taip").
    void Commit();
    void Abort();
    bool Joined() const { return joined_; }

    // The dialog whose transaction is open, or none.
    static TLookupForm* Owner();
    // Raises TransactionError when `form` could not begin or join a transaction now.
    static void RequireFree(const TLookupForm& form);
    // Aborts the open transaction (the close of its dialog); later Commit calls fail.
    static void AbortOpen();
    // A write stopped because its dialog was asked to close: TransactionError.
    [[noreturn]] static void RaiseClosed();
    // Runs aNotice once the open transaction's owner has committed (at once when none is
    // open); dropped when it is aborted. A guest's refresh messages wait for it.
    static void AfterCommit(std::function<void()> aNotice);
    // The same, once for aSender and aKind however often it is asked before the commit.
    static void AfterCommit(const TLookupForm& aSender, int aKind, std::function<void()> aNotice);

private:
    TLookupForm& form_;
    bool joined_ = false;
    bool done_ = false;
};

// Admits `guest` into the transaction `host` has open, for the scope's lifetime: a
// document that saves another dialog's record inside its own transaction. The guest's
// write stands or falls with the host's commit; after a failed host the guest re-reads.
class TransactionGuest {
public:
    TransactionGuest(const TLookupForm& host, const TLookupForm& guest);
    ~TransactionGuest();
    TransactionGuest(const TransactionGuest&) = delete;
    TransactionGuest& operator=(const TransactionGuest&) = delete;

private:
    const TLookupForm* guest_;
};

// A write of `guest` that belongs to `saver`'s next save (a document's link to the line or
// entry a registering form saves): run by the saver's save inside its transaction, after
// the saver's own writes, with the guest admitted, so that a failure or a kill leaves both
// or neither. The saver's other transactions never run it. Armed for the object's lifetime
// until a save that ran it has committed; a write that failed or was undone runs again at
// the next save. The form waits for its user outside any transaction: the write joins only
// at the moment of the save, the guest's edit right is asked before the transaction opens,
// and a write that would have to ask its user defers itself to the guest's own flow after
// the save, so that no question is ever shown while the transaction holds the store.
class JoinedSave {
public:
    // The guest's record is read again before each run, so that the write starts from what
    // is stored, not from what an undone run left in its buffer.
    JoinedSave(const TLookupForm& saver, TLookupForm& guest, std::function<void()> write);
    ~JoinedSave();
    JoinedSave(const JoinedSave&) = delete;
    JoinedSave& operator=(const JoinedSave&) = delete;

    // True once a save that ran the write has committed.
    bool Committed() const { return *committed_; }
    // True when a save ran the write but did not commit: the guest's buffers may hold what
    // the undone write put there, and are to be read again. A deferred write wrote nothing.
    bool Undone() const { return ran_ && !*committed_ && !deferred_; }

    // Asks what the armed writes of `saver` may need asked (the guest's edit right), before
    // the save's transaction opens; a refusal raises its error and the save writes nothing.
    static void AskFor(const TLookupForm& saver);
    // Runs the armed write of `saver`, if any, inside the transaction now open; called by
    // the record dialog's save. Its failure is the save's.
    static void RunFor(const TLookupForm& saver);
    // True while RunFor runs a write of `guest`: a question is not to be asked now.
    static bool Running(const TLookupForm& guest);
    // Called by a running write that needs its user (the document deleted meanwhile, the
    // link held by another record): it wrote nothing, and stays uncommitted, so that the
    // guest's flow stores the link after the save, outside the transaction.
    static void Defer();

private:
    const TLookupForm* saver_;
    TLookupForm* guest_;
    std::function<void()> write_;
    std::shared_ptr<bool> committed_;
    bool ran_ = false;
    bool deferred_ = false;  // the last run left the write to the guest's flow
};

}  // namespace vx
