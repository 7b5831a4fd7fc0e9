#pragma once
// TCashOrderForm: what the three cash documents of vexaMPTH share: the receipt order (type
// 'R'), the disbursement order ('C') and the receipt voucher ('P'), told apart by their
// kind. It shows an order over the paper form, checks and stores it (number, its
// uniqueness within the type, a date of the open periods, the counterparty as a customer,
// the control account in the chart), spells the amount in words, fills names from the
// customer and employee files, and opens the order list on keys 1, 2, 4 and 5 and the
// employee list inside the form. The payroll drives the disbursement order without a user
// (AddStart, GetData, its own fields into CurMpTh, SetData, EditSave). The order reaches
// the journal, the debt cards and the accountable persons' cards through their forms, which
// it opens with its proposal and waits for; the status line names what it is linked to.
// The order prints into spreadsheet templates. UI thread only.
#include "cashbank/MoneyOrderForm.h"

class TCashOrderForm : public TMoneyOrderForm {
    Q_OBJECT
public:
    enum class Kind { Receipt, Expense, Voucher };
    // The person code a voucher keeps: OnAcc.PersonCode keeps its terminator.
    static constexpr int kVoucherPersonLength = 11;

    void CreateForm() override;
    void SetMode(ld_mode_type aMode) override;
    void AddStart() override;
    void CopyStart() override;
    void SetData() override;
    // The base's save; a debt line the saved order calls for is offered only when the order is
    // shown anew.
    void EditSave() override;

    Kind kind() const { return kind_; }

    void ePayerCodeChange() override;
    void ePayeeCodeChange() override;
    void ePersonCodeChange();  // the disbursement order and the voucher
    void SetOrderButtons();

    // Ctrl+F10: the order's journal entry, else its debt line's (never linked to the order),
    // else a new proposal; a saved new entry becomes the order's link.
    void CtrlF10Click();
    // The receipt order's "Nutraukti ryšį su ORŽ" while it is edited: the link goes with the
    // save.
    void CtrlF10_2Click();
    // Ctrl+F9: the accountable-person card of the order's person (receipt and disbursement
    // orders naming one), else the counterparty's debt card; the saved line becomes the link.
    void CtrlF9Click();
    // Alt+F9 of the voucher: its employee's accountable-person card.
    void AltF9Click();

    // Ctrl+F2: the order printed with its kind's template of the shared folder ("kpo.xlsx",
    // "kio.xlsx", "ppk.xlsx"); Shift+F2: with a template picked there. The Excel commands
    // hand over the filled workbook, the PDF commands a PDF; a Sender that is none of them
    // (the payroll printing its wage orders) gets a PDF named with the order's number, left
    // in the spool folder unopened. Gives the file written.
    QString CtrlF2Click(QObject* Sender);
    QString ShiftF2Click(QObject* Sender);
    QString PrintOrderTemplate(QObject* Sender, const QString& aTemplate);

    // The employee list from the typed employee code; a pick fills code and name.
    void sbPersonClick();
    void LookupFromPersonDblClick();
    void LookupFromPersonCancelClick();
    bool PersonListOpen() const;

    QLineEdit* sPayerName = nullptr;
    QLineEdit* sPayerRegister = nullptr;  // receipt order and voucher
    QLineEdit* sPayeeName = nullptr;
    QLineEdit* sPayeeRegister = nullptr;  // receipt order
    TLookupEdit* elPersonCode = nullptr;
    TLookupEdit* elPersonName = nullptr;
    QLineEdit* sPersonNotes = nullptr;  // disbursement order
    QLineEdit* sPersonName = nullptr;   // voucher
    TxMemo* xMemo1 = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    QLineEdit* eCode1 = nullptr;  // receipt and disbursement orders
    QLineEdit* eCode2 = nullptr;
    QLineEdit* sAccountant = nullptr;  // receipt order
    QLineEdit* sCashier = nullptr;
    TLookupListView* LookupFromPerson = nullptr;
    vx::RecordPicker personPicker_{*this, LookupFromPerson, vx::keptList};

protected:
    TCashOrderForm(QWidget* aOwner, const QString& aName, Kind aKind);

    bool EuroWords() const override;
    QString OrderListStart(int aKeyNo) const override;

    void WMDbChanged(const TWindowMessage& m) override;
    void RegistrationEnded() override;
    QString OrderLinksText(const vx::MoneyLinkFiles& aFiles) override;

private:
    void buildControls();
    void personCardRegistration();
    void debtCardRegistration();
    // Whether the order as read calls for a debt line on its counterparty's card that it has
    // not got: no person's card takes it, and Ctrl+F9 would put its line on a card.
    bool debtLineCalledFor();
    // Once each showing of an order whose debt line is still to be made: Yes registers it, No
    // lets the mark go.
    void offerPendingDebtLine();
    void dropDebtPending();
    void wireControls();
    void fillStaffNames();
    void customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, bool aPayee);
    bool euroBooks() const;
    void ReadControls() override;
    // After the person list went: the Save button back when the account was edited; a pick
    // fills code and name (emptied when no row was chosen).
    void personListClosed();
    void personPicked(int32_t position);

    Kind kind_;
    int32_t offeredAt_ = 0;
    bool saving_ = false;
};
