#pragma once
// The report model's string grid: rows of text cells addressed as Cells(col, row),
// filled by report builders through ColCount, RowCount and FixedCols. It is data
// only; the report viewer never shows it, so it carries no widget.
#include <QString>
#include <QStringList>
#include <vector>

class TStringGrid {
public:
    TStringGrid() { resize(1, 1); }

    int ColCount() const { return colCount_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int FixedCols = 0;

    void setColCount(int count) { resize(count, RowCount()); }
    void setRowCount(int count) { resize(colCount_, count); }

    // Reading outside the grid gives an empty text; writing outside it is ignored,
    // as a builder's off-by-one must not corrupt the report.
    QString Cells(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // The builders' idiom: write the last row, then add one.
    void appendRow(const QStringList& cells);
    void clear();

private:
    void resize(int cols, int rows);

    int colCount_ = 0;
    std::vector<QStringList> rows_;
};
