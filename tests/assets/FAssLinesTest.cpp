// The asset register's records and the rows of an asset: the two kinds of line told apart by
// Month, their quarter and month indexes, the keys of the two files on the record manager, the
// use letters, the sorted line list, and the quarter rows an asset's dates give.
#include "assets/FAssLines.h"

#include "data/Data_Utl.h"
#include "data/DocStatus.h"
#include "data/lBtrErr.h"
#include "support/AssetFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::monthLine;
using vxtest::quarterLine;

// A quarterly line of Month 900 counts as month 9, so its index is 2024 x 12 + 8 = 24296, and
// 24296 div 3 = 8098. July's 24294 gives 8098 too, which is how a quarter's line and the lines of
// its months come under one quarter.
TEST(FAssLineKinds, MonthAboveNinetyNineIsAQuarterAndCountsAsItsLastMonth)
{
    // The reports' month index is year x 12 + month - 1; the quarter index its div 3.
    const struct {
        const char* name;
        fixed_assets_line_record_type line;
        bool quarterly;
        int32_t month, monthIndex, quarterIndex;
    } cases[] = {
        {"third quarter 2024", quarterLine("A", 2024, 3, 1), true, 9, 2024 * 12 + 8, (2024 * 12 + 9 - 1) / 3},
        {"first quarter 2024", quarterLine("A", 2024, 1, 1), true, 3, 2024 * 12 + 2, 8096},
        {"fourth quarter 2023", quarterLine("A", 2023, 4, 1), true, 12, 2023 * 12 + 11, 8095},
        {"September 2024", monthLine("A", 2024, 9, 1), false, 9, 2024 * 12 + 8, 8098},
        {"July 2024", monthLine("A", 2024, 7, 1), false, 7, 2024 * 12 + 6, 8098},
        {"June 2024", monthLine("A", 2024, 6, 1), false, 6, 2024 * 12 + 5, 8097},
        {"January 2024", monthLine("A", 2024, 1, 1), false, 1, 2024 * 12, 8096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faQuarterlyLine(c.line), c.quarterly);
        EXPECT_EQ(faLineMonth(c.line), c.month);
        EXPECT_EQ(faLineMonthIndex(c.line), c.monthIndex);
        EXPECT_EQ(faLineQuarterIndex(c.line), c.quarterIndex);
    }
    EXPECT_EQ(quarterLine("A", 2024, 3, 1).Month, 900);
    // Each month leads to the Month value of its quarter's line. August gives (7 div 3 + 1) x 300
    // = 900.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(faQuarterlyMonth(month), ((month - 1) / 3 + 1) * 300) << month;
}

// The rule names the letters that are kept out, so a blank or unknown letter still counts as
// depreciated. A new letter that should stop depreciation has to be added to the rule.
TEST(FAssUseLetters, OnlyNotInUseFinishedAndAcceptedStayOutOfTheRun)
{
    for (char letter : {faUSE_IN_USE, faUSE_MARKED, '\0', 'X'})
        EXPECT_TRUE(IsDepreciatedByRun(letter)) << int(letter);
    for (char letter : {faUSE_NOT_IN_USE, faUSE_FINISHED, faUSE_ACCEPTED})
        EXPECT_FALSE(IsDepreciatedByRun(letter)) << letter;
}

class FAssFiles : public vxtest::RunCompanyTest {
protected:
    // The helper works on this fixture's own company, so what it inserts is what file() and
    // records() read in the tests.
    vxtest::AssetFiles assets{*this};

    // Turns a refused write into its status number, with 0 for a write that went through. Other
    // exceptions are not caught and fail the test.
    int32_t statusOf(const std::function<void()>& aWrite)
    {
        try {
            aWrite();
        } catch (const EBtrieveException& e) {
            return e.ErrorCode();
        }
        return 0;
    }
};

// The Btrieve status for a key value that is already in the file.
constexpr int32_t DuplicateKey = 5;

TEST_F(FAssFiles, LineKeyRefusesASecondLineOfOneAssetYearAndMonth)
{
    // The four accepted lines differ from the first in one part of the key at a time: Month (5
    // against 600), the asset code, and the year. A key that left out any of these parts would
    // refuse one of them.
    assets.addMonthLine("A1", 2024, 5, 10);
    assets.addQuarterLine("A1", 2024, 2, 30);
    assets.addMonthLine("A2", 2024, 5, 10);
    assets.addMonthLine("A1", 2025, 5, 10);
    EXPECT_EQ(statusOf([&] { assets.addMonthLine("A1", 2024, 5, 99); }), DuplicateKey);
    EXPECT_EQ(statusOf([&] { assets.addQuarterLine("A1", 2024, 2, 99); }), DuplicateKey);
    // The code segment folds case as the alternate collating sequence does.
    EXPECT_EQ(statusOf([&] { assets.addMonthLine("a1", 2024, 5, 99); }), DuplicateKey);

    const auto lines = assets.lines("A1");
    // The count shows that the refused lines left nothing behind. The amount of 10 below shows
    // that the 99 did not replace the first line either.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Month, 5);  // the months of a year, then its quarters
    EXPECT_EQ(lines[1].Month, 600);
    EXPECT_EQ(lines[2].Year, 2025);
    EXPECT_EQ(lines[0].Depreciation, vxtest::RunCompany::money(10));
    EXPECT_NE(lines[0].No, lines[1].No);  // numbered by the file
    EXPECT_GT(lines[0].No, 0);
}

TEST_F(FAssFiles, LinesWithoutAJournalEntryStayOutOfTheLinkKey)
{
    // Two lines with TransNo 0 go in side by side, so the uniqueness of the link key does not bind
    // lines without an entry. It does bind 77, even when the second line belongs to another asset.
    assets.addMonthLine("A1", 2024, 1, 10);
    assets.addMonthLine("A1", 2024, 2, 10);
    assets.addMonthLine("A1", 2024, 3, 10, 77);
    EXPECT_EQ(statusOf([&] { assets.addMonthLine("A2", 2024, 3, 10, 77); }), DuplicateKey);

    TVexaBtrieve& f = file(dbFALN);
    // Walking by this key meets only the records that have an entry in it, so one line comes back
    // although the file holds three.
    f.SetKeyNumber(keys::FALN::TransNo);
    std::vector<int32_t> linked;
    for (bool more = f.FirstRecord(); more; more = f.NextRecord())
        linked.push_back(static_cast<const fixed_assets_line_record_type*>(f.Data())->TransNo);
    EXPECT_EQ(linked, std::vector<int32_t>{77});
}

TEST_F(FAssFiles, CardKeysKeepCodesUniqueAndUnlinkedCardsOutOfTheLinkKey)
{
    assets.addCard({"IT-1", 20240115, 20261231});
    assets.addCard({.Code = "IT-2", .StartDate = 20240115, .EndDate = 20261231});
    assets.addCard({.Code = "IT-3", .StartDate = 20240115, .EndDate = 20261231, .TransNo = 12});
    // The control account differs from the first card's, yet the card is refused, because the code
    // alone must be unique.
    EXPECT_EQ(statusOf([&] { assets.addCard({.Code = "IT-1", .StartDate = 20240115, .EndDate = 0,
                                             .ControlAccount = "1210"}); }),
              DuplicateKey);
    // The code is new here, so the refusal comes from TransNo 12, which IT-3 already holds.
    EXPECT_EQ(statusOf([&] { assets.addCard({.Code = "IT-4", .StartDate = 20240115, .EndDate = 0,
                                             .TransNo = 12}); }),
              DuplicateKey);

    TVexaBtrieve& f = file(dbFAHD);
    f.SetKeyNumber(keys::FAHD::TransNo);
    int linked = 0;
    for (bool more = f.FirstRecord(); more; more = f.NextRecord())
        ++linked;
    EXPECT_EQ(linked, 1);
    // IT-1 and IT-2 are in the file but not in the link key. Neither refused card was stored.
    EXPECT_EQ(records(dbFAHD).size(), 3u);
}

TEST_F(FAssFiles, TheTwoThirtyTwoByteTextsAreCountedTexts)
{
    fixed_assets_header_record_type card = vxtest::assetCard({"IT-1", 20240115, 20261231});
    TVexaBtrieve& f = file(dbFAHD);
    const struct {
        uint8_t item;
        const char* text;
    } cases[] = {{7, "UAB Įrankis"}, {11, "Sandėlis, Vilniaus g. 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.item));
        // The text goes into the record by the item's number and is read back the same way, so the
        // trip covers the conversion of the Lithuanian letters in both directions.
        String2Data(QString::fromUtf8(c.text), f, c.item, &card);
        QString shown;
        Data2String(f, &card, c.item, shown);
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(card.PrchSource.text(), QString::fromUtf8("UAB Įrankis"));
    // The text has 23 characters and the stored length is the same, so each letter takes one byte.
    // In UTF-8 the ė alone would need two and the length would be 24.
    EXPECT_EQ(card.Exploitated.Length, 23);
    QString name;
    Data2String(f, &card, 3, name);
    EXPECT_EQ(name, QStringLiteral("Turtas IT-1"));
}

TEST(FAssLineList, SortsByYearThenMonthAsStoredAndFindsByBoth)
{
    // The lines go in out of order, so the order checked below comes from Insert and not from the
    // test data.
    TfalnCollection list;
    for (const auto& l : {quarterLine("A", 2024, 2, 1), monthLine("A", 2025, 1, 1), monthLine("A", 2024, 12, 1),
                          monthLine("A", 2024, 3, 1), monthLine("A", 2023, 7, 1)}) {
        auto item = std::make_unique<fixed_assets_line_class_type>();
        item->Line = l;
        EXPECT_EQ(list.Insert(std::move(item)), nullptr);
    }
    std::vector<std::pair<int, int>> order;
    for (const fixed_assets_line_class_type* item : list)
        order.emplace_back(item->Line.Year, item->Line.Month);
    // The quarterly line stands after December because its stored Month, 600, is compared as a
    // plain number and not as the June it counts as.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2023, 7}, {2024, 3}, {2024, 12}, {2024, 600}, {2025, 1}}));
    EXPECT_EQ(list.IndexOf(2024, 600), 3);
    // A search for June does not find the line of the second quarter. A caller that wants the
    // quarter has to ask for its stored Month, 600.
    EXPECT_EQ(list.IndexOf(2024, 6), -1);
    EXPECT_EQ(list.IndexOf(2023, 7), 0);

    // The twin has another amount but the same year and month. Insert hands back a pointer to tell
    // of the clash, and the list stays at five lines.
    auto twin = std::make_unique<fixed_assets_line_class_type>();
    twin->Line = monthLine("A", 2024, 3, 5);
    EXPECT_NE(list.Insert(std::move(twin)), nullptr);  // one line per year and month
    EXPECT_EQ(list.Count(), 5);
}

std::vector<std::pair<int, int>> monthsOf(const fa_line_class_type& aRow)
{
    std::vector<std::pair<int, int>> months;
    for (const auto& m : aRow.Line.Q)
        months.emplace_back(m.Year, m.Month);
    return months;
}

TEST(FAssRows, EachRowIsOneCalendarQuarterFromTheStartQuarter)
{
    using Months = std::vector<std::pair<int, int>>;
    // The row number is added to the start's quarter and carries over the year's end: from Q2
    // 2024, row 3 is Q1 2025. From Q1 2024, row 36 is nine years later.
    const struct {
        const char* name;
        int32_t start;
        int32_t row;
        Months months;
    } cases[] = {
        {"a May start begins with April", 20240510, 0, {{2024, 4}, {2024, 5}, {2024, 6}}},
        {"the next quarter", 20240510, 1, {{2024, 7}, {2024, 8}, {2024, 9}}},
        {"across the year's end", 20240510, 3, {{2025, 1}, {2025, 2}, {2025, 3}}},
        {"a December start", 20241231, 0, {{2024, 10}, {2024, 11}, {2024, 12}}},
        {"after a December start", 20241231, 1, {{2025, 1}, {2025, 2}, {2025, 3}}},
        {"a January start", 20240101, 0, {{2024, 1}, {2024, 2}, {2024, 3}}},
        {"nine years on", 20240301, 36, {{2033, 1}, {2033, 2}, {2033, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fa_line_class_type row;
        // The row is filled with other values first, so a builder that set the months alone would
        // leave these behind and be noticed.
        row.Line.QSume = 5;
        row.Line.Total = 7;
        row.Line.Q[1].Depreciation = 9;
        BuildDepreciationRow(c.start, c.row, row);
        EXPECT_EQ(monthsOf(row), c.months);
        EXPECT_EQ(row.Line.QSume, 0);  // the whole row is rebuilt
        EXPECT_EQ(row.Line.Total, 0);
        for (const auto& m : row.Line.Q)
            EXPECT_EQ(m.Depreciation, 0);
    }
}

TEST(FAssRows, TheScheduleRunsFromTheStartQuarterToTheEndQuarter)
{
    // The count is the end's quarter less the start's, plus one, and does not go below 0. From Q2
    // 2024 (8097) to Q2 2026 (8105) there are 9 rows. Both 0 and 18991230 count as a missing date
    // on either side.
    const struct {
        const char* name;
        int32_t start, end, rows;
    } cases[] = {
        {"one quarter", 20240510, 20240630, 1},
        {"April is in May's quarter", 20240510, 20240430, 1},
        {"two years and a quarter", 20240510, 20260630, 9},
        {"end in the quarter before", 20240510, 20240331, 0},
        {"end left empty", 20240510, 18991230, 0},
        {"end zero", 20240510, 0, 0},
        {"start left empty", 18991230, 20240630, 0},
        {"start zero", 0, 20240630, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DepreciationRowCount(c.start, c.end), c.rows);
        const auto rows = NewDepreciationRows(c.start, c.end);
        ASSERT_EQ(rows->Count(), c.rows);
        // Without rows there is no first or last one to look at.
        if (c.rows > 0) {
            // Brings the month back to the first of its quarter: for May, (5 - 1) / 3 x 3 + 1 = 4.
            EXPECT_EQ(monthsOf(*rows->At(0)).front().second, (c.start / 100 % 100 - 1) / 3 * 3 + 1);
            // The last row runs to the end of its quarter, even past the end date. An end on
            // 20240430 still gives June, (4 - 1) / 3 x 3 + 3 = 6.
            EXPECT_EQ(monthsOf(*rows->At(c.rows - 1)).back(),
                      std::make_pair(int(c.end / 10000), int((c.end / 100 % 100 - 1) / 3 * 3 + 3)));
        }
    }
}

}  // namespace
