#pragma once
// TiSAFSendForm ("Gautos/Išrašytos sąskaitos ---> i.SAF"): the i.SAF export. For each side,
// received invoices (PCHD) and issued ones (INVC), the user sets whether it goes in, its
// date window, its number and partner ranges and the kinds and statuses taken; then the file
// identifier, the part and the number of parts and the output file. Execute writes the
// checked file (iSafRun), shows it as a tree read back from the file and the summary report
// "i.SAF ataskaita". Writes no record. UI thread only.
#include "taxreports/TaxFileDialog.h"
#include "taxreports/iSafFileId.h"
#include "taxreports/iSafRun.h"

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TiSAFSendForm : public TTaxFileForm {
    Q_OBJECT
public:
    explicit TiSAFSendForm(QWidget* aOwner);
    ~TiSAFSendForm() override;

    // The random tail of a new identifier, 0 to 9998; tests put a seeded one in its place.
    static std::function<int()> RandomNumber;

    void OKClick() override;
    void cbPrchTaxClick() override;
    void rzcbPrchDateClick();
    void rzcbInvcDateClick();
    void DateChanged(TDemoDate* aSender) override;
    // aTyped: the user typed in the edit (the identifier is split again).
    void rzeUniqueIdChange(bool aTyped);
    void niNoOfPartsChange();
    void sbPathClick();
    // The received side's lookup, opened from a date button or a range edit.
    void sbPurchaseClick(QWidget* aSender);
    void LookupFromPurchaseSetData(TLookupItem& aItem);
    void LookupFromPurchaseDblClick();
    void LookupFromPurchaseEnd();

    iSafRequest Request() const;

    QGroupBox *gbPurchases = nullptr;
    QCheckBox *rzcbPrchDate = nullptr, *rzcbPrchRcptDate = nullptr, *rzcbInvcDate = nullptr;
    QGroupBox *rzgbPrchDate = nullptr, *rzgbPrchRcptDate = nullptr, *rzgbInvcDate = nullptr;
    TDemoDate *dtPrchFrDate = nullptr, *dtPrchToDate = nullptr, *dtPrchFrRcptDate = nullptr,
              *dtPrchToRcptDate = nullptr;
    QToolButton *sbPrchFrDate = nullptr, *sbPrchToDate = nullptr;
    TLookupEdit *elFrPurchase = nullptr, *elToPurchase = nullptr, *elfrVendor = nullptr, *elToVendor = nullptr;
    QGroupBox *gbPrchParams = nullptr, *gbInvcParams = nullptr;
    QCheckBox *cbPrchTax = nullptr, *cbPrchReceipt = nullptr, *cbPrchNoTax = nullptr, *cbPrchCust = nullptr;
    QCheckBox *cbPrchForward = nullptr, *cbPrchOpen = nullptr, *cbPrchReturned = nullptr, *cbPrchClosed = nullptr,
              *cbPrchMoved = nullptr, *cbPrchNot = nullptr;
    QButtonGroup* rgPrchGl = nullptr;
    QButtonGroup* rgInvcGL = nullptr;
    QLineEdit *niPartNo = nullptr, *niNoOfParts = nullptr;
    TLookupListView* LookupFromPurchase = nullptr;
    vx::RecordPicker purchasePicker_{*this, LookupFromPurchase, vx::keptList};

    TiSAF_unique_Id UniqueId;
    QString iSAFPath;  // the folder of the default output file
    int iPrchKeyNo = 0, iPrchNo = 0;

protected:
    bool browsing() const override;

private:
    void buildControls();
    void setDefaults();
    void colourWindows();
    void derivePeriod();
    void showIdentifier();
    // The chosen document's date or field into the control that opened the list.
    void purchasePicked(int32_t position);

    QLabel *lPrchFr_ = nullptr, *lPrchTo_ = nullptr;
    std::vector<QCheckBox*> prchKinds_, prchStatus_;
    bool dating_ = false;  // dates copied by DateChanged itself
    bool idValid_ = false;
};
