#pragma once
// What the payroll report dialogs share: the date range of the stored pay sheets with the
// accounting period's name beside each date, the person-code range with the person's name
// beside each code (tinted when the code is unknown) and the person browser over it, their
// defaults (the first and the last pay sheet and person), and 1020 without a pay sheet or a
// person. A dialog adds its own fields to Fields and calls FieldsBuilt. UI thread only.
#include "payroll/PersonRange.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"

#include <QList>

class QFormLayout;
class QGroupBox;
class QLabel;
class TDemoDate;
class TLookupEdit;

namespace vx {

class ReportChoices;

class TPayReportDialog : public TPookupForm {
    Q_OBJECT
public:
    // aFiles: besides PERS, WPHD and WPLN; aBrowser: the person browser's column widths (code,
    // department, name, account) on a client width of aBase; aHints: of the two code edits.
    TPayReportDialog(QWidget* aOwner, const QString& aName, const QString& aCaption, sb_set_type aButtons,
                     const db_set_type& aFiles, const QList<int>& aBrowser, int aBase, const QStringList& aHints);

    void dtFrDateChange();
    void dtToDateChange();
    void eCodeChange(TLookupEdit* aEdit);
    void sbPersonClick(TLookupEdit* aEdit);
    void LookupPersonDblClick() { pick_.DblClick(); }
    void LookupPersonCancelClick() { pick_.End(); }

    std::int32_t FrDate() const;
    std::int32_t ToDate() const;
    PersonRange Persons() const;

    QGroupBox* GroupBox1 = nullptr;
    TDemoDate* dtFrDate = nullptr;
    TDemoDate* dtToDate = nullptr;
    QLabel* sFrPeriod = nullptr;
    QLabel* sToPeriod = nullptr;
    TLookupEdit* elFrPersonCode = nullptr;
    TLookupEdit* elToPersonCode = nullptr;
    QLabel* sFrName = nullptr;
    QLabel* sToName = nullptr;
    TLookupListView* LookupPerson = nullptr;  // shown while a person is picked

protected:
    // The defaults, the names and the controls' events, once the dialog's own fields exist.
    void FieldsBuilt();
    bool Picking() const { return pick_.Open(); }
    // The person range, when narrowed from the first and last person offered, for the names of
    // the files a run writes (ReportChoices).
    void AddPersonChoices(ReportChoices& aChoices) const;

    QFormLayout* Fields = nullptr;

private:
    QString offeredFrPerson_, offeredToPerson_;
    QList<int> browser_;
    int base_;
    RecordPicker pick_{*this, LookupPerson};
};

}  // namespace vx
