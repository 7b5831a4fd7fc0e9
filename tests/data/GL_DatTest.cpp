/*
 * Holds ledger records to their stored byte offsets. The tests write a field and look for its
 * bytes in the record's image, or load an image, change one field and require the other bytes to
 * stay as they were.
 */
#include "data/GL_Dat.h"

#include "support/RecordImage.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

using vx::test::bytesOfValue;
using vx::test::imageOf;
using vx::test::recordOf;

TEST(GLDat, LineAmountsAreMoneyUnderBalAndDoublesUnderDbCr)
{
    trans_detail_record_type d{};
    d.Bal.Debit = 1234500;   // 123.45
    d.Bal.Credit = 0;
    const QByteArray image = imageOf(d);
    ASSERT_EQ(image.size(), 35);
    EXPECT_EQ(image.mid(19, 8), bytesOfValue<int64_t>(1234500));

    // Eight bytes from offset 19 serve both views, so this overwrites Bal.Debit; the credit behind
    // them must stay zero.
    d.DB = 2.5;   // the older view writes the same bytes
    EXPECT_EQ(imageOf(d).mid(19, 8), bytesOfValue(2.5));
    EXPECT_EQ(vxtest::fieldCopy(d.Bal.Credit), 0);
}

TEST(GLDat, JournalKeepsTheCountersOfYearsItDoesNotUse)
{
    QByteArray image(91, '\0');
    // Five four-byte counters start at offset 10, holding 100 to 104. Raising the first to 101
    // must leave everything from byte 14 on unchanged.
    for (int year = 0; year < 5; ++year)
        image.replace(10 + 4 * year, 4, bytesOfValue<int32_t>(100 + year));
    auto j = recordOf<gl_journal_record_type>(image);
    j.LastTrans[0] += 1;   // a company with one open year numbers in the first counter only
    const QByteArray after = imageOf(j);
    EXPECT_EQ(after.mid(10, 4), bytesOfValue<int32_t>(101));
    EXPECT_EQ(after.mid(14), image.mid(14));
}

TEST(GLDat, HeaderDescriptionLinesAreCountedTexts)
{
    gl_trans_header_record_type h{};
    h.Description[2].setRaw("trečia");
    const QByteArray image = imageOf(h);
    // Each line takes 66 bytes, its length first, so the third starts at 33 + 132 = 165. The
    // length is taken from the stored bytes because č may need more than one.
    EXPECT_EQ(image[33 + 2 * 66], char(h.Description[2].raw().size()));
    EXPECT_EQ(image.mid(33 + 2 * 66 + 1, h.Description[2].Length), h.Description[2].raw());
    EXPECT_EQ(image.size(), 264);
}
