#pragma once
// TReportPurchasesForm ("Įsigijimo sąskaitų ataskaita"): the purchase invoice register. The
// user sets the ranges of numbers, dates, suppliers, stores and supplier attributes, the
// statuses, the order and the form; the preview button shows the register (reports 1047 and
// 1068), the e-form button also writes it as the FR0671 data file. Writes no record. The run
// itself is Rep_PrchReport. UI thread only.
#include "purchases/Rep_InPc.h"
#include "purchases/Rep_PrchRows.h"

class QButtonGroup;
class QCheckBox;
class TLookupEdit;
struct TLookupItem;

class TReportPurchasesForm : public TReportInvPrchForm {
    Q_OBJECT
public:
    explicit TReportPurchasesForm(QWidget* aOwner);
    ~TReportPurchasesForm() override;

    void CreateForm() override;
    void rgSortClick() override;
    void dtDateChange() override;
    // A run: aEForm when the e-form button started it.
    void F10Click(bool aEForm);
    rep_prch::PurchaseRegisterRequest Request() const;

    // The purchase list over PCHD from a number, supplier or date control.
    void sbInvoiceClick(QWidget* aSender) override;
    void LookupFromInvoiceSetData(TLookupItem& aItem);
    void sbPropertyClick(TLookupEdit* aSender) override;
    void LookupFromCustomerSetData(TLookupItem& aItem);

    QButtonGroup *rgTax = nullptr, *rgForm = nullptr, *rgGl = nullptr, *rgWOSum = nullptr;
    QCheckBox* cbNot = nullptr;

protected:
    void AddChoices(vx::ReportChoices& aChoices) const override;
};
