/*
 * Checks how dates map to numbered periods, which dates bound a period and whether a date may take
 * entries. The tests build a record with periods() from one or two years of month lists, change a
 * status or a count where the case needs it, and query it through the vx:: functions that take the
 * record. The last test goes through functions without a record argument, which read the globals
 * PeriodDates and DefaultAuthorize. Dates are integers such as 20240315, and period numbers start
 * at 1 and run on from one year into the next.
 */
#include "data/Gnrl_Utl.h"

#include "data/Gnrl_Dat.h"
#include "support/PeriodFixture.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vxtest::Period;
using vxtest::monthsOf;
using vxtest::periods;

// A year of ten periods: January to August monthly, then two of two months.
std::vector<Period> tenPeriodsOf(int aYear)
{
    // An entry is given by its last day. For 2024 the two added entries are 20240000 + 1031 =
    // 20241031 and 20241231, so period 9 covers September and October.
    std::vector<Period> p = monthsOf(aYear);
    p.resize(8);
    p.push_back({aYear * 10000 + 1031});
    p.push_back({aYear * 10000 + 1231});
    return p;
}

// The defaulted comparison lets one EXPECT_EQ check both ends of a period at once.
struct Bounds {
    int32_t begin, end;
    bool operator==(const Bounds&) const = default;
};

Bounds boundsOf(const period_dates_record_type& p, uint8_t n)
{
    // Starting from -1 tells outputs that were left untouched from the 0, 0 that periodBounds
    // writes for a number outside the record.
    Bounds b{-1, -1};
    vx::periodBounds(p, n, b.begin, b.end);
    return b;
}

}  // namespace

TEST(Gnrl_Utl, MonthlyPeriodsOfOneYear)
{
    const auto p = periods(20240101, {monthsOf(2024)});
    EXPECT_EQ(vx::periodOfDate(p, 20240131), 1);
    EXPECT_EQ(vx::periodOfDate(p, 20240201), 2);
    EXPECT_EQ(vx::periodOfDate(p, 20240229), 2);
    EXPECT_EQ(vx::periodOfDate(p, 20241231), 12);
    EXPECT_EQ(vx::periodOfDate(p, 20231231), 0);
    EXPECT_EQ(vx::periodOfDate(p, 20250101), 0);
    // Index 0 is the first year, so a date outside the record is marked by NoPeriodYear, while
    // periodOfDate can use 0.
    EXPECT_EQ(vx::periodYearIndex(p, 20231231), NoPeriodYear);
    EXPECT_EQ(boundsOf(p, 0), (Bounds{0, 0}));
    EXPECT_EQ(boundsOf(p, 1), (Bounds{20240101, 20240131}));
    EXPECT_EQ(boundsOf(p, 3), (Bounds{20240301, 20240331}));
    EXPECT_EQ(boundsOf(p, 13), (Bounds{0, 0}));
}

TEST(Gnrl_Utl, TwoYearsOfTwelvePeriods)
{
    const auto p = periods(20230101, {monthsOf(2023), monthsOf(2024)});
    // The 12 periods of 2023 come first, so March 2024 is 12 + 3 = 15.
    EXPECT_EQ(vx::periodOfDate(p, 20240315), 15);
    EXPECT_EQ(vx::periodYearIndex(p, 20240315), 1);
    EXPECT_EQ(vx::periodYearIndex(p, 20231231), 0);
    EXPECT_EQ(boundsOf(p, 13), (Bounds{20240101, 20240131}));
    EXPECT_EQ(boundsOf(p, 24), (Bounds{20241201, 20241231}));
}

// A year of ten periods followed by one of twelve: every routine numbers the second
// year's periods 11 to 22.
TEST(Gnrl_Utl, ShortYearBeforeAFullOneIsNumberedTheSameEverywhere)
{
    auto second = monthsOf(2025);
    second[2].status = psFINISHED;  // March 2025, period 13
    const auto p = periods(20240101, {tenPeriodsOf(2024), second});
    EXPECT_EQ(vx::periodCount(p), 22);
    EXPECT_EQ(vx::periodOfDate(p, 20241115), 10);
    EXPECT_EQ(vx::periodOfDate(p, 20250101), 11);
    EXPECT_EQ(vx::periodOfDate(p, 20250315), 13);
    EXPECT_EQ(vx::periodOfDate(p, 20251231), 22);
    EXPECT_EQ(vx::periodYearIndex(p, 20250101), 1);
    EXPECT_EQ(vx::periodYearIndex(p, 20241231), 0);
    EXPECT_EQ(boundsOf(p, 9), (Bounds{20240901, 20241031}));
    EXPECT_EQ(boundsOf(p, 10), (Bounds{20241101, 20241231}));
    EXPECT_EQ(boundsOf(p, 11), (Bounds{20250101, 20250131}));
    EXPECT_EQ(boundsOf(p, 13), (Bounds{20250301, 20250331}));
    EXPECT_EQ(boundsOf(p, 22), (Bounds{20251201, 20251231}));
    EXPECT_EQ(boundsOf(p, 23), (Bounds{0, 0}));
    // Here both the year and the period within it count from 0: 10 periods of the first year + 0 +
    // 1 = 11. Index 10 in the first year is one past its last period, hence 0 below.
    EXPECT_EQ(vx::periodNumber(p, 1, 0), 11);
    EXPECT_EQ(vx::periodNumber(p, 0, 10), 0);

    TPeriodRange range;
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20250315, range));  // its own status, not entry 13 of the flat list
    EXPECT_TRUE(vx::isOpenPeriodDate(p, false, 20250115, range));
    // No period is active, so the range spans both years; the finished March 2025 inside it does
    // not narrow it.
    EXPECT_EQ(range.First, 20240101);
    EXPECT_EQ(range.Last, 20251231);
}

TEST(Gnrl_Utl, EntriesAreRefusedInFinishedAndOutsidePeriods)
{
    auto months = monthsOf(2024);
    months[2].status = psFINISHED;
    const auto p = periods(20240101, {months});
    TPeriodRange range;
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20240315, range));
    // With the flag set, the finished status no longer refuses the date.
    EXPECT_TRUE(vx::isOpenPeriodDate(p, true, 20240315, range));
    EXPECT_TRUE(vx::isOpenPeriodDate(p, false, 20240415, range));

    // Emptied so that the dates read after the refusal must come from that call and not from the
    // ones before.
    range = {};
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20250105, range));
    EXPECT_EQ(range.First, 20240101);
    EXPECT_EQ(range.Last, 20241231);
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20231231, range));
}

TEST(Gnrl_Utl, WhileAPeriodIsActiveOnlyActivePeriodsTakeEntries)
{
    auto months = monthsOf(2024);
    months[4].status = psACTIVE;
    months[7].status = psNEXT_YEAR;
    const auto p = periods(20240101, {months});
    TPeriodRange range;
    EXPECT_TRUE(vx::isOpenPeriodDate(p, false, 20240510, range));
    // An accepted date leaves Last at the end of the year. After the refusal of July, Last is
    // 20240531, the end of the active May.
    EXPECT_EQ(range.Last, 20241231);
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20240710, range));
    EXPECT_EQ(range.First, 20240101);
    EXPECT_EQ(range.Last, 20240531);
    EXPECT_FALSE(vx::isOpenPeriodDate(p, false, 20240810, range));  // 'm' is not active either
}

TEST(Gnrl_Utl, DamagedCountsStayInsideTheRecord)
{
    auto p = periods(20240101, {monthsOf(2024)});
    // The counts come back as 5 and 12, not as 200 and 90. That makes at most 5 * 12 = 60 entries,
    // so asking for entry 61 gives a null pointer.
    p.NextYears = 200;
    p.YearNPeriods[0] = 90;
    EXPECT_EQ(vx::openYearCount(p), 5);
    EXPECT_EQ(vx::periodsInYear(p, 0), 12);
    EXPECT_EQ(vx::periodOfDate(p, 20241231), 12);
    EXPECT_EQ(vx::periodEntry(p, 61), nullptr);
}

TEST(Gnrl_Utl, SystemEntriesReadTheLoadedRecords)
{
    auto months = monthsOf(2024);
    months[2].status = psFINISHED;
    // Both globals outlive the test, so they are copied here and put back at the end. The checks
    // in between are EXPECT, because a failed ASSERT would return before the restore.
    const period_dates_record_type saved = PeriodDates;
    const QByteArray savedAuthorize = DefaultAuthorize;
    PeriodDates = periods(20240101, {months});
    TPeriodRange range;
    EXPECT_EQ(PeriodOfDate(20240315), 3);
    EXPECT_EQ(PeriodYearIndex(20240315), 0);
    int32_t b = 0, e = 0;
    PeriodBounds(3, b, e);
    EXPECT_EQ(b, 20240301);
    EXPECT_EQ(e, 20240331);
    // This character does the work of the bool argument of vx::isOpenPeriodDate: 'N' refuses the
    // finished March, 'T' lets it through.
    DefaultAuthorize[vx::gnrl::AnyDateAt] = 'N';
    EXPECT_FALSE(IsOpenPeriodDate(20240315, range));
    DefaultAuthorize[vx::gnrl::AnyDateAt] = 'T';
    EXPECT_TRUE(IsOpenPeriodDate(20240315, range));
    PeriodDates = saved;
    DefaultAuthorize = savedAuthorize;
}
