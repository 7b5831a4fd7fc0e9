// The asset card's grid as cells: the rows of a schedule with their years and months, which
// lines each mode shows and where, the quarter and year sums, the residual value, the run
// date of a cell, the rows the formula reads, the cells a save refuses and the lines it writes.
#include "assets/FAssGrid.h"

#include "data/DcmRound.h"
#include "data/MyErrors.h"
#include "support/AssetFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::fa;
using vxtest::monthLine;
using vxtest::quarterLine;
using vxtest::RunCompany;

// Insert hands back a pointer when a line of the same year and month is already in the list, so
// the expectation catches test data that names one period twice. The list owns the items moved
// into it.
std::unique_ptr<TfalnCollection> listOf(const std::vector<fixed_assets_line_record_type>& aLines)
{
    auto list = std::make_unique<TfalnCollection>();
    for (const auto& l : aLines) {
        auto item = std::make_unique<fixed_assets_line_class_type>();
        item->Line = l;
        EXPECT_FALSE(list->Insert(std::move(item))) << "one line per period";
    }
    return list;
}

// Gives one column from top to bottom, so a test can compare a whole column at once and also sees
// the cells that must stay empty.
QStringList column(const Grid& aGrid, int aCol)
{
    QStringList out;
    for (const GridRow& r : aGrid)
        out << r[std::size_t(aCol)];
    return out;
}

code_type gridCode(const char* aText)
{
    code_type c{};
    c.setRaw(aText);
    return c;
}

// Amounts as the company's picture shows them, in the stored currency.
class FAssGrid : public testing::Test {
protected:
    // Held as a member so that the rate stays in force for the whole body of each test, both where
    // cells are filled and where they are read back into money.
    vx::MoneyDisplayRateScope rate_{0};
};

TEST_F(FAssGrid, RowsAreTheScheduleQuartersAndTheYearStandsInTheFirstRow)
{
    // From May 2024 to March 2026: Q2 2024 .. Q1 2026, eight rows.
    const Grid g = FillDepreciationGrid(20240515, 20260331, TfalnCollection(), false);
    // Rows are counted by quarter, as the end's quarter less the start's, plus one. With year x 4
    // + quarter - 1, Q1 2026 is 8104 and Q2 2024 is 8097, which gives 8.
    ASSERT_EQ(g.size(), 8u);
    // The year is written in the first row, whatever its quarter, and then again in each row that
    // begins with January.
    EXPECT_EQ(column(g, colYear), (QStringList{"2024", "", "", "2025", "", "", "", "2026"}));
    // Months are two-digit texts. The first row begins with April although the asset starts in
    // May, since a row is a whole calendar quarter.
    EXPECT_EQ(column(g, colMonth1), (QStringList{"04", "07", "10", "01", "04", "07", "10", "01"}));
    EXPECT_EQ(column(g, colMonth3), (QStringList{"06", "09", "12", "03", "06", "09", "12", "03"}));
    // No end date (the empty date edit's day), an end before the start, no start date: no rows.
    EXPECT_TRUE(FillDepreciationGrid(20240515, 18991230, TfalnCollection(), false).empty());
    EXPECT_TRUE(FillDepreciationGrid(20240515, 20231231, TfalnCollection(), false).empty());
    EXPECT_TRUE(FillDepreciationGrid(18991230, 20241231, TfalnCollection(), false).empty());
    // The end lies a day before the start, yet both fall in Q2 2024. The dates are compared by
    // quarter and not by day, so one row remains.
    EXPECT_EQ(FillDepreciationGrid(20240501, 20240430, TfalnCollection(), false).size(), 1u) << "one quarter";
}

TEST_F(FAssGrid, EachModeShowsItsOwnKindOfLineWithItsLink)
{
    // The two lines of 99 lie in the months on either side of the schedule, December 2023 and
    // January 2025, and have no cell in its three rows. The quarterly line is stored with Month
    // 900, so it can stand beside September's line in the same list.
    const auto lines = listOf({monthLine("A", 2024, 4, 10), monthLine("A", 2024, 6, 12.5, 77),
                                          monthLine("A", 2024, 9, 3), quarterLine("A", 2024, 3, 30),
                                          monthLine("A", 2023, 12, 99), monthLine("A", 2025, 1, 99)});
    const Grid monthly = FillDepreciationGrid(20240410, 20241231, *lines, false);
    ASSERT_EQ(monthly.size(), 3u);
    EXPECT_EQ(monthly[0][colAmount1], QStringLiteral("10,00"));
    EXPECT_EQ(monthly[0][colAmount2], QString());
    EXPECT_EQ(monthly[0][colAmount3], QStringLiteral("12,50"));
    // The link cell holds the line's TransNo as text. A line without one, such as April's, leaves
    // the cell empty and does not show 0.
    EXPECT_EQ(monthly[0][colLink3], QStringLiteral("77"));
    EXPECT_EQ(monthly[0][colLink1], QString());
    EXPECT_EQ(monthly[1][colAmount3], QStringLiteral("3,00")) << "September keeps its own amount beside the quarter's line";
    EXPECT_EQ(monthly[1][colQuarter], QString()) << "the quarterly line is not shown";

    // The same list is read again in the other mode. Only the line of Month 900 is shown now, in
    // row 1, which covers July to September, and the month cells stay empty although monthly lines
    // exist.
    const Grid quarterly = FillDepreciationGrid(20240410, 20241231, *lines, true);
    EXPECT_EQ(column(quarterly, colQuarter), (QStringList{"", "30,00", ""}));
    for (int c : {colAmount1, colAmount2, colAmount3})
        EXPECT_EQ(column(quarterly, c), (QStringList{"", "", ""})) << c;
    EXPECT_EQ(quarterly[0][colLink3], QString()) << "a month's link is not the quarter's";
}

TEST_F(FAssGrid, SumsRoundEachCellAndCloseTheYearInTheRowOfOctober)
{
    // The first row is Q3 2024, so the row of October, where the year's sum is written, is row 1.
    Grid g = FillDepreciationGrid(20240815, 20250630, TfalnCollection(), false);
    ASSERT_EQ(g.size(), 4u);  // Q3 2024 .. Q2 2025
    // Each cell is rounded to two decimals before it is added, so the first row gives 1,00 + 1,02
    // = 2,02. Rounding halves upwards would give 2,03.
    g[0][colAmount1] = QStringLiteral("1,005");   // halves to even: 1,00
    g[0][colAmount2] = QStringLiteral("1,015");   // 1,02
    g[0][colAmount3] = QStringLiteral("abc");     // counts 0
    g[1][colAmount1] = QStringLiteral("10");
    g[2][colAmount3] = QStringLiteral("5,5");
    // The last row begins with April, so no year closes there. The old text must be cleared and
    // not left standing.
    g[3][colYearSum] = QStringLiteral("stale");
    const int64_t total = SumDepreciationGrid(g, false);
    // The total is 17,52 and takes in the 5,50 of 2025, although that year has no row of October
    // and so never gets a year sum.
    EXPECT_EQ(total, RunCompany::money(1 + 1.02 + 10 + 5.5));
    // A row without amounts gets an empty sum and not 0,00.
    EXPECT_EQ(column(g, colQuarter), (QStringList{"2,02", "10,00", "5,50", ""}));
    EXPECT_EQ(column(g, colYearSum), (QStringList{"", "12,02", "", ""})) << "the year restarts after October";

    // Quarterly: the quarter cells as they stand.
    Grid q = FillDepreciationGrid(20240815, 20250630, TfalnCollection(), true);
    q[0][colQuarter] = QStringLiteral("7");
    // 3,335 counts as 3,34, because the half goes to the even digit, and 7 + 3,34 gives 10,34. The
    // rounding affects the sum and leaves the cell's own text alone.
    q[1][colQuarter] = QStringLiteral("3,335");
    EXPECT_EQ(SumDepreciationGrid(q, true), RunCompany::money(10.34));
    EXPECT_EQ(q[0][colQuarter], QStringLiteral("7")) << "not rewritten";
    EXPECT_EQ(q[1][colYearSum], QStringLiteral("10,34"));
}

TEST_F(FAssGrid, ResidualFromTheRevaluationWhenThereIsOne)
{
    // The total is taken from the second amount when that is a number other than zero, 800 - 100 =
    // 700, and otherwise from the first, 1000 - 100 = 900. An empty, zero or unreadable second
    // amount falls back to the first.
    const int64_t total = RunCompany::money(100);
    EXPECT_EQ(ResidualValue(QStringLiteral("1000,00"), QString(), total), RunCompany::money(900));
    EXPECT_EQ(ResidualValue(QStringLiteral("1000,00"), QStringLiteral("0"), total), RunCompany::money(900));
    EXPECT_EQ(ResidualValue(QStringLiteral("1000,00"), QStringLiteral("800"), total), RunCompany::money(700));
    EXPECT_EQ(ResidualValue(QStringLiteral("1000,00"), QStringLiteral("x"), total), RunCompany::money(900));
    // There is no result when neither amount can be used. In the next case the unreadable first
    // amount does no harm, since the second one replaces it.
    EXPECT_EQ(ResidualValue(QStringLiteral("x"), QString(), total), std::nullopt);
    EXPECT_EQ(ResidualValue(QStringLiteral("x"), QStringLiteral("800"), total), RunCompany::money(700));
}

TEST_F(FAssGrid, CellMonthEndFollowsTheRowAndTheColumn)
{
    // The row counts quarters from the start's quarter and the column picks the month. From
    // November 2024, row 0 begins with October, so row 4 is Q4 2025 and its second month ends on
    // 20251130. The quarter column stands for the quarter's last month.
    const struct {
        int Row, Col;
        int32_t End;
    } cases[] = {{0, colAmount1, 20241031}, {0, colAmount3, 20241231}, {1, colAmount1, 20250131},
                 {1, colAmount2, 20250228}, {4, colAmount2, 20251130}, {1, colQuarter, 20250331}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Row << "/" << c.Col);
        EXPECT_EQ(cellMonthEnd(20241115, c.Row, c.Col), c.End);
    }
    // Row 1 after a December 2023 start is Q1 2024, and its second month is the February of a leap
    // year.
    EXPECT_EQ(cellMonthEnd(20231201, 1, colAmount2), 20240229);
}

TEST_F(FAssGrid, RowsOfTheFormulaCarryTheCellsAndRunningTotals)
{
    Grid g = FillDepreciationGrid(20240215, 20240930, TfalnCollection(), false);
    g[0][colAmount1] = QStringLiteral("1");
    g[0][colAmount3] = QStringLiteral("2");
    // Text that is not a number counts as 0 here and does not stop the reading, so this row's sum
    // is 0. Refusing such a cell is left to firstRefusedCell.
    g[1][colAmount2] = QStringLiteral("x");
    g[2][colAmount1] = QStringLiteral("4");
    const auto rows = GridToDepreciationRows(g, 20240215, false);
    ASSERT_EQ(rows->Count(), 3);
    // The row begins with January although the start is in February, as in the grid itself.
    EXPECT_EQ(rows->At(0)->Line.Q[0].Month, 1);
    EXPECT_EQ(rows->At(0)->Line.Q[0].Year, 2024);
    EXPECT_EQ(rows->At(0)->Line.Q[2].Depreciation, RunCompany::money(2));
    EXPECT_EQ(rows->At(0)->Line.QSume, RunCompany::money(3));
    EXPECT_EQ(rows->At(1)->Line.QSume, 0);
    // Total runs on from row to row: 3 after the first, still 3 after the second, and 3 + 4 = 7
    // here.
    EXPECT_EQ(rows->At(2)->Line.Total, RunCompany::money(7));
    g[1][colQuarter] = QStringLiteral("9");
    // In quarterly mode the row's sum comes from the quarter cell, and the month amounts stay 0
    // even where the grid still holds text in them, as in row 0.
    EXPECT_EQ(GridToDepreciationRows(g, 20240215, true)->At(1)->Line.QSume, RunCompany::money(9));
    EXPECT_EQ(GridToDepreciationRows(g, 20240215, true)->At(0)->Line.Q[0].Depreciation, 0);
}

TEST_F(FAssGrid, SaveRefusesANonNumberAndANegativeAmountInTheEditedCells)
{
    Grid g = FillDepreciationGrid(20240101, 20241231, TfalnCollection(), false);
    // Empty cells are accepted, so a grid just built without lines can be saved.
    EXPECT_EQ(firstRefusedCell(g, false), std::nullopt);
    // Two cells are bad, and the one in the earlier row is reported. The spaces around the number
    // are dropped both for the check and for the text handed back.
    g[1][colAmount2] = QStringLiteral(" -1,00 ");
    g[2][colAmount1] = QStringLiteral("12a");
    auto refused = firstRefusedCell(g, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Row, 1);
    EXPECT_EQ(refused->Col, colAmount2);
    EXPECT_EQ(refused->Error, 1102);
    EXPECT_EQ(refused->Text, QStringLiteral("-1,00"));
    // With the negative amount cleared, the same search goes on to the next bad cell, which has a
    // different error number because its text is no number at all.
    g[1][colAmount2].clear();
    refused = firstRefusedCell(g, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Error, 106);
    EXPECT_EQ(refused->Text, QStringLiteral("12a"));
    // Quarterly mode reads only the quarter cells.
    EXPECT_EQ(firstRefusedCell(g, true), std::nullopt);
    // The month cell with 12a is still in the grid, so the error found here can come only from the
    // quarter cell.
    g[0][colQuarter] = QStringLiteral("-3");
    EXPECT_EQ(firstRefusedCell(g, true)->Error, 1102);
}

TEST_F(FAssGrid, LinesOfEveryMonthOrOfEveryQuarter)
{
    // Eight rows: 24 monthly lines, the empty cells as 0.
    Grid g = FillDepreciationGrid(20240515, 20260331, TfalnCollection(), false);
    g[0][colAmount1] = QStringLiteral("5,00");
    g[0][colLink1] = QStringLiteral("31");
    // A link that is not a number is saved as TransNo 0, the same as an empty one.
    g[0][colLink2] = QStringLiteral("x");
    g[7][colAmount3] = QStringLiteral("7,50");
    const auto lines = GetDataLines(g, 20240515, gridCode("IT-1"), false);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0].Year, 2024);
    EXPECT_EQ(lines[0].Month, 4) << "the first row's month before the start belongs to it";
    EXPECT_EQ(lines[0].Depreciation, RunCompany::money(5));
    EXPECT_EQ(lines[0].TransNo, 31);
    EXPECT_EQ(lines[1].TransNo, 0);
    EXPECT_EQ(lines[1].Depreciation, 0);
    EXPECT_EQ(lines[23].Year, 2026);
    EXPECT_EQ(lines[23].Month, 3);
    EXPECT_EQ(lines[23].Depreciation, RunCompany::money(7.5));
    for (const auto& l : lines) {
        // The number stays 0 in the lines made here, since the file numbers a line when it is
        // inserted.
        EXPECT_EQ(l.No, 0);
        EXPECT_EQ(l.Code.raw(), "IT-1");
    }

    g[1][colQuarter] = QStringLiteral("30");
    // In quarterly mode the line's TransNo is read from the link cell of the quarter's third
    // month.
    g[1][colLink3] = QStringLiteral("12");
    const auto quarters = GetDataLines(g, 20240515, gridCode("IT-1"), true);
    ASSERT_EQ(quarters.size(), 8u);
    // Month is the quarter times 300, so Q2 gives 600. Row 3 is Q1 of the next year and gives 300.
    EXPECT_EQ(quarters[0].Month, 600);
    EXPECT_EQ(quarters[1].Year, 2024);
    EXPECT_EQ(quarters[1].Month, 900);
    EXPECT_EQ(quarters[1].Depreciation, RunCompany::money(30));
    EXPECT_EQ(quarters[1].TransNo, 12);
    EXPECT_EQ(quarters[3].Year, 2025);
    EXPECT_EQ(quarters[3].Month, 300);
}

}  // namespace
