// The rows the monthly run builds from an asset's stored lines: which entry or quarter amount
// each kind of line fills, the lines passed over, the reading over the file, and a quarterly
// formula over B12 run twice for one quarter.
#include "assets/FAssStoredRows.h"

#include "assets/FAssDepreciation.h"
#include "support/AssetFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::monthLine;
using vxtest::quarterLine;
using vxtest::RunCompany;

// Each row as its three month amounts and its quarter amount (units).
using RowAmounts = std::vector<std::array<double, 4>>;
RowAmounts amountsOf(const TfaLineCollection& aRows)
{
    RowAmounts out;
    for (const fa_line_class_type* row : aRows) {
        std::array<double, 4> a{};
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] = double(row->Line.Q[i].Depreciation) / 10000;
        a[3] = double(row->Line.QSume) / 10000;
        out.push_back(a);
    }
    return out;
}

TEST(FAssRowsFromLines, AQuarterlyLineFillsTheQuarterAndAMonthlyLineItsMonth)
{
    // Start 10 May 2024, run 30 September: rows Q2 and Q3 of 2024.
    const auto rows = DepreciationRowsFromLines(20240510, 20240930,
                                                {monthLine("A", 2024, 4, 1), monthLine("A", 2024, 5, 2),
                                                 monthLine("A", 2024, 8, 4), quarterLine("A", 2024, 2, 30)});
    EXPECT_EQ(amountsOf(*rows), (RowAmounts{{1, 2, 0, 30}, {0, 4, 0, 0}}));
    // The quarterly line sits in the third month: June, with its year and month 1..12.
    const auto& june = rows->At(0)->Line.Q[2];
    EXPECT_EQ(june.Year, 2024);
    EXPECT_EQ(june.Month, 6);
    EXPECT_EQ(june.Depreciation, 0);
    // A monthly line comes in whole.
    EXPECT_EQ(rows->At(1)->Line.Q[1].Code.raw(), "A");
}

TEST(FAssRowsFromLines, LinesOutsideTheRowsArePassedOver)
{
    const auto rows = DepreciationRowsFromLines(20240510, 20240930,
                                                {quarterLine("A", 2023, 4, 90), monthLine("A", 2024, 3, 90),
                                                 monthLine("A", 2024, 6, 6), monthLine("A", 2024, 10, 90),
                                                 quarterLine("A", 2024, 4, 90), monthLine("A", 2025, 1, 90),
                                                 quarterLine("A", 2025, 3, 90)});
    EXPECT_EQ(amountsOf(*rows), (RowAmounts{{0, 0, 6, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(DepreciationRowsFromLines(20240510, 20240331, {monthLine("A", 2024, 5, 1)})->Count(), 0);
    EXPECT_EQ(DepreciationRowsFromLines(20240510, 20240531, {})->Count(), 1);
    // A damaged month belongs to no row.
    EXPECT_EQ(amountsOf(*DepreciationRowsFromLines(20240510, 20240630, {monthLine("A", 2024, 0, 9),
                                                                         monthLine("A", 2024, 13, 9),
                                                                         monthLine("A", 2024, 5, 1)})),
              (RowAmounts{{0, 1, 0, 0}}));
}

TEST(FAssRowsFromLines, RegressQuarterLinesOfTheYearAfterLaterMonthsStillCount)
{
    // The card writes a line for every month of the schedule; in the line key a year's
    // quarterly lines come after all its months, so the months past the run's quarter must
    // not end the reading before them.
    std::vector<fixed_assets_line_record_type> lines;
    for (uint16_t month = 1; month <= 12; ++month)
        lines.push_back(monthLine("A", 2024, month, 0));
    lines.push_back(quarterLine("A", 2024, 1, 10));
    lines.push_back(quarterLine("A", 2024, 2, 20));
    const auto rows = DepreciationRowsFromLines(20240115, 20240930, lines);
    EXPECT_EQ(amountsOf(*rows), (RowAmounts{{0, 0, 0, 10}, {0, 0, 0, 20}, {0, 0, 0, 0}}));
    EXPECT_EQ(SumDepreciationBefore(2024 * 12 + 9, rows.get(), true), RunCompany::money(30));
}

TEST(FAssRowsFromLines, RegressAQuarterlyLineKeepsTheMonthlyAmountOfItsThirdMonth)
{
    // Both kinds in one quarter: monthly mode still reads September's own amount.
    const auto rows = DepreciationRowsFromLines(20240701, 20241031,
                                                {monthLine("A", 2024, 7, 1), monthLine("A", 2024, 9, 4),
                                                 quarterLine("A", 2024, 3, 30)});
    EXPECT_EQ(amountsOf(*rows), (RowAmounts{{1, 0, 4, 30}, {0, 0, 0, 0}}));
    EXPECT_EQ(SumDepreciationBefore(2024 * 12 + 10, rows.get(), false), RunCompany::money(5));
    EXPECT_EQ(SumDepreciationBefore(2024 * 12 + 10, rows.get(), true), RunCompany::money(30));
}

class FAssStoredRows : public vxtest::RunCompanyTest {
protected:
    vxtest::AssetFiles assets{*this};
};

TEST_F(FAssStoredRows, AnAssetsRowsComeFromItsOwnLinesInTheFile)
{
    const auto card = assets.addCard({.Code = "A1", .StartDate = 20240210, .EndDate = 20261231, .StartValue = 1200});
    assets.addCard({.Code = "A10", .StartDate = 20240210, .EndDate = 20261231});
    assets.addMonthLine("A1", 2024, 3, 5);
    assets.addMonthLine("A1", 2024, 2, 3);
    assets.addQuarterLine("A1", 2024, 1, 40);
    assets.addMonthLine("A10", 2024, 4, 900);
    assets.addMonthLine("A", 2024, 4, 900);
    assets.addMonthLine("A1", 2024, 4, 7);

    const auto rows = StoredDepreciationRows(file(dbFALN), card, 20240630);
    EXPECT_EQ(amountsOf(*rows), (RowAmounts{{0, 3, 5, 40}, {7, 0, 0, 0}}));
    EXPECT_EQ(StoredAssetLines(file(dbFALN), card.Code).size(), 4u);
}

TEST_F(FAssStoredRows, AQuarterlyFormulaOverB12GivesOneAmountOnARepeatedRun)
{
    assets.setPeriodFlag(1);
    assets.addFormula("TIES", {"(B10-B12)/10"});
    const auto card = assets.addCard({.Code = "IT-7", .StartDate = 20240115, .EndDate = 20281231,
                                      .StartValue = 1200, .FormulaCode = "TIES"});
    // The card's monthly lines of the whole year, and the run's lines of the first two quarters.
    for (uint16_t month = 1; month <= 12; ++month)
        assets.addMonthLine("IT-7", 2024, month, 0);
    assets.addQuarterLine("IT-7", 2024, 1, 100);
    assets.addQuarterLine("IT-7", 2024, 2, 100);

    deduction_formula_string_array_type formula;
    assets.formula("TIES", formula);
    const auto amountOn = [&](int32_t aRunDate) {
        const auto rows = StoredDepreciationRows(file(dbFALN), card, aRunDate);
        return EvaluateDepreciationFormula(CardDepreciationInputs(card, aRunDate), rows.get(), formula);
    };
    // 1200.00 less the two quarters' 200.00, a tenth of it.
    const int64_t first = amountOn(20240930);
    EXPECT_EQ(first, RunCompany::money(100));
    assets.addQuarterLine("IT-7", 2024, 3, double(first) / 10000);
    EXPECT_EQ(amountOn(20240930), first);
    // The next quarter counts the third one.
    EXPECT_EQ(amountOn(20241231), RunCompany::money(90));
}

}  // namespace
