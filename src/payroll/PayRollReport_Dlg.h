#pragma once
// TPayRollReportForm, "Darbo užmokesčio suvestinė": the period and person ranges and the
// layout of the payroll summary (payroll/PayRollReport.h), built into report 1033 by Print
// behind the report right; closing the dialog meanwhile stops the build and closes both. The
// person edits name their person, tinted when it is unknown, and pick from the person browser.
// Not created without a pay sheet or a person (1020). UI thread only.
#include "payroll/PayRollReport.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class TDemoDate;
class TLookupEdit;

class TPayRollReportForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TPayRollReportForm(QWidget* aOwner);

    void dtFrDateChange();
    void dtToDateChange();
    void eCodeChange(TLookupEdit* aEdit);
    void sbPersonClick(TLookupEdit* aEdit);
    void LookupPersonDblClick() { pick_.DblClick(); }
    void LookupPersonCancelClick() { pick_.End(); }
    void F10Click();
    vx::PayReportRequest Request() const;

    QGroupBox* GroupBox1 = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QLabel* sFrPeriod = nullptr;
    QLabel* sToPeriod = nullptr;
    TLookupEdit* elFrPersonCode = nullptr;
    TLookupEdit* elToPersonCode = nullptr;
    QLabel* sFrName = nullptr;
    QLabel* sToName = nullptr;
    QButtonGroup* rgType = nullptr;
    TLookupListView* LookupPerson = nullptr;  // shown while a person is picked

private:
    vx::RecordPicker pick_{*this, LookupPerson};
};
