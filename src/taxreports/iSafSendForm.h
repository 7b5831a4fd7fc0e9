#pragma once
// TiSAFSendForm ("Gautos/Išrašytos sąskaitos ---> i.SAF"): the i.SAF export. For each side,
// received invoices (PCHD) and issued ones (INVC), the user sets whether it goes in, its
// date window, its number and partner ranges and the kinds and statuses taken; then the file
// identifier, the part and the number of parts and the output file. Execute writes the
// checked file (iSafRun), shows it as a tree read back from the file and the summary report
// "i.SAF ataskaita". Writes no record. UI thread only.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "taxreports/InvoiceRangeList.h"
#include "taxreports/iSafFileId.h"
#include "taxreports/iSafRun.h"

#include <QPointer>
#include <functional>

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

class TiSAFSendForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TiSAFSendForm(QWidget* aOwner);
    ~TiSAFSendForm() override;

    // The random tail of a new identifier, 0 to 9998; tests put a seeded one in its place.
    static std::function<int()> RandomNumber;

    void CreateForm() override;
    // Execute is the panel's copy button.
    void CopyStart() override;
    // Execute ("Vykdyti").
    void OKClick();
    // Whether Execute may run; called by every box, date and identifier change.
    void cbPrchTaxClick();
    void rzcbPrchDateClick();
    void rzcbInvcDateClick();
    void DateChanged(TDemoDate* aSender);
    // aTyped: the user typed in the edit (the identifier is split again).
    void rzeUniqueIdChange(bool aTyped);
    void niNoOfPartsChange();
    void sbPathClick();
    // The lookups of the two sides, opened from a date button or a range edit.
    void sbPurchaseClick(QWidget* aSender);
    void LookupFromPurchaseSetData(TLookupItem& aItem);
    void LookupFromPurchaseDblClick();
    void LookupFromPurchaseEnd();
    void sbInvoiceClick(QWidget* aSender);
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceEnd();

    iSafRequest Request() const;
    QToolButton* ExecuteButton() const { return Button(bbiCOPY); }

    QGroupBox *GroupBox1 = nullptr, *gbPurchases = nullptr, *gbInvoices = nullptr, *gbFile = nullptr;
    QCheckBox *rzcbPrchDate = nullptr, *rzcbPrchRcptDate = nullptr, *rzcbInvcDate = nullptr;
    QGroupBox *rzgbPrchDate = nullptr, *rzgbPrchRcptDate = nullptr, *rzgbInvcDate = nullptr;
    TDemoDate *dtPrchFrDate = nullptr, *dtPrchToDate = nullptr, *dtPrchFrRcptDate = nullptr,
              *dtPrchToRcptDate = nullptr, *dtInvcFrDate = nullptr, *dtInvcToDate = nullptr;
    QToolButton *sbPrchFrDate = nullptr, *sbPrchToDate = nullptr, *sbInvcFrDate = nullptr, *sbInvcToDate = nullptr;
    TLookupEdit *elFrPurchase = nullptr, *elToPurchase = nullptr, *elfrVendor = nullptr, *elToVendor = nullptr;
    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr, *elFrCustomer = nullptr, *elToCustomer = nullptr;
    QGroupBox *gbPrchParams = nullptr, *gbInvcParams = nullptr;
    QCheckBox *cbPrchTax = nullptr, *cbPrchReceipt = nullptr, *cbPrchNoTax = nullptr, *cbPrchCust = nullptr;
    QCheckBox *cbPrchForward = nullptr, *cbPrchOpen = nullptr, *cbPrchReturned = nullptr, *cbPrchClosed = nullptr,
              *cbPrchMoved = nullptr, *cbPrchNot = nullptr;
    QButtonGroup* rgPrchGl = nullptr;
    QCheckBox *cbInvcTax = nullptr, *cbInvcEmbarq = nullptr, *cbInvcNoTax = nullptr;
    QCheckBox *cbInvcForward = nullptr, *cbInvcOpen = nullptr, *cbInvcReturned = nullptr, *cbInvcClosed = nullptr,
              *cbInvcMoved = nullptr, *cbInvcOrdered = nullptr, *cbInvcWrittenOff = nullptr,
              *cbInvcMovedWithPrice = nullptr;
    QButtonGroup* rgInvcGL = nullptr;
    QLineEdit *niPartNo = nullptr, *niNoOfParts = nullptr, *rzeUniqueId = nullptr;
    TLookupEdit* elPath = nullptr;
    QLabel* lStatus = nullptr;  // the run's messages
    QTreeWidget* tvXML = nullptr;
    TLookupListView *LookupFromPurchase = nullptr, *LookupFromInvoice = nullptr;
    vx::RecordPicker purchasePicker_{*this, LookupFromPurchase, vx::keptList};
    vx::RecordPicker invoicePicker_{*this, LookupFromInvoice, vx::keptList};

    TiSAF_unique_Id UniqueId;
    QString iSAFPath;  // the folder of the default output file
    QPointer<QWidget> Active;  // the control the open lookup writes back to
    int iPrchKeyNo = 0, iPrchNo = 0;
    vx::InvoiceRangeKey invoiceKey_;

protected:
    bool FormClose() override;

private:
    void buildControls();
    void setDefaults();
    void colourWindows();
    void derivePeriod();
    void showIdentifier();
    bool browsing() const;
    // A list over the parameters' page; after it went the parameters' enabling runs again, then
    // aPicked has the pick (0 when no row was chosen).
    void startList(vx::RecordPicker& aPicker, vx::PickRequest aRequest, std::function<void(int32_t aPosition)> aPicked);
    // The chosen document's date or field into the control that opened the list.
    void purchasePicked(int32_t position);
    void invoicePicked(int32_t position);
    vx::InvoiceRangeControls invoiceControls() const;

    QWidget* page_ = nullptr;  // the two sides, hidden while a lookup list is open
    QLabel *lPrchFr_ = nullptr, *lPrchTo_ = nullptr, *lInvcFr_ = nullptr, *lInvcTo_ = nullptr;
    std::vector<QCheckBox*> prchKinds_, prchStatus_, invcKinds_, invcStatus_;
    bool choosingFolder_ = false;
    bool dating_ = false;  // dates copied by DateChanged itself
    bool idValid_ = false;
};
