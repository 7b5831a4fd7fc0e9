// The debt card's reconciliation act (TDrCrForm): the customer's debt lines filled into a
// spreadsheet template and handed over as a workbook or a PDF.
#include "debts/DrCr_Dlg.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Globals.h"
#include "data/SysUtils.h"
#include "debts/DebtActValues.h"
#include "debts/DebtDocs.h"
#include "debts/DebtPrintTags.h"
#include "debts/DrCrLines.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/FileSelect.h"
#include "shell/MessageHook.h"
#include "shell/TemplateFiller.h"
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace {

const QString kWait = QStringLiteral("minutėlę...");
const QString kActTemplate = QStringLiteral("AktasDelSkoluSuderinimo.xlsx");
// The index of a name here is also its slot in ActLock::enabled_, so constructor and destructor
// must walk the array in the same order.
constexpr TsbName kActButtons[] = {bbiEXCEL, bbiPDF};

}  // namespace

// The card, its navigation and the act buttons locked for a run, and given back on every
// way out; the run's lines and workbook go with it.
class TDrCrForm::ActLock {
public:
    // Locks can nest: ShiftF2Click takes one and ReconciliationAct takes another inside it. Only
    // the lock that finds actRunning false becomes the outer one; an inner lock changes nothing
    // and releases nothing, so the form stays locked until the outermost scope ends.
    explicit ActLock(TDrCrForm& aForm) : form_(aForm), outer_(!aForm.actRunning)
    {
        if (!outer_)
            return;
        form_.actRunning = true;
        // The buttons' own states, taken before their panel is disabled.
        for (size_t i = 0; i < std::size(kActButtons); ++i)
            if (QToolButton* b = form_.Button(kActButtons[i])) {
                enabled_[i] = b->isEnabled();
                b->setEnabled(false);
            }
        box_ = form_.findChild<QWidget*>(QStringLiteral("GroupBox1"));
        if (box_)
            box_->setEnabled(false);
        if (form_.NavPanel) {
            // isVisibleTo asks for the panel's own visibility relative to the form, so the answer
            // holds even while the form itself is not on screen.
            navVisible_ = form_.NavPanel->isVisibleTo(&form_);
            form_.NavPanel->setEnabled(false);
        }
    }
    ~ActLock()
    {
        if (!outer_)
            return;
        form_.ProgressStop();
        form_.prtList.reset();
        if (form_.NavPanel) {
            form_.NavPanel->setVisible(navVisible_);
            form_.NavPanel->setEnabled(true);
        }
        // Each button gets back its recorded state, not simply true, so one that was disabled
        // before the run stays disabled.
        for (size_t i = 0; i < std::size(kActButtons); ++i)
            if (QToolButton* b = form_.Button(kActButtons[i]))
                b->setEnabled(enabled_[i]);
        // The workbook is a local of ReconciliationAct declared after its lock, so it is already
        // destroyed here and the pointer must not outlive the run.
        form_.Xls = nullptr;
        if (box_)
            box_->setEnabled(true);
        form_.actRunning = false;
    }
    ActLock(const ActLock&) = delete;
    ActLock& operator=(const ActLock&) = delete;

private:
    TDrCrForm& form_;
    bool outer_;
    // A QPointer turns null if the box is destroyed during the run, which keeps the destructor's
    // check valid.
    QPointer<QWidget> box_;
    bool navVisible_ = true;
    std::array<bool, std::size(kActButtons)> enabled_{};
};

void TDrCrForm::ShiftF2Click(QObject* Sender)
{
    if (!ldBtr || !lnList || ldMode != ldLOOKUP || CurDcHd().Code.raw().isEmpty() || actRunning)
        return;
    // Taken before the questions are asked, so the card stays locked while the dialogs are open;
    // the early returns below release it again.
    ActLock lock(*this);
    int kind = 1;  // "Suderinimas" chosen, "Paprasta" not offered
    if (!AskPrintOptions(kind))
        return;
    // The same act serves "Terminas": the term passes of the lines make the difference.
    QString file = GeneralFolder + kActTemplate;
    // Only kind 2 lets the user pick a template; every other kind keeps the standard file. An
    // empty name means nothing was picked and ends the run.
    if (kind == 2) {
        file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"));
        if (file.isEmpty())
            return;
    }
    ReconciliationAct(Sender, file);
}

void TDrCrForm::ReconciliationAct(QObject* Sender, const QString& aTemplate)
{
    // Does nothing when called from ShiftF2Click, which already holds the lock, but gives a direct
    // call the same protection and cleanup. It stands before the workbook so that it is released
    // after it.
    ActLock lock(*this);
    PreparePrintLines();
    vx::TemplateWorkbook book(aTemplate);
    Xls = &book;
    XlsTemplateSize(book, R, C);
    const vx::DebtPrintOptions options{ftDate[0], ftDate[1], termFlag, upFlag};
    const vx::DebtPrintTexts texts = vx::debtPrintTexts(*Btr(dbCUST), *Btr(dbBANK), CurDcHd().Code);
    vx::DocTermsCache docs(*Btr(dbINVC), *Btr(dbPCHD));
    const vx::DebtPrintState state{prtSums, options, dcGroup, dcGroup};
    vx::DebtPrintValues textValues(texts, state, docs);
    vx::DebtActValues values(textValues, state);

    {
        vx::TemplateFiller filler(*Xls, vx::debtPrintTags(), R, C, vx::TemplateFiller::Cells::Texts,
                                  {[this](int aSteps) { ProgressStart(kWait, aSteps); },
                                   [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
        filler.copyRows = [this](int aRow, int aCopies) { InsertLineRowCopy(aRow, aCopies); };
        // Must precede both filling passes, since they work with tag numbers, such as the 40
        // tested in actHeaderTags.
        filler.namesToCodes();
        actHeaderTags(filler, values);
        // A template without a line block is still valid: it gets its header values and no line
        // rows.
        if (const vx::LineBlock block = filler.lineBlock())
            actLines(filler, block.first, values);
    }
    actOutput(Sender);
}

void TDrCrForm::WriteWrappedCell()
{
    // This path bypasses actCell.writeCell, so the cell has to be marked as written by hand.
    Xls->writeWrappedText(actCell.Row, actCell.Col, actCell.tmpStr);
    actCell.cellWritten = true;
}

void TDrCrForm::actHeaderTags(vx::TemplateFiller& aFiller, vx::DebtActValues& aValues)
{
    // A cell may hold several tags, and it is written after each of them. A tag without a number
    // leaves tmpNumber as it was, so the words of tag 40 are wrapped only when the cell has no
    // number at that point.
    aFiller.fillHeader([&](const vx::TagCell& aCell) {
        actCell.startCell(aCell);
        for (const int t : aCell.tags) {
            const vx::DebtActValue v = aValues.header(t);
            actCell.tmpStr = v.text;
            if (v.number)
                actCell.tmpNumber = v.number;
            if (t == 40 && !actCell.tmpNumber)
                WriteWrappedCell();
            else
                actCell.writeCell(*Xls);
        }
    });
}

void TDrCrForm::InsertLineRowCopy(int aRow, int aCopies)
{
    if (aCopies <= 0)
        return;
    // Heights are saved from aRow to the last row before copying, then assigned again by position.
    // With aRow 10, R 12 and 3 copies, R becomes 15, rows 10 to 13 take the height of row 10, and
    // rows 14 and 15 take those of old rows 11 and 12. aRow must not exceed R, because
    // heights.front() needs an entry.
    std::vector<double> heights;
    for (int r = aRow; r <= R; ++r)
        heights.push_back(Xls->rowHeight(r));
    Xls->copyRows(aRow, aRow, aCopies);
    R += aCopies;
    for (int i = 0; i <= aCopies; ++i)
        Xls->setRowHeight(aRow + i, heights.front());
    for (size_t i = 1; i < heights.size(); ++i)
        Xls->setRowHeight(aRow + aCopies + int(i), heights[i]);
}

void TDrCrForm::actLines(vx::TemplateFiller& aFiller, int aLineRow, vx::DebtActValues& aValues)
{
    // The lines from F to T, each with the balance of the prepared lines up to and with it.
    std::vector<std::pair<const drcr_line_record_type*, int64_t>> lines;
    // Lines before the period count towards the balance but get no row. With nets of 100 before
    // the from-date and 50 and -30 within it, the two rows show 150 and 120.
    int64_t running = 0;
    for (const drcr_line_class_type* item : *prtList) {
        const drcr_line_record_type& l = item->Line;
        running += vx::roundedToCents(l.DB + l.Discount[0] + l.Discount[1] - l.CR);
        // Stopping at the first later date relies on prtList being in ascending date order; in
        // another order, lines of the period would be lost.
        if (l.Date > ftDate[1])
            break;
        if (l.Date >= ftDate[0])
            lines.emplace_back(&l, running);
    }
    // The collected pointers refer to items of prtList, which must therefore stay alive until this
    // call returns. With no lines in the period the template row is deleted.
    aFiller.fillLineBlock(
        {aLineRow, aLineRow}, int(lines.size()),
        [&](int k, const vx::TagCell& aCell) {
            actCell.startCell(aCell);
            for (const int t : aCell.tags) {
                const vx::DebtActValue v = aValues.line(t, *lines[size_t(k)].first, k + 1, lines[size_t(k)].second);
                actCell.tmpStr = v.text;
                if (v.number)
                    actCell.tmpNumber = v.number;
            }
            // Unlike the header pass, this writes once after all the cell's tags, so the text is
            // that of the last tag and the number that of the last tag that had one.
            actCell.writeCell(*Xls);
        },
        vx::TemplateFiller::NoLines::DeleteRows);
}

QString TDrCrForm::actDocument() const
{
    return QStringLiteral("Skolų suderinimo aktas ") + CurDcHd().Code.text().trimmed() + u' ' +
           IntDate2Str4(ftDate[0]) + u'-' + IntDate2Str4(ftDate[1]);
}

void TDrCrForm::actOutput(QObject* Sender)
{
    // The button that started the run selects the format. A null or other Sender fills the act but
    // hands nothing over.
    if (Sender && Sender == Button(bbiPDF)) {
        ProgressStartAnimated(kWait);
        vx::PdfOptions options;
        // Events are handled while the PDF is awaited, so clicks can arrive in mid-run; ActLock's
        // disabled controls and actRunning keep them from starting a second act.
        options.waiting = [] { QCoreApplication::processEvents(); };
        ShowTemplateOutput(*this, *Xls, TemplateOutputKind::Pdf, actDocument(), options);
        ProgressStop();
    } else if (Sender && Sender == Button(bbiEXCEL)) {
        ShowTemplateOutput(*this, *Xls, TemplateOutputKind::Spreadsheet, actDocument());
    }
}
