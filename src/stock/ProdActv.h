#pragma once
// TProdActivityForm ("Atsargų judėjimas"): the stock movement over a period (report 1003)
// for the ranges of TProdReportForm, with the sort, the value basis, the rows or totals
// only, the text columns and the quantity totals; the build is vx::buildStockMovement.
// Ctrl held on Print prints at once. UI thread only.
#include "stock/ProdReport.h"
#include "stock/StockMovement.h"

class QButtonGroup;
class QCheckBox;

class TProdActivityForm : public TProdReportForm {
public:
    explicit TProdActivityForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click(bool aPdf) override;
    vx::StockMovementRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    // The first day of the accounting period of today (of the last period when today lies
    // in none).
    static int32_t DefaultFromDate();

    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgCost = nullptr;
    QButtonGroup* rgSume = nullptr;
    QButtonGroup* rgQty = nullptr;
    QCheckBox* cbProdCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
};
