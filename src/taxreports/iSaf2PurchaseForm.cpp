/*
 * Registers the dialog under its class name and gives the base form's runImport the purchase side:
 * its message texts and a callback that brings the file's content to importISafPurchases.
 */
#include "taxreports/iSaf2PurchaseForm.h"

#include "shell/DialogRegistry.h"
#include "taxreports/iSafImport.h"

namespace {

const bool iSaf2PurchaseFormRegistered =
    registerDialogClass<TiSAF2PurchaseForm>(QStringLiteral("TiSAF2PurchaseForm"), {.ShowAtOnce = true});

}  // namespace

TiSAF2PurchaseForm::TiSAF2PurchaseForm(QWidget* aOwner)
    : TiSAFImportForm(aOwner, QStringLiteral("TiSAF2PurchaseForm"), iSafSide::Purchases)
{
}

TiSAF2PurchaseForm::~TiSAF2PurchaseForm() = default;

void TiSAF2PurchaseForm::OKClick()
{
    runImport(QStringLiteral("Gautos sąskaitos keliamos iš i.SAF"), QStringLiteral("Nei viena gauta sąskaita neperkelta iš i.SAF"),
              QStringLiteral(" gautų sąskaitų sėkmingai perkelta iš i.SAF"),
              [this](const iSafFileContent& aFile, const iSafImportHooks& aHooks) {
                  // Unlike the sales import, no radio button's state goes along, only the files
                  // and custCode.
                  return importISafPurchases(aFile, importFiles(), custCode, aHooks);
              });
}
