#pragma once
// TProdCheckForm ("Atsargų patikrinimas"): the stock check against the documents. The user
// sets the period, the product range and, for the purchases ("Įsigijimus") and the sales
// invoices ("Išdavimus"), the number and partner ranges; the run button lists every
// disagreement between the stock cards and the documents in the report "Atsargų atitikimas
// dokumentams" (report 1081). Reads only. Any window may own it; the report belongs to the
// main window. Not created without stock cards or without any purchase and invoice (1020).
// The run itself is ProdChekRun. UI thread only.
#include "maintenance/ProdChekRun.h"
#include "stock/ProdForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TProdCheckForm : public TProdForm {
    Q_OBJECT
public:
    explicit TProdCheckForm(QWidget* aOwner);
    ~TProdCheckForm() override;

    // One run: the checks and the report. A card booked to a summary account (1093) leaves
    // ldError 1093 behind as its error goes up.
    void F10Click();
    // The run button only while a check is ticked; each box's mark beside it.
    void cbClick();
    prodchek::ProdCheckRequest Request() const;

    // The purchase and invoice pickers of the range edits.
    void sbPurchaseClick(QObject* aSender);
    void LookupPurchaseSetData(TLookupItem& aItem);
    void LookupPurchaseDblClick();
    void LookupPurchaseCancelClick();
    void LookupPurchaseEnd();
    void sbInvoiceClick(QObject* aSender);
    void LookupInvoiceSetData(TLookupItem& aItem);
    void LookupInvoiceDblClick();
    void LookupInvoiceCancelClick();
    void LookupInvoiceEnd();
    bool browsing() const;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StatusPanel = nullptr;  // panel 0 of the check's status bar: the document or card examined
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    TLookupEdit *elFrProduct = nullptr, *elToProduct = nullptr;
    QGroupBox* gbPurchases = nullptr;
    QCheckBox* cbPurchases = nullptr;
    QLabel* imPurchasesYes = nullptr;
    TLookupEdit *elFrPurchase = nullptr, *elToPurchase = nullptr;
    TLookupEdit *elFrVendor = nullptr, *elToVendor = nullptr;
    QGroupBox* gbInvoices = nullptr;
    QCheckBox* cbInvoices = nullptr;
    QLabel* imInvoiceYes = nullptr;
    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr;
    TLookupEdit *elFrCustomer = nullptr, *elToCustomer = nullptr;
    TLookupListView* LookupPurchase = nullptr;
    TLookupListView* LookupInvoice = nullptr;
    vx::RecordPicker purchasePicker_{*this, LookupPurchase, vx::keptList};
    vx::RecordPicker invoicePicker_{*this, LookupInvoice, vx::keptList};
    int rKeyNo = 1, rNo = 1;  // the purchase browser's PCHD key and the item it writes back
    int iKeyNo = 1, iNo = 1;  // the invoice browser's INVC key and item

private:
    // A document list over the page on aKeyNo from the edit's text; its pick writes item aItem
    // of the chosen document into the edit.
    void openPicker(vx::RecordPicker& aPicker, TVexaBtrieve& aFile, int aKeyNo, int aItem, bool aPartner,
                    bool aPurchases, std::function<void(TLookupItem&)> aRow);
    void pickInto(int32_t aPosition, TVexaBtrieve& aFile, int aKeyNo, int aItem);

    QStatusBar* statusBar_ = nullptr;
    QWidget* page_ = nullptr;  // the inputs, hidden while a browser is open
};
