#pragma once
// TReportFAByForm ("Ilgalaikio turto ataskaita pg. formą"): the fixed assets laid out by a
// template workbook of the shared folder. Beside the ranges, dates and use letters of its
// base the user sets the grouping and chooses a template from the list of the mask; "Vykdyti"
// opens the filled workbook, the PDF button its PDF (assets/FassFormReport.h). The outputs
// wait for a chosen template, and a run clears the choice. Writes no record. UI thread only.
#include "assets/FAssRangeForm.h"
#include "assets/FassFormReport.h"

class QButtonGroup;
class QLineEdit;
class QToolButton;
class QTreeWidget;

class TReportFAByForm : public TFixedAssetsRangeForm {
    Q_OBJECT
public:
    explicit TReportFAByForm(QWidget* aOwner);
    ~TReportFAByForm() override;

    vx::fa::FormRequest Request() const;
    void AddChoices(vx::ReportChoices& aChoices) const override;
    void eNameChange();
    void lvFilesClick();
    // A run into the output of the button pressed.
    void F10Click(bool aPdf);

    QToolButton* RunButton() const;
    QToolButton* PdfButton() const;

    QButtonGroup* rgSort = nullptr;
    QLineEdit* eForm = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QString ArchStr;    // the folder listed: the shared folder
    QString sFileName;  // the chosen template

private:
    void setOutputs(bool aOn);
};
