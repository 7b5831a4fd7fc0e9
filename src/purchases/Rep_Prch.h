#pragma once
// TReportPurchasesForm ("Įsigijimo sąskaitų ataskaita"): the purchase invoice register. The
// user sets the ranges of numbers, dates, suppliers, stores and supplier attributes, the
// statuses, the order and the form; the preview button shows the register (reports 1047 and
// 1068), the e-form button also writes it as the FR0671 data file. Writes no record. The run
// itself is Rep_PrchReport. UI thread only.
#include "purchases/Rep_InPc.h"
#include "purchases/Rep_PrchRows.h"
#include "shell/RecordPicker.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QToolButton;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TReportPurchasesForm : public TReportInvPrchForm {
    Q_OBJECT
public:
    explicit TReportPurchasesForm(QWidget* aOwner);
    ~TReportPurchasesForm() override;

    void CreateForm() override;
    void rgSortClick();
    void dtDateChange();
    // A run: aEForm when the e-form button started it.
    void F10Click(bool aEForm);
    rep_prch::PurchaseRegisterRequest Request() const;

    // The purchase browser over PCHD from a number, supplier or date control.
    void sbInvoiceClick(QWidget* aSender);
    void LookupFromInvoiceDblClick();
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void LookupFromInvoiceCancelClick();
    // The attribute browser over CUST key 4.
    void sbPropertyClick(TLookupEdit* aSender);
    void LookupFromCustomerDblClick();
    void LookupFromCustomerSetData(TLookupItem& aItem);
    void LookupFromCustomerCancelClick();

    QToolButton* PreviewButton() const;
    QToolButton* EFormButton() const;

    TLookupEdit *elFrInvoice = nullptr, *elToInvoice = nullptr;
    TLookupEdit *elFrStore = nullptr, *elToStore = nullptr;
    TLookupEdit *elfrCustomer = nullptr, *elToCustomer = nullptr;
    TLookupEdit *elFrPty = nullptr, *elToPty = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    QToolButton *sbFrDate = nullptr, *sbToDate = nullptr;
    QButtonGroup *rgSort = nullptr, *rgTax = nullptr, *rgForm = nullptr, *rgGl = nullptr, *rgWOSum = nullptr;
    QGroupBox* gbStatus = nullptr;
    QCheckBox *cbForward = nullptr, *cbOpen = nullptr, *cbReturned = nullptr, *cbClosed = nullptr,
              *cbMoved = nullptr, *cbNot = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPointer<QWidget> Active;  // the control the open purchase or attribute browser returns to (the
                               // product browser of the base keeps its own)
    int iKeyNo = 0;             // the purchase browser's PCHD key
    int iNo = 0;                // the item it returns
    QString tmpStr;

private:
    bool browsing() const;
    vx::PickPlace overPage() const;
    void purchasePicked(int32_t aPosition);
    void propertyPicked(int32_t aPosition);
    void setStoreRange(bool aEnabled);

    QWidget* page_ = nullptr;  // the controls, hidden while a browser is open
    QString firstStore_, lastStore_;
    vx::RecordPicker purchaseList_{*this, LookupFromInvoice, vx::keptList};
    vx::RecordPicker propertyList_{*this, LookupFromCustomer, vx::keptList};
};
