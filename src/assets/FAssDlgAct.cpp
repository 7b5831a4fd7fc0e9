// The fixed-asset card's acceptance act: the shown card's act by the standard template or a
// picked one, filled and handed over by the button pressed.
#include "assets/FAss_Dlg.h"

#include "assets/FAssAct.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/FileSelect.h"
#include "shell/PrintRunLock.h"
#include "shell/TemplateFiller.h"
#include "shell/TemplateOutput.h"
#include "shell/WrittenFile.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QToolButton>

QString TFixedAssetsForm::CtrlF2Click(QObject* Sender) { return PrintForm(Sender, GeneralFolder + vx::fa::kActTemplate); }

QString TFixedAssetsForm::ShiftF2Click(QObject* Sender)
{
    const QString file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"));
    return file.isEmpty() ? QString() : PrintForm(Sender, file);
}

QString TFixedAssetsForm::PrintForm(QObject* Sender, const QString& aTemplate)
{
    if (ldMode != ldLOOKUP || !ldBtr || CurFaHd().Code.isEmpty())
        return {};
    const bool pdf = Sender && (Sender == Button(bbiADOBE) || Sender == Button(bbiPDF));
    PrintRunLock lock(*this, {bbiEXCEL, bbiEXCEL_FORM, bbiADOBE, bbiPDF});
    vx::TemplateWorkbook book(aTemplate);
    const QString wait = QStringLiteral("minutėlę...");
    vx::fa::fillAcceptanceAct(book, vx::fa::actValues(CurFaHd(), *Btr(dbACCT)),
                              {[this, &wait](int aSteps) { ProgressStart(wait, aSteps); },
                               [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    QString written;
    if (!pdf) {
        written = ShowTemplateOutput(book, TemplateOutputKind::Spreadsheet);
        TellWrittenFile(*this, QStringLiteral("Skaičiuoklės failas"), written);
        return written;
    }
    ProgressStartAnimated(wait);
    vx::PdfOptions options;
    options.waiting = [] { QCoreApplication::processEvents(); };
    written = ShowTemplateOutput(book, TemplateOutputKind::Pdf, options,
                                 UserPdfFileName(QFileInfo(aTemplate).completeBaseName() + u' ' + CurFaHd().Code.text().trimmed()));
    TellWrittenFile(*this, QStringLiteral("PDF failas"), written);
    return written;
}
