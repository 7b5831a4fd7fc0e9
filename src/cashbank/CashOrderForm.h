#pragma once
// TCashOrderForm: what the three cash documents of vexaMPTH share: the receipt order (type
// 'R'), the disbursement order ('C') and the receipt voucher ('P'), told apart by their
// kind. It shows an order over the paper form, checks and stores it (number, its
// uniqueness within the type, a date of the open periods, the counterparty as a customer,
// the control account in the chart), spells the amount in words, fills names from the
// customer and employee files, and opens the order list on keys 1, 2, 4 and 5 and the
// employee list inside the form. The payroll drives the disbursement order without a user
// (AddStart, GetData, its own fields into CurMpTh, SetData, EditSave). The journal, debt
// and accountable-person commands and the prints are not offered yet: their buttons stay
// off and the status line empty. UI thread only.
#include "cashbank/MP_Low.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class TDemoDate;
class TLookupButton;
class TLookupEdit;
class TLookupListView;
class TxMemo;
struct TLookupItem;

class TCashOrderForm : public TMpLowForm {
    Q_OBJECT
public:
    enum class Kind { Receipt, Expense, Voucher };

    void CreateForm() override;
    void SetMode(ld_mode_type aMode) override;
    void AddStart() override;
    void CopyStart() override;
    void GetData() override;
    void SetData() override;

    Kind kind() const { return kind_; }

    void aeAmountChange();
    void dtDateChange();
    void ePayerCodeChange();
    void ePayeeCodeChange();
    void ePersonCodeChange();  // the disbursement order and the voucher
    void sbCalcClick();
    void SetOrderButtons();

    // The order list over the dialog's own type on an MPTH key (1, 2, 4 or 5), from the
    // text of the control that opens it; a pick makes its key the navigation key.
    void OpenOrderList(int aKeyNo);
    void LookupMPDblClick();
    void LookupMPCancelClick();
    // The employee list from the typed employee code; a pick fills code and name.
    void sbPersonClick();
    void LookupFromPersonDblClick();
    void LookupFromPersonCancelClick();
    bool OrderListOpen() const;
    bool PersonListOpen() const;

    int sKeyNo = 1;

    QWidget* GroupBox1 = nullptr;
    TLookupEdit* elNo = nullptr;
    TDemoDate* dtDate = nullptr;
    TLookupButton* sbDate = nullptr;
    TLookupEdit* elPayerCode = nullptr;
    QLineEdit* sPayerName = nullptr;
    QLineEdit* sPayerRegister = nullptr;  // receipt order and voucher
    TLookupEdit* elPayeeCode = nullptr;
    QLineEdit* sPayeeName = nullptr;
    QLineEdit* sPayeeRegister = nullptr;  // receipt order
    TLookupEdit* elPersonCode = nullptr;
    TLookupEdit* elPersonName = nullptr;
    QLineEdit* sPersonNotes = nullptr;  // disbursement order
    QLineEdit* sPersonName = nullptr;   // voucher
    TLookupEdit* elAmount = nullptr;
    QLineEdit* sWords = nullptr;
    QLineEdit* eCurrency = nullptr;
    TxMemo* mDescription = nullptr;
    TxMemo* xMemo1 = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    QLineEdit* eCode1 = nullptr;  // receipt and disbursement orders
    QLineEdit* eCode2 = nullptr;
    QLineEdit* sAccountant = nullptr;  // receipt order
    QLineEdit* sCashier = nullptr;
    QLabel* sOrderLinks = nullptr;  // the status line of the order's links
    TLookupListView* LookupMP = nullptr;
    TLookupListView* LookupFromPerson = nullptr;

protected:
    TCashOrderForm(QWidget* aOwner, const QString& aName, Kind aKind);

    void WMDbChanged(const TWindowMessage& m) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildControls();
    TLookupEdit* lookupEdit(const char* aName, int aTag, int aMaxLength, bool aUpper, int aImage);
    QLineEdit* shownEdit(const char* aName, int aMaxLength = 0);
    void wireControls();
    void fillStaffNames();
    void customerChange(TLookupEdit* aCode, QLineEdit* aName, QLineEdit* aRegister, bool aPayee);
    void fitList(TLookupListView* aList);
    void openList(TLookupListView* aList);
    void closeList(TLookupListView* aList);
    void LookupMPSetData(TLookupItem& aItem) const;
    bool euroBooks() const;
    void readControls();

    Kind kind_;
    ld_position_type listPosition_ = ldpNONE;
};
