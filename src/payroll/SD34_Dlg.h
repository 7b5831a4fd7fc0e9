#pragma once
// TSD34Form, "Forma SAM v7": the date and person ranges, the dismissal and pension choices and
// the name order of the social-insurance declaration (payroll/SamRows.h), written by "Abby Form
// Filler" as the e-form data file of the spool folder (payroll/SamEForm.h), or by "Vykdyti" and
// "Perkelti į PDF" in the spreadsheet template of the shared folder (payroll/SamWorkbook.h)
// opened as a workbook or a PDF, behind the report right; closing the dialog meanwhile stops
// the collection and closes it. The five
// social-insurance groups of the settings are shown; the pension code picks from their
// deduction codes. Not created without a pay sheet or a person (1020). UI thread only.
#include "payroll/PayReportDialog.h"
#include "payroll/SamRows.h"

#include <array>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class TSD34Form : public vx::TPayReportDialog {
    Q_OBJECT
public:
    explicit TSD34Form(QWidget* aOwner);

    void dbDeduClick();
    void LookupDeduDblClick() { deduPick_.DblClick(); }
    void LookupDeduCancelClick() { deduPick_.End(); }
    enum class Output { EForm, Spreadsheet, Pdf };
    // The output of a button; answers the file written, empty when none was.
    QString F10Click(Output aOutput);
    vx::SamRequest Request() const;
    // What the run covers beyond its period (vx::ReportChoices), for its files' names.
    QString Choices() const;
    bool NameAtEnd() const;

    TLookupEdit*& elFrCode = elFrPersonCode;
    TLookupEdit*& elToCode = elToPersonCode;
    std::array<QLineEdit*, 5> sAddTax{};
    QRadioButton* rbFiredNo = nullptr;
    QRadioButton* rbFiredSAM = nullptr;
    QRadioButton* rbFiredYes = nullptr;
    QButtonGroup* rgNameAtEnd = nullptr;
    TLookupEdit* elPension = nullptr;
    QRadioButton* rbPensionAny = nullptr;
    QRadioButton* rbPensionYes = nullptr;
    QRadioButton* rbPensionNo = nullptr;
    QLineEdit* niDraudejui = nullptr;     // the rates the workbook prints
    QLineEdit* niApdraustajam = nullptr;
    TLookupListView* LookupDedu = nullptr;  // shown while a pension group is picked

private:
    QString write(Output aOutput, const T3_SD_LineCollection& aRows, const vx::SamRequest& aRequest);

    std::array<QByteArray, 5> groups_;
    vx::RecordPicker deduPick_{*this, LookupDedu};
};
