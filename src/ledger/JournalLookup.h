#pragma once
// The lookup lists of the ledger dialogs' journal and property edits. A list is laid over
// the dialog's field box, starts at the edit's text, takes over the navigation panel (Save
// picks, Cancel returns, Prev pages up) and gives it back, with the dialog's size, when it
// ends. A pick puts the code of the chosen journal, or the property of the chosen GL
// transaction, into the edit. The journal list shows each journal's kind letter and its last
// entry number of every open year; the property list the transactions in property and date
// order; the standard-transaction list the standard transactions by code, a pick there puts
// the transaction's code into the edit; the report-form list the forms by code with their
// titles, a pick puts the form's code into the edit. UI thread only.
#include <QPointer>

class QLineEdit;
class QWidget;
class TLookupForm;
class TLookupListView;

namespace vx {

enum class LookupOf { Journals, Properties, StdTrans, ReportForms };

class JournalLookup {
public:
    // aList: the dialog's member that points at the list while it is shown (null otherwise).
    JournalLookup(TLookupForm& aForm, LookupOf aOf, TLookupListView*& aList);
    JournalLookup(const JournalLookup&) = delete;
    JournalLookup& operator=(const JournalLookup&) = delete;

    // Shows the list over aBox; the column widths are parts of aWidthBase of the dialog's
    // width. Nothing while a list is shown.
    void Start(QLineEdit* aEdit, QWidget* aBox, int aWidthBase);
    // The chosen row (the selected one, else the top one) into the edit, then the end. The
    // edit keeps its text when no row can be read.
    void DblClick();
    void End();

private:
    TLookupForm& form_;
    LookupOf of_;
    TLookupListView*& list_;
    QPointer<QLineEdit> edit_;
};

}  // namespace vx
