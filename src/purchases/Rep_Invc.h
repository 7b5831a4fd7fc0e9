#pragma once
// TReportInvoicesForm ("Sąskaitų ataskaita"): the sales invoice register. The user sets the
// ranges of numbers, dates, buyers, stores and buyer attributes, the statuses, kinds and
// annulment, the ledger and debt filters, the order and the extra columns; the preview
// button shows the register (report 1049), the e-form button also writes it as the FR0672
// data file. Writes no record. The run itself is Rep_InvcReport. UI thread only.
#include "purchases/Rep_InPc.h"
#include "purchases/Rep_InvcRows.h"
#include "shell/RecordPicker.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QToolButton;
class TDemoDate;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TReportInvoicesForm : public TReportInvPrchForm {
    Q_OBJECT
public:
    explicit TReportInvoicesForm(QWidget* aOwner);
    ~TReportInvoicesForm() override;

    void CreateForm() override;
    void rgSortClick();
    void dtDateChange();
    // A run: aEForm when the e-form button started it.
    void F10Click(bool aEForm);
    rep_invc::SalesRegisterRequest Request() const;

    // The invoice browser over INVC from a number, buyer or date control.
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
    TLookupEdit *elFrPty = nullptr, *elToPty = nullptr;
    TLookupEdit *elfrCustomer = nullptr, *elToCustomer = nullptr;
    TDemoDate *dtFrDate = nullptr, *dtToDate = nullptr;
    QToolButton *sbFrDate = nullptr, *sbToDate = nullptr;
    QButtonGroup *rgSort = nullptr, *rgSum = nullptr, *rgGl = nullptr, *rgCr = nullptr;
    QGroupBox *gbStatus = nullptr, *gbDel = nullptr, *gbPrint = nullptr, *gbInvcType = nullptr;
    QCheckBox *cbForward = nullptr, *cbOpen = nullptr, *cbReturned = nullptr, *cbClosed = nullptr,
              *cbMoved = nullptr, *cbOrdered = nullptr, *cbWrittenOff = nullptr, *cbMovedWithPrice = nullptr;
    QCheckBox *cbDelNo = nullptr, *cbDelYes = nullptr;
    QCheckBox *cbPrintCost = nullptr, *cbPrintProfit = nullptr, *cbPrintPc = nullptr, *cbPrintTransporter = nullptr;
    QCheckBox *cbInvcTax = nullptr, *cbInvcEmbarq = nullptr, *cbInvcNoTax = nullptr;
    TLookupListView* LookupFromInvoice = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPointer<QWidget> Active;  // the control the open invoice or attribute browser returns to
    int iKeyNo = 0;             // the invoice browser's INVC key
    QString tmpStr;

private:
    bool browsing() const;
    vx::PickPlace overPage() const;
    void invoicePicked(int32_t aPosition);
    void propertyPicked(int32_t aPosition);
    void setStoreRange(bool aEnabled);

    QWidget* page_ = nullptr;  // the controls, hidden while a browser is open
    QString firstStore_, lastStore_;
    vx::RecordPicker invoiceList_{*this, LookupFromInvoice, vx::keptList};
    vx::RecordPicker propertyList_{*this, LookupFromCustomer, vx::keptList};
};
