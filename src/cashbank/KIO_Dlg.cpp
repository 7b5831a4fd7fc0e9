/*
 * Registers the disbursement dialog under its class name and fixes its kind as Expense.
 */
#include "cashbank/KIO_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool kioFormRegistered = registerDialogClass<TKIOForm>(QStringLiteral("TKIOForm"), {.ShowAtOnce = true});

}  // namespace

TKIOForm::TKIOForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TKIOForm"), Kind::Expense) {}
