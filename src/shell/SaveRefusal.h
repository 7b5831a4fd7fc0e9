#pragma once
// How a record dialog holds its Save button after a field it cannot save: Save stays off
// until the next edit turns it on again, so Ctrl+Enter cannot write what was refused.
#include <functional>

class TLookupForm;

namespace vx {

// Turns Save off, where the dialog has one.
void disableSave(TLookupForm& aForm);

// The reading of a save (a GetData body), run with ldError cleared. A refusal
// (EVexadorException) keeps its code in ldError, so the cancel after it does not ask
// about the refused changes again; any failure turns Save off. The failure goes on.
void readForSave(TLookupForm& aForm, const std::function<void()>& aRead);

// The same without turning Save off: for dialogs whose Save stays to be tried again.
void readKeepingRefusal(TLookupForm& aForm, const std::function<void()>& aRead);

}  // namespace vx
