#pragma once
// The five-row page header of the stock period reports: rows 1 and 5 dashes of each
// column's width, rows 2 to 4 the column's texts, a missing text blanks of that width and
// the text "-" dashes.
#include <QStringList>
#include <vector>

class TStringGrid;
struct TReportGrids;

namespace vx {

struct HeadCell {
    int Width;
    const char16_t* Row2;  // nullptr: blanks; u"-": dashes
    const char16_t* Row3;
    const char16_t* Row4;
};

// One printed column of the header: its grid column and its cells.
struct HeadColumn {
    int Column;
    HeadCell Cell;
};

// Appends the five rows over aCols grid columns to aGrid; answers the index of the first.
int appendHeadRows(TStringGrid& aGrid, int aCols, const std::vector<HeadColumn>& aColumns);

// The page header and the body cleared to aCols columns with one fixed; the title, the page
// header and the body marked used.
void startReportGrids(TReportGrids& aGrids, int aCols);
// A body row that repeats row aRow of the page header in every column but the first.
void appendHeadRowToBody(TReportGrids& aGrids, int aCols, int aRow);

}  // namespace vx
