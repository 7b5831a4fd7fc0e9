// The fixed-asset card's acceptance act: the shown card's act by the standard template or a
// picked one, filled and handed over by the button pressed; a list's template picked instead
// (one laid out in sections) lists the shown card alone.
#include "assets/FAss_Dlg.h"

#include "assets/FAssAct.h"
#include "assets/FassFormReport.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "platform/workbook/PdfExport.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/FileSelect.h"
#include "shell/MyDlgs.h"
#include "shell/PrintRunLock.h"
#include "shell/Run.h"
#include "shell/SectionTemplate.h"
#include "shell/TemplateFiller.h"
#include "shell/TemplateOutput.h"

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
    const QString document = QFileInfo(aTemplate).completeBaseName() + u' ' + CurFaHd().Code.text().trimmed();
    vx::TemplateWorkbook book(aTemplate);
    const QString wait = QStringLiteral("minutėlę...");
    const bool list = vx::SectionTemplate::laidOutInSections(book);
    if (list) {
        // A list's template picked here lists this card with its figures, as the report
        // by template would at the working date.
        vx::RunHooks hooks;
        hooks.progressStart = [this](int aMaximum, const QString& aTitle) { ProgressStart(aTitle, aMaximum); };
        hooks.progressStep = [this] { ProgressStep(1); };
        hooks.progressStop = [this] { ProgressStop(); };
        // The fill walks the cards and lines through files of its own: through the card's, it
        // would leave another asset in the card's record, which a save then writes.
        TVexaBtrieve cards(dbFAHD), lines(dbFALN);
        cards.Open();
        lines.Open();
        if (vx::fa::fillAssetTemplate(book, vx::fa::cardRequest(CurFaHd(), TodayDate),
                                      {cards, lines, *Btr(dbACCT), *Btr(dbCUST)}, hooks) == 0) {
            ShowInfo(EVexadorException(1097).message());
            return {};
        }
    } else {
        vx::fa::fillAcceptanceAct(book, vx::fa::actValues(CurFaHd(), *Btr(dbACCT)),
                                  {[this, &wait](int aSteps) { ProgressStart(wait, aSteps); },
                                   [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    }
    if (!pdf)
        return ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, document);
    if (list)
        NarrowMarginsForPdf(book);
    ProgressStartAnimated(wait);
    vx::PdfOptions options;
    options.waiting = [] { QCoreApplication::processEvents(); };
    return ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, document, options);
}
