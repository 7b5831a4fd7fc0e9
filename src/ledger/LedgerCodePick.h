#pragma once
// The code lists of the ledger dialogs' journal, property, standard-transaction and
// report-form edits, picked through a vx::RecordPicker laid over the dialog's field box from
// the edit's text. A pick puts the code of the chosen journal, the property of the chosen GL
// transaction, the code of the chosen standard transaction or report form into the edit. The
// journal list shows each journal's kind letter and its last entry number of every open year;
// the property list the transactions in property and date order; the standard-transaction
// list the standard transactions by code; the report-form list the forms by code with their
// titles. UI thread only.
#include <QStringList>

class QLineEdit;
class QWidget;
class TLookupForm;

namespace vx {

class RecordPicker;

enum class LookupOf { Journals, Properties, StdTrans, ReportForms };

// Opens aPicker's list of aOf over aBox; the column widths are parts of aWidthBase of the
// dialog's width. Nothing while the list is open, without an edit or without the file.
// The hints of a journal list's headings "Žurnalas", "@" and one per open year, whose captions
// are aYears: what the kind letter and the year's counter are.
QStringList journalColumnHints(const QStringList& aYears);

void pickLedgerCode(RecordPicker& aPicker, TLookupForm& aForm, LookupOf aOf, QLineEdit* aEdit, QWidget* aBox,
                    int aWidthBase);

}  // namespace vx
