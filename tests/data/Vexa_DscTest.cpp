/*
 * Checks the record layouts that DataDescrOf returns against the key segments, the record lengths
 * and the item numbers used elsewhere. Two tests walk the database types and compare layouts with
 * the key and length tables, one looks up a fixed list of items, and the last lets
 * ExtendExtraPaymentDescr change a pay code layout in place and inspects the result. Positions
 * count from 1, so an item's last byte is Pos + Len - 1, while the Items array is indexed from 0.
 */
#include "data/Vexa_Dsc.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The key segments (from the catalogue) and the field descriptions (from the record
// layouts) are written apart; every segment must be exactly one described field.
TEST(VexaDsc, EveryKeySegmentIsADescribedField)
{
    for (int i = 0; i < db_type_count; ++i) {
        const db_type db = db_type(i);
        if (db == dbPRNT)
            continue;  // never opened, no layout declared
        SCOPED_TRACE(i);
        const auto d = DataDescrOf(db);
        // A type without keys must have no layout at all, so a null description is the expected
        // answer here and a failure for a type with keys.
        if (DbKeyCount[db] == 0) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        for (const IsamDatIndDescr& s : DbIndDescr(db)) {
            bool found = false;
            // Position and length must both match the same item. A segment covering part of a
            // field, or spanning two fields, therefore stays unfound.
            for (int k = 0; k < d->Fixed.NItems; ++k)
                found |= d->Items[k].Pos == s.Specs.KeyPosition && d->Items[k].Len == s.Specs.KeyLength;
            EXPECT_TRUE(found) << "segment at " << s.Specs.KeyPosition;
        }
    }
}

TEST(VexaDsc, ItemsLieInsideTheRecord)
{
    for (int i = 0; i < db_type_count; ++i) {
        // A null description is skipped rather than reported; the previous test decides which
        // types must have one.
        const auto d = DataDescrOf(db_type(i));
        if (!d)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(d->Fixed.DB, i);
        EXPECT_EQ(d->Fixed.Serial, 0);
        // Stops the test before the loop if the count exceeds the array, because the loop indexes
        // Items up to NItems.
        ASSERT_LE(d->Fixed.NItems, data_items_max);
        for (int k = 0; k < d->Fixed.NItems; ++k) {
            const data_item_type& it = d->Items[k];
            EXPECT_GE(it.Pos, 1);
            EXPECT_GT(it.Len, 0);
            // An item at 11 with length 54 ends on byte 64, hence the minus one.
            EXPECT_LE(it.Pos + it.Len - 1, DbRecordLength[i]) << "item " << k + 1;
            // The first byte of Name is its length, so this demands a non-empty name.
            EXPECT_GT(it.Name[0], 0);
        }
    }
}

// Item numbers that the dialogs and reports use by number.
TEST(VexaDsc, ItemNumbersTheCallersRelyOn)
{
    // Item counts from 1, as the callers number them.
    struct Case {
        db_type Db;
        int Item, Pos, Len, Type;
    };
    const Case cases[] = {
        {dbACCT, 2, 11, 54, ditZTEXT},   {dbACCT, 5, 76, 1, ditLETTER},      {dbACCT, 6, 77, 1, ditLETTER},
        {dbCUST, 3, 65, 12, ditZTEXT},   {dbCUST, 6, 118, 123, ditADDRESS3}, {dbCUST, 9, 241, 10, ditPHONE},
        {dbCUST, 10, 251, 10, ditPHONE}, {dbCUST, 14, 295, 24, ditZTEXT},    {dbCUST, 27, 429, 21, ditTEXT},
        {dbGLTH, 3, 15, 4, ditINT32},    {dbGLTH, 7, 34, 198, ditLINES3},    {dbGLTD, 3, 9, 10, ditTEXT},
        {dbMPTH, 2, 2, 21, ditTEXT},     {dbMPTH, 3, 23, 4, ditDATE},        {dbMPTH, 7, 97, 10, ditTEXT},
        {dbMPTH, 18, 206, 198, ditLINES3}, {dbINVC, 1, 1, 21, ditTEXT},      {dbINVC, 2, 22, 4, ditDATE},
        {dbINVC, 5, 31, 10, ditTEXT},    {dbPCHD, 3, 32, 4, ditDATE},        {dbPCHD, 6, 41, 10, ditTEXT},
        {dbINLN, 7, 62, 54, ditZTEXT},   {dbPCLN, 7, 62, 54, ditZTEXT},      {dbDCHD, 2, 2, 10, ditTEXT},
        {dbDCHD, 3, 12, 10, ditTEXT},    {dbDCHD, 4, 22, 8, ditMONEY},       {dbOAHD, 2, 11, 12, ditTEXT},
        {dbRPHD, 1, 1, 10, ditTEXT},     {dbRPHD, 2, 11, 54, ditZTEXT},      {dbWDED, 3, 21, 54, ditZTEXT},
        {dbWEXT, 6, 93, 1, ditLETTER},   {dbWEXT, 8, 95, 10, ditTEXT},       {dbWEXT, 11, 113, 10, ditTEXT},
        {dbWPHD, 6, 22, 10, ditTEXT},    {dbWPHD, 12, 76, 10, ditTEXT},      {dbPERS, 8, 99, 123, ditADDRESS3},
        {dbPERS, 11, 222, 10, ditPHONE}, {dbPERS, 14, 256, 12, ditTEXT},     {dbPERS, 26, 334, 66, ditCOUNTED},
        {dbPERS, 33, 450, 66, ditCOUNTED}, {dbPERS, 34, 516, 8, ditMONEY},   {dbPERS, 39, 602, 24, ditZTEXT},
        {dbJOB, 2, 11, 54, ditZTEXT},    {dbMSG, 2, 11, 1, ditLETTER},       {dbGNRL, 1, 1, 16, ditTEXT},
        // The debt links and the marks of a registration still to be made, written by number.
        {dbINVC, 24, 242, 4, 9},         {dbINVC, 25, 246, 4, 9},            {dbINVC, 31, 284, 1, ditLETTER},
        {dbPCHD, 16, 152, 4, 9},         {dbPCHD, 27, 210, 1, ditLETTER},    {dbMPTH, 15, 197, 4, 9},
        {dbMPTH, 38, 472, 1, ditLETTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Db) << " item " << c.Item);
        const auto d = DataDescrOf(c.Db);
        ASSERT_NE(d, nullptr);
        ASSERT_LE(c.Item, d->Fixed.NItems);
        // Item 1 sits at index 0; the range check above keeps this index inside the described
        // items.
        const data_item_type& it = d->Items[c.Item - 1];
        EXPECT_EQ(it.Pos, c.Pos);
        EXPECT_EQ(it.Len, c.Len);
        EXPECT_EQ(it.Type, c.Type);
    }
}

TEST(VexaDsc, PayCodeDescriptionGainsTwoDeductionSlots)
{
    auto d = DataDescrOf(dbWEXT);
    ASSERT_NE(d, nullptr);
    const int n = d->Fixed.NItems;
    // Marks the next-to-last item, the one before the reserved tail. The checks below expect both
    // new slots to carry this 77, which shows that they take their Value from it.
    d->Items[n - 2].Value = 77;
    ExtendExtraPaymentDescr(*d);
    ASSERT_EQ(d->Fixed.NItems, n + 2);
    for (int k = 0; k < 7; ++k) {  // items 11 to 17: the seven 10-byte deduction codes
        const data_item_type& it = d->Items[10 + k];
        EXPECT_EQ(it.Pos, 113 + 10 * k);
        EXPECT_EQ(it.Len, 10);
        EXPECT_EQ(it.Type, ditTEXT);
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d->Items[15].Name + 1), d->Items[15].Name[0]), "~6~");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d->Items[16].Name + 1), d->Items[16].Name[0]), "~7~");
    EXPECT_EQ(d->Items[15].Value, 77);
    EXPECT_EQ(d->Items[16].Value, 77);
    // The tail has moved two places on, to index n + 1. The seventh code starts at 173 and ends at
    // 182, so the tail begins at 183 and its 108 bytes run to 290.
    const data_item_type& last = d->Items[n + 1];
    EXPECT_EQ(last.Pos, 183);  // the reserved tail of the record
    EXPECT_EQ(last.Len, 108);
    EXPECT_EQ(last.Pos + last.Len - 1, DbRecordLength[dbWEXT]);
}
