#include "purchases/PrchForm.h"

#include "purchases/Prch_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TPrchPrtForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             // The entry dialog until the print descendant exists.
                                             auto* form = new TPrchForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

}  // namespace

TPrchPrtForm::TPrchPrtForm(QWidget* aOwner) : TPrchFormLow(aOwner, QStringLiteral("TPrchPrtForm")) {}
