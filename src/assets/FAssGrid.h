#pragma once
// The asset card's depreciation grid as cells, without widgets: one row per calendar quarter
// of the schedule (the quarters from StartDate's to EndDate's), twelve text cells a row. The
// card copies these cells into its grid and back; every rule of the grid lives here.
// The card edits one kind of line, the company's period: monthly mode the three month cells
// of a row, quarterly mode the quarter cell (the month cells stay empty). Lines of the other
// kind are neither shown nor saved, so a save never changes a line the user could not see.
// Amounts are read as money text and rounded to cents, halves to even. UI thread only (the
// money picture).
#include "assets/FAssLines.h"
#include "data/FAss_Dat.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vx::fa {

// The grid's columns.
enum GridColumn : int {
    colYear,      // the year: in the first row and in every row that starts in January
    colMonth1,    // "01".."12", the quarter's first month
    colLink1,     // the month's journal link (the line's TransNo), empty when none
    colAmount1,   // the month's amount, empty for zero
    colMonth2,
    colLink2,
    colAmount2,
    colMonth3,
    colLink3,
    colAmount3,
    colQuarter,   // the quarter's amount ("Ketvirtinis")
    colYearSum,   // the year's amount ("Metinis"), in the row that starts in October
    colCount
};

using GridRow = std::array<QString, colCount>;
using Grid = std::vector<GridRow>;

// Whether a column holds a month's amount, a month's link.
constexpr bool isAmountColumn(int aCol) { return aCol == colAmount1 || aCol == colAmount2 || aCol == colAmount3; }
constexpr bool isLinkColumn(int aCol) { return aCol == colLink1 || aCol == colLink2 || aCol == colLink3; }
// The cell the user types amounts into: the month cells, or in quarterly mode the quarter's.
constexpr bool isEditableColumn(int aCol, bool aQuarterly)
{
    return aQuarterly ? aCol == colQuarter : isAmountColumn(aCol);
}
// The link cell of an editable cell: a month's own, the quarter's in its third month's.
constexpr int linkColumnOf(int aCol) { return aCol == colQuarter ? colLink3 : aCol - 1; }

// The rows for a schedule from aStart to aEnd, each line of aLines of the mode's kind in its
// row (amount and link). No rows when the end's quarter is before the start's or aStart is
// no date.
Grid FillDepreciationGrid(int32_t aStart, int32_t aEnd, const TfalnCollection& aLines, bool aQuarterly);

// An amount cell as money: empty or not a number 0, else rounded to cents. ok tells whether
// the text was a number (an empty cell is).
int64_t cellAmount(const QString& aText, bool* ok = nullptr);

// Fills the quarter column (monthly mode: the sum of the month cells) and the year column,
// and answers the total of all quarters.
int64_t SumDepreciationGrid(Grid& aGrid, bool aQuarterly);

// The residual value shown: the revaluation when it reads as a non-zero amount, else the
// start value, less the total; none when that value is no amount.
std::optional<int64_t> ResidualValue(const QString& aStartValue, const QString& aRevaluation, int64_t aTotal);

// The last day of the month of an editable cell (the quarter's last month for the quarter
// cell), for a schedule that starts on aStart.
int32_t cellMonthEnd(int32_t aStart, int aRow, int aCol);

// The rows the depreciation computation reads, from the cells: each month with its year,
// month and amount, QSume the quarter's amount (the three months', or in quarterly mode the
// quarter cell's), Total the running total.
std::unique_ptr<TfaLineCollection> GridToDepreciationRows(const Grid& aGrid, int32_t aStart, bool aQuarterly);

// An editable cell the save refuses: 106 not a number, 1102 negative.
struct CellRefusal {
    int Row = -1;
    int Col = -1;
    int32_t Error = 0;
    QString Text;
};
std::optional<CellRefusal> firstRefusedCell(const Grid& aGrid, bool aQuarterly);

// The lines the grid stands for (No 0, aCode): monthly, one per month of every row, empty
// cells as 0; quarterly, one per row, Month the quarter's last month x 100. Links from the
// link cells (0 when empty or no number). The caller checked the cells first.
std::vector<fixed_assets_line_record_type> GetDataLines(const Grid& aGrid, int32_t aStart, const code_type& aCode,
                                                        bool aQuarterly);

}  // namespace vx::fa
