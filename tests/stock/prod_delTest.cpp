// The reversal of an invoice's stock: the lines of its date, buyer and document go, once
// per card; a layer left below zero refuses; nothing found is a warning.
#include "InvoiceStock.h"
#include "data/DUtils.h"
#include "stock/prod_del.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

namespace {

using vxtest::code;
using vxtest::doc;
using vxtest::FakeInvoice;
using vxtest::raised;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

// Fixture whose default arguments name one invoice: date d3, buyer PIRK1, document S-1. A test
// that leaves them alone reverses the lines it stored under those three values, and passes others
// to miss them. Each test gets a fixture object of its own, so stock laid down in one is not
// carried into the next through it.
class ReversalTest : public ::testing::Test, public vxtest::InvoiceStockCompany {
protected:
    void reverse(FakeInvoice& f, int32_t aDate = d3, const char* aBuyer = "PIRK1", const char* aDoc = "S-1")
    {
        // The last argument asks for a commit and so needs an open transaction around the call;
        // the last lines of OutsideATransactionTheCommitIsAnAssertion show both values.
        DeleteInvoiceProducts(f, aDate, code(aBuyer), doc(aDoc), true);
    }
};

TEST_F(ReversalTest, TheInvoicesLinesGoOncePerCard)
{
    addCard('F');
    // Received 10 + 10 and issued 10 + 5 + 1 + 1 leaves 3 on hand. The reversal takes back the
    // first two issues and the U line of 2, so 3 + 15 = 18 stay on hand and nothing on order. The
    // last two lines differ from the invoice in buyer alone and in document alone, so they must
    // survive.
    products.addLines(card, {{'+', d1, 10, 100}, {'+', d2, 10, 200}, {'F', d3, 10, 100, "PIRK1", "S-1", d1},
                             {'F', d3, 5, 200, "PIRK1", "S-1", d2}, {'U', d3, 2, 0, "PIRK1", "S-1"},
                             {'F', d3, 1, 200, "PIRK2", "S-1", d2}, {'F', d3, 1, 200, "PIRK1", "S-2", d2}});
    FakeInvoice f;
    f.addLine(card, 10);
    f.addLine(card, 5);
    {
        vx::DialogTransaction tx(f);
        reverse(f);
        tx.Commit();
    }
    EXPECT_EQ(linesOf("+FU"), (QStringList{"+ 10@100 20240102", "+ 10@200 20240103", "F 1@200 20240103",
                                           "F 1@200 20240103"}));
    // Both invoice lines name the same card. Were the second one reversed again, it would find its
    // stock lines already gone and leave a warning here.
    EXPECT_TRUE(f.warnings.Empty()) << f.warnings.Texts().join('\n').toStdString();
    const product_header_record_type s = stored();
    EXPECT_EQ(vxtest::fieldCopy(s.OnHandUnits), 18);
    EXPECT_EQ(vxtest::fieldCopy(s.OnOrderUnits), 0);
    EXPECT_EQ(f.Calls, (QStringList{"select 0", "select 1"}));
}

TEST_F(ReversalTest, AnotherDateBuyerOrDocumentRemovesNothingAndWarns)
{
    // Each case changes one of the three values and keeps the other two, so a comparison that
    // dropped any of them would remove the line. S-10 begins with S-1, which also catches a match
    // by prefix. The cases can share one stock because none of them removes anything.
    struct Case {
        const char* Name;
        int32_t Date;
        const char* Buyer;
        const char* Doc;
    } cases[] = {
        {"another date", d4, "PIRK1", "S-1"},
        {"another buyer", d3, "PIRK2", "S-1"},
        {"another document", d3, "PIRK1", "S-10"},
    };
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'F', d3, 4, 100, "PIRK1", "S-1", d1}});
    const std::vector<product_line_record_type> lines = products.lines(card);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeInvoice f;
        f.addLine(card, 4);
        {
            vx::DialogTransaction tx(f);
            reverse(f, c.Date, c.Buyer, c.Doc);
            tx.Commit();
        }
        EXPECT_EQ(products.lines(card).size(), lines.size());
        // A miss is no error: the transaction still commits, and the single warning names the date
        // and buyer asked for, with the card.
        EXPECT_EQ(f.warnings.Texts(), QStringList{IntDate2Str4(c.Date) + " dienai " + c.Buyer
                                                  + " likutis lygus \"2010:P1:S1\"."});
        EXPECT_EQ(f.warnings.Warnings()[0].ErrorCode, 1125);
    }
}

TEST_F(ReversalTest, GoodsReceivedAndSinceIssuedCannotBeReversed)
{
    addCard('F');
    // Taking away the receipt of 10 leaves its d1 layer with only the issue of 8, so it falls to 0
    // - 8 = -8. The message carries d2, the day of that issue, and not d1, the day being reversed.
    products.addLines(card, {{'+', d1, 10, 100, "PIRK1", "S-1"}, {'F', d2, 8, 100, "PIRK3", "S-7", d1}});
    const std::string before = dump();
    FakeInvoice f;
    f.addLine(card, 10);
    QString text;
    {
        // The block ends the uncommitted transaction before the stock is dumped and compared.
        vx::DialogTransaction tx(f);
        EXPECT_EQ(raised([&] { reverse(f, d1); }, &text), 1126);
    }
    // The cost takes the decimals of the card (none here), not those of purchase prices.
    EXPECT_EQ(text, IntDate2Str4(d2) + " dienai likutis su kaina 1 lygus -8.");
    EXPECT_EQ(dump(), before);
}

TEST_F(ReversalTest, KitLinesAndMissingCardsOrLines)
{
    const product_header_record_type kit = products.addCard("2010", "K1", "S1", 0, 'F', 'T');
    products.addKitLine(kit, d1, {"2010", "P1", "S1", 2});
    addCard('F');
    const std::string before = dump();
    // Error is empty where the reversal must pass without raising. The 3 in the text of the second
    // case is the quantity of the invoice line, and the third card is built in memory only, so the
    // file has no record of it.
    struct Case {
        const char* Name;
        product_header_record_type Card;
        std::optional<int32_t> Error;
        QString Text;
    } cases[] = {
        {"a kit", kit, std::nullopt, {}},
        {"a card without lines", card, 1124, "\"2010:P1:S1\" Likutis mažesnis nei 3."},
        {"no card", vxtest::productCard("2010", "P9", "S1"), 1052,
         "Prekės KontrlSąsk:Kodas:Sandėlis \"2010:P9:S1\" nėra duomenų bazėje."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeInvoice f;
        f.addLine(c.Card, 3);
        QString text;
        vx::DialogTransaction tx(f);
        EXPECT_EQ(raised([&] { reverse(f); }, &text), c.Error);
        EXPECT_EQ(text, c.Text);
        EXPECT_TRUE(f.warnings.Empty());
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(ReversalTest, OutsideATransactionTheCommitIsAnAssertion)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'F', d3, 4, 100, "PIRK1", "S-1", d1}});
    const std::string before = dump();
    FakeInvoice f;
    f.addLine(card, 4);
    QString text;
    // The assertion carries no message number, so it is told apart from the numbered refusals by
    // -1 and its text.
    EXPECT_EQ(raised([&] { reverse(f); }, &text), -1);
    EXPECT_EQ(text, "ERROR -> Prod_Del: not in transaction");
    EXPECT_EQ(dump(), before);
    DeleteInvoiceProducts(f, d3, code("PIRK1"), doc("S-1"), false);  // a check pass asks for none
    EXPECT_EQ(dump(), before);
}

TEST_F(ReversalTest, AFailedWriteChangesNothing)
{
    // The two issues of 3 and 2 add up to the invoice line of 5, and the U line goes with them,
    // which makes three lines to delete.
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'F', d3, 3, 100, "PIRK1", "S-1", d1},
                             {'F', d3, 2, 100, "PIRK1", "S-1", d1}, {'U', d3, 1, 0, "PIRK1", "S-1"}});
    // The count matters as much as the unchanged stock: a reversal that made one write more or
    // fewer would give another number.
    const int failures = failEachWrite(
        {"update", "delete"}, [&](FakeInvoice& f) { f.addLine(card, 5); }, [&](FakeInvoice& f) { reverse(f); });
    EXPECT_EQ(failures, 1 + 3);  // the card, then three deletes
}

}  // namespace
