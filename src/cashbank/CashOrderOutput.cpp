// The cash orders' prints: the template of the order's kind or a picked one, filled and
// handed over by the command that started it.
#include "cashbank/CashOrderForm.h"

#include "cashbank/CashOrderPrint.h"
#include "data/Globals.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/FileSelect.h"
#include "shell/PrintRunLock.h"
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QToolButton>

// ---- Prints ------------------------------------------------------------------------------

QString TCashOrderForm::CtrlF2Click(QObject* Sender)
{
    const QString name = kind_ == Kind::Receipt   ? QStringLiteral("kpo.xlsx")
                         : kind_ == Kind::Expense ? QStringLiteral("kio.xlsx")
                                                  : QStringLiteral("ppk.xlsx");
    // The folder and the file name are joined as they stand, so GeneralFolder has to end with its
    // separator.
    return PrintOrderTemplate(Sender, GeneralFolder + name);
}

QString TCashOrderForm::ShiftF2Click(QObject* Sender)
{
    // An empty pick ends the command here with an empty result, before any button is locked or
    // workbook opened.
    const QString file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"));
    return file.isEmpty() ? QString() : PrintOrderTemplate(Sender, file);
}

QString TCashOrderForm::PrintOrderTemplate(QObject* Sender, const QString& aTemplate)
{
    // Sender is tested for null first because Button can give null, and a null Sender would
    // otherwise match a button the form does not have.
    const bool pdf = Sender && (Sender == Button(bbiADOBE) || Sender == Button(bbiPDF));
    const bool workbook = Sender && (Sender == Button(bbiEXCEL) || Sender == Button(bbiEXCEL_FORM));
    // Declared before the workbook, so it is released last, after the output call has returned.
    PrintRunLock lock(*this, {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF});
    vx::TemplateWorkbook book(aTemplate);
    const QString wait = QStringLiteral("minutėlę...");
    // The callbacks hold "wait" by reference; that holds because the fill runs to its end inside
    // this call and keeps nothing afterwards.
    vx::fillCashOrderTemplate(*this, book,
                              {[this, &wait](int aSteps) { ProgressStart(wait, aSteps); },
                               [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    if (workbook)
        return ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, PrintDocument());
    // Reached for PDF output alone, as the spreadsheet has already returned; the callback lets Qt
    // handle pending events during the wait.
    ProgressStartAnimated(wait);
    vx::PdfOptions options;
    options.waiting = [] { QCoreApplication::processEvents(); };
    if (pdf)
        return ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, PrintDocument(), options);
    return WriteTemplateOutput(*this, book, TemplateOutputKind::Pdf, PrintDocument(), options);
}
