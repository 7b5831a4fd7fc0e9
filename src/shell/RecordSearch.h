#pragma once
// The search list of a record dialog: laid over a box of the dialog, it lists the dialog's
// own file on one key from a typed start, its columns as the caller gives them; Save
// ("Pasirinkti") or a double click shows the chosen record in the dialog, Cancel ("Grįžti")
// leaves it. Either way the panel and the size come back, and without a pick the record
// shown before is read and shown again. UI thread only.
#include "shell/RecordPicker.h"

#include <functional>

class QWidget;
class TLookupForm;
class TLookupListView;

namespace vx {

// A box named gbFields filling aDialog above the bottom aPanel pixels (the navigation panel):
// the fields go in it, and a search list covers them without the panel.
QWidget* addFieldsBox(QWidget* aDialog, int aPanel);

// A list made for aBox laid over it, the panel's buttons serving it (Save picks, Cancel
// leaves) until closeSearchList gives them and the size back and drops the list.
void showSearchList(TLookupForm& aForm, QWidget* aBox, TLookupListView* aList);
void closeSearchList(TLookupForm& aForm, TLookupListView*& aList);

// A vx::RecordPicker over the dialog's own file (ldBtr) whose pick becomes the dialog's record.
class RecordSearch {
public:
    // aList: the dialog's member that points at the list while it is shown (null otherwise).
    RecordSearch(TLookupForm& aForm, TLookupListView*& aList);
    RecordSearch(const RecordSearch&) = delete;
    RecordSearch& operator=(const RecordSearch&) = delete;

    // Nothing while a list is shown or the dialog has no file.
    void Start(QWidget* aBox, const char* aName, TKeyNumber aKey, const QString& aStart,
               const RecordSearchColumns& aColumns);
    void DblClick();
    void End();
    bool Open() const { return picker_.Open(); }

    // Shows the pick at a record position, false when it is gone; the dialog's
    // ShowRecordAt when not set (a tree selects its node instead).
    std::function<bool(int32_t aPosition)> Show;

private:
    TLookupForm& form_;
    RecordPicker picker_;
};

}  // namespace vx
