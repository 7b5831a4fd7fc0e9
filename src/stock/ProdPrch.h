#pragma once
// TProdPurchaseSaleForm ("Atsargų įsigijimas/pardavimas"): the acquisition and issue report
// (report 1024) over the card ranges of TProdReportForm, a partner range with a partner left
// out, a date range, the sort, the counted movements and the printed columns; the build is
// vx::buildPurchaseSale. The documents data area is asked for before a run. UI thread only.
#include "shell/RecordPicker.h"
#include "stock/ProdReport.h"
#include "stock/PurchaseSale.h"


class QButtonGroup;
class QCheckBox;

class TProdPurchaseSaleForm : public TProdReportForm {
public:
    explicit TProdPurchaseSaleForm(QWidget* aOwner);
    ~TProdPurchaseSaleForm() override;

    void CreateForm() override;
    void FormShow();
    // Items 0 to 3 choose the code, store and account columns; 7 and 9 print rows always.
    void rgSortClick();
    // All three weight choices only for item 0 with "Tik sumas" "Taip".
    void rgSumClick();
    // The warning colour on a to-date before the from-date; Print needs a movement box and good dates.
    void cbClick();
    void F10Click(bool aPdf) override;
    vx::PurchaseSaleRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    // The customer browser of the three partner edits.
    void sbCustomerClick(TLookupEdit* aEdit);
    void LookupFromCustomerDblClick();
    void LookupFromCustomerEnd();

    TLookupEdit* elFrCust = nullptr;
    TLookupEdit* elToCust = nullptr;
    TLookupEdit* elWithoutCust = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgSaleTax = nullptr;
    QButtonGroup* rgCostTax = nullptr;
    QButtonGroup* rgSum = nullptr;
    QButtonGroup* rgWeight = nullptr;
    QCheckBox* cbPurchases = nullptr;
    QCheckBox* cbSales = nullptr;
    QCheckBox* cbOthers = nullptr;
    QCheckBox* cbCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
    QCheckBox* cbCtrlAcct = nullptr;
    QCheckBox* cbPC = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;

private:
    QWidget* page_ = nullptr;
    QWidget* customerPage_ = nullptr;
    vx::RecordPicker customers_{*this, LookupFromCustomer, vx::keptList};
    QString offeredToCust_;  // the last customer, offered as the range's end
};
