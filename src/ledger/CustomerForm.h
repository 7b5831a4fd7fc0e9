#pragma once
// TCustomerForm, the register of customers and suppliers ("Klientai") over vexaCUST: the
// card, its debt box evaluated from the debt cards whenever a record is shown, the bank and
// note lookups and the customer browser on four keys. A changed code is saved by delete and
// insert and rewritten in every referring file inside the same transaction; the loaded
// settings follow only once that transaction is committed. Deleting removes the card alone.
// Opened by the main window's customers action and by the company settings' record page,
// which waits for its WM_DBCHANGED, WM_DBCANCELED or WM_DBCLOSED. UI thread only.
#include "data/Cust_Dat.h"
#include "ledger/Customer.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QColor>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TLookupListView;
struct TLookupItem;

namespace vx {

// The colour a mark draws the customer's name in: 9 blue, 10 lime, 11 aqua, 12 red,
// 13 fuchsia, 14 yellow, anything else black.
QColor customerMarkColour(std::uint8_t aMark);

}  // namespace vx

// A combo whose drop-down list is DropDownWidth pixels wide (the combo's own width when 0)
// and scrolls sideways over HorizontalExtent pixels, so that long item texts stay readable.
class TExtentComboBox : public TxComboBox {
    Q_OBJECT
public:
    explicit TExtentComboBox(QWidget* parent = nullptr);
    void setItems(const QStringList& aItems);  // an empty item first
    void showPopup() override;

    int DropDownWidth = 0;
    int HorizontalExtent = 600;
};

class TCustomerForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TCustomerForm(QWidget* aOwner);
    ~TCustomerForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void AddStart() override;
    void EditStart() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    // While a changed code is being rewritten a close asks first, then stops the save; the
    // card closes once the save has been undone.
    bool FormCloseQuery() override;
    // The customer browser on key aKeyNum (code, name, registration code or property).
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;

    void sbBankClick();
    void sbMessageClick();
    // The customer list over the card, which is disabled meanwhile and shows its record anew.
    void PrintClick();

    // The card.
    TLookupEdit* elCode = nullptr;
    TLookupEdit* elCustName = nullptr;
    TLookupEdit* elRegister = nullptr;
    TLookupEdit* elProperty = nullptr;
    QLineEdit* eVATRegister = nullptr;
    QLineEdit* eContact = nullptr;
    TxMemo* mAddress = nullptr;
    QLineEdit* ePhone = nullptr;
    QLineEdit* ePhone2 = nullptr;
    QLineEdit* eFax = nullptr;
    QLineEdit* eCountry = nullptr;
    QLineEdit* eCity = nullptr;
    QLineEdit* ePostCode = nullptr;
    QLineEdit* rzmeILN = nullptr;
    TLookupEdit* elBank = nullptr;
    QLabel* lBankName = nullptr;
    QLineEdit* eBankAcct = nullptr;
    QLineEdit* eBankAcct2 = nullptr;
    TAlignedEdit* aeCrLimit = nullptr;
    QLabel* sCrBal = nullptr;
    QLabel* sCrLeft = nullptr;
    QLabel* sLastPmnAmnt = nullptr;
    QLabel* sLastPmntDate = nullptr;
    TAlignedEdit* aeDiscount = nullptr;
    QLineEdit* eTerms = nullptr;
    TLookupEdit* elMessage = nullptr;
    TExtentComboBox* cbCustomsTrans = nullptr;
    TExtentComboBox* cbCustomsDelivery = nullptr;
    TExtentComboBox* cbCustomsTransp = nullptr;
    TExtentComboBox* cbCustomsSender = nullptr;
    QComboBox* ccbColor = nullptr;
    QLineEdit* eSort = nullptr;

    // The browsers; each exists only while it is shown.
    TLookupListView* LookupCustomer = nullptr;
    TLookupListView* LookupFromBank = nullptr;
    TLookupListView* LookupFromMsg = nullptr;

    code_type oldCode{};            // the stored code while editing; blank for a new record
    std::int64_t evalCrBal = 0;     // the debt evaluated for the record shown
    std::int32_t evalLastPmntDate = 0;
    std::int64_t evalLastPmnt = 0;
    int sKeyNo = 0;                 // the key of the open customer browser

private:
    customer_record_type& record() const;
    void closeAfterStoppedSave();
    void showCurrentAgain();
    void buildControls();
    void fillCombos();
    void showCreditBox(const customer_record_type& aCustomer);
    void showNameColour();
    QWidget* controlOfStep(vx::CustomerStep aStep, int aError) const;
    void aeCrLimitChange();
    void elBankChange();
    void ccbColorChange();
    // A list in the place of the card's fields.
    void startList(vx::RecordPicker& aPicker, const char* aName, const vx::PickRequest& aRequest);
    // A browser over aFile's codes (key 1) for aEdit, in the edit modes.
    void openCodeBrowser(vx::RecordPicker& aPicker, const char* aName, TVexaBtrieve* aFile, TLookupEdit* aEdit,
                         const QStringList& aCaptions, const QList<int>& aWidths,
                         std::function<void(const void*, TLookupItem&)> aRow);

    QWidget* fields_ = nullptr;
    std::unique_ptr<TVexaBtrieve> checkCust_;  // the card's checks; ldBtr stays on the edited record
    bool settingData_ = false;
    bool codeChanged_ = false;                 // the save in progress rewrote the code
    code_type changedFrom_{};
    bool closeRequested_ = false;              // a close stopped the save in progress
    vx::RecordPicker customerList_{*this, LookupCustomer};
    vx::RecordPicker bankList_{*this, LookupFromBank};
    vx::RecordPicker noteList_{*this, LookupFromMsg};
};
