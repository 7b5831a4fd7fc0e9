/*
 * Registers the dialog under its class name and gives the base form's runImport the sales side of
 * an import: three message texts and a callback that hands the file's content to importISafSales.
 */
#include "taxreports/iSaf2InvoiceForm.h"

#include "shell/DialogRegistry.h"
#include "taxreports/iSafImport.h"

#include <QRadioButton>

namespace {

const bool iSaf2InvoiceFormRegistered =
    registerDialogClass<TiSAF2InvoiceForm>(QStringLiteral("TiSAF2InvoiceForm"), {.ShowAtOnce = true});

}  // namespace

TiSAF2InvoiceForm::TiSAF2InvoiceForm(QWidget* aOwner)
    : TiSAFImportForm(aOwner, QStringLiteral("TiSAF2InvoiceForm"), iSafSide::Sales)
{
}

TiSAF2InvoiceForm::~TiSAF2InvoiceForm() = default;

void TiSAF2InvoiceForm::OKClick()
{
    runImport(QStringLiteral("Išrašytos sąskaitos keliamos iš i.SAF"), QStringLiteral("Išrašytos sąskaitos neperkeltos iš i.SAF"),
              QStringLiteral(" išrašytų sąskaitų sėkmingai perkelta iš i.SAF"),
              [this](const iSafFileContent& aFile, const iSafImportHooks& aHooks) {
                  // rzrbYes and custCode are read when the callback runs, not when OKClick builds
                  // it.
                  return importISafSales(aFile, importFiles(), custCode, rzrbYes->isChecked(), aHooks);
              });
}
