#include "data/Dedu_Dat.h"

#include "support/RecordImage.h"

#include <gtest/gtest.h>

using vx::test::imageOf;

TEST(DeduDat, DebitAccountLivesInTheLastTenBytesOfLineSixteen)
{
    deduction_record_type d{};
    d.Formulas[15].setRaw(QByteArray(70, 'F'));   // the longest line 16 that leaves the code alone
    d.DebitAccount.setRaw("6300");
    const QByteArray image = imageOf(d);
    ASSERT_EQ(image.size(), 1385);
    EXPECT_EQ(image.mid(1375, 10), QByteArray("6300\0\0\0\0\0\0", 10));
    EXPECT_EQ(d.Formulas[15].raw(), QByteArray(70, 'F'));

    d.Formulas[15].setRaw("A1*0,21");  // rewriting line 16 clears the whole slot, the code too
    EXPECT_TRUE(d.DebitAccount.isEmpty());
}
