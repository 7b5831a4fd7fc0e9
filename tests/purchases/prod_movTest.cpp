// The move of a purchase's goods from the buyer's store into the line stores: layers taken
// first in or last in, equal costs merged, later layers not counted, a shortage shown in the
// grid, the destination card made from the source, every field of the lines written, and the
// refusal to write outside a transaction.
#include "PurchaseSaveFixture.h"

#include "data/MyErrors.h"
#include "data/VxError.h"
#include "shell/DialogTransaction.h"
#include "shell/MessageHook.h"

namespace {

using vxtest::RecordingPurchaseForm;

// The tests share one fixed scene: SAVAS holds the goods, S1 receives them, and the purchase dated
// 10 March decides which layers count. Saving with 'K' triggers the move after one question, and
// the results are then read back from the stored cards and lines, not from the form.
class PrchMove : public vxtest::PurchaseSaveFixture {
protected:
    // Card A of SAVAS with 4 at 2.00 (1 March) and 8 at 3.00 (5 March); P1 moves aUnits of A
    // into S1 on 10 March.
    int32_t moving(int32_t aUnits, char aMethod = 'F')
    {
        // The two layers differ in cost, date and document, so each can be recognised after the
        // move. Together they hold 12 units, which means a move of 10 needs both whichever layer
        // comes first.
        products.addLines(card("A", "SAVAS", aMethod),
                          {{.Kind = '+', .Date = 20240301, .Units = 4, .Cost = 200, .Doc = "PIRK-1", .DocDb = dbPCHD},
                           {.Kind = '+', .Date = 20240305, .Units = 8, .Cost = 300}});
        // The destination card keeps 'F' whatever aMethod says. In the last-in test this proves
        // that the source card's method decides the order of the layers.
        card("A", "S1", 'F');
        return addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Name = "Prekė", .Quantity = aUnits, .Price = 100,
                               .ProdCode = "A", .Store = "S1"}});
    }
    // Prices are in cents and compared exactly, which works because they are whole layer costs and
    // not computed averages.
    struct Part {
        int32_t Quantity;
        double Price;
        bool operator==(const Part&) const = default;
    };
    // Reads the purchase lines back in stored order, so a test checks how the line was split and
    // also in which order the layers were taken.
    std::vector<Part> parts()
    {
        std::vector<Part> out;
        for (const purchase_detail_record_type& l : storedLines())
            out.push_back({l.Quantity, l.PrchPrice});
        return out;
    }
};

TEST_F(PrchMove, FirstInSplitsTheLineOverTheLayersTaken)
{
    const int32_t at = moving(10);
    RecordingPurchaseForm* f = showing(at);
    // The queued mrYes answers the question about loading the stock; the next check proves it is
    // the only box shown.
    ASSERT_TRUE(save(f, 'K', {vx::mrYes}));
    EXPECT_EQ(boxes.texts(), QStringList{"Ar įkelti atsargas ?"});
    // The first layer gives all its 4 units, the second 6 of its 8. The typed price of 100 is
    // gone: each part carries the cost of its layer.
    EXPECT_EQ(parts(), (std::vector<Part>{{4, 200}, {6, 300}}));
    // 4 x 2.00 + 6 x 3.00 = 26.00, and stored amounts count ten-thousandths, while line prices
    // count cents.
    EXPECT_EQ(stored(at).Amount, 26 * 10000);
    EXPECT_EQ(stored(at).Mode, 'K');

    const std::vector<product_line_record_type> source = linesOf("A", "SAVAS");
    // Two receipts were there before; the move adds one issue for each layer, found at indexes 2
    // and 3. The assertion must come first, since the loop below indexes without a check.
    ASSERT_EQ(source.size(), 4u);
    for (int i : {2, 3}) {
        const product_line_record_type& l = source[std::size_t(i)];
        EXPECT_EQ(l._type, 'F');
        EXPECT_EQ(l.Date, 20240310);
        EXPECT_EQ(l.CustCode.text(), QStringLiteral("S1"));
        EXPECT_EQ(l.Descr.text(), QStringLiteral("Perkelta į sandėlį S1"));
        EXPECT_EQ(l.Doc.Db, dbPCHD);
        EXPECT_EQ(l.Doc.Code.text(), QStringLiteral("P1"));
    }
    // The order of the two issues among themselves is not fixed by the test, hence the sum here
    // and the smallest and largest layer date below.
    EXPECT_EQ(source[2].Units + source[3].Units, 10);
    EXPECT_EQ(std::min(source[2].flDate, source[3].flDate), 20240301) << "the issue keeps the layer's date";
    EXPECT_EQ(std::max(source[2].flDate, source[3].flDate), 20240305);
    // 12 received less 10 moved.
    EXPECT_EQ(cardOf("A", "SAVAS").OnHandUnits, 2);
    // The layer bought on a purchase names it as the moved units' acquisition; the other none.
    for (const product_line_record_type& l : {source[2], source[3]})
        EXPECT_EQ(l.Purchase.Doc.Code.text(), l.flDate == 20240301 ? QStringLiteral("PIRK-1") : QString());

    const std::vector<product_line_record_type> destination = linesOf("A", "S1");
    ASSERT_EQ(destination.size(), 2u);
    double value = 0;
    for (const product_line_record_type& l : destination) {
        EXPECT_EQ(l._type, '+');
        // Unlike the issue, the receipt starts a new layer dated on the day of the move, 10 March.
        EXPECT_EQ(l.flDate, 20240310);
        EXPECT_EQ(l.CustCode.text(), QStringLiteral("SAVAS"));
        EXPECT_EQ(l.Descr.text(), QStringLiteral("Perkelta iš sandėlio SAVAS"));
        EXPECT_EQ(l.Doc.Code.text(), QStringLiteral("P1"));
        EXPECT_EQ(l.Purchase.Doc.Code.text(), l.Cost == 200 ? QStringLiteral("PIRK-1") : QString());
        value += l.Units * l.Cost;
    }
    // 4 x 200 + 6 x 300 = 2600 cents: the goods arrive at the value they left with, however the
    // receipts are ordered.
    EXPECT_DOUBLE_EQ(value, 2600);
    EXPECT_EQ(cardOf("A", "S1").OnHandUnits, 10);
}

TEST_F(PrchMove, LastInTakesTheLatestLayerFirst)
{
    RecordingPurchaseForm* f = showing(moving(10, 'L'));
    ASSERT_TRUE(save(f, 'K', {vx::mrYes}));
    // The layer of 5 March goes first with all its 8 units, and the remaining 2 come from the 4 of
    // 1 March.
    EXPECT_EQ(parts(), (std::vector<Part>{{8, 300}, {2, 200}}));
}

TEST_F(PrchMove, AShortageShowsWhatIsThereAndWritesNothing)
{
    // Only the 5 units of 1 March precede the purchase date. If the 50 of 20 March were counted,
    // the 8 asked for would be covered and no error raised.
    products.addLines(card("A", "SAVAS"), {{.Kind = '+', .Date = 20240301, .Units = 5, .Cost = 200},
                                           {.Kind = '+', .Date = 20240320, .Units = 50, .Cost = 200}});
    card("A", "S1");
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 8, .Price = 100, .ProdCode = "A",
                                       .Store = "S1"}});
    RecordingPurchaseForm* f = showing(at);
    // A copy of the whole store taken before the save, so that a partial write anywhere in it
    // would show up in the comparison.
    const std::vector<QByteArray> before = store();
    try {
        save(f, 'K', {vx::mrYes});
        // Reached only when save() returns without throwing; otherwise the test would pass
        // silently.
        ADD_FAILURE() << "moved more than there was on 10 March";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1125);
        EXPECT_TRUE(e.message().contains(QStringLiteral("lygus 5"))) << e.message().toStdString();
    }
    EXPECT_EQ(store(), before) << "the layer of 20 March is not counted, and nothing is written";
    ASSERT_EQ(f->ldMode, ldEDIT);
    // The form's line drops from 8 to the 5 available, although the store is unchanged. Both the
    // line record and the grid cell must show it, because the next save works from the form.
    EXPECT_EQ(f->lnList->At(0)->Line.Quantity, 5);
    EXPECT_EQ(f->sgLines->Cells(4, 0), QStringLiteral("5"));

    ASSERT_TRUE(save(f, 'K', {vx::mrYes})) << "a second save moves what is there";
    EXPECT_EQ(cardOf("A", "S1").OnHandUnits, 5);
}

TEST_F(PrchMove, AnUnknownSaleMethodMovesNothingButMakesTheDestinationCard)
{
    // '?' is neither of the methods 'F' and 'L' used above. StandCode and Weight are filled in
    // only so that the checks at the end can tell which fields the new card does not inherit.
    product_header_record_type source = vxtest::productCard("", "A", "SAVAS", 0, '?');
    std::memcpy(source.StandCode, "ST", 2);
    source.Weight = 7;
    products.addCard(source);
    products.addLine(source, {.Kind = '+', .Date = 20240301, .Units = 5, .Cost = 200});
    card("A", "S1");  // the line's card for the checks; the move's destination is a new store
    customers.addPurchaseLine({.PrchCode = "P1", .LineNo = 0, .Quantity = 3, .Price = 100, .ProdCode = "A",
                               .Store = "S1"});
    const int32_t at = customers.addPurchase({.Code = "P1", .Supplier = "TIEK", .Date = 20240310,
                                              .RcptDate = 20240310, .Buyer = "SAVAS"});
    // The destination card goes away so that the move has to make it.
    RecordingPurchaseForm* f = showing(at);
    // The move is called directly here, without save(), so the form has to be put into editing by
    // hand.
    f->EditStart();
    TVexaBtrieve& cards = file(dbPDHD);
    product_header_record_type probe = vxtest::productCard("", "A", "S1");
    // The find makes the S1 card the current record, and DeleteRecord then removes the current
    // record. Without the assertion a failed find could lead to deleting something else.
    ASSERT_TRUE(vx::findCard(cards, probe.CtrlAcct, probe.ProdCode, probe.Store));
    cards.DeleteRecord();
    EXPECT_THROW(f->MoveStockForPurchase(20240310, source.Store, true, {dbPCHD, f->CurPcHd().PrchCode}),
                 vx::AssertionFailure)
        << "a move that writes needs the save's transaction";
    // An empty product code in the returned record is how the test recognises a missing card.
    EXPECT_TRUE(cardOf("A", "S1").ProdCode.isEmpty()) << "the refused move wrote nothing";
    {
        // The same call as the refused one, now inside a transaction. The block closes it before
        // the results are read.
        vx::DialogTransaction tx(*f);
        f->MoveStockForPurchase(20240310, source.Store, true, {dbPCHD, f->CurPcHd().PrchCode});
        tx.Commit();
    }
    const product_header_record_type made = cardOf("A", "S1");
    ASSERT_FALSE(made.ProdCode.isEmpty());
    // The sale method comes over from the source, while the stand code and weight start empty.
    EXPECT_EQ(made.SaleMethod, '?');
    EXPECT_EQ(made.StandCode[0], 0);
    EXPECT_EQ(made.Weight, 0);
    EXPECT_EQ(made.OnHandUnits, 0);
    EXPECT_TRUE(linesOf("A", "S1").empty());
    EXPECT_EQ(linesOf("A", "SAVAS").size(), 1u);
    // The line keeps its 3 units: an unknown method is not treated as a shortage, which would have
    // lowered the quantity.
    EXPECT_EQ(f->lnList->At(0)->Line.Quantity, 3);
    f->ChangesPending = false;
    f->EditCancel();
}

TEST_F(PrchMove, MergedEqualCostsAreOneLayerAndTheSourceMustExist)
{
    // Both layers cost 200 but have different dates, so only the cost can be the reason for
    // merging. The move takes 4 + 2 of the 7 units.
    products.addLines(card("A", "SAVAS"), {{.Kind = '+', .Date = 20240301, .Units = 4, .Cost = 200},
                                           {.Kind = '+', .Date = 20240302, .Units = 3, .Cost = 200}});
    card("A", "S1");
    // Card C exists in S1 alone; the second half of the test relies on SAVAS having none.
    card("C", "S1");
    const int32_t at = addPurchaseOf({{.PrchCode = "P1", .LineNo = 0, .Quantity = 6, .Price = 100, .ProdCode = "A",
                                       .Store = "S1"}});
    RecordingPurchaseForm* f = showing(at);
    ASSERT_TRUE(save(f, 'K', {vx::mrYes}));
    EXPECT_EQ(parts(), (std::vector<Part>{{6, 200}})) << "two layers of one cost move as one part";

    // Headers and lines are cleared together, so no line of P1 is left without its purchase when
    // P3 is added.
    for (db_type db : {dbPCHD, dbPCLN})
        clearFile(db);
    const int32_t other = addPurchaseOf({{.PrchCode = "P3", .LineNo = 0, .Quantity = 1, .Price = 100,
                                          .ProdCode = "C", .Store = "S1"}},
                                        'P', 'P', 'P', "P3");
    f = showing(other);
    try {
        save(f, 'K', {vx::mrYes});
        ADD_FAILURE() << "moved from a card that is not there";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1052);
        // The message has to name the missing source card in SAVAS, not the one in S1, which
        // exists.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Prekės KontrlSąsk:Kodas:Sandėlis \":C:SAVAS\"")))
            << e.message().toStdString();
    }
}

}  // namespace
