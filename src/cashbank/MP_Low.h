#pragma once
// TMpLowForm, the base of the money-document dialogs over vexaMPTH: the dialog's order
// type (it browses and edits only its own type), the next number of the type, the copy of
// a document under a new number, the account picker through the chart of accounts (detail
// accounts only), the paper form drawn behind the controls, and the three flags with which
// a dialog waits for the journal-entry, debt-card or accountable-person form it opened.
// A save tolerates the engine's key-change status on MPTH for its length only. UI thread
// only.
#include "data/MP_Dat.h"
#include "ledger/CustForm.h"

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <optional>

class TLookupEdit;
struct drcr_line_record_type;
struct on_account_line_record_type;
namespace vx {
class DebtRegistration;
struct GlProposal;
}

class TMpLowForm : public TCustForm {
    Q_OBJECT
public:
    TMpLowForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns);
    ~TMpLowForm() override;

    void Clear() override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    // A copy of the current document: dated the working date, issued, without links, under
    // the next number. Nothing without a current document.
    void CopyStart() override;
    bool Accept() override;

    // The key-1 image of a typed number for the dialog's type (cashbank/MP_Number.h).
    void String2AddKey(const QString& aText, TKeyBuff& aKey) const;
    // The next free number of the dialog's type; false with the newest number itself when
    // it has no trailing number. The dialog's record and place are as before.
    bool IncrementNumber(QString& aText);
    // The chart of accounts for an account edit; its pick of a detail account fills it.
    void sbAcctClick(QObject* Sender);

    mp_trans_header_record_type& CurMpTh() const;

    // The checks of a save that every money document makes, with ldError set: 1087 for an
    // empty number; 1094 when the number was changed (oldCode) to one another document of
    // the type holds, the dialog's record and place as before; 1104 for a date outside the
    // open periods.
    void CheckNumber(const QString& aNumber);
    void CheckOpenDate(int32_t aDate);

    // The linked form a dialog waits for: the form is remembered, given a fresh tag and
    // the three outcome flags are cleared. Its WM_DBCHANGED, WM_DBCANCELED and WM_DBCLOSED
    // (file kind 4, 38 or 21 and that tag) set opDone, opCanceled and opDestroyed.
    void WatchLinkedForm(QWidget* aForm, db_type aKind);
    // The journal entry of the order's Ctrl+F10: the order's own when it exists, else the
    // entry of its debt line when that line is the payee's (aThroughDebt), else the order's
    // TransNo as it stands (0, or a link to an entry gone). aDebtLine gets the payee's debt
    // line, its No 0 when there is none.
    int32_t OrderEntry(bool& aThroughDebt, drcr_line_record_type* aDebtLine = nullptr);
    // Opens aEntry, else aProposal (a link to an entry gone is cleared first), in a journal
    // form and waits; a saved new entry becomes the order's TransNo unless aEntry is its
    // debt line's (aThroughDebt).
    void OpenOrderEntry(int32_t aEntry, bool aThroughDebt, const vx::GlProposal& aProposal);
    // The order's line of kind aDocKind (a repayment or a debt of its amount on its date) on
    // the card open in aCard, its stored line aOld reopened while it lies on that card; then
    // the wait. The line to keep: the saved one, else aOld; none when the program closes.
    std::optional<int32_t> PutDebtLine(vx::DebtRegistration& aCard, uint8_t aDocKind, bool aRepayment, int32_t aOld);
    // After a registration: aNew stored in link item aItem (15 DebtLinkNo, 16 oaLinkNo) when
    // it differs from aOld; else a link whose line is gone or no longer this order's (a debt
    // line of another payee or document, a person line not of aPerson) is cleared.
    void KeepLineLink(int aItem, int32_t aOld, int32_t aNew, const QByteArray& aPerson = {});
    // The stored line with that No in the DCLN or OALN buffer; nullptr when there is none.
    const drcr_line_record_type* DebtLine(int32_t aNo);
    const on_account_line_record_type* PersonLine(int32_t aNo);

    // Whether a journal, debt or accountable-person form is being waited for.
    bool Registering() const { return glForm || dcForm || oaForm; }

    // One registration of the order: the forms it waits on are forgotten at its end, on
    // every way out, and the dialog's status line and buttons are shown again (not while
    // the program is closing).
    class RegistrationScope {
    public:
        explicit RegistrationScope(TMpLowForm& aForm) : form_(&aForm) {}
        ~RegistrationScope();
        RegistrationScope(const RegistrationScope&) = delete;
        RegistrationScope& operator=(const RegistrationScope&) = delete;

    private:
        QPointer<TMpLowForm> form_;
    };

    char mpType = 0;
    QPixmap BackgroundBitmap;
    bool opDone = false;
    bool opCanceled = false;
    bool opDestroyed = false;
    QPointer<QWidget> glForm;
    QPointer<QWidget> dcForm;
    QPointer<QWidget> oaForm;
    // Code of the record as loaded, NUL-padded to its field: a save looks for another
    // document of the number only when it differs.
    QByteArray oldCode;

protected:
    // The status line and the buttons after a registration.
    virtual void RegistrationEnded() {}
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void WMDbChanged(const TWindowMessage& m) override;
    // Draws BackgroundBitmap into the main group box.
    void FormPaint(QWidget* aBox);

private:
    bool linkedFormReports(const TWindowMessage& m) const;
    void accountPicked(int32_t aPosition);
    void resetLinkFields();

    QPointer<TLookupEdit> accountAsker_;
};
