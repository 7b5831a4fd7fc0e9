/*
 * Registers the dialog during static initialization; its constructor only selects Kind::Voucher
 * for the base form.
 */
#include "cashbank/PPK_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool ppkFormRegistered = registerDialogClass<TPPKForm>(QStringLiteral("TPPKForm"), {.ShowAtOnce = true});

}  // namespace

TPPKForm::TPPKForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TPPKForm"), Kind::Voucher) {}
