// The depreciation computation: formulas over the asset's input cells and rows (worked out
// by hand from what each cell means), F and the depreciation before the run date in both
// periods, the rounding to cents, the errors and the clean cell table after them, the fixed
// amounts, and the period flag of the settings.
#include "assets/FAssDepreciation.h"

#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/MCParser.h"
#include "data/MyErrors.h"
#include "support/AssetFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::RunCompany;

int64_t money(double units) { return RunCompany::money(units); }

// An asset of 1200.00 from 10 May 2023 to the end of April 2028.
DepreciationInputs assetOn(int32_t aRunDate, bool aQuarterly = false)
{
    DepreciationInputs in;
    in.RunDate = aRunDate;
    in.PrchDate = 20230502;
    in.StartDate = 20230510;
    in.EndDate = 20280430;
    in.StartValue = money(1200);
    in.Revaluation = money(1500);
    in.EndValue = money(100);
    in.FirstSume = money(7);
    in.MonthDepr = money(25);
    in.Quarterly = aQuarterly;
    return in;
}

int64_t evaluate(const DepreciationInputs& aInputs, const TfaLineCollection* aRows, const std::vector<const char*>& aLines)
{
    deduction_formula_string_array_type lines;
    return EvaluateDepreciationFormula(aInputs, aRows, vxtest::formulaLines(lines, aLines));
}

// The rows of the asset above with amounts for the months given (units).
std::unique_ptr<TfaLineCollection> rowsWith(int32_t aLastDate, const std::vector<std::tuple<int, int, double>>& aMonths)
{
    auto rows = NewDepreciationRows(20230510, aLastDate);
    for (const auto& [year, month, amount] : aMonths)
        for (fa_line_class_type* row : *rows)
            for (auto& m : row->Line.Q)
                if (m.Year == year && m.Month == month)
                    m.Depreciation = money(amount);
    return rows;
}

// Quarter amounts of the rows (units), row 0 first.
void setQuarters(TfaLineCollection& aRows, const std::vector<double>& aAmounts)
{
    for (std::size_t r = 0; r < aAmounts.size(); ++r)
        aRows.At(int32_t(r))->Line.QSume = money(aAmounts[r]);
}

bool cellsEmpty()
{
    for (int column = 1; column <= 4; ++column)
        for (int row = 0; row < 32; ++row)
            if (vx::formulaCell(column, row))
                return false;
    return true;
}

TEST(FAssFormula, InputCellsHoldDatesAndMoneyInCents)
{
    const struct {
        const char* formula;
        double cents;
    } cases[] = {
        {"B0", 20240331}, {"B1", 20230502}, {"B2", 20230510}, {"B3", 20280430},
        {"B10", 120000},  {"B11", 150000},  {"B13", 10000},   {"B14", 700},
        {"B15", 2500},    {"A0", 0},        {"A16", 0},       {"B10/60", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {c.formula}), int64_t(c.cents * 100));
    }
    EXPECT_TRUE(cellsEmpty());
}

TEST(FAssFormula, AStartValueOf1200Over60MonthsGives20)
{
    const vx::MoneyDisplayRateScope noRate(0);
    DepreciationInputs in = assetOn(20240331);
    EXPECT_EQ(evaluate(in, nullptr, {"B10/60"}), money(20));
    EXPECT_EQ(RoundMoney(-2, 1, double(evaluate(in, nullptr, {"B10/60"}))), double(money(20)));
}

TEST(FAssFormula, SixteenEmptyLinesGiveZero)
{
    EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {}), 0);
    EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {"", "  ", "\t"}), 0);
}

TEST(FAssFormula, LinesRunInOrderIntoTheirACellsAndTheLastResultCounts)
{
    const DepreciationInputs in = assetOn(20240331);
    // Line 1 a monthly share, line 3 doubles it; line 2 is empty and its A2 stays 0.
    EXPECT_EQ(evaluate(in, nullptr, {"B10/60", "", "A1*2+A2"}), money(40));
    // A later empty line leaves the result of the last non-empty one.
    EXPECT_EQ(evaluate(in, nullptr, {"B14", "A1+B15", " ", ""}), money(32));
    // Blanks and control characters around a line are not part of it.
    EXPECT_EQ(evaluate(in, nullptr, {"  B15\t\r"}), money(25));
    // Line 16 is a line like the others.
    std::vector<const char*> lines(16, "");
    lines[15] = "A15+B14";
    EXPECT_EQ(evaluate(in, nullptr, lines), money(7));
}

TEST(FAssFormula, MonthlyDepreciationBeforeTheRunDateStopsBeforeTheRunMonth)
{
    const auto rows = rowsWith(20240331, {{2023, 12, 4}, {2024, 1, 10}, {2024, 2, 20}, {2024, 3, 40}});
    // Run on the last day of March: December, January and February, not March.
    EXPECT_EQ(evaluate(assetOn(20240331), rows.get(), {"B12"}), money(34));
    // A run date inside a month leaves that month out too.
    EXPECT_EQ(evaluate(assetOn(20240315), rows.get(), {"B12"}), money(34));
    EXPECT_EQ(evaluate(assetOn(20240229), rows.get(), {"B12"}), money(14));
    EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {"B12"}), 0);
}

TEST(FAssFormula, FGivesTheDepreciationBeforeAMonthIndexInCents)
{
    // Amounts in May 2023 (the first month), December 2023 and January 2024.
    const auto rows = rowsWith(20240331, {{2023, 4, 1000}, {2023, 5, 7}, {2023, 12, 25}, {2024, 1, 25}});
    const struct {
        const char* formula;
        double units;
    } cases[] = {
        {"F(24289)", 1032},         // January 2024 = 2024 x 12 + 1: all of 2023 and before
        {"F(24288)", 1007},         // December 2023
        {"F(24288.5)", 1007},       // ties to even: 24288
        {"F(24289.5)", 1057},       // ties to even: 24290
        {"F(24288.6)", 1032},       // nearest: 24289
        {"F(24289.4)", 1032},
        {"F(2024*12+3)/100", 10.57},  // in cents, like the other cells
        {"F(0)", 0},
        {"F(-5)", 0},
        {"F(99999999999)", 1057},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(evaluate(assetOn(20240331), rows.get(), {c.formula}), money(c.units));
    }
    EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {"F(24289)+1"}), money(0.01));
}

TEST(FAssFormula, QuarterlyFLeavesTheQuarterOfItsMonthOut)
{
    // Quarters from Q2 2023 (row 0) to Q3 2024 (row 5).
    auto rows = rowsWith(20240930, {{2024, 9, 999}});
    setQuarters(*rows, {10, 20, 30, 40, 50, 60});
    const struct {
        const char* formula;
        double units;
    } cases[] = {
        {"F(2024*12+7)", 150},  // July 2024: the quarters before the third
        {"F(2024*12+8)", 150},
        {"F(2024*12+9)", 150},  // September
        {"F(2024*12+10)", 210}, // October: the third quarter counts
        {"F(2024*12+6)", 100},  // June: the second quarter does not
        {"F(2024*12+4)", 100},
        {"F(2024*12+3)", 60},
        {"F(2023*12+4)", 0},    // the start quarter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(evaluate(assetOn(20240930, true), rows.get(), {c.formula}), money(c.units));
    }
}

TEST(FAssFormula, QuarterlyDepreciationBeforeTheRunDateCountsOnlyEarlierQuarters)
{
    auto rows = rowsWith(20240930, {});
    setQuarters(*rows, {10, 20, 30, 40, 50, 0});
    const std::vector<const char*> formula = {"(B10-B12)/10"};
    // Run in the third quarter of 2024: 1200.00 less 150.00, a tenth of it.
    const int64_t first = evaluate(assetOn(20240930, true), rows.get(), formula);
    EXPECT_EQ(first, money(105));
    // The run wrote the quarter's line; a repeated run of that quarter sees it in its row.
    rows->At(5)->Line.QSume = first;
    EXPECT_EQ(evaluate(assetOn(20240930, true), rows.get(), formula), first);
    EXPECT_EQ(evaluate(assetOn(20240731, true), rows.get(), formula), first);
    // Monthly mode reads the months and ignores the quarter amounts.
    EXPECT_EQ(evaluate(assetOn(20240930, false), rows.get(), formula), money(120));
}

TEST(FAssFormula, ResultsAreMoneyToTheNearestUnitAndCallersRoundHalvesToEven)
{
    const vx::MoneyDisplayRateScope noRate(0);  // books shown in their own currency
    const struct {
        const char* formula;
        int64_t amount;  // money
        double cents;    // RoundMoney(-2, 1), money
    } cases[] = {
        {"1234.5", 123450, 123400},     // 12.345 -> 12.34
        {"1235.5", 123550, 123600},     // 12.355 -> 12.36
        {"1234.567", 123457, 123500},   // money to the nearest unit first
        {"-1234.5", -123450, -123400},
        {"2000", 200000, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const int64_t amount = evaluate(assetOn(20240331), nullptr, {c.formula});
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(RoundMoney(-2, 1, double(amount)), c.cents);
    }
}

TEST(FAssFormula, ACellTheComputationDoesNotSetIsAValueError)
{
    for (const char* formula : {"B4", "B5", "B9", "B16", "A17", "A31", "C0", "D31", "B10+C5"}) {
        SCOPED_TRACE(formula);
        try {
            evaluate(assetOn(20240331), nullptr, {"B10", formula});
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1034);
            EXPECT_EQ(e.message(), QStringLiteral("Matematinė klaida skaičiuojant %1.").arg(QLatin1String(formula)));
        }
        EXPECT_TRUE(cellsEmpty());
        // The next computation starts from a clean table and F from no rows.
        EXPECT_EQ(evaluate(assetOn(20240331), nullptr, {"B10/60+F(99999)"}), money(20));
        EXPECT_EQ(DepreciationBeforeCallback(99999), 0);
    }
}

TEST(FAssFormula, SyntaxAndDivisionErrorsStopTheComputationWithTheirMessages)
{
    const struct {
        const char* formula;
        int code;
        const char* message;
    } cases[] = {
        {"B10/", 1033, "Klaidinga išraiška B10/."},
        {"(B10", 1033, "Klaidinga išraiška (B10."},
        {"B10/A0", 1034, "Matematinė klaida skaičiuojant B10/A0."},
        // A result beyond the money type.
        {"99999999999999999*99999", 1034, "Matematinė klaida skaičiuojant 99999999999999999*99999."},
    };
    const auto rows = rowsWith(20240331, {{2024, 1, 10}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        try {
            evaluate(assetOn(20240331), rows.get(), {"B10", "F(24289)", c.formula});
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(cellsEmpty());
        EXPECT_EQ(DepreciationBeforeCallback(99999), 0);
    }
}

TEST(FAssFixedAmount, FirstMonthThenEveryLaterMonthThenNothingAfterTheEnd)
{
    const struct {
        const char* name;
        int32_t start, end, run;
        double units;
    } cases[] = {
        {"the start month", 20240510, 20260430, 20240531, 7},
        {"a day of the start month", 20240510, 20260430, 20240515, 7},
        {"the next month", 20240510, 20260430, 20240630, 25},
        {"its first day", 20240510, 20260430, 20240601, 25},
        {"the end month", 20240510, 20260430, 20260430, 25},
        {"after the end", 20240510, 20260430, 20260501, 0},
        {"a December start", 20241203, 20260430, 20241231, 7},
        {"the January after it", 20241203, 20260430, 20250131, 25},
        {"no end date", 20240510, 18991230, 20240531, 0},
        {"end zero", 20240510, 0, 20240531, 0},
    };
    for (bool quarterly : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quarterly ? ", quarterly" : ", monthly"));
            DepreciationInputs in = assetOn(c.run, quarterly);
            in.StartDate = c.start;
            in.EndDate = c.end;
            EXPECT_EQ(FixedDepreciation(in), money(c.units));
        }
    }
}

class FAssPeriod : public vxtest::RunCompanyTest {
protected:
    vxtest::AssetFiles assets{*this};
};

TEST_F(FAssPeriod, AnyNonZeroFlagOfTheSettingsIsQuarterly)
{
    const auto card = vxtest::assetCard({.Code = "IT-1", .StartDate = 20240510, .EndDate = 20260430,
                                         .StartValue = 1200, .FirstSume = 7, .MonthDepr = 25});
    for (const auto& [flag, quarterly] : {std::pair{0, false}, {1, true}, {2, true}, {255, true}}) {
        SCOPED_TRACE(flag);
        assets.setPeriodFlag(uint8_t(flag));
        EXPECT_EQ(QuarterlyDepreciation(), quarterly);
        const DepreciationInputs in = CardDepreciationInputs(card, 20240630);
        EXPECT_EQ(in.Quarterly, quarterly);
        EXPECT_EQ(in.RunDate, 20240630);
        EXPECT_EQ(in.StartDate, 20240510);
        EXPECT_EQ(in.PrchDate, 20240510);
        EXPECT_EQ(in.StartValue, money(1200));
        EXPECT_EQ(in.MonthDepr, money(25));
        EXPECT_EQ(FixedDepreciation(in), money(25));
    }
}

}  // namespace
