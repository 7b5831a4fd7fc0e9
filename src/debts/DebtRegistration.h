#pragma once
// How a document registers the debt or the repayment it causes on the customer's debt card,
// without writing DCHD or DCLN itself. DebtRegistration drives a debt card form: created
// with a tag of its own and shown (a refused debts password closes it), the card chosen or
// prepared, the document's line put on the card's line page (its own stored line when it
// has one), then the wait, during which the user confirms or changes the line and the card
// and saves or cancels; after a save the number of the saved line is the document's link.
// DebtBatch is the bank import's: one unseen card for the run, each repayment saved at
// once. Which card, what amount and where the link is kept are the document's own rules.
// UI thread only.
#include "shell/FormWait.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TDrCrForm;
class TLookupForm;

namespace vx {

// The line a document proposes.
struct DebtDocumentLine {
    uint8_t DocKind = 0;     // the document's db_type
    QString DocNo;           // at most 20 characters count
    int32_t Date = 0;
    int64_t Amount = 0;      // money: the debt, or the repayment
    bool Repayment = false;  // the line lowers the debt
    QString Notes;
};

class DebtRegistration {
public:
    // aDocument: the document's window, a window of the main window (the card's owner).
    explicit DebtRegistration(QWidget* aDocument);
    // A card no one sees, for a registration the settings make without asking: the line is
    // put as ever, checked before the document's save (checkUnseen) and saved inside the
    // document's own save transaction (saveInside), so that a kill leaves both or neither.
    struct Unseen {};
    DebtRegistration(QWidget* aDocument, Unseen);
    ~DebtRegistration();  // frees the card unless it went away by itself
    DebtRegistration(const DebtRegistration&) = delete;
    DebtRegistration& operator=(const DebtRegistration&) = delete;

    // The card while it is there; nullptr once it closed (a refused password, the user).
    TDrCrForm* card() const;

    // The stored card at aPosition (DCHD), opened for editing; false when the card is gone,
    // the record cannot be read or the edit was refused.
    bool chooseCard(int32_t aPosition);
    // A new card on aCtrlAcct for the customer aCode, prepared in add mode for its save to
    // insert; false when the card is gone or the edit was refused.
    bool newCard(const QString& aCtrlAcct, const QString& aCode);
    // The document's line onto the card's page: its stored line (by aLinkedNo, the link it
    // keeps, else by its kind, number and date) to edit, or a new one.
    void putLine(const DebtDocumentLine& aLine, int32_t aLinkedNo);
    // Until the card is saved, cancelled or closed (or the program ends); the document's
    // window is disabled and aCursor shown meanwhile. aLink, the document's link to the
    // saved line, is written inside the card's save (the document a guest of its
    // transaction), so that the card and the document keep both or neither: aCardPosition
    // the card's DCHD position, aLineNo the No of the line selected at the save (0: none).
    FormOutcome wait(const QCursor& aCursor, const std::function<void(int32_t aCardPosition, int32_t aLineNo)>& aLink);
    // After FormOutcome::Done: the No of the line that was selected when the card was saved,
    // 0 when none was.
    int32_t savedLineNo() const { return savedNo_; }

    // An unseen card: the line put on its list and the card checked, writing nothing; false
    // when the card or the line is refused (the document then waits for its user instead).
    bool checkUnseen();
    // An unseen card saved with its line inside the transaction aHost has open; returns the
    // No of the saved line, which names aLine's document (else AssertionFailure). A refusal
    // or a write failure raises, and the host's transaction is to be aborted.
    int32_t saveInside(TLookupForm& aHost, const DebtDocumentLine& aLine);

private:
    QPointer<QWidget> document_;
    QPointer<TDrCrForm> card_;
    std::unique_ptr<FormOutcomeWatch> watch_;
    int32_t savedNo_ = 0;
};

// Whether a document's save calls for its debt line, decided before the save's transaction.
struct DebtLinePlan {
    bool Wanted = false;  // asked, or made without asking
    bool Asked = false;
};

// The offer to finish a document's debt line still to be made, once each time the document
// shows a record anew (aOfferedAt keeps the position offered last): asked once the showing is
// over, while aPending still holds for that record; Yes runs aFinish, No aDeclined (when given).
void offerPendingDebtLine(TLookupForm& aDocument, int32_t& aOfferedAt, const std::function<bool()>& aPending,
                          const QString& aQuestion, const std::function<void()>& aFinish,
                          const std::function<void()>& aDeclined = {});

// A repayment of the bank import.
struct DebtRepayment {
    int32_t Date = 0;
    int32_t TransNo = 0;   // the journal entry the import has just saved
    QString Reference;     // the statement's reference, at most 20 characters count
    int64_t Amount = 0;    // money
    QString Notes;
};

class DebtBatch {
public:
    // With aHost every save joins the transaction aHost has open (as its guest).
    explicit DebtBatch(QWidget* aMainWindow, TLookupForm* aHost = nullptr);
    ~DebtBatch();
    DebtBatch(const DebtBatch&) = delete;
    DebtBatch& operator=(const DebtBatch&) = delete;

    // False when the card was refused (the debts password) or went away.
    bool ready() const;
    // The card at aCardPosition through the card's checks, writing nothing: false when
    // there is no card there; a refusal raises its error.
    bool checkCard(int32_t aCardPosition);
    // Saves aRepayment as a new line of the card at aCardPosition (DCHD) and returns the
    // line's No; 0 when there is no card there any more (nothing written). A card that
    // refuses the save raises its error (EVexadorException), never shown, nothing written.
    int32_t saveRepayment(int32_t aCardPosition, const DebtRepayment& aRepayment);

private:
    // The card shown, with aRepayment (when given) added to its lines.
    bool putRepayment(int32_t aCardPosition, const DebtRepayment* aRepayment);
    // The change stamps of the files the card's SetData reads, but for the ledger's.
    std::array<uint64_t, 6> cardStamps() const;

    QPointer<TDrCrForm> card_;
    TLookupForm* host_;
    // The card checkCard left on the form (0: none) and the stamps it read it under.
    int32_t checked_ = 0;
    std::array<uint64_t, 6> checkedStamps_{};
};

}  // namespace vx
