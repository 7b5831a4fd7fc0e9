/*
 * Registers the purchase purge dialog by name as a single instance and hands the base its purchase
 * settings.
 */
#include "maintenance/PrchPurg.h"

#include "shell/DialogRegistry.h"

namespace {

const bool PrchPurgRegistered = registerDialogClass<TPurchasePurgeForm>(QStringLiteral("TPurchasePurgeForm"), {.SingleInstance = true});

}  // namespace

TPurchasePurgeForm::TPurchasePurgeForm(QWidget* aOwner) : TDocumentPurgeForm(aOwner, vx::purchasePurge()) {}
