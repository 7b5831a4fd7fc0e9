#include "purchases/PrchForm.h"

#include "shell/DialogRegistry.h"

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TPrchPrtForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             auto* form = new TPrchPrtForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

}  // namespace

TPrchPrtForm::TPrchPrtForm(QWidget* aOwner) : TPrchFormLow(aOwner, QStringLiteral("TPrchPrtForm")) {}
