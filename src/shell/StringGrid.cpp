/*
 * Keeps the cells as one QStringList per row and sends every size change through resize, which
 * holds the grid to at least one row and one column and every row to exactly colCount_ cells, so a
 * bounds check is all the accessors need.
 */
#include "shell/StringGrid.h"

#include <algorithm>

QString TStringGrid::Cells(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_)
        return {};
    return rows_[static_cast<size_t>(row)][col];
}

void TStringGrid::setCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_)
        return;
    rows_[static_cast<size_t>(row)][col] = text;
}

void TStringGrid::appendRow(const QStringList& cells)
{
    const int last = RowCount() - 1;
    for (int c = 0; c < std::min<int>(cells.size(), colCount_); ++c)
        setCell(c, last, cells[c]);
    // The new empty row is the one the next append writes: on a fresh one-row grid, the first
    // append fills row 0 and leaves RowCount() at 2.
    setRowCount(RowCount() + 1);
}

void TStringGrid::clear()
{
    for (auto& row : rows_)
        for (auto& cell : row)
            cell.clear();
}

void TStringGrid::resize(int cols, int rows)
{
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    // Rows kept at the same width are left alone, so that appending stays linear in the rows.
    const std::size_t kept = cols == colCount_ ? std::min(rows_.size(), static_cast<size_t>(rows)) : 0;
    rows_.resize(static_cast<size_t>(rows));
    // After a change of width kept is 0, so the old rows are padded or cut too.
    for (std::size_t r = kept; r < rows_.size(); ++r) {
        QStringList& row = rows_[r];
        while (row.size() < cols)
            row.append(QString());
        while (row.size() > cols)
            row.removeLast();
    }
    colCount_ = cols;
}
