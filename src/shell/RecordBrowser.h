#pragma once
// The in-dialog record browser as the document and register dialogs make it: whole rows
// selected, fixed column headers, focus by click only, and hidden and disabled until a
// lookup opens it; a vx::RecordPicker takes such a list as its kept list. A card shows the
// record its browser picked on the browser's key. UI thread only.
#include "data/Vexa_Dat.h"
#include "shell/RecordPicker.h"

#include <cstdint>

class QWidget;
class TLookupForm;
class TLookupListView;

namespace vx {

TLookupListView* makeRecordBrowser(QWidget* aParent, const char* aName);

// A register dialog's list over its page of options: the page hidden, the list shown.
void showBrowserOverPage(QWidget* aPage, TLookupListView* aList);
// The list ended and hidden, the page and the dialog's buttons back; false (nothing done)
// when the list was not browsing.
bool hideBrowserOverPage(TLookupForm& aDialog, QWidget* aPage, TLookupListView* aList);
// The dialog's record is the one at aPosition of its main file, browsed on aKey from now on;
// a record that went meanwhile leaves the dialog on its own record, read again.
void showBrowsedRecord(TLookupForm& aDialog, TKeyNumber aKey, int32_t aPosition);
// A card's browser of its own main file on aKey from aStart: the pick is shown as
// showBrowsedRecord does, a cancel reads and shows the dialog's record again.
PickRequest cardBrowseRequest(TLookupForm& aDialog, TKeyNumber aKey, const QString& aStart,
                              RecordSearchColumns aColumns);

}  // namespace vx
