/*
 * Draws the page header and the repeated head rows of report grids whose columns are chosen at run
 * time. The page header must be filled before a row of it is copied into the body.
 */
#include "stock/ReportHead.h"

#include "shell/ReportLayout.h"
#include "shell/StringGrid.h"

namespace vx {

int appendHeadRows(TStringGrid& aGrid, int aCols, const std::vector<HeadColumn>& aColumns)
{
    // appendRow fills the working row first, so the header begins at the present last row, not
    // after it.
    const int first = aGrid.RowCount() - 1;  // the grid's working row
    QStringList rows[5];
    // Cells of columns absent from aColumns stay empty strings, without blanks or dashes.
    for (QStringList& r : rows)
        r = QStringList(aCols, QString());
    for (const HeadColumn& c : aColumns) {
        const QString dashes(c.Cell.Width, u'-'), blanks(c.Cell.Width, u' ');
        const auto text = [&](const char16_t* t) {
            if (!t)
                return blanks;
            const QString s = QString::fromUtf16(t);
            return s == QStringLiteral("-") ? dashes : s;
        };
        rows[0][c.Column] = rows[4][c.Column] = dashes;
        rows[1][c.Column] = text(c.Cell.Row2);
        rows[2][c.Column] = text(c.Cell.Row3);
        rows[3][c.Column] = text(c.Cell.Row4);
    }
    for (const QStringList& r : rows)
        aGrid.appendRow(r);
    return first;
}

void startReportGrids(TReportGrids& aGrids, int aCols)
{
    for (TStringGrid* g : {&aGrids.sgNewPage, &aGrids.sgReportLines}) {
        g->clear();
        g->setColCount(aCols);
        g->setRowCount(1);
        g->FixedCols = 1;
    }
    aGrids.Used[0] = aGrids.Used[1] = aGrids.Used[2] = true;
}

void appendHeadRowToBody(TReportGrids& aGrids, int aCols, int aRow)
{
    // Cell 0 stays empty because the copy starts at column 1, past the fixed column.
    QStringList r(aCols, QString());
    for (int c = 1; c < aCols; ++c)
        r[c] = aGrids.sgNewPage.Cells(c, aRow);
    aGrids.sgReportLines.appendRow(r);
}

}  // namespace vx
