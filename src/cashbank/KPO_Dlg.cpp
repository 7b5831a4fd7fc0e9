/*
 * Registers the receipt dialog under its class name and fixes its kind as Receipt.
 */
#include "cashbank/KPO_Dlg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool kpoFormRegistered = registerDialogClass<TKPOForm>(QStringLiteral("TKPOForm"), {.ShowAtOnce = true});

}  // namespace

TKPOForm::TKPOForm(QWidget* aOwner) : TCashOrderForm(aOwner, QStringLiteral("TKPOForm"), Kind::Receipt) {}
