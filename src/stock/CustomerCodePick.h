#pragma once
// The customer code pick of the stock report dialogs' customer range edits: the edit's right
// button opens the dialog's kept customer list (vx::RecordPicker) on the code key from the
// edit's text (columns code, property, name scaled to the dialog's width), in the options box
// in place of its page; a pick writes the customer's code into the edit, empty when the
// customer cannot be read. UI thread only.
#include <functional>

class QWidget;
class TLookupEdit;
class TLookupListView;
class TProdReportForm;
class TVexaBtrieve;

namespace vx {

class RecordPicker;

// The kept list, hidden in the form's options box until a pick opens it.
TLookupListView* makeCustomerList(TProdReportForm& aForm);
// A customer code edit on aParent over aCustomers whose right button calls aOpen.
TLookupEdit* makeCustomerEdit(QWidget* aParent, const char* aName, TVexaBtrieve& aCustomers,
                              const std::function<void(TLookupEdit*)>& aOpen);
// Opens the list for aEdit with aPage hidden, the column widths drawn for a dialog aBase
// wide; nothing while a run or another list is open.
void pickCustomerCode(RecordPicker& aPicker, TProdReportForm& aForm, QWidget* aPage, TVexaBtrieve& aCustomers,
                      int aBase, TLookupEdit* aEdit);

}  // namespace vx
