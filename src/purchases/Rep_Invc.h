#pragma once
// TReportInvoicesForm ("Sąskaitų ataskaita"): the sales invoice register. The user sets the
// ranges of numbers, dates, buyers, stores and buyer attributes, the statuses, kinds and
// annulment, the ledger and debt filters, the order and the extra columns; the preview
// button shows the register (report 1049), the e-form button also writes it as the FR0672
// data file. Writes no record. The run itself is Rep_InvcReport. UI thread only.
#include "purchases/Rep_InPc.h"
#include "purchases/Rep_InvcRows.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TLookupEdit;
struct TLookupItem;

class TReportInvoicesForm : public TReportInvPrchForm {
    Q_OBJECT
public:
    explicit TReportInvoicesForm(QWidget* aOwner);
    ~TReportInvoicesForm() override;

    void CreateForm() override;
    void rgSortClick() override;
    void dtDateChange() override;
    // A run: aEForm when the e-form button started it.
    void F10Click(bool aEForm);
    rep_invc::SalesRegisterRequest Request() const;

    // The invoice list over INVC from a number, buyer or date control.
    void sbInvoiceClick(QWidget* aSender) override;
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void sbPropertyClick(TLookupEdit* aSender) override;
    void LookupFromCustomerSetData(TLookupItem& aItem);

    QButtonGroup *rgSum = nullptr, *rgGl = nullptr, *rgCr = nullptr;
    QGroupBox *gbDel = nullptr, *gbPrint = nullptr, *gbInvcType = nullptr;
    QCheckBox *cbOrdered = nullptr, *cbWrittenOff = nullptr, *cbMovedWithPrice = nullptr;
    QCheckBox *cbDelNo = nullptr, *cbDelYes = nullptr;
    QCheckBox *cbPrintCost = nullptr, *cbPrintProfit = nullptr, *cbPrintPc = nullptr, *cbPrintTransporter = nullptr;
    QCheckBox *cbInvcTax = nullptr, *cbInvcEmbarq = nullptr, *cbInvcNoTax = nullptr;

protected:
    void AddChoices(vx::ReportChoices& aChoices) const override;
};
