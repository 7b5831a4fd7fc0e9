/*
 * Checks the text shown for a number under a spreadsheet format, and the conversion between dates
 * and day serials. The 1900 system counts a 29 February 1900 that never existed, so serials from
 * 60 on need care in both directions. The 1904 system starts at 0 on 1 January 1904 and is chosen
 * by the last argument of each function.
 */
#include "platform/workbook/NumberText.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::xlsx;

TEST(NumberText, ShownTextOfTheGeneralNumberAndDateFormats)
{
    // Date formats read the whole part as days and the fraction as time: 45519.75 is 15 August
    // 2024 plus 0.75 * 24 = 18 hours.
    struct Case {
        double value;
        QString format, shown;
    } cases[] = {
        {1234.5, "General", "1234.5"},
        {-7, "General", "-7"},
        {1.0 / 3, "General", "0.3333333333"},
        {1e15, "General", "1E+15"},
        {1234.5, "0.00", "1234.50"},
        {-0.004, "0.00", "0.00"},  // no minus before a shown zero
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {0, "0.00;-0.00;\"—\"", "—"},
        {0.215, "0.00%", "21.50%"},
        {12.3, "0.0 \"EUR\"", "12.3 EUR"},
        {2.5, "#.##", "2.5"},
        {12345, "0.00E+00", "1.23E+04"},
        {45519, "yyyy/mm/dd", "2024/08/15"},
        {45519, "dd.mm.yyyy", "15.08.2024"},
        {45519, "d-mmm-yy", "15-Aug-24"},
        {45519.75, "yyyy-mm-dd hh:mm", "2024-08-15 18:00"},
        {0.5104166667, "h:mm:ss", "12:15:00"},
        {45519, "[$-427]yyyy/mm/dd", "2024/08/15"},
        {60, "yyyy-mm-dd", "1900-02-29"},  // the day the 1900 system counts and no calendar has
        {61, "yyyy-mm-dd", "1900-03-01"},
        {1, "yyyy-mm-dd", "1900-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(formatNumber(c.value, c.format, false), c.shown);
    }
    EXPECT_EQ(formatNumber(0, QStringLiteral("yyyy-mm-dd"), true), QStringLiteral("1904-01-01"));
}

TEST(NumberText, DateSerialsOfBothSystems)
{
    struct Case {
        QDate date;
        // The two serials differ by 1462 from 1 March 1900 on, but by 1461 before it, because
        // serial 60 is counted only in the 1900 system.
        double serial1900, serial1904;  // days before 1904 have no 1904 serial a reader shows
    } cases[] = {
        {QDate(1900, 1, 1), 1, -1460},
        {QDate(1900, 2, 28), 59, -1402},
        {QDate(1900, 3, 1), 61, -1401},
        {QDate(1904, 1, 1), 1462, 0},
        {QDate(2024, 8, 15), 45519, 44057},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(dateSerial(c.date, false), c.serial1900);
        EXPECT_EQ(dateSerial(c.date, true), c.serial1904);
        EXPECT_EQ(serialDate(c.serial1900, false), c.date);
        if (c.serial1904 >= 0) {
            EXPECT_EQ(serialDate(c.serial1904, true), c.date);
        }
    }
    // formatNumber() can print serial 60 as text, but no QDate can hold that day, so the result is
    // invalid.
    EXPECT_FALSE(serialDate(60, false).isValid());
}

}  // namespace
