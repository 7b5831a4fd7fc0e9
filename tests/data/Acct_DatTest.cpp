/*
 * Pins where the period amounts lie in the account record's byte image.
 */
#include "data/Acct_Dat.h"

#include "support/RecordImage.h"

#include <gtest/gtest.h>

using vx::test::bytesOfValue;
using vx::test::imageOf;

TEST(AcctDat, PeriodAmountsRunFromOffset160ToTheRecordsEnd)
{
    account_record_type a{};
    a.PeriodAmounts[0] = 12300;        // period 1
    a.PeriodAmounts[59] = -4500;       // period 60
    const QByteArray image = imageOf(a);
    ASSERT_EQ(image.size(), 640);
    EXPECT_EQ(image.mid(160, 8), bytesOfValue<int64_t>(12300));
    // Period 60 has index 59: 160 + 59 * 8 = 632, and 8 more bytes reach 640.
    EXPECT_EQ(image.mid(632, 8), bytesOfValue<int64_t>(-4500));
    EXPECT_EQ(a.oPeriodAmounts[632 - 160], image[632]);  // the second view sees the same bytes
}
