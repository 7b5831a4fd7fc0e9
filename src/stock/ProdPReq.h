#pragma once
// TProdRequirementForm ("Atsargų poreikio ataskaita"): the stock requirement over a period
// (report 1064) for the ranges of TProdReportForm, always in control-account order, with the
// text columns; the build is vx::buildStockRequirement. Always previewed. UI thread only.
#include "stock/ProdReport.h"
#include "stock/StockRequirement.h"

class QButtonGroup;
class QCheckBox;

class TProdRequirementForm : public TProdReportForm {
public:
    explicit TProdRequirementForm(QWidget* aOwner);

    void CreateForm() override;
    void F10Click(bool aPdf) override;
    vx::StockRequirementRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;

    QButtonGroup* rgSort = nullptr;
    QCheckBox* cbProdCode = nullptr;
    QCheckBox* cbStore = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbMeasure = nullptr;
};
