#pragma once
// TProdSaleDocsForm ("Prekių pardavimas (su įsig. dokumentais)"): the sales with their
// acquisition documents (report 1052) for the card ranges of TProdReportForm, a customer
// range with its browser, a period, the sort and the printed columns; the build is
// vx::buildSaleDocs. Ctrl held on Print prints at once. UI thread only.
#include "shell/RecordPicker.h"
#include "stock/ProdReport.h"
#include "stock/SaleDocs.h"


class QButtonGroup;
class QCheckBox;

class TProdSaleDocsForm : public TProdReportForm {
public:
    explicit TProdSaleDocsForm(QWidget* aOwner);
    ~TProdSaleDocsForm() override;

    void CreateForm() override;
    void F10Click(bool aPdf) override;
    // A sort item sets the code, store and account columns.
    void rgSortClick();
    vx::SaleDocsRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    // The customer browser of the two customer edits.
    void sbCustomerClick(TLookupEdit* aEdit);
    void LookupFromCustomerDblClick();
    void LookupFromCustomerCancelClick();
    void LookupFromCustomerEnd();

    // The first day of the accounting period of today; the periods' begin date when today
    // lies in none.
    static int32_t DefaultFromDate();

    TLookupEdit* elFrCust = nullptr;
    TLookupEdit* elToCust = nullptr;
    QButtonGroup* rgSort = nullptr;
    QCheckBox* cbProdCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbCtrlAcct = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
    QCheckBox* cbPC = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;

private:
    QWidget* customerPage_ = nullptr;
    vx::RecordPicker customers_{*this, LookupFromCustomer, vx::keptList};
    QString offeredToCust_;  // the last customer, offered as the range's end
};
