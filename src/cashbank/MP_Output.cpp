// The payment order's print: the fixed template filled and handed over by the command that
// started it.
#include "cashbank/MP_Dlg.h"

#include "cashbank/MP_Print.h"
#include "data/Globals.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/PrintRunLock.h"
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QToolButton>

QString TMpThForm::CtrlF2Click(QObject* Sender)
{
    // Held as a local to the end of the method, so it covers both the filling and the hand-over on
    // either path.
    PrintRunLock lock(*this, {bbiEXCEL, bbiADOBE});
    vx::TemplateWorkbook book(GeneralFolder + QStringLiteral("Mokejimo nurodymas.xlsx"));
    vx::fillPaymentOrderTemplate(*this, book);
    // The null test comes first: without it a null Sender would equal a missing Adobe button and
    // give a PDF.
    if (!Sender || Sender != Button(bbiADOBE))
        return ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, PrintDocument());
    ProgressStartAnimated(QStringLiteral("minutėlę..."));
    vx::PdfOptions options;
    // Handles pending events whenever the export calls it, so the progress animation can move on.
    options.waiting = [] { QCoreApplication::processEvents(); };
    return ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, PrintDocument(), options);
}
