#pragma once
// TReportFixedAssetsForm ("Ilgalaikio turto ataskaita"): the dialog of the fixed-asset list.
// Beside the ranges, dates and use letters of its base the user sets the grouping and the
// optional columns; the preview button shows the list (assets/Fass_PrtReport.h). Writes no
// record. UI thread only.
#include "assets/FAssRangeForm.h"
#include "assets/Fass_PrtReport.h"

class QButtonGroup;

class TReportFixedAssetsForm : public TFixedAssetsRangeForm {
    Q_OBJECT
public:
    explicit TReportFixedAssetsForm(QWidget* aOwner);
    ~TReportFixedAssetsForm() override;

    vx::fa::ListRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;
    void F10Click();

    QButtonGroup* rgSort = nullptr;
    QCheckBox *cbPrintCode = nullptr, *cbPrintStartDate = nullptr, *cbPrintEndDate = nullptr;
};
