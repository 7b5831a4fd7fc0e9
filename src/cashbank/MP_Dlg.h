#pragma once
// TMpThForm, the payment order ("Mokėjimo nurodymas", type 'B'): the payer and the payee
// picked among the customers with their bank accounts and banks, the amount in words, the
// purpose, the payment code and the payer's code at the payee, over the paper form. It
// numbers, checks and stores an order within its type (a payee must be a customer or
// empty), lists the orders on number, date and payee, and offers the payee's open debts on
// its debt cards for the amount. The order reaches the journal, the payee's debt card and
// an accountable person's card through their forms, which it opens with its proposal and
// waits for, and hands a range of orders to the bank-file export; the status line names
// what it is linked to. It prints into the spreadsheet template "Mokejimo nurodymas.xlsx".
// UI thread only.
#include "cashbank/MoneyOrderForm.h"
#include "cashbank/PayeeDebts.h"

#include <functional>

class QTreeWidget;
class TMPSendForm;

class TMpThForm : public TMoneyOrderForm {
    Q_OBJECT
public:
    // A refused documents password shows the gate's message and closes the dialog unopened.
    explicit TMpThForm(QWidget* aOwner);

    void CreateForm() override;
    void SetMode(ld_mode_type aMode) override;
    void AddStart() override;
    void CopyStart() override;
    void SetData() override;
    // While the open debts are listed, Save takes the selected row and Cancel goes back.
    void EditSave() override;
    void EditCancel() override;

    void ePayerCodeChange() override;
    void ePayeeCodeChange() override;
    void SetMpButtons();
    // Whether the debt registration would be offered for the order shown: browsing an
    // order with a number or a debt link, the debts area not refused, and the company's
    // debt display mode letting the payee's cards take it.
    bool DebtRegistrationOffered() const;

    // Ctrl+F10: the order's journal entry, else its debt line's (never linked to the order),
    // else a new proposal; a saved new entry becomes the order's link.
    void CtrlF10Click();
    // Ctrl+F9: the repayment on the payee's debt card; the saved line becomes the link.
    void CtrlF9Click();
    // Alt+F9: the order on an accountable person's card (its line's person, else the payee).
    void AltF9Click();
    // Alt+F2: the bank-file export over the orders from the current one (the first when
    // none) to the last in the dialog's key order, modally; the order is shown again after.
    void AltF2Click();
    // Ctrl+F2: the order into "Mokejimo nurodymas.xlsx" of the shared folder, handed over
    // as the workbook, or as the user's PDF by the PDF command. Gives the file written.
    QString CtrlF2Click(QObject* Sender);
    // Runs the export dialog in place of its modal loop (a test's).
    std::function<void(TMPSendForm&)> RunSendForm;

    // The payee's open debts (the amount's left button): nothing unless the payee's last
    // payable card has a positive balance and a line remains.
    void ShowPayeeDebts();
    // Takes the selected row into the amount and the purpose, and closes the list.
    void lvDebtsTake();
    void lvDebtsClose();
    bool DebtsListOpen() const;

    int hGap1 = 0;
    bool debtFlag = false;
    vx::PayeeDebts Debts;

    QLineEdit* sPayerName = nullptr;
    QLineEdit* sPayerRegister = nullptr;
    QLineEdit* sPayerBankAccount = nullptr;
    QLineEdit* sPayerBankName = nullptr;
    QLineEdit* sPayeeName = nullptr;
    QLineEdit* sPayeeRegister = nullptr;
    QLineEdit* sPayeeBankAccount = nullptr;
    QLineEdit* sPayeeBankName = nullptr;
    QLineEdit* ePaymentCode = nullptr;
    QLineEdit* eCustCode = nullptr;
    QTreeWidget* lvDebts = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    void RegistrationEnded() override;
    QString OrderLinksText(const vx::MoneyLinkFiles& aFiles) override;

private:
    void buildControls();
    // The customer of a code edit into its name, register, bank account and bank name
    // edits; true when the code names a customer.
    bool customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, QLineEdit* aAccount,
                        QLineEdit* aBankName, bool aPayee);
    void ReadControls() override;
    void fitDebts();
};
