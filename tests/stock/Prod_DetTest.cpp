/*
 * Checks how a product card's list of stock movements is ordered, turned into layers of units on
 * hand per cost, numbered and totalled. The usual path builds a list from short StockMove entries,
 * calls SetOnHandData, which adds layer lines ('O') after a day's movements, and then reads them
 * through TotalProduct, AvailableUnits or UnitsWithCostOnHand, so that call has to come first. In
 * the tables '+' is a receipt, 'F', 'L' and '-' are issues, 'U' a reservation and 'S' a kit line.
 * Costs are in hundredths of the currency unit and units are integers scaled by the card's
 * decimals.
 */
#include "stock/Prod_Det.h"

#include "data/Globals.h"
#include "support/CardListDump.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

using vxtest::KitPart;
using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

using vxtest::sampleCard;

// The layer lines of a list as "date units@cost customer/document", in list order.
QStringList layersOf(const TProdCollection& aList)
{
    QStringList out;
    // Both codes go in through one two-argument arg call, which fills %4 and %5 in a single pass,
    // so a percent sign inside a customer code can't be taken for the document's placeholder. With
    // both codes empty only the slash remains, as in "20240102 10@200 /".
    for (const product_line_class_type* l : aList)
        if (vx::isLayerLine(l->Line))
            out << QStringLiteral("%1 %2@%3 %4/%5")
                       .arg(l->Line.Date)
                       .arg(l->Line.Units)
                       .arg(l->Line.Cost)
                       .arg(l->Line.CustCode.text(), l->Line.Doc.Code.text());
    return out;
}

// The kinds of the list's lines in order, one letter each.
QString kindsOf(const TProdCollection& aList)
{
    QString out;
    // Layer lines count too: "+OFO" reads as a receipt, the layer it leaves, an issue and the
    // layer left after that.
    for (const product_line_class_type* l : aList)
        out += QLatin1Char(l->Line._type);
    return out;
}

// Movements of one card with the layers expected for all its days, not just the last, since a day
// with movements gets its own set of layers if anything is left.
struct LayerCase {
    const char* Name;
    std::vector<StockMove> Moves;
    QStringList Layers;
    QString Kinds;     // the whole list after SetOnHandData
    int32_t Negative;  // units of Negative
};

TEST(ProdCollection, SetOnHandDataBuildsLayersPerExactCost)
{
    // d1 to d4 are the days from 20240102 to 20240105. In the first case 10 - 12 leaves -2@200 on
    // d2 while 5@300 is carried over unchanged: an issue draws on its own cost only. In the
    // ten-thousandth case both layers print as 200, because arg writes a double with six
    // significant digits; two entries of 1 unit instead of one of 2 show that the costs stayed
    // apart.
    const LayerCase cases[] = {
        {"an issue past a layer leaves it negative, the last day's negative layer is kept",
         {{'+', d1, 10, 200}, {'+', d1, 5, 300}, {'F', d2, 12, 200}},
         {"20240102 10@200 /", "20240102 5@300 /", "20240103 -2@200 /", "20240103 5@300 /"},
         "++OOFOO",
         -2},
        {"two suppliers at one cost leave the layer without customer and document",
         {{'+', d1, 10, 200, "TIEK1", "P-1"}, {'+', d1, 5, 200, "TIEK2", "P-2"}},
         {"20240102 15@200 /"},
         "++O",
         0},
        {"one supplier's two documents keep the supplier only",
         {{'+', d1, 10, 200, "TIEK1", "P-1"}, {'+', d2, 5, 200, "TIEK1", "P-2"}},
         {"20240102 10@200 TIEK1/P-1", "20240103 15@200 TIEK1/"},
         "+O+O",
         0},
        {"an issue at a cost never received opens a negative layer",
         {{'+', d1, 10, 200}, {'-', d2, 3, 250}},
         {"20240102 10@200 /", "20240103 10@200 /", "20240103 -3@250 /"},
         "+O-OO",
         -3},
        {"costs a ten-thousandth of a cent apart make two layers",
         {{'+', d1, 1, 200}, {'+', d1, 1, 200.0001}},
         {"20240102 1@200 /", "20240102 1@200 /"},
         "++OO",
         0},
        {"a layer used up is dropped and a day with nothing on hand has no layers",
         {{'+', d1, 5, 200}, {'L', d2, 5, 200}, {'+', d3, 3, 300}},
         {"20240102 5@200 /", "20240104 3@300 /"},
         "+OL+O",
         0},
        {"the receipts of a day come before its issues whatever their numbers",
         {{'F', d1, 4, 200}, {'+', d1, 10, 200}},
         {"20240102 6@200 /"},
         "+FO",
         0},
        {"reservations are held apart and put back at the end",
         {{'U', d1, 7}, {'+', d1, 10, 200}, {'U', d3, 2}, {'F', d2, 1, 200}},
         {"20240102 10@200 /", "20240103 9@200 /"},
         "+OFOUU",
         0},
        {"only reservations give no layers and keep them", {{'U', d1, 7}, {'U', d2, 2}}, {}, "UU", 0},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto list = vxtest::cardList(sampleCard(), c.Moves);
        list->SetOnHandData();
        EXPECT_EQ(layersOf(*list), c.Layers);
        // The layer texts don't tell where the layers stand among the movements; the kinds do.
        EXPECT_EQ(kindsOf(*list), c.Kinds);
        EXPECT_EQ(vxtest::fieldCopy(list->Negative.Line.Units), c.Negative);
        // The expected units serve as the flag here: with 0 the type must be cleared as well, so a
        // caller can tell from either field that no negative layer exists.
        EXPECT_EQ(list->Negative.Line._type, c.Negative ? plLAYER : '\0');
    }
}

TEST(ProdCollection, SetOnHandDataReplacesOldLayersAndKeepsKitCardsAsTheyAre)
{
    // Gives +, O, F, O at indexes 0 to 3, the last layer being 10 - 12 = -2.
    auto list = vxtest::cardList(sampleCard(), {{'+', d1, 10, 200}, {'F', d2, 12, 200}});
    list->SetOnHandData();
    // Without a nonzero value here, the later check for 0 would prove nothing about clearing.
    ASSERT_EQ(vxtest::fieldCopy(list->Negative.Line.Units), -2);
    // The last line goes first, so index 2 is still the issue. The receipt and its old layer stay,
    // and the next run has to replace that layer: one layer line is expected afterwards, not two.
    list->Clear(list->At(list->Count() - 1));  // the issue's final layer goes with the issue
    list->Clear(list->At(2));
    list->SetOnHandData();
    EXPECT_EQ(layersOf(*list), (QStringList{"20240102 10@200 /"}));
    EXPECT_EQ(vxtest::fieldCopy(list->Negative.Line.Units), 0);  // cleared, not left from the run before

    // Kit lines get no layers. B is entered first with number 1 and A second with number 2, so
    // finding A at index 0 shows that the component code decides before the number does.
    auto kits = std::make_unique<TProdCollection>(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    int32_t no = 0;
    for (const char* code : {"B", "A"}) {
        auto l = std::make_unique<product_line_class_type>(vxtest::kitLine(sampleCard(), d1, KitPart{"2010", code, "S1", 2}));
        l->Line.No = ++no;
        kits->Add(std::move(l));
    }
    kits->Add(std::make_unique<product_line_class_type>(vxtest::stockLine(sampleCard(), {'U', d1, 4})));
    kits->SetOnHandData();
    EXPECT_EQ(kindsOf(*kits), "SSU");
    EXPECT_EQ(kits->Line(0).SetProdCode.text(), "A");
}

struct OrderCase {
    const char* Name;
    product_line_record_type First, Second;  // First goes first
};

// Takes the line by value, so the number is set on a copy and the result can be used directly in a
// table.
product_line_record_type numbered(product_line_record_type aLine, int32_t aNo)
{
    aLine.No = aNo;
    return aLine;
}

product_line_record_type kit(const char* aCode, int32_t aNo)
{
    return numbered(vxtest::kitLine(sampleCard(), d1, KitPart{"2010", aCode, "S1", 1}), aNo);
}

TEST(ProdCollection, CompareAppliesItsRulesInOrder)
{
    const auto line = [](char kind, int32_t date, int32_t no) {
        return numbered(vxtest::stockLine(sampleCard(), {kind, date, 1, 100}), no);
    };
    // Where a rule other than the number decides, the numbers mostly point the other way (9 before
    // 1), so a skipped rule would turn the result round. The pair "a" and "B" does the same for
    // plain character codes, in which 'B' comes before 'a'. In the 13-character case the codes
    // differ only in the 14th, which must not count; in the last case -3 counts as 3 and so
    // follows 2.
    const OrderCase cases[] = {
        {"a reservation goes after a later receipt", line('+', d2, 9), line('U', d1, 1)},
        {"the earlier date goes first", line('F', d1, 9), line('+', d2, 1)},
        {"on one date a receipt goes before an issue", line('+', d1, 9), line('L', d1, 1)},
        {"a layer goes after an issue of its date", line('-', d1, 9), line('O', d1, 0)},
        {"reservations among themselves by date", line('U', d1, 9), line('U', d2, 1)},
        {"kit lines by the collated component code", kit("a", 9), kit("B", 1)},
        {"kit codes alike in the collating order go by number", kit("a", 1), kit("A", 2)},
        {"kit codes alike in their first 13 characters go by number", kit("ABCDEFGHIJKLMz", 1),
         kit("ABCDEFGHIJKLMa", 2)},
        {"a negative number counts by its size", line('+', d1, 2), line('+', d1, -3)},
    };
    // The list stays empty: Compare gets both lines as arguments, and the local objects below are
    // never added to it.
    TProdCollection list(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        product_line_class_type first(c.First), second(c.Second);
        // Both directions are checked because a sort relies on the order being antisymmetric.
        EXPECT_LT(list.Compare(&first, &second), 0);
        EXPECT_GT(list.Compare(&second, &first), 0);
    }
    // Equal lines: the object made first goes first, and an object equals only itself.
    product_line_class_type a(line('+', d1, 1)), b(line('+', d1, 1));
    // Declarators are initialised from left to right, so a is the older object.
    EXPECT_LT(list.Compare(&a, &b), 0);
    EXPECT_GT(list.Compare(&b, &a), 0);
    EXPECT_EQ(list.Compare(&a, &a), 0);
}

// A walk's objects take their serials a block at a time: across blocks they still rise in
// the order made, and another thread making lines meanwhile never gets one of them.
TEST(ProdCollection, SerialsTakenByBlocksRiseAndAreNeverShared)
{
    constexpr int kMade = 5000;  // several blocks
    std::vector<uint64_t> walk, other;
    walk.reserve(kMade);
    other.reserve(kMade);
    // Both threads only read this line, so they can share it without a lock.
    const product_line_record_type line = vxtest::stockLine(sampleCard(), {'O', d1, 1, 100});
    const uint64_t before = product_line_class_type(line).Serial();
    // This thread draws its serials through the constructor without a block while the main thread
    // draws from a block, so the two ways compete. Only this thread touches the vector "other"
    // until the join.
    std::thread elsewhere([&] {
        for (int i = 0; i < kMade; ++i)
            other.push_back(product_line_class_type(line).Serial());
    });
    // One SerialBlock serves the whole loop, so it has to be refilled on the way; a fresh one for
    // each line would never show the step from one block to the next.
    product_line_class_type::SerialBlock serials;
    for (int i = 0; i < kMade; ++i)
        walk.push_back(product_line_class_type(line, serials).Serial());
    // Has to come before "other" is read and before anything that could leave the test early,
    // since destroying a std::thread that is still joinable ends the program.
    elsewhere.join();
    EXPECT_GT(walk.front(), before);
    // With greater_equal the search stops at the first pair that falls or repeats, so reaching the
    // end means strictly rising.
    EXPECT_EQ(std::adjacent_find(walk.begin(), walk.end(), std::greater_equal<uint64_t>{}), walk.end())
        << "not rising in the order made";
    // After sorting the serials of both threads together, a serial given twice would stand next to
    // itself.
    std::vector<uint64_t> all = walk;
    all.insert(all.end(), other.begin(), other.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a serial given twice";
    // A line made later without the block must still rank after the whole walk, whatever the last
    // block had left.
    EXPECT_GT(product_line_class_type(line).Serial(), walk.back());
}

TEST(ProdCollection, LatestIssueDateAndAvailableUnits)
{
    // On hand are 10 - 2 - 1 = 7 at cost 200 and 5 at 300, together 12; the reservations 3 + 4 = 7
    // are reported apart and not subtracted. The latest issue is the one of d3, though it is
    // entered before that of d2.
    auto list = vxtest::cardList(sampleCard(), {{'+', d1, 10, 200},
                                          {'F', d3, 2, 200},
                                          {'-', d2, 1, 200},
                                          {'+', d4, 5, 300},
                                          {'U', d4, 3},
                                          {'U', d1, 4}});
    EXPECT_EQ(list->flDate(), d3);  // the receipt of d4 is no issue
    list->SetOnHandData();
    int32_t onHand = -1, ordered = -1;
    list->AvailableUnits(onHand, ordered);
    EXPECT_EQ(onHand, 12);
    EXPECT_EQ(ordered, 7);

    auto none = vxtest::cardList(sampleCard(), {{'+', d1, 10, 200}});
    // Without an issue the date is 0.
    EXPECT_EQ(none->flDate(), 0);
}

TEST(ProdCollection, SetRangeNumbersLinesForDisplay)
{
    auto list = vxtest::cardList(sampleCard(), {{'+', d1, 10, 200},
                                          {'F', d1, 2, 200},
                                          {'F', d1, 1, 200},
                                          {'F', d2, 1, 200},
                                          {'U', d2, 1},
                                          {'U', d3, 1}});
    list->SetOnHandData();
    // A line gets a negative number when its date equals that of the numbered line before it. The
    // issue of d2 opens a new date and gets 4, the reservation of d2 gets -5 although a layer
    // stands between them, and the reservation of d3 gets 6.
    list->SetRange();
    QStringList numbers;
    for (const product_line_class_type* l : *list)
        numbers << QStringLiteral("%1%2").arg(QLatin1Char(l->Line._type)).arg(l->Line.ItemNo);
    // The reservation of d2 follows the issue of d2; the layers carry 0 and are not counted.
    EXPECT_EQ(numbers, (QStringList{"+1", "F-2", "F-3", "O0", "F4", "O0", "U-5", "U6"}));
}

TEST(ProdCollection, SetRangeKeepsLongKitDescriptions)
{
    TProdCollection list(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    // One text of 7 characters and one of 65 are compared byte for byte after numbering, so
    // cutting or padding either would show.
    const QString longText = QString(65, QLatin1Char('x'));
    const QByteArray shortDescr = "trumpas", longDescr = longText.toLatin1();
    auto a = std::make_unique<product_line_class_type>(kit("A", 1));
    a->Line.SetDescr.setRaw(shortDescr);
    auto b = std::make_unique<product_line_class_type>(kit("B", 2));
    b->Line.SetDescr.setRaw(longDescr);
    list.Add(std::move(a));
    list.Add(std::move(b));
    list.SetRange();
    EXPECT_EQ(vxtest::fieldCopy(list.Line(0).ItemNo), 1);
    EXPECT_EQ(list.Line(0).SetDescr.raw(), shortDescr);
    EXPECT_EQ(list.Line(1).SetDescr.raw(), longDescr);
}

// Messages with the company's pictures; each case sets the purchase-price decimals.
class ProdCollectionTotals : public ::testing::Test {
protected:
    // The decimals are a global that the cases overwrite; restoring them here keeps one test's
    // setting out of the next.
    void TearDown() override { PurchasePriceDecimals = savedDecimals_; }

private:
    // Members are initialised in the order declared, so the value is saved before company is
    // constructed. Moving this below company would save whatever the loading had left there.
    uint8_t savedDecimals_ = PurchasePriceDecimals;

protected:
    vxtest::LoadedCompany company;
};

struct DetCostCase {
    const char* Name;
    uint8_t Decimals;  // PurchasePriceDecimals
    // Handed over by reference: the cost asked for goes in and the cost of the layer found comes
    // out.
    double Cost;
    int32_t Date;
    bool Found;
    // On failure, and when the cost asked for is 0, this is the same as Cost.
    double FoundCost;
    int32_t OnHand;
    QString Message;
};

TEST_F(ProdCollectionTotals, UnitsWithCostOnHandFindsTheLayerOfACostAtADate)
{
    // The 5 units at 300 are used up on d3 and the unit at 1234.503 on d4, so from d4 on only 10
    // at 1234.504 remain. The reservation of 9 must not change any answer.
    auto list = vxtest::cardList(sampleCard(), {{'+', d2, 10, 1234.504},
                                          {'+', d2, 5, 300},
                                          {'+', d2, 1, 1234.503},
                                          {'F', d3, 5, 300},
                                          {'F', d4, 1, 1234.503},
                                          {'U', d4, 9}});
    list->SetOnHandData();
    // The tolerance is half of the last decimal of the price. Four decimals allow 0.005 in
    // hundredths: 1234.5 matches 1234.504, but 1234.51 is 0.006 away and fails. Two decimals allow
    // 0.5, so 1234.51 matches both close layers and the later one, 1234.503, is returned. Cost 0
    // at d3 gives 10 + 1 = 11. For a miss the message names the cost, or the card when the cost
    // was 0.
    const DetCostCase cases[] = {
        {"within the tolerance of four decimals, the last layer wins", 4, 1234.5, d2, true, 1234.503, 1, {}},
        {"1234.5 finds the layer of 1234.504 at four decimals and returns its cost", 4, 1234.5, d4, true, 1234.504,
         10, {}},
        {"beyond the tolerance nothing is found", 4, 1234.51, d2, false, 1234.51, 0,
         "2024.01.03 dienai likutis su kaina 12,3451 lygus 0."},
        {"two decimals widen the tolerance to half a cent", 2, 1234.51, d3, true, 1234.503, 1, {}},
        {"cost 0 sums the layers of the date", 2, 0, d3, true, 0, 11, {}},
        {"a date without movements takes the layers before it", 4, 1234.504, 20240210, true, 1234.504, 10, {}},
        {"a cost used up by the date is not found", 4, 300, d4, false, 300, 0,
         "2024.01.05 dienai likutis su kaina 3,00 lygus 0."},
        {"before the first movement, cost 0", 2, 0, d1, false, 0, 0,
         "2024.01.02 dienai \"2010:P1:S1\" likutis lygus 0."},
        {"before the first movement, a cost", 2, 300, d1, false, 300, 0,
         "2024.01.02 dienai likutis su kaina 3,00 lygus 0."},
    };
    for (const DetCostCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PurchasePriceDecimals = c.Decimals;
        // A copy, since the call may change it; the outputs below start with values that no case
        // expects, so one left unset would show.
        double cost = c.Cost;
        int32_t onHand = -1;
        QString message = QStringLiteral("left over");
        EXPECT_EQ(list->UnitsWithCostOnHand(cost, c.Date, onHand, message), c.Found);
        EXPECT_EQ(cost, c.FoundCost);
        EXPECT_EQ(onHand, c.OnHand);
        EXPECT_EQ(message, c.Message);
    }
}

TEST_F(ProdCollectionTotals, UnitsWithCostOnHandOfAnEmptyListOrAKitCard)
{
    TProdCollection empty(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    double cost = 0;
    int32_t onHand = -1;
    QString message = QStringLiteral("left over");
    EXPECT_FALSE(empty.UnitsWithCostOnHand(cost, d1, onHand, message));
    // An empty list has no line to describe, so the old text is cleared and no message takes its
    // place.
    EXPECT_EQ(message, QString());

    TProdCollection kits(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    // The component's codes differ from those of the card the list was made for, and the message
    // below shows the component's.
    kits.Add(std::make_unique<product_line_class_type>(vxtest::kitLine(sampleCard(), d1, KitPart{"2011", "K1", "S2", 1})));
    kits.SetOnHandData();
    EXPECT_FALSE(kits.UnitsWithCostOnHand(cost, d2, onHand, message));
    EXPECT_EQ(message, "2024.01.03 dienai \"2011:K1:S2\" likutis lygus 0.");
}

struct TotalCase {
    const char* Name;
    uint8_t Decimal;
    std::vector<StockMove> Moves;
    bool Result;
    // Still scaled by the decimals, unlike OnHand, which is computed from whole units: 1500 at
    // three decimals and cost 200 give 1.5 * 200 = 300.
    int32_t OnHandUnits;
    double OnHand;
    int32_t OnOrderUnits;
    QString Message;
};

TEST_F(ProdCollectionTotals, TotalProductSumsTheFinalLayers)
{
    // The first case leaves 6 * 200 + 5 * 300 = 2700. When the units leave the Integer range, they
    // are cut to 2147483647 with their sign, the value keeps the full sum, and the reservations
    // come back as 0 even where there are some. At three decimals both 2147483.648 and the limit
    // 2147483.647 round to 2147484, which is why the message shows the same number twice.
    const TotalCase cases[] = {
        {"final layers and reservations", 0,
         {{'+', d1, 10, 200}, {'+', d1, 5, 300}, {'F', d2, 4, 200}, {'U', d2, 3}, {'U', d1, 2}},
         true, 11, 2700, 5, {}},
        {"a negative layer subtracts", 0, {{'+', d1, 10, 200}, {'F', d2, 12, 150}}, true, -2, 200, 0, {}},
        {"quantities at three decimals", 3, {{'+', d1, 1500, 200}, {'U', d1, 250}}, true, 1500, 300, 250, {}},
        {"nothing on hand", 0, {{'+', d1, 10, 200}, {'F', d2, 10, 200}, {'U', d2, 1}}, true, 0, 0, 1, {}},
        {"one unit beyond the Integer range", 0,
         {{'+', d1, 2147483647, 1}, {'+', d1, 1, 2}, {'U', d1, 5}},
         false, 2147483647, 2147483649.0, 0, "Reikšmė 2147483648 už intervalo [0, 2147483647] ribų."},
        {"beyond the range at three decimals, shown in whole units", 3,
         {{'+', d1, 2147483647, 0.5}, {'+', d1, 1, 1}},
         false, 2147483647, 1073741.8245, 0, "Reikšmė 2147484 už intervalo [0, 2147484] ribų."},
        {"below the range", 0, {{'F', d1, 2147483647, 1}, {'F', d1, 2, 2}}, false, -2147483647, -2147483651.0, 0,
         "Reikšmė -2147483649 už intervalo [0, 2147483647] ribų."},
    };
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto list = vxtest::cardList(sampleCard(c.Decimal), c.Moves);
        list->SetOnHandData();
        int32_t onHandUnits = -1, onOrderUnits = -1;
        double onHand = -1;
        QString message = QStringLiteral("left over");
        EXPECT_EQ(list->TotalProduct(c.Decimal, onHandUnits, onHand, onOrderUnits, message), c.Result);
        EXPECT_EQ(onHandUnits, c.OnHandUnits);
        // The tolerance grows with the amount but doesn't fall below 1e-9, so an expected 0 can
        // still be compared.
        EXPECT_NEAR(onHand, c.OnHand, 1e-9 * std::max(1.0, std::fabs(c.OnHand)));
        EXPECT_EQ(onOrderUnits, c.OnOrderUnits);
        EXPECT_EQ(message, c.Message);
    }
}

}  // namespace

namespace {

// A stored card of several dates loaded the way the engine loads it, its layers and numbers.
TEST(ProdCollection, GoldenListOfAStoredCard)
{
    vxtest::LoadedCompany company;
    vxtest::ProductFiles files(company);
    const product_header_record_type c = files.addCard("2010", "MILTAI", "CENTR", 2);
    // Same account and product in another store: its receipt of 999 units must not get into the
    // list loaded for the first card.
    const product_header_record_type neighbour = files.addCard("2010", "MILTAI", "FILIAL", 2);
    // Two decimals, so 1000 is 10 units. On 20240112 the cost 150 goes 10 + 2.5 - 12 = 0.5, and as
    // its receipts came from two suppliers, the layer loses customer and document. On 20240115 the
    // cost 162.5 falls from 5.5 to 4.5, still with its one supplier, and the issue at 170, never
    // received, opens a layer of -0.6 without a customer.
    files.addLines(c, {{'+', 20240110, 1000, 150, "TIEK1", "PIR-1", 0, dbPCHD},
                       {'+', 20240110, 550, 162.5, "TIEK2", "PIR-2", 0, dbPCHD},
                       {'U', 20240111, 300, 0, "PIRK1", "SF-7"},
                       {'F', 20240112, 1200, 150, "PIRK2", "SF-3", 20240110},
                       {'+', 20240112, 250, 150, "TIEK2", "PIR-4", 0, dbPCHD},
                       {'F', 20240115, 100, 162.5, "PIRK3", "SF-5", 20240110},
                       {'F', 20240115, 60, 170, "PIRK3", "SF-6", 20240115},
                       {'U', 20240116, 125, 0, "PIRK4", "SF-8"}});
    files.addLine(neighbour, {'+', 20240111, 999, 1});
    auto list = files.load(c);
    list->SetOnHandData();
    // Comes after SetOnHandData so that the new layer lines get their 0 while the movements are
    // numbered past them.
    list->SetRange();
    EXPECT_EQ(vxtest::dumpCardList(*list),
              "1|+|20240110|20240110|10|150|TIEK1|35:PIR-1\n"
              "-2|+|20240110|20240110|5,5|162.5|TIEK2|35:PIR-2\n"
              "0|O|20240110|0|10|150|TIEK1|35:PIR-1\n"
              "0|O|20240110|0|5,5|162.5|TIEK2|35:PIR-2\n"
              "3|+|20240112|20240112|2,5|150|TIEK2|35:PIR-4\n"
              "-4|F|20240112|20240110|12|150|PIRK2|23:SF-3\n"
              "0|O|20240112|0|0,5|150||\n"
              "0|O|20240112|0|5,5|162.5|TIEK2|35:PIR-2\n"
              "5|F|20240115|20240110|1|162.5|PIRK3|23:SF-5\n"
              "-6|F|20240115|20240115|0,6|170|PIRK3|23:SF-6\n"
              "0|O|20240115|0|0,5|150||\n"
              "0|O|20240115|0|4,5|162.5|TIEK2|35:PIR-2\n"
              "0|O|20240115|0|-0,6|170||\n"
              "7|U|20240111|20240111|3|0|PIRK1|23:SF-7\n"
              "8|U|20240116|20240116|1,25|0|PIRK4|23:SF-8\n");
    int32_t onHandUnits = 0, onOrderUnits = 0;
    double onHand = 0;
    QString message;
    EXPECT_TRUE(list->TotalProduct(c.Decimal, onHandUnits, onHand, onOrderUnits, message));
    // The last day's layers in hundredths: 50 + 450 - 60 = 440. The reservations give 300 + 125 =
    // 425.
    EXPECT_EQ(onHandUnits, 440);
    EXPECT_DOUBLE_EQ(onHand, 4.5 * 162.5 + 0.5 * 150 - 0.6 * 170);
    EXPECT_EQ(onOrderUnits, 425);
}

}  // namespace
