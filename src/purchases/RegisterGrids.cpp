/*
 * Prepares the grids a register is reported from and appends its body rows. startRegisterGrids has
 * to run before a RegisterBody adds anything, because it clears the lines grid and sets its width.
 */
#include "purchases/RegisterGrids.h"

#include "data/DUtils.h"
#include "shell/ReportLayout.h"

namespace vx {

void startRegisterGrids(TReportGrids& aGrids, const QString& aTitle, int32_t aFrom, int32_t aTo, int aColumns,
                        const std::vector<int>& aNumbers, const QStringList* aCaptions, const QStringList& aRule)
{
    aGrids.sgTitle.setColCount(1);
    aGrids.sgTitle.appendRow({aTitle + QLatin1Char(' ') + IntDate2Str4(aFrom) + QStringLiteral(" : ") + IntDate2Str4(aTo)});
    aGrids.Used[0] = true;

    const auto empty = [aColumns](TStringGrid& aGrid) -> TStringGrid& {
        aGrid.clear();
        aGrid.setColCount(aColumns);
        aGrid.setRowCount(1);
        return aGrid;
    };
    TStringGrid& types = empty(aGrids.sgHeader);
    for (int c : aNumbers)
        types.setCell(c, 0, QStringLiteral("NUMBER0.00"));
    aGrids.Used[1] = true;

    TStringGrid& head = empty(aGrids.sgNewPage);
    head.FixedCols = 1;
    // Without captions the page head stays empty and its Used flag is left as it was.
    if (aCaptions) {
        head.appendRow(aRule);
        head.appendRow(*aCaptions);
        head.appendRow(aRule);
        aGrids.Used[2] = true;
    }

    empty(aGrids.sgReportLines).FixedCols = 1;
    aGrids.Used[3] = true;
}

QStringList RegisterBody::blank() const
{
    QStringList r;
    for (int i = 0; i < columns_; ++i)
        r << QString();
    return r;
}

void RegisterBody::row(QStringList aCells) const
{
    // Short rows are padded, longer ones pass uncut: a lone "mNewPage" in a register of 9 columns
    // gets 8 empty cells.
    while (aCells.size() < columns_)
        aCells << QString();
    grids_.sgReportLines.appendRow(aCells);
}

void RegisterBody::returnsApart(const std::function<void(RegisterPass)>& aPass) const
{
    aPass(RegisterPass::NotReturned);
    row({QStringLiteral("mNewPage")});
    QStringList r = blank();
    // The heading sits in the fifth cell, so a register using this needs at least five columns.
    r[4] = QStringLiteral("GRĄŽINIMAI");
    row(r);
    aPass(RegisterPass::Returned);
}

}  // namespace vx
