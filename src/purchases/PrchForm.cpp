/*
 * Adds printing through a spreadsheet template to the purchase dialog and registers the dialog
 * class by name. The print fills a workbook from the dialog, reporting progress in it, and the
 * command that started it decides whether the workbook or a PDF is shown.
 */
#include "purchases/PrchForm.h"

#include "platform/workbook/TemplateWorkbook.h"
#include "purchases/PrchPrint.h"
#include "shell/DialogRegistry.h"
#include "shell/PrintRunLock.h"
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QToolButton>

namespace {

const QString kWait = QStringLiteral("minutėlę...");

// The constant exists for its initialiser, which registers the class while the program's static
// objects are set up.
const bool prchPrtFormRegistered =
    registerDialogClass<TPrchPrtForm>(QStringLiteral("TPrchPrtForm"), {.ShowAtOnce = true});

}  // namespace

TPrchPrtForm::TPrchPrtForm(QWidget* aOwner) : TPrchForm(aOwner, QStringLiteral("TPrchPrtForm")) {}

// Adds the four print commands and leaves the others to the base class.
bool TPrchPrtForm::Offers(TsbName b) const
{
    switch (b) {
    case bbiEXCEL: case bbiEXCEL_FORM: case bbiADOBE: case bbiPDF: return true;
    default: return TPrchForm::Offers(b);
    }
}

QString TPrchPrtForm::printDocument() const { return Caption() + u' ' + CurPcHd().PrchCode.text().trimmed(); }

void TPrchPrtForm::PrintForm(QObject* Sender, const QString& aTemplate)
{
    const bool pdf = Sender && (Sender == Button(bbiADOBE) || Sender == Button(bbiPDF));
    const bool workbook = Sender && (Sender == Button(bbiEXCEL) || Sender == Button(bbiEXCEL_FORM));
    // The lock lives until the method returns, so it covers both the filling and the handing over.
    PrintRunLock lock(*this, {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF});
    vx::TemplateWorkbook book(aTemplate);
    vx::fillPurchaseTemplate(*this, book,
                             {[this](int aSteps) { ProgressStart(kWait, aSteps); },
                              [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    if (pdf) {
        ProgressStartAnimated(kWait);
        vx::PdfOptions options;
        // Pending events are handled during the wait, so the window keeps repainting.
        options.waiting = [] { QCoreApplication::processEvents(); };
        ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, printDocument(), options);
    } else if (workbook) {
        ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, printDocument());
    }
}
