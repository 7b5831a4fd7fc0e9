/*
 * Wraps a dialog's reading so that a failure marks the form before it reaches the caller;
 * readForSave builds on readKeepingRefusal and adds the disabled Save.
 */
#include "shell/SaveRefusal.h"

#include "data/MyErrors.h"
#include "shell/Lookup.h"

#include <QToolButton>

namespace vx {

void disableSave(TLookupForm& aForm)
{
    if (QToolButton* save = aForm.Button(bbiSAVE))
        save->setEnabled(false);
}

void readKeepingRefusal(TLookupForm& aForm, const std::function<void()>& aRead)
{
    aForm.ldError = 0;
    try {
        aRead();
    } catch (const EVexadorException& e) {
        // Exceptions of other types pass this handler by and store no code here.
        aForm.ldError = e.ErrorCode();
        throw;
    }
}

void readForSave(TLookupForm& aForm, const std::function<void()>& aRead)
{
    try {
        readKeepingRefusal(aForm, aRead);
    } catch (...) {
        disableSave(aForm);
        throw;
    }
}

}  // namespace vx
