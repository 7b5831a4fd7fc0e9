/*
 * Makes the shared document transfer form serve sales invoices. The constant spec gives the base
 * its wording and field names and marks the documents as no purchases; the registered factory
 * takes the import or export mode from the action's argument.
 */
#include "maintenance/InvImpEx.h"

#include "shell/ActionTable.h"
#include "shell/DialogRegistry.h"

namespace {

const vx::DocumentTransferSpec kSalesTransferSpec{
    .Name = QStringLiteral("TInvoiceImportExportForm"),
    .Purchases = false,
    .ImportCaption = QStringLiteral("Sąskaitų įkėlimas"),
    .ExportCaption = QStringLiteral("Sąskaitų perdavimas"),
    .FromSalesCaption = QString(),
    .PathHint = QStringLiteral("Patalpinti atsarginę kopiją į"),
    .FolderTitle = QStringLiteral("Archyvo katalogas"),
    .PartnerWord = QStringLiteral("pirkėjo"),
    .PartnerColumn = QStringLiteral("Pirkėjas"),
    .DocumentsWord = QStringLiteral("Sąskaitos"),
    .NameFields = {"eInvcName", "eInLnName", "eProdName"},
};

// The comma expression gives true whatever RegisterDialog returns; the constant exists so that the
// registration runs during static initialisation.
[[maybe_unused]] const bool salesTransferRegistered =
    (RegisterDialog(QStringLiteral("TInvoiceImportExportForm"),
                    {[](QWidget* aOwner, const TActionEntry& aAction) -> QWidget* {
                         return new TInvoiceImportExportForm(aOwner, vx::importExportMode(aAction.argument));
                     },
                     false}),
     true);

}  // namespace

// Both members are second pointers to the base's edits, copied once, so the base constructor must
// have created those by then.
TInvoiceImportExportForm::TInvoiceImportExportForm(QWidget* aOwner, import_export_mode_type aMode)
    : TDocumentTransferForm(aOwner, kSalesTransferSpec, aMode), eInvcName(eHdName), eInLnName(eLnName)
{
}
