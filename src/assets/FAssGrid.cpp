/*
 * Converts between an asset's stored lines, the text cells of its grid and the rows the
 * depreciation computation reads. A row carries no date of its own: its months are worked out
 * again from the start date and the row number, so the functions taking aStart need the same start
 * quarter the grid was filled with. Filling comes first, then summing, which relies on the month
 * texts. Before a save, firstRefusedCell has to pass, because the other readers take unreadable
 * text as zero.
 */
#include "assets/FAssGrid.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Money.h"
#include "data/SysUtils.h"

namespace vx::fa {

namespace {

// The amount cell of a row's month 0, 1 or 2.
constexpr int amountColumn(int aMonth) { return colAmount1 + 3 * aMonth; }

QString twoDigits(int aMonth) { return QString::number(aMonth).rightJustified(2, QLatin1Char('0')); }

// Empty or non-numeric text gives 0, the same value that linkText shows as an empty cell, so "no
// link" survives the trip to the grid and back.
int32_t linkOf(const QString& aText)
{
    bool ok = false;
    const int32_t link = aText.trimmed().toInt(&ok);
    return ok ? link : 0;
}

QString linkText(int32_t aTransNo) { return aTransNo != 0 ? QString::number(aTransNo) : QString(); }

// The row's months (1..12) and year, as the rows of the computation have them.
fa_line_class_type rowMonths(int32_t aStart, int aRow)
{
    fa_line_class_type row;
    BuildDepreciationRow(aStart, aRow, row);
    return row;
}

}  // namespace

// The calendar cells are written for every row first, so quarters without a line still show their
// months. Lines are then placed by quarter, and those outside the schedule are passed over.
Grid FillDepreciationGrid(int32_t aStart, int32_t aEnd, const TfalnCollection& aLines, bool aQuarterly)
{
    const int32_t rows = DepreciationRowCount(aStart, aEnd);
    Grid grid(std::size_t(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        const fa_line_record_type months = rowMonths(aStart, r).Line;
        GridRow& row = grid[std::size_t(r)];
        // A start in May 2024 gives a first row of 04, 05, 06, which shows its year although it
        // does not begin in January.
        if (r == 0 || months.Q[0].Month == 1)
            row[colYear] = QString::number(months.Q[0].Year);
        for (int i = 0; i < 3; ++i)
            row[std::size_t(colMonth1 + 3 * i)] = twoDigits(months.Q[i].Month);
    }
    if (rows <= 0)
        return grid;
    const int32_t firstQuarter = IntDate2Quarter(aStart);
    for (const fixed_assets_line_class_type* item : aLines) {
        const fixed_assets_line_record_type& line = item->Line;
        // A line of the other period kind would land in a cell this mode does not edit, so it is
        // skipped.
        if (faQuarterlyLine(line) != aQuarterly)
            continue;
        const int32_t month = faLineMonth(line);
        if (month < 1 || month > 12)
            continue;  // a damaged Month belongs to no row
        // Quarters are counted from the start's quarter: with a start in May 2024, a line of July
        // 2024 gets row 1. The range check below keeps the index inside the grid.
        const int32_t r = faLineQuarterIndex(line) - firstQuarter;
        if (r < 0 || r >= rows)
            continue;
        GridRow& row = grid[std::size_t(r)];
        // The place within the quarter picks the cell: month 8 gives (8 - 1) % 3 = 1, the second
        // amount column.
        const int amount = aQuarterly ? int(colQuarter) : amountColumn((month - 1) % 3);
        row[std::size_t(amount)] = Money2Text(line.Depreciation);
        row[std::size_t(linkColumnOf(amount))] = linkText(line.TransNo);
    }
    return grid;
}

// Without ok a caller cannot tell bad text from an empty cell, as both give 0; firstRefusedCell
// passes ok for that reason.
int64_t cellAmount(const QString& aText, bool* ok)
{
    const QString text = aText.trimmed();
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return 0;
    int32_t errorPos = 0;
    const int64_t amount = Str2Money(text, errorPos);
    if (errorPos != 0) {
        if (ok)
            *ok = false;
        return 0;
    }
    return vx::roundedToCents(amount);
}

// Runs down the rows with two sums, one for the whole schedule and one restarted after each
// October row. Year cells are cleared on the way, so no old sum stays behind.
int64_t SumDepreciationGrid(Grid& aGrid, bool aQuarterly)
{
    int64_t total = 0;
    int64_t year = 0;
    for (GridRow& row : aGrid) {
        int64_t quarter = 0;
        if (aQuarterly) {
            quarter = cellAmount(row[colQuarter]);
        } else {
            for (int i = 0; i < 3; ++i)
                quarter += cellAmount(row[std::size_t(amountColumn(i))]);
            // Only monthly mode writes this cell; in quarterly mode it holds the user's own input
            // and must not be overwritten.
            row[colQuarter] = Money2Text(quarter);
        }
        year += quarter;
        total += quarter;
        row[colYearSum].clear();
        // The test reads the month text, not a date. A schedule from May 2024 has rows 04, 07 and
        // 10, and the third shows the sum of all three; a last year that ends before October gets
        // no year sum.
        if (row[colMonth1] == QLatin1String("10")) {
            row[colYearSum] = Money2Text(year);
            year = 0;
        }
    }
    return total;
}

// With a start value of 1000, a revaluation of 1200 and a total of 300 the answer is 900; without
// the revaluation it is 700.
std::optional<int64_t> ResidualValue(const QString& aStartValue, const QString& aRevaluation, int64_t aTotal)
{
    int32_t errorPos = 0;
    const int64_t revalued = Str2Money(aRevaluation.trimmed(), errorPos);
    if (errorPos == 0 && revalued != 0)
        return revalued - aTotal;
    // Cleared so that an error from the revaluation text does not count against the start value.
    errorPos = 0;
    const int64_t start = Str2Money(aStartValue.trimmed(), errorPos);
    if (errorPos != 0)
        return std::nullopt;
    return start - aTotal;
}

// For a start on 20240515, row 0 gives 20240430 for the first amount column and 20240630 for the
// quarter column. The column must be one of the editable ones, as others have no month here.
int32_t cellMonthEnd(int32_t aStart, int aRow, int aCol)
{
    const fa_line_record_type months = rowMonths(aStart, aRow).Line;
    const int i = aCol == colQuarter ? 2 : (aCol - colAmount1) / 3;
    const int32_t year = months.Q[i].Year;
    const int32_t month = months.Q[i].Month;
    return year * 10000 + month * 100 + DaysInMonthOf(month, year);
}

std::unique_ptr<TfaLineCollection> GridToDepreciationRows(const Grid& aGrid, int32_t aStart, bool aQuarterly)
{
    auto rows = std::make_unique<TfaLineCollection>(std::max<int32_t>(int32_t(aGrid.size()), 1), 8);
    int64_t total = 0;
    for (int r = 0; r < int(aGrid.size()); ++r) {
        auto row = std::make_unique<fa_line_class_type>(rowMonths(aStart, r));
        const GridRow& cells = aGrid[std::size_t(r)];
        fa_line_record_type& l = row->Line;
        if (aQuarterly) {
            // In quarterly mode the three month amounts stay zero and only QSume carries the
            // amount.
            l.QSume = cellAmount(cells[colQuarter]);
        } else {
            for (int i = 0; i < 3; ++i) {
                l.Q[i].Depreciation = cellAmount(cells[std::size_t(amountColumn(i))]);
                l.QSume += l.Q[i].Depreciation;
            }
        }
        // Quarters of 100 and 50 get the totals 100 and 150.
        total += l.QSume;
        l.Total = total;
        rows->Insert(std::move(row));
    }
    return rows;
}

// Searches row by row and left to right, so the answer is the topmost refused cell. Empty cells
// pass as zero.
std::optional<CellRefusal> firstRefusedCell(const Grid& aGrid, bool aQuarterly)
{
    for (int r = 0; r < int(aGrid.size()); ++r)
        for (int c = 0; c < colCount; ++c) {
            if (!isEditableColumn(c, aQuarterly))
                continue;
            const QString text = aGrid[std::size_t(r)][std::size_t(c)].trimmed();
            bool ok = true;
            const int64_t amount = cellAmount(text, &ok);
            if (!ok)
                return CellRefusal{r, c, 106, text};
            if (amount < 0)
                return CellRefusal{r, c, 1102, text};
        }
    return std::nullopt;
}

std::vector<fixed_assets_line_record_type> GetDataLines(const Grid& aGrid, int32_t aStart, const code_type& aCode,
                                                        bool aQuarterly)
{
    std::vector<fixed_assets_line_record_type> lines;
    lines.reserve(aGrid.size() * (aQuarterly ? 1 : 3));
    for (int r = 0; r < int(aGrid.size()); ++r) {
        const fa_line_record_type months = rowMonths(aStart, r).Line;
        const GridRow& cells = aGrid[std::size_t(r)];
        // Builds one line from a month of the row, the Month value to store and the amount's
        // column; the link is found from that column, so amount and link stay paired.
        auto line = [&](int aMonth, uint16_t aStoredMonth, int aAmountCol) {
            fixed_assets_line_record_type l{};
            l.Code = aCode;
            l.Year = months.Q[aMonth].Year;
            l.Month = aStoredMonth;
            l.TransNo = linkOf(cells[std::size_t(linkColumnOf(aAmountCol))]);
            l.Depreciation = cellAmount(cells[std::size_t(aAmountCol)]);
            lines.push_back(l);
        };
        if (aQuarterly)
            line(2, faQuarterlyMonth(months.Q[2].Month), colQuarter);
        else
            for (int i = 0; i < 3; ++i)
                line(i, months.Q[i].Month, amountColumn(i));
    }
    return lines;
}

}  // namespace vx::fa
