#pragma once
// TProdActProfitForm ("Atsargų judėjimo marža"): the movement margin over a period (report
// 1069) for the ranges of TProdReportForm, with the sort, the text columns and the quantity
// totals; the build is vx::buildMovementMargin. Ctrl held on Print prints at once. UI thread
// only.
#include "stock/MovementMargin.h"
#include "stock/ProdReport.h"

class QButtonGroup;
class QCheckBox;

class TProdActProfitForm : public TProdReportForm {
public:
    explicit TProdActProfitForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click(bool aPdf) override;
    vx::MovementMarginRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    QButtonGroup* rgSort = nullptr;
    QButtonGroup* rgQty = nullptr;
    QCheckBox* cbProdCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
};
