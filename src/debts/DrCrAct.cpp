// The debt card's reconciliation act (TDrCrForm): the customer's debt lines filled into a
// spreadsheet template and handed over as a workbook or a PDF.
#include "debts/DrCr_Dlg.h"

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
#include "shell/TemplateOutput.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace {

const QString kWait = QStringLiteral("minutėlę...");
const QString kActTemplate = QStringLiteral("AktasDelSkoluSuderinimo.xlsx");
constexpr TsbName kActButtons[] = {bbiEXCEL, bbiPDF};

// Tags are looked for in text values only, never in numbers or formulas.
bool mayHoldTag(const vx::TemplateCell& c)
{
    return c.kind == vx::TemplateCell::Text && c.formula.isEmpty() && c.text.contains(u'@');
}

// "@" + name of every tag, to its number; the first of equal names wins.
const QHash<QString, int>& tagsByName()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> h;
        for (int n = vx::kDebtPrintTagCount; n >= 1; --n)
            h.insert(u'@' + QString::fromLatin1(vx::DebtPrintTags[size_t(n - 1)]), n);
        return h;
    }();
    return names;
}

const std::array<QString, vx::kDebtPrintTagCount + 1>& tagCodes()
{
    static const auto codes = [] {
        std::array<QString, vx::kDebtPrintTagCount + 1> c;
        for (int n = 1; n <= vx::kDebtPrintTagCount; ++n)
            c[size_t(n)] = TemplateFieldName(n);
        return c;
    }();
    return codes;
}

// The PDF beside the user's scratch workbook, so that no other user's run replaces it.
QString actPdfFileName()
{
    QString name = TempXlsFileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > name.lastIndexOf(u'/'))
        name.truncate(dot);
    return name + QStringLiteral(".pdf");
}

}  // namespace

// The card, its navigation and the act buttons locked for a run, and given back on every
// way out; the run's lines and workbook go with it.
class TDrCrForm::ActLock {
public:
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
        for (size_t i = 0; i < std::size(kActButtons); ++i)
            if (QToolButton* b = form_.Button(kActButtons[i]))
                b->setEnabled(enabled_[i]);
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
    QPointer<QWidget> box_;
    bool navVisible_ = true;
    std::array<bool, std::size(kActButtons)> enabled_{};
};

// One pass's progress bar.
class TDrCrForm::ActPass {
public:
    ActPass(TDrCrForm& aForm, int aMax) : form_(aForm) { form_.ProgressStart(kWait, aMax); }
    ~ActPass() { form_.ProgressStop(); }
    void step(int aStep) { form_.ProgressStep(aStep); }
    ActPass(const ActPass&) = delete;
    ActPass& operator=(const ActPass&) = delete;

private:
    TDrCrForm& form_;
};

void TDrCrForm::ShiftF2Click(QObject* Sender)
{
    if (!ldBtr || !lnList || ldMode != ldLOOKUP || CurDcHd().Code.raw().isEmpty() || actRunning)
        return;
    ActLock lock(*this);
    int kind = 1;  // "Suderinimas" chosen, "Paprasta" not offered
    if (!AskPrintOptions(kind))
        return;
    // The same act serves "Terminas": the term passes of the lines make the difference.
    QString file = GeneralFolder + kActTemplate;
    if (kind == 2) {
        file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"));
        if (file.isEmpty())
            return;
    }
    ReconciliationAct(Sender, file);
}

void TDrCrForm::ReconciliationAct(QObject* Sender, const QString& aTemplate)
{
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

    actNamesToNumbers();
    actHeaderTags(values);
    if (const int lineRow = actLineRow(); lineRow > 0) {
        if (actLineRows(lineRow) > 0)
            actFill(lineRow, values);
    }
    actOutput(Sender);
}

void TDrCrForm::actNamesToNumbers()
{
    ActPass pass(*this, R * C);
    const QHash<QString, int>& names = tagsByName();
    for (int r = 1; r <= R; ++r, pass.step(C))
        for (int c = 1; c <= C; ++c) {
            const vx::TemplateCell cell = Xls->cell(r, c);
            if (!mayHoldTag(cell))
                continue;
            if (const auto it = names.constFind(cell.text); it != names.cend())
                Xls->writeText(r, c, tagCodes()[size_t(it.value())]);
        }
}

void TDrCrForm::writeActCell()
{
    if (tmpNumber)
        Xls->writeNumber(Row, Col, *tmpNumber);
    else
        Xls->writeText(Row, Col, tmpStr);
}

void TDrCrForm::WriteWrappedCell()
{
    vx::CellStyle wrapping = Xls->style(Xls->cellStyle(Row, Col));
    wrapping.wrapText = true;
    Xls->setCellStyle(Row, Col, Xls->addStyle(Xls->cellStyle(Row, Col), wrapping));
    Xls->writeText(Row, Col, tmpStr);
    cellWritten = true;
    Xls->autoFitRow(Row);
}

void TDrCrForm::actHeaderTags(vx::DebtActValues& aValues)
{
    ActPass pass(*this, R * C);
    const auto& codes = tagCodes();
    for (Row = 1; Row <= R; ++Row, pass.step(C))
        for (Col = 1; Col <= C; ++Col) {
            const vx::TemplateCell cell = Xls->cell(Row, Col);
            if (!mayHoldTag(cell))
                continue;
            tmpStr.clear();
            tmpNumber.reset();
            cellWritten = false;
            for (int t = 1; t <= vx::kDebtPrintTagCount; ++t) {
                if (!cell.text.contains(codes[size_t(t)]))
                    continue;
                const vx::DebtActValue v = aValues.header(t);
                tmpStr = v.text;
                if (v.number)
                    tmpNumber = v.number;
                if (t == 40 && !tmpNumber)
                    WriteWrappedCell();
                else if (!cellWritten)
                    writeActCell();
            }
        }
}

int TDrCrForm::actLineRow()
{
    ActPass pass(*this, R * C);
    const QHash<QString, int>& names = tagsByName();
    const auto& codes = tagCodes();
    for (int r = 1; r <= R; ++r, pass.step(C))
        for (int c = 1; c <= C; ++c) {
            const vx::TemplateCell cell = Xls->cell(r, c);
            if (!mayHoldTag(cell))
                continue;
            const auto named = names.constFind(cell.text);
            if (named != names.cend() && vx::isDebtPrintLineTag(named.value()))
                return r;
            for (int t : vx::DebtPrintLineTags)
                if (cell.text.contains(codes[size_t(t)]))
                    return r;
        }
    return 0;
}

void TDrCrForm::InsertLineRowCopy(int aRow, int aCopies)
{
    if (aCopies <= 0)
        return;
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

int TDrCrForm::actLineRows(int aLineRow)
{
    ActPass pass(*this, prtList->Count());
    int n = 0;
    for (const drcr_line_class_type* item : *prtList) {
        pass.step(1);
        if (item->Line.Date > ftDate[1])
            break;
        if (item->Line.Date >= ftDate[0])
            ++n;
    }
    // All copies at once: what one copy per further line would give, without moving the
    // rows below once for every line.
    if (n > 1)
        InsertLineRowCopy(aLineRow, n - 1);
    if (n == 0) {
        Xls->deleteRows(aLineRow, aLineRow);
        --R;
    }
    return n;
}

void TDrCrForm::actFill(int aLineRow, vx::DebtActValues& aValues)
{
    ActPass pass(*this, prtList->Count() * C);
    const auto& codes = tagCodes();
    int64_t running = 0;
    int k = 0;
    for (const drcr_line_class_type* item : *prtList) {
        const drcr_line_record_type& l = item->Line;
        running += vx::roundedToCents(l.DB + l.Discount[0] + l.Discount[1] - l.CR);
        if (l.Date > ftDate[1])
            break;
        if (l.Date < ftDate[0])
            continue;
        Row = aLineRow + k;
        for (Col = 1; Col <= C; ++Col) {
            const vx::TemplateCell cell = Xls->cell(Row, Col);
            if (!mayHoldTag(cell))
                continue;
            tmpStr.clear();
            tmpNumber.reset();
            for (int t : vx::DebtPrintLineTags) {
                if (!cell.text.contains(codes[size_t(t)]))
                    continue;
                const vx::DebtActValue v = aValues.line(t, l, k + 1, running);
                tmpStr = v.text;
                if (v.number)
                    tmpNumber = v.number;
            }
            writeActCell();
        }
        ++k;
        pass.step(C);
    }
}

void TDrCrForm::actOutput(QObject* Sender)
{
    if (Sender && Sender == Button(bbiPDF)) {
        ProgressStartAnimated(kWait);
        vx::PdfOptions options;
        options.waiting = [] { QCoreApplication::processEvents(); };
        ShowTemplateOutput(*Xls, TemplateOutputKind::Pdf, options, actPdfFileName());
        ProgressStop();
    } else if (Sender && Sender == Button(bbiEXCEL)) {
        ShowTemplateOutput(*Xls, TemplateOutputKind::Spreadsheet);
    }
}
