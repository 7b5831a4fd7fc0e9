#pragma once
// How a document registers a payment to an accountable person, or the person's return or
// settlement, on the person's card without writing OAHD or OALN itself. OnAccRegistration
// drives a card form: created with a tag of its own and shown (a refused personnel password
// closes it), the person's card opened for editing or a new one prepared, the document's row
// selected (its stored line) or added, then the wait, during which the user confirms or
// changes the card and saves or cancels; the document's link to its line is written inside
// the card's save. OnAccBatch is the bank import's: one unseen card for the run, each line written at
// once with the card's recomputed balance. Which person, amount and column and where the
// link is kept are the document's own rules. UI thread only.
#include "shell/FormWait.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TLookupForm;
class TOnAccForm;

namespace vx {

// The row a document proposes.
struct OnAccDocumentLine {
    uint8_t DocKind = 0;    // the document's db_type
    QString DocNo;          // at most 20 characters count
    int32_t Date = 0;
    int64_t Amount = 0;     // money, above 0
    bool Returned = false;  // under "Grąžinta (atsiskaityta)", else "Išmokėta"
};

class OnAccRegistration {
public:
    // aDocument: the document's window, a window of the main window (the card's owner).
    explicit OnAccRegistration(QWidget* aDocument);
    ~OnAccRegistration();  // frees the card unless it went away by itself
    OnAccRegistration(const OnAccRegistration&) = delete;
    OnAccRegistration& operator=(const OnAccRegistration&) = delete;

    // The card while it is there; nullptr once it closed.
    TOnAccForm* card() const;

    // The person's card (OAHD key 2) opened for editing, or a new card prepared in add mode
    // with the person's name and control account from the personnel file and aDate as its
    // LastDate. False when the card is gone or the edit was refused.
    bool choosePerson(const QString& aPerson, int32_t aDate);
    // The document's stored line (the row of aLinkedNo) selected, else its row added.
    void putLine(const OnAccDocumentLine& aLine, int32_t aLinkedNo);
    // Until the card is saved, cancelled or closed (or the program ends); the document's
    // window is disabled meanwhile. aLink, the document's link to its saved line (its No,
    // 0 when the save left none), is written inside the card's save (the document a guest
    // of its transaction), so that the card and the document keep both or neither.
    FormOutcome wait(const std::function<void(int32_t aLineNo)>& aLink);
    // After FormOutcome::Done: the No of the document's line, 0 when the save left none.
    int32_t savedLineNo() const { return savedNo_; }

private:
    QPointer<QWidget> document_;
    QPointer<TOnAccForm> card_;
    std::unique_ptr<FormOutcomeWatch> watch_;
    int32_t savedNo_ = 0;
};

// A line of the bank import.
struct OnAccBatchLine {
    int32_t Date = 0;
    int32_t TransNo = 0;  // the journal entry the import has just saved
    QString Reference;    // at most 20 characters count
    int64_t Amount = 0;   // money: above 0 paid out, below 0 returned
    QString Notes;        // at most 23 characters count
};

class OnAccBatch {
public:
    // With aHost every write joins the transaction aHost has open (as its guest).
    explicit OnAccBatch(QWidget* aMainWindow, TLookupForm* aHost = nullptr);
    ~OnAccBatch();
    OnAccBatch(const OnAccBatch&) = delete;
    OnAccBatch& operator=(const OnAccBatch&) = delete;

    // Writes aLine on aPerson's card and stores the card's recomputed balance, in one
    // transaction; returns the line's No, 0 when the person has no card (nothing written).
    // A card that refuses its lines raises its error (EVexadorException), nothing written.
    int32_t saveLine(const QString& aPerson, const OnAccBatchLine& aLine);
    // False when the card was refused (the personnel password) or went away.
    bool ready() const;

private:
    QPointer<TOnAccForm> card_;
    TLookupForm* host_;
};

}  // namespace vx
