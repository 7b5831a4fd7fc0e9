#pragma once
// TBankForm, the register of banks ("Bankas") over vexaBANK: a bank's code, name, SWIFT,
// address and phones, its correspondent bank and account, and the control account of the
// chart whose current balance the card shows (computed, never stored). A changed code is
// saved by delete and insert. UI thread only.
#include "data/Bank_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class TLookupEdit;
class TLookupListView;
class TxMemo;
struct TLookupItem;

class TBankForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TBankForm(QWidget* aOwner);
    ~TBankForm() override;

    void Clear() override;
    void EditStart() override;
    void EditSave() override;
    void AddStart() override;
    void GetData() override;
    void SetData() override;

    // The bank browser from an edit: the code and the correspondent bank on key 1, the
    // name on key 2; the correspondent bank's pick fills its edit, a browse's shows the bank.
    void sbCodeClick(TLookupEdit* aSender);
    void LookupBankDblClick();
    void LookupBankCancelClick();
    bool LookupOpen() const;
    void eCorrespBankChange();
    // The chart of accounts for the control account; its pick of a detail account of group
    // K, T or b fills the edit.
    void sbCtrlAcctClick();
    // The current balance of the control account into sBalance.
    void AcctChange();

    TLookupEdit* eLookupCode = nullptr;
    TLookupEdit* eLookupName = nullptr;
    QLineEdit* eSWIFT = nullptr;
    TxMemo* mAddress = nullptr;
    QLineEdit* eCountry = nullptr;
    QLineEdit* ePhone = nullptr;
    QLineEdit* ePhone2 = nullptr;
    QLineEdit* eFax = nullptr;
    TLookupEdit* eLookupCorrespBankCode = nullptr;
    QLineEdit* sCorrespBankName = nullptr;
    QLineEdit* eCorrespBankAcct = nullptr;
    TLookupEdit* eLookupCtrlAcct = nullptr;
    QLineEdit* sBalance = nullptr;
    TLookupListView* LookupBank = nullptr;
    vx::RecordPicker bankPicker_{*this, LookupBank, vx::keptList};
    code_type oldCode{};

protected:
    bool event(QEvent* e) override;

private:
    bank_record_type& record() const;
    void buildControls();
    // After the list went: the pick (0 when none) fills the edit or shows the bank; the cancel
    // shows the card's bank again.
    void bankPicked(int32_t position);
    void bankCancelled();
    void markChanged(QLineEdit* aEdit);
    // Another bank read by its code; the card's record and place stay as they were.
    bool findBank(const QString& aCode, bank_record_type& aBank);
    void keepPlace(const bank_record_type& aShown);

    QWidget* box_ = nullptr;
    QPointer<TLookupEdit> filling_;   // the correspondent-bank edit a lookup fills
    QPointer<QLineEdit> acctAsker_;   // the control-account edit that asked the chart
};
