#include "cashbank/KPO_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TKPOForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             auto* form = new TKPOForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

}  // namespace

TKPOForm::TKPOForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TKPOForm"), Kind::Receipt) {}
