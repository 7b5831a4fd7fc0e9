#pragma once
// The in-dialog record browser as the document and register dialogs make it: whole rows
// selected, fixed column headers, focus by click only, and hidden and disabled until a
// lookup opens it. A card shows such a browser in its own box in place of what the box
// holds, the navigation buttons serving the browser meanwhile, and shows the record picked on
// the browser's key. UI thread only.
#include "data/Vexa_Dat.h"

#include <cstdint>
#include <initializer_list>

class QWidget;
class TLookupForm;
class TLookupListView;

namespace vx {

TLookupListView* makeRecordBrowser(QWidget* aParent, const char* aName);

// aList goes into aBox's layout with the focus, aCovered are hidden, the dialog's buttons
// are kept and serve the list (TLookupForm::SetLookupButtons).
void openBrowserInPlace(TLookupForm& aDialog, QWidget* aBox, std::initializer_list<QWidget*> aCovered,
                        TLookupListView* aList);
// The reverse: the list ended and deleted later, the covered widgets and the buttons back.
void closeBrowserInPlace(TLookupForm& aDialog, std::initializer_list<QWidget*> aCovered, TLookupListView* aList);
// The dialog's record is the one at aPosition of its main file, browsed on aKey from now on;
// a record that went meanwhile leaves the dialog on its own record, read again.
void showBrowsedRecord(TLookupForm& aDialog, TKeyNumber aKey, int32_t aPosition);

}  // namespace vx
