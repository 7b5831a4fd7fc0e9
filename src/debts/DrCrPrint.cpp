// The debt card's print-outs (TDrCrForm): the options, the template, the rows and the
// report window they are shown in.
#include "debts/DrCr_Dlg.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "debts/DebtDocs.h"
#include "debts/DebtPlainPrint.h"
#include "debts/DebtPrintValues.h"
#include "debts/DebtTextTemplate.h"
#include "debts/DrCrCtrlF2.h"
#include "debts/DrCrLines.h"
#include "shell/FileSelect.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

namespace {

constexpr uint16_t kDebtPrintReport = 1009;
// The report font: a fixed one, so that the template's columns stay columns.
const QString kReportFont = QStringLiteral("DejaVu Sans Mono");

}  // namespace

// Rebuilds prtList and prtSums for the shown customer within ftDate, so AskPrintOptions must have
// set the dates and flags before. The load reads the same card file the form stands on, hence the
// position is restored on success and on failure alike before anything else asks for the current
// card.
void TDrCrForm::PreparePrintLines()
{
    prtList = std::make_unique<TDrCrLineCollection>(1, cryFlag, 1);
    // Set before the load, so that lines which compare equal all stay in the list.
    prtList->Duplicates = true;
    const code_type code = CurDcHd().Code;
    const vx::DebtPrintFiles files{*Btr(dbDCHD), *Btr(dbDCLN), *Btr(dbACCT), *Btr(dbINVC), *Btr(dbPCHD)};
    const vx::DebtPrintOptions options{ftDate[0], ftDate[1], termFlag, upFlag};
    try {
        prtSums = vx::PreparePrintLines(files, code, dcGroup, options, *prtList);
    } catch (...) {
        restoreCardPosition();
        throw;
    }
    restoreCardPosition();
}

// Copies the shown card first, because the reading of the other cards uses the form's own card
// file; the position is put back on both ways out.
int64_t TDrCrForm::CounterBalanceAt(int32_t aDate)
{
    const drcr_header_record_type card = CurDcHd();
    int64_t sum = 0;
    try {
        sum = vx::OtherCardsBalanceAt(aDate, card, *Btr(dbDCHD), *Btr(dbACCT), *Btr(dbDCLN));
    } catch (...) {
        restoreCardPosition();
        throw;
    }
    restoreCardPosition();
    return sum;
}

// Kind 0 prints the rows as the list box already shows them and leaves prtList alone. The other
// kinds fill a template from a freshly loaded prtList, so aTemplateFile matters only to them.
QStringList TDrCrForm::DebtPrintRows(int aKind, const QString& aTemplateFile)
{
    const vx::DebtPrintOptions options{ftDate[0], ftDate[1], termFlag, upFlag};
    const drcr_header_record_type card = CurDcHd();
    if (aKind == 0) {
        QStringList cardRows;
        for (int i = 0; i < lbLines->count(); ++i)
            cardRows << lbLines->item(i)->text();
        const int64_t others = CounterBalanceAt(options.To);
        return vx::debtPlainPrint(
            {*Btr(dbDCHD), *Btr(dbCUST), card, *lnList, cardRows, dcGroup, options, others});
    }
    const vx::DebtTextTemplate form = vx::readDebtTemplate(aTemplateFile);
    // Has to run before the state and the values are built, since it fills prtSums and prtList.
    PreparePrintLines();
    const vx::DebtPrintTexts texts = vx::debtPrintTexts(*Btr(dbCUST), *Btr(dbBANK), card.Code);
    vx::DocTermsCache docs(*Btr(dbINVC), *Btr(dbPCHD));
    const vx::DebtPrintState state{prtSums, options, dcGroup, dcGroup};
    vx::DebtPrintValues values(texts, state, docs);
    return vx::fillDebtTemplate(form, values, *prtList, options.From, options.To);
}

// Offers the span of the card's lines, starting no later than today: with today 45000 and lines on
// 44900 and 44950 it offers 44900 to 44950. Without lines the end is 0. The form's flags and dates
// change only after OK, so a cancelled dialog keeps the earlier ones.
bool TDrCrForm::AskPrintOptions(int& aKind)
{
    int32_t from = TodayDate, to = 0;
    for (const drcr_line_class_type* item : *lnList) {
        to = std::max(to, int32_t{item->Line.Date});
        from = std::min(from, int32_t{item->Line.Date});
    }
    int term = 0, paid = 0;
    // The pointer turns null if the dialog is destroyed together with its parent during exec, and
    // deleting null does nothing.
    QPointer<TDrCrCtrlF2Form> options = new TDrCrCtrlF2Form(this, from, to, aKind, term, paid);
    const int result = options->exec();
    delete options.data();
    if (result != vx::mrOk)
        return false;
    termFlag = term == 1;
    upFlag = paid == 1;
    ftDate = {from, to};
    return true;
}

void TDrCrForm::CtrlF2Click()
{
    if (!ldBtr || !lnList || ldMode != ldLOOKUP || CurDcHd().Code.raw().isEmpty())
        return;
    gbHeader->setEnabled(false);
    // Runs on every way out, a cancelled dialog or an exception included. The print list can go
    // then, because the report grid holds finished text.
    const auto enableAgain = qScopeGuard([this] {
        gbHeader->setEnabled(true);
        prtList.reset();
    });

    int kind = 0;
    if (!AskPrintOptions(kind))
        return;

    QString file;
    // termFlag comes from the dialog just closed, so this choice cannot move above
    // AskPrintOptions. Kind 0 leaves the name empty and reads no template.
    if (kind == 1) {
        file = GeneralFolder + (termFlag ? QStringLiteral("REMIND.FRM") : QStringLiteral("RECONCIL.FRM"));
    } else if (kind == 2) {
        file = PickFile(this, GeneralFolder, QStringLiteral("*.FRM"));
        if (file.isEmpty())
            return;
    }

    vx::ReportRun report(*this, kDebtPrintReport, QString());
    TReportForm* viewer = report.viewer();
    viewer->setWindowTitle(Code2String(CurDcHd().Code) + QStringLiteral(" skola"));
    viewer->PrintPreview1->DirectPrint = false;
    viewer->PrntSettings.Font._Name.setRaw(String2Kbl(kReportFont));
    try {
        report.build([&](TReportGrids& aGrids) {
            const QStringList rows = DebtPrintRows(kind, file);
            // The template's text is the whole page: no company title above it.
            aGrids.sgTitle.setRowCount(1);
            aGrids.sgTitle.setCell(0, 0, QString());
            aGrids.Used[0] = false;
            aGrids.setLineColumns(2);
            aGrids.sgReportLines.setRowCount(1);
            aGrids.sgNewPage.setRowCount(aGrids.sgReportLines.RowCount());
            aGrids.Used[2] = false;
            aGrids.Used[3] = true;
            for (const QString& row : rows) {
                // The grid keeps one spare row at its end: the text goes into the last row, then a
                // new one is added. Three rows of text end with a row count of 4.
                aGrids.sgReportLines.setCell(1, aGrids.sgReportLines.RowCount() - 1, row);
                aGrids.sgReportLines.setRowCount(aGrids.sgReportLines.RowCount() + 1);
            }
            return std::max(1, int(rows.size()));  // an empty template still shows its empty page
        });
    } catch (const vx::Error& e) {
        ShowError(e.message());
    }
}
