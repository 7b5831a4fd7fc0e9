/*
 * Checks date and time functions that work on dates held as yyyymmdd numbers and times held as
 * seconds of the day. The cases go from calendar rules and day numbers through date arithmetic and
 * the century rule to writing and reading texts. The picture and pivot come from a settings source
 * shared by the whole program, which DateSettingsScope replaces for one block; tests without a
 * scope use the defaults. FixedClock does the same for the current time.
 */
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

namespace {

// Pins the company's date picture and century pivot for one test.
class DateSettingsScope {
public:
    // With the pivot 80, two-digit years from 80 to 99 fall in the 1900s and those from 00 to 79
    // in the 2000s.
    explicit DateSettingsScope(const QByteArray& aPicture, uint16_t aPivot = 80)
    {
        // The values are captured by copy, because the source is called after this constructor has
        // returned.
        vx::setDateSettingsSource([=] { return vx::DateSettings{aPicture, aPivot}; });
    }
    // Sets an empty source instead of the previous one, so scopes must not be nested: the end of
    // an inner one would also drop the outer one's settings.
    ~DateSettingsScope() { vx::setDateSettingsSource({}); }
};

TEST(DUtils, LeapYears)
{
    for (int y : {1600, 2000, 2400, 2024, 1996})
        EXPECT_TRUE(LeapYear(uint16_t(y))) << y;
    // 4000 is divisible by 400 and still no leap year here. It also lies just past the last
    // accepted year, 3999.
    for (int y : {1700, 1900, 4000, 2023, 2100})
        EXPECT_FALSE(LeapYear(uint16_t(y))) << y;
}

TEST(DUtils, DaysInMonthAndValidity)
{
    // A month outside 1 to 12 has 0 days, so a loop or check over its days accepts none. Years
    // below 100 are counted from 1900 without the pivot: 0 means 1900 and gives 28 days, where
    // 2000 would give 29.
    EXPECT_EQ(DaysInMonthOf(0, 2024), 0);
    EXPECT_EQ(DaysInMonthOf(13, 2024), 0);
    EXPECT_EQ(DaysInMonthOf(2, 2024), 29);
    EXPECT_EQ(DaysInMonthOf(2, 0), 28);   // 1900
    EXPECT_EQ(DaysInMonthOf(2, 96), 29);  // 1996
    EXPECT_EQ(DaysInMonthOf(11, 2024), 30);
    EXPECT_EQ(DaysInMonthOf(12, 2024), 31);
    EXPECT_TRUE(ValidDMY(31, 12, 3999));
    EXPECT_FALSE(ValidDMY(1, 1, 4000));
    EXPECT_FALSE(ValidDMY(31, 12, 1599));
    EXPECT_FALSE(ValidDMY(0, 1, 2024));
    EXPECT_TRUE(ValidDMY(5, 1, 24));  // 1924
}

TEST(DUtils, DayNumbers)
{
    struct Case {
        int d, m, y;
        int32_t julian;
    };
    // Day 0 is 1 January 1600. That year is a leap year, so 1 March is 31 + 29 = 60 and the next 1
    // January is 366.
    const Case cases[] = {
        {1, 1, 1600, 0},  {29, 2, 1600, 59}, {1, 3, 1600, 60},   {1, 1, 1601, 366},
        {1, 1, 1599, BadDate}, {29, 2, 2023, BadDate}, {31, 4, 2024, BadDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(DMY2Julian(c.d, c.m, c.y), c.julian);
    }
    // The outputs start at 9 to show that a bad day number sets all three to zero and doesn't
    // leave them as they were.
    int d = 9, m = 9, y = 9;
    Julian2DMY(BadDate, d, m, y);
    EXPECT_EQ(d + m + y, 0);
}

TEST(DUtils, DayNumbersRoundTripOverTheWholeRange)
{
    // Counts up by one for each calendar day, so a gap or a repeated number anywhere in the 2400
    // years shows at once. The assertions stop at the first wrong day, as later ones would fail in
    // their hundreds of thousands.
    int32_t expected = 0;
    for (int y = 1600; y <= 3999; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonthOf(m, y); ++d) {
                const int32_t j = DMY2Julian(d, m, y);
                ASSERT_EQ(j, expected) << y << '-' << m << '-' << d;
                int rd = 0, rm = 0, ry = 0;
                Julian2DMY(j, rd, rm, ry);
                ASSERT_TRUE(rd == d && rm == m && ry == y) << y << '-' << m << '-' << d;
                ++expected;
            }
}

TEST(DUtils, AddingCarriesTheDaysAbove28)
{
    struct Case {
        const char* name;
        int32_t date;
        int days, months, years;
        int32_t result;
    };
    // Days above 28 are set aside, the month or year is moved, and they are then added back. 31
    // January 2024 becomes 28 February plus 3 days, which is 2 March; in 2023 it is 3 March. 29
    // February 2024 plus a year is 28 February 2025 plus 1 day, so 1 March. No date and an
    // impossible date both give 0.
    const Case cases[] = {
        {"Jan 31 + 1 month, leap year", 20240131, 0, 1, 0, 20240302},
        {"Jan 31 + 1 month", 20230131, 0, 1, 0, 20230303},
        {"mid-month", 20240115, 0, 1, 0, 20240215},
        {"Feb 29 + 1 year", 20240229, 0, 0, 1, 20250301},
        {"no date + 1 day", 0, 1, 0, 0, 0},
        {"one day", 20231231, 1, 0, 0, 20240101},
        {"back a month over the year", 20240115, 0, -1, 0, 20231215},
        {"back 13 months", 20240315, 0, -13, 0, 20230215},
        {"forward 14 months", 20241115, 0, 14, 0, 20260115},
        {"two-digit year through the century rule", 240105, 0, 1, 0, 20240205},
        {"impossible date", 20230229, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IncIntDate(c.date, c.days, c.months, c.years), c.result);
    }
}

TEST(DUtils, CenturyRule)
{
    struct Case {
        int32_t date;
        uint16_t pivot;
        int32_t day, month, year;
    };
    // The pivot itself belongs to the 1900s: 80 gives 1980 and 79 gives 2079. With the pivot 0,
    // year 24 becomes 1924. A four-digit year is left alone, and a zero date gives year 2000 with
    // day and month 0 under both pivots tried.
    const Case cases[] = {
        {240105, 80, 5, 1, 2024}, {850105, 80, 5, 1, 1985}, {790105, 80, 5, 1, 2079},
        {800105, 80, 5, 1, 1980}, {240105, 0, 5, 1, 1924},  {850105, 0, 5, 1, 1985},
        {20240105, 80, 5, 1, 2024}, {0, 0, 0, 0, 2000},     {0, 50, 0, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // Made anew in each pass, so its destructor clears one case's pivot before the next is
        // set.
        DateSettingsScope settings("YY.MM.DD", c.pivot);
        int32_t d = 0, m = 0, y = 0;
        IntDate2DMY(c.date, d, m, y);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(y, c.year);
    }
    uint16_t d = 0, m = 0, y = 0;
    // The raw form skips the century rule and keeps the year as 24.
    IntDate2DMYRaw(240105, d, m, y);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(DMY2IntDate(5, 1, 2024), 20240105);
}

TEST(DUtils, TextsWithTheDefaultPicture)
{
    // The day and month have one digit each, so every text below also shows the zero padding.
    const int32_t d = 20240105;
    EXPECT_EQ(IntDate2Str(d), QStringLiteral("24.01.05"));
    EXPECT_EQ(IntDate2Str4(d), QStringLiteral("2024.01.05"));
    EXPECT_EQ(IntDate2LongStr(d), QStringLiteral("24 m. sausio mėn. 05 d."));
    EXPECT_EQ(IntDate2LongStr4(d), QStringLiteral("2024 m. sausio mėn. 05 d."));
    EXPECT_EQ(IntDate2EnglishStr(d), QStringLiteral("January 05, 2024"));
    EXPECT_EQ(IntDate2YearMonth(d), QStringLiteral("2024.01"));
    EXPECT_EQ(IntDate2DotStr(d), QStringLiteral("2024.01.05"));
    EXPECT_EQ(IntDate2LongStr4(20241231), QStringLiteral("2024 m. gruodžio mėn. 31 d."));
    QString y, m, dd;
    IntDate2YMD4(d, y, m, dd);
    EXPECT_EQ(y + m + dd, QStringLiteral("20240105"));
    // No date still fills all three parts, with two zeros each.
    IntDate2YMD2(0, y, m, dd);
    EXPECT_EQ(y + m + dd, QStringLiteral("000000"));
}

// The files' date form: every digit kept, a short year padded, no date left to the caller.
TEST(DUtils, TheIsoTextGivesEveryDigitOfAnyDate)
{
    EXPECT_EQ(IntDate2IsoStr(20240105), QStringLiteral("2024-01-05"));
    EXPECT_EQ(IntDate2IsoStr(20241231), QStringLiteral("2024-12-31"));
    EXPECT_EQ(IntDate2IsoStr(9991231), QStringLiteral("0999-12-31"));
    EXPECT_EQ(IntDate2IsoStr(0), QStringLiteral("0000-00-00"));
}

TEST(DUtils, TextsOfNoDate)
{
    // The picture differs from the default on purpose: the short texts of no date are the fixed
    // 80.01.01, not 01/01/80. Most four-digit forms give an empty text instead.
    DateSettingsScope settings("DD/MM/YY");
    EXPECT_EQ(IntDate2Str(0), QStringLiteral("80.01.01"));
    EXPECT_EQ(IntDate2Str4(0), QString());
    EXPECT_EQ(IntDate2LongStr(-5), QStringLiteral("80.01.01"));
    EXPECT_EQ(IntDate2LongStr4(0), QString());
    EXPECT_EQ(IntDate2EnglishStr(0), QStringLiteral("80.01.01"));
    // Month 13 is treated as no date, not as an error.
    EXPECT_EQ(IntDate2EnglishStr(20241305), QStringLiteral("80.01.01"));
    EXPECT_EQ(IntDate2YearMonth(0), QString());
    EXPECT_EQ(IntDate2DotStr(0), QString());
    EXPECT_EQ(IntDate2LocaleStr(0), QString());
}

TEST(DUtils, TextsByOtherPictures)
{
    struct Case {
        QByteArray picture;
        QString shortText, longText4, longText;
    };
    // Letter case in a picture doesn't matter. The long text keeps its own order of year, month
    // and day whatever the picture says, but drops the day when the picture has none, as with
    // YY.MM.
    const Case cases[] = {
        {"DD/MM/YY", QStringLiteral("05/01/24"), QStringLiteral("05/01/2024"),
         QStringLiteral("24 m. sausio mėn. 05 d.")},
        {"mm-dd-yy", QStringLiteral("01-05-24"), QStringLiteral("01-05-2024"),
         QStringLiteral("24 m. sausio mėn. 05 d.")},
        {"YY.MM", QStringLiteral("24.01"), QStringLiteral("2024.01"), QStringLiteral("24 m. sausio mėn. ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        DateSettingsScope settings(c.picture);
        EXPECT_EQ(IntDate2Str(20240105), c.shortText);
        EXPECT_EQ(IntDate2Str4(20240105), c.longText4);
        EXPECT_EQ(IntDate2LongStr(20240105), c.longText);
    }
}

// errorPos is 0 when the text was read. The date is compared after failures too, since some of
// them still return a number.
struct ParseCase {
    const char* name;
    QByteArray picture;
    bool shortForm;
    QString text;
    int32_t date;
    int errorPos;
};

TEST(DUtils, ReadingDates)
{
    // Positions of letters leave out the separators: in 2024.01.x5 the x is seventh among
    // 202401x5, and of two letters the last is reported. A day the month doesn't have, such as
    // 2023.02.29, gives position 10 and still returns 20230229, so callers must test the position
    // and not the date. All zeros read as no date without an error, but an empty text gives
    // position 1.
    const ParseCase cases[] = {
        {"day first, four-digit year", "DD/MM/YY", false, QStringLiteral("05/01/2024"), 20240105, 0},
        {"short form, 2000s", "DD/MM/YY", true, QStringLiteral("05/01/24"), 20240105, 0},
        {"short form, 1900s", "DD/MM/YY", true, QStringLiteral("05/01/85"), 19850105, 0},
        {"default picture", "YY.MM.DD", false, QStringLiteral("2024.01.05"), 20240105, 0},
        {"blanks and other separators", "YY.MM.DD", false, QStringLiteral(" 2024-01/05 "), 20240105, 0},
        {"month 13", "YY.MM.DD", false, QStringLiteral("2024.13.01"), 0, 4},
        {"day 32", "YY.MM.DD", false, QStringLiteral("2024.01.32"), 0, 6},
        {"day 00", "YY.MM.DD", false, QStringLiteral("2024.01.00"), 0, 6},
        {"29 February of a common year", "YY.MM.DD", false, QStringLiteral("2023.02.29"), 20230229, 10},
        {"31 April", "YY.MM.DD", false, QStringLiteral("2024.04.31"), 20240431, 10},
        {"letter among the digits", "YY.MM.DD", false, QStringLiteral("2024.01.x5"), 0, 7},
        {"last of two letters", "YY.MM.DD", false, QStringLiteral("a024.01.x5"), 0, 7},
        {"all zeros", "YY.MM.DD", false, QStringLiteral("0000.00.00"), 0, 0},
        {"all zeros, short", "YY.MM.DD", true, QStringLiteral("00.00.00"), 0, 0},
        {"empty", "YY.MM.DD", false, QString(), 0, 1},
        {"short form by the default picture", "YY.MM.DD", true, QStringLiteral("99.12.31"), 19991231, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        DateSettingsScope settings(c.picture);
        // Starts at -1, a value no case expects, so a call that failed to set it would be noticed.
        int errorPos = -1;
        const int32_t date = c.shortForm ? ShortStr2IntDate(c.text, errorPos) : Str2IntDate(c.text, errorPos);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(errorPos, c.errorPos);
    }
}

TEST(DUtils, ReadingDottedDates)
{
    int errorPos = -1;
    EXPECT_EQ(DotStr2IntDate(QStringLiteral("2024.01.05"), errorPos), 20240105);
    EXPECT_EQ(errorPos, 0);
    EXPECT_EQ(DotStr2IntDate(QStringLiteral("2024.01.x5"), errorPos), 0);
    EXPECT_EQ(errorPos, 7);
}

TEST(DUtils, PlatformDates)
{
    vxtest::FixedClock clock(QDate(2015, 1, 1));
    EXPECT_EQ(TodayIntDate(), 20150101);
    // The time of day is dropped: a minute before midnight still belongs to the 29th.
    EXPECT_EQ(DateTime2IntDate(QDateTime(QDate(2024, 2, 29), QTime(23, 59))), 20240229);
    EXPECT_EQ(IntDate2DateTime(20240229), QDate(2024, 2, 29));
    EXPECT_EQ(IntDate2DateTime(240105), QDate(2024, 1, 5));
    // No date gives an invalid QDate quietly, while the impossible date below throws.
    EXPECT_FALSE(IntDate2DateTime(0).isValid());
    try {
        IntDate2DateTime(20230229);
        ADD_FAILURE() << "no error for 2023-02-29";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1037);
        EXPECT_EQ(e.message(), QStringLiteral("Neteisinga data (formatas yyyymmdd): 20230229."));
    }
    // LocaleDateFormat is a global, so it is put back afterwards. The check between is an EXPECT,
    // which carries on after a failure and lets the restore run.
    const QString saved = LocaleDateFormat;
    LocaleDateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(IntDate2LocaleStr(20240105), QStringLiteral("2024-01-05"));
    LocaleDateFormat = saved;
}

// A record's date read as it stands: the year takes no century rule, and what is no day
// of the calendar gives a null date instead of an error.
TEST(DUtils, RecordDatesAsTheyStand)
{
    const struct {
        const char* name;
        int32_t date;
        QDate expected;
    } cases[] = {
        {"a leap day", 20240229, QDate(2024, 2, 29)},
        {"a two-digit year stays year 24", 240105, QDate(24, 1, 5)},
        {"no date", 0, QDate()},
        {"a negative number", -20240105, QDate()},
        {"no such day", 20230229, QDate()},
        {"month 13", 20231301, QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntDate2DateRaw(c.date), c.expected);
        // Only valid dates make the round trip. A null date turns into 0, which would not match
        // inputs such as -20240105.
        if (c.expected.isValid()) {
            EXPECT_EQ(DateTime2IntDate(IntDate2DateRaw(c.date)), c.date);
        }
    }
    EXPECT_EQ(DateTime2IntDate(QDate()), 0);
}

TEST(DUtils, TimeOfDay)
{
    struct Case {
        const char* name;
        QString picture;
        int32_t secs;
        QString text;
    };
    // 9:05 is 32700 seconds; both numbers have one digit, so the cases show zero and blank
    // padding.
    const int32_t at905 = 9 * 3600 + 5 * 60;
    // Small hh and mm pad with zeros, capitals with blanks, and te turns to a 12-hour clock where
    // hours 0 and 12 both show as 12. A number wider than its run keeps its last digits, so 23:45
    // under h:m is 3:5. BadTime leaves blanks with the separators in place.
    const Case cases[] = {
        {"zero padded", QStringLiteral("hh:mm"), at905, QStringLiteral("09:05")},
        {"blank padded", QStringLiteral("HH:MM"), at905, QStringLiteral(" 9: 5")},
        {"seconds", QStringLiteral("hh:mm:ss"), at905 + 7, QStringLiteral("09:05:07")},
        {"pm", QStringLiteral("hh:mm te"), 13 * 3600, QStringLiteral("01:00 pm")},
        {"midnight is 12 am", QStringLiteral("hh:mm te"), 0, QStringLiteral("12:00 am")},
        {"noon is 12 pm", QStringLiteral("hh:mm te"), 12 * 3600, QStringLiteral("12:00 pm")},
        {"no time", QStringLiteral("hh:mm"), BadTime, QStringLiteral("  :  ")},
        {"number wider than its run", QStringLiteral("h:m"), 23 * 3600 + 45 * 60, QStringLiteral("3:5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Time2Str(c.picture, c.secs), c.text);
    }
    uint8_t h = 1, m = 1, s = 1;
    Secs2HMS(BadTime, h, m, s);
    EXPECT_EQ(h + m + s, 0);
    // 86399 is the last second of a day, 24 * 3600 - 1.
    Secs2HMS(86399, h, m, s);
    EXPECT_TRUE(h == 23 && m == 59 && s == 59);
    // Times wrap at a full day: 25:00:01 is 90001 seconds, less 86400 gives 3601, and 23:59:60
    // comes to exactly 86400 and so to 0.
    EXPECT_EQ(HMS2Secs(25, 0, 1), 3601);
    EXPECT_EQ(HMS2Secs(23, 59, 60), 0);
    // The clock is pinned for the rest of the test, so both calls see 07:03:09; NowHHMM drops the
    // seconds.
    vxtest::FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(7, 3, 9)));
    EXPECT_EQ(NowSecs(), 7 * 3600 + 3 * 60 + 9);
    EXPECT_EQ(NowHHMM(), QStringLiteral("07:03"));
}

}  // namespace
