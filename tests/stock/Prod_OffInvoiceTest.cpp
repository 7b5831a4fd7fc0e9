// The write-off of a whole invoice: lots per line, the split of the invoice line, the
// shortages and refusals, and a failed write changing nothing.
#include "InvoiceStock.h"
#include "data/DUtils.h"
#include "stock/Prod_Off.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

namespace {

using vxtest::code;
using vxtest::doc;
using vxtest::FakeInvoice;
using vxtest::raised;
using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

class WriteOffTest : public ::testing::Test, public vxtest::InvoiceStockCompany {
protected:
    void writeOff(FakeInvoice& f, int32_t aDate = d3) { WriteOffInvoiceProducts(f, aDate, code("PIRK1"), doc("S-1"), true); }
};

TEST_F(WriteOffTest, EachLineIsIssuedPerLotAndSplitIntoOneLinePerLot)
{
    struct Case {
        char Method;
        QStringList Issues;
        QStringList Lines;
        QStringList Docs;
    } cases[] = {
        {'F',
         {"F 10@100 20240102 PIRK1 Nurašyta", "F 5@200 20240103 PIRK1 Nurašyta"},
         {"10@100 100 s 0", "5@200 200 s 0", "3@300 300 s 0"},
         {"P-1", "P-2", "P-3"}},
        {'L',
         {"L 10@200 20240103 PIRK1 Nurašyta", "L 5@100 20240102 PIRK1 Nurašyta"},
         {"10@200 200 s 0", "5@100 100 s 0", "3@300 300 s 0"},
         {"P-2", "P-1", "P-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Method);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard(c.Method);
        products.addLines(card, {{'+', d1, 10, 100, "TIEK1", "P-1", 0, dbPCHD}, {'+', d2, 10, 200, "TIEK2", "P-2", 0, dbPCHD}});
        const product_header_record_type other = products.addCard("2010", "P2", "S1", 0, c.Method);
        products.addLine(other, {'+', d1, 5, 300, "TIEK1", "P-3", 0, dbPCHD});
        FakeInvoice f;
        f.addLine(card, 15);
        f.addLine(other, 3);
        {
            vx::DialogTransaction tx(f);
            writeOff(f);
            tx.Commit();
        }
        EXPECT_EQ(linesOfCard(card, "FL"), c.Issues);
        EXPECT_EQ(linesOfCard(other, "FL"), QStringList{QString(QLatin1Char(c.Method)) + " 3@300 20240102 PIRK1 Nurašyta"});
        EXPECT_EQ(f.lineTexts(), c.Lines);
        QStringList docs;
        for (int32_t i = 0; i < f.lnList.Count(); ++i) {
            const invoice_detail_record_type& l = f.line(i);
            docs << l.Prch.Doc.Code.text();
            EXPECT_EQ(l.UnitSale.Revenue, l.UnitSale.Price);
            EXPECT_TRUE(l.UnitSale.Tax.Code.isEmpty());
            EXPECT_EQ(l.UnitSale.DiscTaken._Type, 0);
            EXPECT_EQ(vxtest::fieldCopy(l.UnitSale.DiscTaken.Amount), 0);
        }
        EXPECT_EQ(docs, c.Docs);
        EXPECT_EQ(vxtest::fieldCopy(f.line(0).No), 100);  // the stored line keeps its number
        EXPECT_EQ(vxtest::fieldCopy(f.line(1).No), 0);
        // The issue lines name the lot's purchase; the walk went on after the parts.
        for (const product_line_record_type& l : products.lines(card))
            if (vx::isIssueLine(l)) {
                EXPECT_EQ(uint8_t(l.Purchase.Sign), 0xFF);
                EXPECT_EQ(l.Purchase.Doc.Db, dbPCHD);
            }
        EXPECT_EQ(f.Calls, (QStringList{"select 0", "select 2", "show all", "discount", "tax", "total"}));
        const product_header_record_type s = stored();
        EXPECT_EQ(vxtest::fieldCopy(s.OnHandUnits), 5);
        EXPECT_EQ(vxtest::fieldCopy(s.LstSaleDate), d3);
    }
}

// Later lines of a card in the same write-off go on from the lots the earlier ones took,
// however the lines of other cards come between, and a failed write of any of them still
// changes nothing.
TEST_F(WriteOffTest, LinesOfOneCardTakeTheLotsInTurn)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100, "TIEK1", "P-1", 0, dbPCHD}, {'+', d2, 10, 200, "TIEK2", "P-2", 0, dbPCHD}});
    const product_header_record_type other = products.addCard("2010", "P2", "S1", 0, 'F');
    products.addLine(other, {'+', d1, 5, 300, "TIEK1", "P-3", 0, dbPCHD});
    const auto fill = [&](FakeInvoice& f) {
        f.addLine(card, 6);
        f.addLine(other, 3);
        f.addLine(card, 8);
        f.addLine(other, 2);
    };
    const int failures = failEachWrite({"insert", "update"}, fill, [&](FakeInvoice& f) { writeOff(f); });
    EXPECT_EQ(failures, 5 + 4);  // five issue lines, a card written for each of the four lines

    FakeInvoice f;
    fill(f);
    {
        vx::DialogTransaction tx(f);
        writeOff(f);
        tx.Commit();
    }
    EXPECT_EQ(linesOfCard(card, "F"), (QStringList{"F 6@100 20240102 PIRK1 Nurašyta", "F 4@100 20240102 PIRK1 Nurašyta",
                                                   "F 4@200 20240103 PIRK1 Nurašyta"}));
    EXPECT_EQ(linesOfCard(other, "F"),
              (QStringList{"F 3@300 20240102 PIRK1 Nurašyta", "F 2@300 20240102 PIRK1 Nurašyta"}));
    EXPECT_EQ(f.lineTexts(), (QStringList{"6@100 100 s 0", "3@300 300 s 0", "4@100 100 s 0", "4@200 200 s 0",
                                          "2@300 300 s 0"}));
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 6);
}

TEST_F(WriteOffTest, WithoutCommitNothingIsWrittenNorSplit)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'+', d2, 10, 200}});
    const std::string before = dump();
    FakeInvoice f;
    f.addLine(card, 15);
    WriteOffInvoiceProducts(f, d3, code("PIRK1"), doc("S-1"), false);  // no transaction asked for
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(f.lineTexts(), QStringList{"15@500 0 P 50"});
}

TEST_F(WriteOffTest, AKitLineIsLeftAsItIs)
{
    const product_header_record_type kit = products.addCard("2010", "K1", "S1", 0, 'F', 'T');
    products.addKitLine(kit, d1, {"2010", "P1", "S1", 2});
    const std::string before = dump();
    FakeInvoice f;
    f.addLine(kit, 4);
    vx::DialogTransaction tx(f);
    writeOff(f);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(f.lineTexts(), QStringList{"4@500 0 P 50"});
}

// Each refusal on a fresh FIFO card: the error, its text, the units the line is left with,
// and nothing written once the transaction is aborted.
struct InvoiceRefusalCase {
    const char* Name;
    std::vector<StockMove> Lines;
    int32_t Units;
    int32_t Error;
    QString Text;
    int32_t LeftUnits;
};

TEST_F(WriteOffTest, RefusalsLeaveTheLineWithWhatThereIs)
{
    const QString day3 = IntDate2Str4(d3);
    const InvoiceRefusalCase cases[] = {
        {"more than the lots up to the invoice date", {{'+', d1, 10, 100}, {'+', d4, 10, 200}}, 15, 1125,
         day3 + " dienai \"2010:P1:S1\" likutis lygus 10.", 10},
        {"goods reserved by another document", {{'+', d1, 10, 100}, {'U', d1, 4, 0, "PIRK2", "S-9"}}, 8, 1151,
         "Negalima: užsakymas \"2010:P1:S1\" ->" + day3 + ": 8 > 10 - rezervuotų 4.", 8},
        {"a card without lines", {}, 15, 1124, " Likutis mažesnis nei 15.", 0},
        {"an issue dated after the invoice", {{'+', d1, 10, 100}, {'F', d4, 2, 100, "X", "S-0", d1}}, 3, 1128,
         "\"P1:S1\": įrašai gali būti atliekami tik eilės tvarka. Paskutinė " + IntDate2Str4(d4), 3},
    };
    for (const InvoiceRefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, c.Lines);
        const std::string before = dump();
        FakeInvoice f;
        f.addLine(card, c.Units);
        QString text;
        {
            vx::DialogTransaction tx(f);
            EXPECT_EQ(raised([&] { writeOff(f); }, &text), c.Error);
        }
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(f.line(0).Item.Units, c.LeftUnits);
        EXPECT_EQ(dump(), before);
    }
    FakeInvoice f;
    f.addLine(products.addCard("2010", "P9", "S1"), 1);
    clearFile(dbPDHD);
    QString text;
    vx::DialogTransaction tx(f);
    EXPECT_EQ(raised([&] { writeOff(f); }, &text), 1052);
    EXPECT_EQ(text, "Atsargų kortelės \"P9:S1\" nėra duomenų bazėje.");
}

TEST_F(WriteOffTest, OutsideATransactionTheCommitIsAnAssertion)
{
    addCard('F');
    products.addLine(card, {'+', d1, 10, 100});
    const std::string before = dump();
    FakeInvoice f;
    f.addLine(card, 4);
    QString text;
    EXPECT_EQ(raised([&] { writeOff(f); }, &text), -1);
    EXPECT_EQ(text, "ERROR -> Prod_off: not in transaction");
    EXPECT_EQ(dump(), before);
}

TEST_F(WriteOffTest, AFailedWriteChangesNothing)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'+', d2, 10, 200}});
    const product_header_record_type other = products.addCard("2010", "P2", "S1");
    products.addLine(other, {'+', d1, 5, 300});
    const int failures = failEachWrite(
        {"insert", "update"},
        [&](FakeInvoice& f) {
            f.addLine(card, 15);
            f.addLine(other, 3);
        },
        [&](FakeInvoice& f) { writeOff(f); });
    EXPECT_EQ(failures, 3 + 2);  // three issue lines, two cards
}

}  // namespace
