// The template mechanics of the invoice print: column names, copied line rows with their
// formula texts, wrapped cells and the activation of formula texts.
#include "sales/Inv_Form.h"

#include "platform/workbook/CellRefs.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "platform/workbook/Workbook.h"

namespace {

using vx::xlsx::Ref;

const QString kRefError = QStringLiteral("#REF!");

// aText with every reference of this sheet to row aFrom or below moved aBy rows down.
QString shiftedFormulaText(const QString& aText, int aFrom, int aBy, const QString& aSheet)
{
    return vx::xlsx::rewriteRefs(aText, [&](const Ref& ref) -> std::optional<QString> {
        if (ref.external || (!ref.sheet.isEmpty() && ref.sheet.compare(aSheet, Qt::CaseInsensitive) != 0))
            return std::nullopt;
        Ref moved = ref;
        bool changed = false;
        for (vx::xlsx::RefEnd* end : {&moved.first, &moved.last})
            if (end->row >= aFrom) {
                end->row += aBy;
                changed = true;
            }
        if (!changed)
            return std::nullopt;
        if (moved.first.row > vx::xlsx::kMaxRow || moved.last.row > vx::xlsx::kMaxRow)
            return kRefError;
        return vx::xlsx::refText(moved);
    });
}

// A formula a spreadsheet can read: its brackets close, its quoted texts end.
bool wellFormed(const QString& aFormula)
{
    int depth = 0;
    bool quoted = false;
    for (const QChar c : aFormula) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')' && --depth < 0)
            return false;
    }
    return depth == 0 && !quoted && aFormula.size() > 1;
}

}  // namespace

QString TInvcPrtForm::ColumnLetters(int n) { return vx::xlsx::columnLetters(n); }

void TInvcPrtForm::InsertTemplateRow(int aRow) { InsertTemplateRows(aRow, 1); }

void TInvcPrtForm::InsertTemplateRows(int aRow, int aCopies)
{
    if (aCopies < 1)
        return;
    const int oldR = R;
    Xls->copyRows(aRow, aRow, aCopies);
    const QString sheet = Xls->sheetName(Xls->currentSheet());
    const std::vector<int> copied = aRow <= int(formulaTexts_.size()) ? formulaTexts_[size_t(aRow - 1)] : std::vector<int>{};
    // Copy j holds the row's formula texts j rows further on.
    for (const int col : copied) {
        const QString text = Xls->cellText(aRow, col);
        for (int j = 1; j <= aCopies; ++j)
            Xls->writeText(aRow + j, col, shiftedFormulaText(text, aRow, j, sheet));
    }
    // The rows below moved down by the copies; so do the references to them.
    for (int r = aRow + 1; r <= oldR && r <= int(formulaTexts_.size()); ++r)
        for (const int col : formulaTexts_[size_t(r - 1)]) {
            const int at = r + aCopies;
            const QString text = Xls->cellText(at, col);
            const QString shifted = shiftedFormulaText(text, aRow, aCopies, sheet);
            if (shifted != text)
                Xls->writeText(at, col, shifted);
        }
    if (aRow <= int(formulaTexts_.size()))
        formulaTexts_.insert(formulaTexts_.begin() + aRow, size_t(aCopies), copied);
    R += aCopies;
}

void TInvcPrtForm::WriteWrappedCell()
{
    Xls->writeWrappedText(Row, Col, tmpStr);
    cellWritten = true;
}

void TInvcPrtForm::ActivateFormulas()
{
    for (int r = 1; r <= int(formulaTexts_.size()); ++r)
        for (const int col : formulaTexts_[size_t(r - 1)]) {
            const vx::TemplateCell cell = Xls->cell(r, col);
            if (cell.kind != vx::TemplateCell::Text || !cell.formula.isEmpty() || !cell.text.startsWith(u'='))
                continue;
            QString formula = cell.text;
            if (const qsizetype comma = formula.indexOf(u','); comma >= 0)
                formula[comma] = u'.';
            if (!wellFormed(formula))
                throw vx::EWorkbookError(QStringLiteral("Šablono %1 langelyje %2 neteisinga formulė: %3")
                                             .arg(Xls->fileName(), vx::xlsx::cellName(r, col), cell.text));
            Xls->writeFormula(r, col, formula);
        }
}
