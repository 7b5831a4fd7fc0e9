/*
 * Checks how product lines are copied, compared and written back to their stored records.
 * CopyProductLine makes a work line from a stored one and brings its layer date into range,
 * SameProductLine tells whether two lines differ in what would be written, and ProductLineToRecord
 * lays a work line over a stored record under a given card's account, code and store. The first
 * tests take each function alone on lines built in memory; the last takes stored lines through
 * copy, write and read in the company's files. Kit lines are checked apart throughout, because
 * their own fields follow different rules.
 */
#include "stock/Prod_Copy.h"

#include "data/Vexa_Dat.h"
#include "stock/Prod_Det.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/RecordImage.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using vxtest::KitPart;
using vxtest::StockMove;

using vxtest::sampleCard;

// The layer date is set again after the line is built, so the line holds exactly the date asked
// for, even one later than its own date.
product_line_record_type movement(int32_t aDate, int32_t aLayerDate)
{
    product_line_record_type l = vxtest::stockLine(sampleCard(), {'+', aDate, 5, 200, "TIEK1", "P-1", aLayerDate});
    l.flDate = aLayerDate;
    return l;
}

TEST(ProdCopy, CopyProductLineBringsTheLayerDateIntoRange)
{
    struct Case {
        const char* Name;
        int32_t Date, LayerDate, FirstLayerDate, Expected;
    };
    // The cap comes first and the raise second, so the card's first layer date wins. In the first
    // case 9 is cut to the line's date 5; in the last, 7 passes the cap but is raised to 9, later
    // than the line itself.
    const Case cases[] = {
        {"a layer date after the line's date falls back to the date", 5, 9, 0, 5},
        {"a layer date before the card's first is raised to it", 9, 2, 4, 4},
        {"a layer date between stays", 9, 6, 4, 6},
        {"a line dated on its layer date", 7, 7, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const product_line_record_type source = movement(c.Date, c.LayerDate);
        product_line_record_type target{};
        CopyProductLine(c.FirstLayerDate, source, target);
        // EXPECT_EQ takes its arguments by reference, which a packed field cannot be bound to, so
        // a copy of the value is compared.
        EXPECT_EQ(vxtest::fieldCopy(target.flDate), c.Expected);
        // With the source's layer date put back, the two images must match byte for byte, so the
        // copy may alter nothing else.
        target.flDate = source.flDate;
        EXPECT_EQ(vx::test::imageOf(target), vx::test::imageOf(source));
    }
    // A kit line is copied as it stands: its bytes there belong to the component.
    const product_line_record_type kit = vxtest::kitLine(sampleCard(), 9, KitPart{"2010", "K1", "S1", 3, 0, "komplektas"});
    product_line_record_type target{};
    // The first layer date is far later than the kit line's date 9, so any adjustment would show
    // in the image.
    CopyProductLine(20240101, kit, target);
    EXPECT_EQ(vx::test::imageOf(target), vx::test::imageOf(kit));
}

// One named change to a line, and whether the line must still count as the same after it.
struct Change {
    const char* Name;
    std::function<void(product_line_record_type&)> Apply;
    bool Same;
};

void expectChanges(const product_line_record_type& aBase, const std::vector<Change>& aChanges)
{
    for (const Change& c : aChanges) {
        SCOPED_TRACE(c.Name);
        // Each change starts from a fresh copy of the base, so one case cannot hide or cause a
        // difference in the next.
        product_line_record_type line = aBase;
        c.Apply(line);
        EXPECT_EQ(SameProductLine(aBase, line), c.Same);
    }
}

TEST(ProdCopy, SameProductLineComparesTheFieldsThatAreWritten)
{
    product_line_record_type base = movement(20240105, 20240105);
    base.No = 7;
    base.TransNo = 12;
    base.Descr.setRaw("priėmimas");
    // A false entry names a field whose change must be noticed, so that the line gets written; a
    // true entry names one that must not count. The cost is compared exactly, since even the next
    // representable double makes a difference. Of the description only the text within its length
    // counts, not the bytes left behind it.
    expectChanges(base, {
        {"unchanged", [](auto&) {}, true},
        {"number", [](auto& l) { l.No = 8; }, false},
        {"date", [](auto& l) { l.Date += 1; }, false},
        {"kind", [](auto& l) { l._type = plFIFO_ISSUE; }, false},
        {"customer", [](auto& l) { l.CustCode.setRaw("TIEK2"); }, false},
        {"journal entry", [](auto& l) { l.TransNo = 13; }, false},
        {"description", [](auto& l) { l.Descr.setRaw("kita"); }, false},
        {"description bytes past its length", [](auto& l) { l.Descr.Chars[60] = 'x'; }, true},
        {"document kind", [](auto& l) { l.Doc.Db = dbPCHD; }, false},
        {"document number", [](auto& l) { l.Doc.Code.setRaw("P-2"); }, false},
        {"units", [](auto& l) { l.Units = 6; }, false},
        {"units on hand", [](auto& l) { l.OnHandUnits = 1; }, false},
        {"units on order", [](auto& l) { l.OnOrderUnits = 1; }, false},
        {"cost by the smallest step", [](auto& l) { l.Cost = std::nextafter(l.Cost, 1e9); }, false},
        {"layer date", [](auto& l) { l.flDate = 20240101; }, false},
        {"display number", [](auto& l) { l.ItemNo = 3; }, true},
        {"a purchase document that is no purchase invoice", [](auto& l) { l.Purchase.Doc.Code.setRaw("X"); }, true},
    });

    // With a purchase invoice named, its document counts.
    product_line_record_type bought = base;
    // The document kind decides whether the purchase link counts: with dbPCHD another code is a
    // difference, while the same change above, without that kind, is not. The sign does not count
    // in either case.
    bought.Purchase.Doc.Db = dbPCHD;
    bought.Purchase.Doc.Code.setRaw("PIR-1");
    expectChanges(bought, {
        {"same purchase", [](auto&) {}, true},
        {"another purchase invoice", [](auto& l) { l.Purchase.Doc.Code.setRaw("PIR-2"); }, false},
        {"the purchase sign alone", [](auto& l) { l.Purchase.Sign = 0; }, true},
    });

    product_line_record_type kit = vxtest::kitLine(sampleCard(), 20240105, KitPart{"2010", "K1", "S1", 3, 2, "dalis"});
    kit.No = 4;
    // The kit sale price is left out of the comparison because ProductLineToRecord keeps the
    // stored one; if it counted, a line just written could still look changed.
    expectChanges(kit, {
        {"kit unchanged", [](auto&) {}, true},
        {"kit sale price is not compared", [](auto& l) { l.SetUnitSalePrice = 99; }, true},
        {"kit component code", [](auto& l) { l.SetProdCode.setRaw("K2"); }, false},
        {"kit component account", [](auto& l) { l.SetCtrlAcct.setRaw("2011"); }, false},
        {"kit component store", [](auto& l) { l.SetStore.setRaw("S2"); }, false},
        {"kit decimals", [](auto& l) { l.SetDecimal = 3; }, false},
        {"kit quantity", [](auto& l) { l.SetUnits = 4; }, false},
        {"kit description", [](auto& l) { l.SetDescr.setRaw("kita"); }, false},
    });
}

TEST(ProdCopy, ProductLineToRecordKeepsWhatTheWorkLineDoesNotSet)
{
    // The stored record carries marks in fields the write must not touch, such as LastDate,
    // tmpDecimal and the padding, so that an overwrite of the whole record would show.
    product_line_record_type stored = movement(20240101, 20240101);
    stored.No = 5;
    stored.LastDate = 20231231;
    stored.tmpDecimal = 3;
    stored.ItemNo = 9;
    stored.Pad256[0] = 0x5A;

    product_line_record_type line = movement(20240103, 20240102);
    line.No = 5;
    // The account, code and store come from the arguments. This value, and the LastDate of 1
    // below, must not reach the record.
    line.CtrlAcct.setRaw("IGNORED");
    line.Units = 8;
    line.Purchase.Doc.Db = dbPCHD;
    line.Purchase.Doc.Code.setRaw("PIR-9");
    line.LastDate = 1;

    const product_header_record_type other = vxtest::productCard("2011", "P2", "S2");
    product_line_record_type record = stored;
    ProductLineToRecord(line, record, other.CtrlAcct, other.ProdCode, other.Store);
    EXPECT_EQ(record.CtrlAcct.raw(), "2011");
    EXPECT_EQ(record.ProdCode.raw(), "P2");
    EXPECT_EQ(record.Store.raw(), "S2");
    EXPECT_EQ(vxtest::fieldCopy(record.Date), 20240103);
    EXPECT_EQ(vxtest::fieldCopy(record.flDate), 20240102);
    EXPECT_EQ(vxtest::fieldCopy(record.Units), 8);
    // The stored display number was 9; writing resets it to 0 instead of keeping it.
    EXPECT_EQ(vxtest::fieldCopy(record.ItemNo), 0);
    // The work line is given only the purchase document here, and the record must come out with
    // the sign set to 0xFF. The cast makes the comparison independent of whether char is signed.
    EXPECT_EQ(uint8_t(record.Purchase.Sign), 0xFF);
    EXPECT_EQ(record.Purchase.Doc.Code.raw(), "PIR-9");
    EXPECT_EQ(vxtest::fieldCopy(record.LastDate), 20231231);  // not one of the written fields
    EXPECT_EQ(record.tmpDecimal, 3);
    EXPECT_EQ(record.Pad256[0], 0x5A);

    // Without a purchase invoice the stored purchase link stays.
    product_line_record_type linked = stored;
    linked.Purchase.Sign = char(0xFF);
    linked.Purchase.Doc.Db = dbPCHD;
    linked.Purchase.Doc.Code.setRaw("PIR-1");
    // An empty purchase in the work line does not erase the link: the record is reset to one that
    // names PIR-1 and must still name it after the write.
    line.Purchase = {};
    record = linked;
    ProductLineToRecord(line, record, other.CtrlAcct, other.ProdCode, other.Store);
    EXPECT_EQ(record.Purchase.Doc.Code.raw(), "PIR-1");

    // A kit line: no customer or journal entry, the stored sale price stays.
    product_line_record_type storedKit = vxtest::kitLine(sampleCard(), 20240101, KitPart{"2010", "K1", "S1", 3});
    storedKit.SetUnitSalePrice = 1250;
    storedKit.CustCode.setRaw("PIRK1");
    storedKit.TransNo = 44;
    // The new kit line differs from the stored one in date, component, quantity and description,
    // and also in sale price, where the stored 1250 must win over the 1 set below.
    product_line_record_type kit = vxtest::kitLine(sampleCard(), 20240102, KitPart{"2010", "K2", "S1", 5, 1, "nauja"});
    kit.SetUnitSalePrice = 1;
    kit.ItemNo = 7;  // in the bytes after a short description
    record = storedKit;
    ProductLineToRecord(kit, record, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    EXPECT_TRUE(record.CustCode.isEmpty());
    EXPECT_EQ(vxtest::fieldCopy(record.TransNo), 0);
    EXPECT_EQ(record.SetUnitSalePrice, 1250);
    EXPECT_EQ(record.SetProdCode.raw(), "K2");
    EXPECT_EQ(record.SetUnits, 5);
    EXPECT_EQ(record.SetDescr.raw(), "nauja");
    EXPECT_EQ(vxtest::fieldCopy(record.ItemNo), 0);  // the display number is not stored
    // After the write the two count as the same line, although their sale prices are 1250 and 1.
    EXPECT_TRUE(SameProductLine(record, kit));
}

// A line read, copied into a work line and written back is the line it was.
TEST(ProdCopy, LinesReadAndWrittenBackAreEqual)
{
    vxtest::LoadedCompany company;
    vxtest::ProductFiles files(company);
    const product_header_record_type c = files.addCard("2010", "P1", "S1", 2);
    // Three movements of different kinds and the kit line below give the four lines asserted. The
    // first has the layer date 20240104, a day before its own date, so the copy has a real layer
    // date to carry through.
    files.addLines(c, {{'+', 20240105, 1000, 200, "TIEK1", "PIR-1", 20240104, dbPCHD},
                       {'F', 20240106, 250, 200, "PIRK1", "SF-1"},
                       {'U', 20240107, 100, 0, "PIRK2", "SF-2"}});
    files.addKitLine(c, 20240105, {"2010", "K1", "S1", 2, 0, "dalis"});
    const std::vector<product_line_record_type> stored = files.lines(c);
    ASSERT_EQ(stored.size(), 4u);
    for (const product_line_record_type& s : stored) {
        SCOPED_TRACE(vxtest::fieldCopy(s.No));
        product_line_record_type work{};
        // The first line's layer date serves as the card's lower limit. The closing image check
        // requires that the copy leaves each stored layer date as it was.
        CopyProductLine(stored.front().flDate, s, work);
        // The record starts as the stored line, so the fields ProductLineToRecord does not write
        // keep their stored values.
        product_line_record_type record = s;
        ProductLineToRecord(work, record, c.CtrlAcct, c.ProdCode, c.Store);
        TKeyBuff key{};
        int32_t ref = 0;
        product_line_record_type found{};
        std::memcpy(key, &s.No, sizeof s.No);
        // The key is the raw bytes of the line number. The find makes the line the current record,
        // which the update below then replaces, so it has to succeed before the buffer is filled.
        files.file(dbPDLN).FindRecord(keys::PDLN::No, key, ref, &found);
        ASSERT_TRUE(files.file(dbPDLN).IsamOK);
        // UpdateRecord writes what stands in the file's own buffer, so the record is copied there
        // after the find, which would otherwise load the old line over it.
        std::memcpy(files.file(dbPDLN).Data(), &record, sizeof record);
        files.file(dbPDLN).UpdateRecord();
        product_line_record_type again{};
        ASSERT_TRUE(files.line(s.No, again));
        EXPECT_TRUE(SameProductLine(again, work));
        // Stricter than the check before it: bytes that SameProductLine passes over must also come
        // back as they were.
        EXPECT_EQ(vx::test::imageOf(again), vx::test::imageOf(s));
    }
}

}  // namespace
