#pragma once
// TRepGenPrintForm ("Ataskaitų generatorius"): the dialog of the printing of report forms
// (ledger/RepGenPr.h). The form code, the dates, the journal range and the options, the form
// and the journals each picked from its list too; the run
// button builds report 1023 into a new viewer, at once printed with Ctrl held; a date moved by
// the alignment to the posted periods is written back into its edit. Not created without a
// journal (1020). UI thread only.
#include "ledger/LedgerCodePick.h"
#include "shell/RecordPicker.h"
#include "ledger/LedgerRunForm.h"
#include "ledger/RepGenPr.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class TLookupEdit;

class TRepGenPrintForm : public vx::TLedgerRunForm {
    Q_OBJECT
public:
    explicit TRepGenPrintForm(QWidget* aOwner);

    void eFormCodeOrDateChange();
    void sbFormClick();
    void LookupFormDblClick() { formLookup_.DblClick(); }
    void LookupFormCancelClick() { formLookup_.End(); }
    void sbJournalClick(TLookupEdit* aEdit);
    void LookupFromJournalDblClick() { journalLookup_.DblClick(); }
    void LookupFromJournalCancelClick() { journalLookup_.End(); }
    void F10Click() override;
    vx::ReportFormRequest Request() const;

    TLookupEdit* elFormCode = nullptr;
    QLineEdit* sFormName = nullptr;
    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    TLookupEdit* elFrJournal = nullptr;
    TLookupEdit* elToJournal = nullptr;
    QButtonGroup* rgThis = nullptr;
    QButtonGroup* rgRound = nullptr;
    QCheckBox* cbYear = nullptr;
    TLookupListView* LookupForm = nullptr;         // shown while a form is looked up
    TLookupListView* LookupFromJournal = nullptr;  // shown while a journal is looked up

private:
    vx::RecordPicker formLookup_{*this, LookupForm};
    vx::RecordPicker journalLookup_{*this, LookupFromJournal};
    vx::LedgerCodeRange journals_;  // the first and last journal, offered
};
