#include "cashbank/KIO_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TKIOForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             auto* form = new TKIOForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

}  // namespace

TKIOForm::TKIOForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TKIOForm"), Kind::Expense) {}
