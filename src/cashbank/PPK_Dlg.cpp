#include "cashbank/PPK_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TPPKForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             auto* form = new TPPKForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

}  // namespace

TPPKForm::TPPKForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TPPKForm"), Kind::Voucher) {}
