/*
 * Fits the shared document transfer dialog to purchase invoices: a constant set of captions and
 * field names goes to the base class, and the dialog is registered by name, with the action's
 * argument choosing its mode.
 */
#include "maintenance/PrchImpX.h"

#include "shell/ActionTable.h"
#include "shell/DialogRegistry.h"

namespace {

const vx::DocumentTransferSpec kPurchaseTransferSpec{
    .Name = QStringLiteral("TPurchaseImportExportForm"),
    .Purchases = true,
    .ImportCaption = QStringLiteral("Įsigijimo sąskaitų įkėlimas"),
    .ExportCaption = QStringLiteral("Įsigijimo sąskaitų perdavimas"),
    .FromSalesCaption = QStringLiteral("Pardavimas -> pirkimas"),
    .PathHint = QStringLiteral("Duomenų katalogas"),
    .FolderTitle = QStringLiteral("Eksporto katalogas"),
    .PartnerWord = QStringLiteral("tiekėjo"),
    .PartnerColumn = QStringLiteral("Tiekėjas"),
    .DocumentsWord = QStringLiteral("Įsigijimo sąskaitos"),
    .NameFields = {"ePcHdName", "ePcLnName", "eProdName"},
};

// The comma expression makes a value of the registration call, so the call runs when this constant
// is initialised.
[[maybe_unused]] const bool purchaseTransferRegistered =
    (RegisterDialog(QStringLiteral("TPurchaseImportExportForm"),
                    {[](QWidget* aOwner, const TActionEntry& aAction) -> QWidget* {
                         return new TPurchaseImportExportForm(aOwner, vx::importExportMode(aAction.argument));
                     },
                     false}),
     true);

}  // namespace

// The base constructor runs before the members are set, so both names copy the pointers it leaves
// in eHdName and eLnName.
TPurchaseImportExportForm::TPurchaseImportExportForm(QWidget* aOwner, import_export_mode_type aMode)
    : TDocumentTransferForm(aOwner, kPurchaseTransferSpec, aMode), ePcHdName(eHdName), ePcLnName(eLnName)
{
}
