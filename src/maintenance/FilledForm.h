#pragma once
// The last step of an import that fills a document dialog instead of writing the document:
// shared by the imports that hand their result to the user to check and save. UI thread only.
#include "shell/Lookup.h"

#include <QToolButton>
#include <functional>

namespace vx {

// The lines shown and totalled by aRecalc, the form marked changed with its save offered, the
// parties shown.
template <class Form>
void showFilledLines(Form& aForm, const std::function<void()>& aRecalc)
{
    aForm.SetDataLines();
    aRecalc();
    aForm.ChangesPending = true;
    if (QToolButton* save = aForm.Button(bbiSAVE))
        save->setEnabled(true);
    aForm.eCustomerCodeChange();
    aForm.ePayeeCodeChange();
}

}  // namespace vx
