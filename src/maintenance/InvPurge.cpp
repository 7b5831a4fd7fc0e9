/*
 * Registers the shared purge form, set up for sales invoices, as a dialog of a single instance.
 */
#include "maintenance/InvPurge.h"

#include "shell/DialogRegistry.h"

namespace {

const bool InvPurgeRegistered = registerDialogClass<TInvoicePurgeForm>(QStringLiteral("TInvoicePurgeForm"), {.SingleInstance = true});

}  // namespace

TInvoicePurgeForm::TInvoicePurgeForm(QWidget* aOwner) : TDocumentPurgeForm(aOwner, vx::salesInvoicePurge()) {}
