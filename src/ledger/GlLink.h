#pragma once
// How a document reaches the ledger through the journal-entry form: it opens its existing
// entry or a proposal of header and lines, waits in a local event loop (the program stays
// usable) until the form reports done, cancelled or closed with the document's own tag,
// and stores the saved header's number through the document's link routine. A batch run
// fills an unseen form and saves it; a document's transactions are deleted the same way.
// Tags come from one process-wide counter, so two waiting documents never share one.
// Documents (areas above the ledger) call this; UI thread only.
#include "data/Fld_Dat.h"
#include "shell/FormWait.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class QWidget;
class TGLForm;
class TLookupForm;

namespace vx {

// A fresh tag for a form whose outcome someone waits for; never 0, never repeated while
// the program runs (until 2^31 tags were handed out).
int newFormTag();

struct GlProposalLine {
    QString Account;    // "D" (FallbackAccount) when the document does not know it; shown empty
    int64_t Debit = 0;  // money; one of the two is 0
    int64_t Credit = 0;
};

struct GlProposal {
    QString Journal;       // the document kind's default journal
    int32_t TransDate = 0;
    char Status = 'N';     // a new entry, not posted
    char Mode = 'N';
    QString Proprty;       // a code of the document's partner
    QString Description;   // cut into at most three lines of 65 characters
    QStringList DescriptionLines;  // when given, the three lines as they stand instead
    std::vector<GlProposalLine> Lines;
    // The settings whose emptiness left the journal empty or put FallbackAccount into a
    // line, as paths of the settings form; the form that shows the proposal names them.
    QStringList MissingSettings;
};

// What a proposal with missing settings says when it is shown.
QString missingSettingsNotice(const QStringList& aPaths);
// Whether the shown proposal leaves an account or the journal for the user to fill.
bool leavesAccountEmpty(const GlProposal& aProposal);

// The document's own link: stores a header number (0 removes the link), as SaveLink does.
using GlSaveLink = std::function<void(int32_t aHeaderNo)>;

// Done: the entry was saved and its number stored in the document; otherwise nothing stored.
using GlWaitOutcome = FormOutcome;

// Fills a form in add mode with a proposal (AddStart, header, SetData, lines, SetDataLines,
// changes pending). A started entry that already holds lines is refused (1133).
void FillProposal(TGLForm& aForm, const GlProposal& aProposal);

// How a document waits: the cursor meanwhile, and what it wants to know of the form once
// it is shown (a document that must not close while the form is open keeps it).
struct GlWaitOptions {
    QCursor Cursor{Qt::WaitCursor};
    std::function<void(QWidget* aForm)> Opened;
};

// The document's journal entry: opens aLinkedHeaderNo for editing when it exists, else a
// proposal (a stale link is removed first); the document's window is disabled while it
// waits. aDocument must be a window owned by the main window, so the form's messages
// reach it. The form is freed before returning unless it went away by itself.
GlWaitOutcome OpenJournalEntry(QWidget* aDocument, int32_t aLinkedHeaderNo, const GlProposal& aProposal,
                               const GlSaveLink& aSaveLink, const GlWaitOptions& aOptions = {});

// A batch run's entry: an unseen form is filled and saved; returns the new header's number.
// Validation errors are raised (EVexadorException), never shown, and nothing is written
// then. With aHost the form saves inside the transaction aHost has open (as its guest).
int32_t SaveProposal(QWidget* aMainWindow, const GlProposal& aProposal, TLookupForm* aHost = nullptr);

// One unseen journal-entry form for a whole batch run, as SaveProposal uses it for one
// entry. check fills the form and runs its checks, writing nothing; save then saves the
// checked entry. UI thread only.
class GlBatch {
public:
    GlBatch(QWidget* aMainWindow, TLookupForm* aHost);
    ~GlBatch();
    GlBatch(const GlBatch&) = delete;
    GlBatch& operator=(const GlBatch&) = delete;

    TGLForm* form() const;
    // Raises the entry's refusal (EVexadorException); nothing is written.
    void check(const GlProposal& aProposal);
    // Saves the entry check took; returns the new header's number. A refusal raises as in
    // check, a failed write its own error.
    int32_t save();

private:
    QPointer<TGLForm> form_;
    TLookupForm* host_;
};

// A transaction that could not be deleted, and why.
using GlDeleteFailed = std::function<void(int32_t aHeaderNo, const std::exception& aFailure)>;

// Deletes (or cancels, by the journal's rules) each of the documents' transactions that
// still exists; clearing the documents' links is the caller's task. A failure ends the
// walk with the exception, or, with aFailed, is handed to it and the walk goes on.
void DeleteTransactions(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos,
                        const GlDeleteFailed& aFailed = {});

}  // namespace vx
