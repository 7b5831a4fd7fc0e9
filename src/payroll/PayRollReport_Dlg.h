#pragma once
// TPayRollReportForm, "Darbo užmokesčio suvestinė": the period and person ranges and the
// layout of the payroll summary (payroll/PayRollReport.h), built into report 1033 by Print
// behind the report right; closing the dialog meanwhile stops the build and closes both. Not
// created without a pay sheet or a person (1020). UI thread only.
#include "payroll/PayReportDialog.h"
#include "payroll/PayRollReport.h"

class QButtonGroup;

class TPayRollReportForm : public vx::TPayReportDialog {
    Q_OBJECT
public:
    explicit TPayRollReportForm(QWidget* aOwner);

    void F10Click();
    vx::PayReportRequest Request() const;

    QButtonGroup* rgType = nullptr;
};
