/*
 * Fixes the byte layout of the record's tail: three views overlap from byte 514 of 599, so bytes
 * stored through one are read back through another.
 */
#include "data/MP_Dat.h"

#include "support/RecordImage.h"

#include <gtest/gtest.h>

using vx::test::imageOf;

TEST(MPDat, TheThreeTailViewsShareTheBytesFrom514)
{
    mp_trans_header_record_type m{};
    m.OnAcc.PersonCode.setRaw("JONAS");
    m.OnAcc.PersonName.setRaw("Jonaitis Jonas");
    const QByteArray image = imageOf(m);
    ASSERT_EQ(image.size(), 599);
    EXPECT_EQ(image.mid(514, 5), QByteArray("JONAS"));
    EXPECT_EQ(image.mid(526, 14), QByteArray("Jonaitis Jonas"));
    EXPECT_EQ(QByteArray(m.Sender.Chars, 5), QByteArray("JONAS"));  // direct-debit view

    // Writing the notes overwrites the person's bytes; the leading 7 is the text's length.
    m._Notes.setRaw("pastaba");
    EXPECT_EQ(image.mid(0, 514), imageOf(m).mid(0, 514));
    EXPECT_EQ(imageOf(m).mid(514, 8), QByteArray("\x07pastaba"));
}
