/*
 * Checks where a product line's fields fall in its 262-byte image. The bytes from 97 are shared by
 * different views, so each record is filled through one view and compared at fixed offsets.
 */
#include "data/Prod_Dat.h"

#include "support/RecordImage.h"

#include <gtest/gtest.h>

using vx::test::bytesOfValue;
using vx::test::imageOf;

TEST(ProdDat, LineKindChoosesTheViewFrom97)
{
    product_line_record_type set{};
    set._type = 'S';
    set.SetProdCode.setRaw("KOMPL-1");
    set.SetUnits = 2000;
    set.SetUnitSalePrice = 9.99;
    const QByteArray image = imageOf(set);
    ASSERT_EQ(image.size(), 262);
    EXPECT_EQ(image.mid(107, 7), QByteArray("KOMPL-1"));
    EXPECT_EQ(image.mid(132, 4), bytesOfValue<int32_t>(2000));
    EXPECT_EQ(image.mid(136, 8), bytesOfValue(9.99));

    // Filled through the other view, this record puts different fields on the bytes the set line
    // used.
    product_line_record_type move{};
    move.Doc.Db = 23;
    move.Doc.Code.setRaw("A000123");
    move.Units = 5;
    move.Purchase.Sign = '+';
    move.Purchase.Doc.Code.setRaw("P-77");
    const QByteArray m = imageOf(move);
    EXPECT_EQ(m[97], char(23));
    EXPECT_EQ(m.mid(98, 7), QByteArray("A000123"));
    EXPECT_EQ(m.mid(119, 4), bytesOfValue<int32_t>(5));
    EXPECT_EQ(m[239], '+');
    // The sign takes byte 239 and one more byte comes before the code.
    EXPECT_EQ(m.mid(241, 4), QByteArray("P-77"));
    // The other view at 239 reads the same bytes as a counted text.
    EXPECT_EQ(move.tmpDocStr.Length, uint8_t('+'));
}
