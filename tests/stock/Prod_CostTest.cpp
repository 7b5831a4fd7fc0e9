/*
 * Runs small hand-written cards through the cost list and the first-in list and compares what is
 * left with expected text. Movements become a card list, the cost list nets issues against
 * receipts of the same cost, and the date list then takes those layers over in order of layer
 * date. Filling the date list empties the cost list, so each case builds its lists afresh.
 */
#include "stock/Prod_Cost.h"

#include "stock/StockWarnings.h"
#include "support/CardListDump.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

using vxtest::sampleCard;

// The lines of a cost or date list as "kind units@cost layer-date date customer/document".
QStringList linesOf(const TProdCollection& aList)
{
    // Text lets a whole list be compared at once, order included. A line with neither customer nor
    // document ends in a bare slash, and a date cleared by a merge shows as d0.
    QStringList out;
    for (const product_line_class_type* l : aList)
        out << QStringLiteral("%1 %2@%3 fl%4 d%5 %6/%7")
                   .arg(QLatin1Char(l->Line._type))
                   .arg(l->Line.Units)
                   .arg(l->Line.Cost)
                   .arg(l->Line.flDate)
                   .arg(l->Line.Date)
                   .arg(l->Line.CustCode.text(), l->Line.Doc.Code.text());
    return out;
}

struct CostCase {
    const char* Name;
    // Each move gives kind, date, units, cost, customer, document and layer date. A receipt
    // without a layer date takes its own date: d1 alone gives fl20240102 d20240102.
    std::vector<StockMove> Moves;
    QStringList Left;  // the cost list after FillList
    // The 1 and 2 units issued at 250 both stay, yet they share a single warning.
    bool Warned;  // one 1051 warning
};

// In the first case the issue of 15 uses up the d2 receipt of 10, then steps back and takes its
// last 5 from d1, so 5 units dated d1 remain.
TEST(CostCollection, FillListNetsIssuesAgainstReceiptsByTheNeighbourWalk)
{
    // In the second case 3 received less 4 issued leaves 1 still to cover, which the later receipt
    // of 6 meets, leaving 5.
    const CostCase cases[] = {
        {"an issue takes the receipt of its own layer date first, what is left keeps the older date",
         {{'+', d1, 10, 200}, {'+', d2, 10, 200}, {'F', d3, 15, 200}},
         {"+ 5@200 fl20240102 d20240102 /"},
         false},
        {"an issue before a receipt of its cost is netted and the walk steps back",
         {{'+', d1, 3, 200}, {'F', d2, 4, 200, "", "", d1}, {'+', d3, 6, 200}},
         {"+ 5@200 fl20240104 d20240104 /"},
         false},
        {"issue and receipt used up together leave nothing of that cost",
         {{'+', d1, 4, 200}, {'F', d2, 4, 200, "", "", d1}, {'+', d2, 2, 300}},
         {"+ 2@300 fl20240103 d20240103 /"},
         false},
        {"receipts of one layer date merge, keeping only what they share",
         {{'+', d1, 2, 200, "TIEK1", "P-1", d1}, {'+', d2, 3, 200, "TIEK2", "P-2", d1}, {'+', d3, 4, 200, "", "", d2}},
         {"+ 5@200 fl20240102 d0 /", "+ 4@200 fl20240103 d20240104 /"},
         false},
        {"one supplier's receipts of a layer date keep the supplier",
         {{'+', d1, 2, 200, "TIEK1", "P-1"}, {'+', d1, 3, 200, "TIEK1", "P-2"}},
         {"+ 5@200 fl20240102 d20240102 TIEK1/"},
         false},
        {"an issue at a cost never received stays and is reported once for that cost",
         {{'+', d1, 5, 200}, {'F', d2, 1, 250}, {'F', d3, 2, 250}},
         {"+ 5@200 fl20240102 d20240102 /", "F 1@250 fl20240103 d20240103 /", "F 2@250 fl20240104 d20240104 /"},
         true},
        {"more issued at a cost than received leaves the rest of the issue", {{'+', d1, 5, 200}, {'F', d2, 7, 200}},
         {"F 2@200 fl20240103 d20240103 /"}, true},
        {"layers and reservations take no part",
         {{'+', d1, 5, 200}, {'U', d1, 4}, {'O', d1, 9, 200}},
         {"+ 5@200 fl20240102 d20240102 /"},
         false},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto prod = vxtest::cardList(sampleCard(), c.Moves);
        // Netting cuts units and drops lines, so this dump is the proof that it happens on copies
        // and the card keeps its own lines.
        const QString before = vxtest::dumpCardList(*prod);
        TCostCollection costs(prod->Count(), 1, 0, {}, {}, {});
        vx::StockWarnings warnings;
        costs.FillList(*prod, warnings);
        EXPECT_EQ(linesOf(costs), c.Left);
        EXPECT_EQ(vxtest::dumpCardList(*prod), before);
        EXPECT_EQ(warnings.Texts(), c.Warned ? QStringList{"Neteisingas P1 likutis."} : QStringList{});
    }
}

TEST(CostCollection, FixListNetsWhatTheWalkLeftAndPassesKitLinesOver)
{
    auto prod = vxtest::cardList(sampleCard(), {{'F', d1, 3, 200}, {'-', d2, 1, 200}, {'+', d3, 2, 200}, {'+', d4, 5, 200}});
    TCostCollection costs(10, 1, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    // Copies go in by Add, not FillList, so FixList meets all four lines before any netting. Each
    // list owns its lines, hence the new objects.
    for (const product_line_class_type* l : *prod)
        costs.Add(std::make_unique<product_line_class_type>(l->Line));
    vx::StockWarnings warnings;
    // The receipt of 2 cuts the issue of 3 to 1; the receipt of 5 then covers that 1 and the other
    // issue of 1, leaving 3.
    EXPECT_TRUE(costs.FixList(warnings));
    // Both issues come first in the group: the first receipt covers part of the first
    // issue, the second receipt the rest of it and the second issue.
    EXPECT_EQ(linesOf(costs), (QStringList{"+ 3@200 fl20240105 d20240105 /"}));
    EXPECT_TRUE(warnings.Empty());

    auto kits = std::make_unique<TProdCollection>(10, 10, 0, sampleCard().CtrlAcct, sampleCard().ProdCode, sampleCard().Store);
    kits->Add(std::make_unique<product_line_class_type>(vxtest::kitLine(sampleCard(), d1, {"2010", "K1", "S1", 3})));
    kits->Add(std::make_unique<product_line_class_type>(vxtest::kitLine(sampleCard(), d1, {"2010", "K2", "S1", 4})));
    TCostCollection kitCosts(2, 1, 0, {}, {}, {});
    kitCosts.FillList(*kits, warnings);
    ASSERT_EQ(kitCosts.Count(), 2);
    // The sum of 3 and 4 holds whichever kit line comes first.
    EXPECT_EQ(kitCosts.Line(0).SetUnits + kitCosts.Line(1).SetUnits, 7);
    EXPECT_TRUE(warnings.Empty());
}

struct DateCase {
    const char* Name;
    // Last layer date that compression may merge, itself included: with d3 the layers of d2 and d3
    // become 4 + 3 = 7 units dated d3, with d2 they stay apart.
    int32_t OrderDate;
    bool Compress;
    QStringList Layers;
};

TEST(DateCollection, FillListOrdersLayersFirstInAndMayCompressThem)
{
    // Cost order puts 100 first; first-in order puts the older layer date first.
    const std::vector<StockMove> moves = {{'+', d2, 4, 200, "", "", d2},
                                          {'+', d3, 3, 200, "", "", d3},
                                          {'+', d1, 2, 100, "", "", d4},
                                          {'+', d4, 1, 200, "", "", d4 + 1}};
    const DateCase cases[] = {
        {"without compression", d4, false,
         {"+ 4@200 fl20240103 d20240103 /", "+ 3@200 fl20240104 d20240104 /", "+ 2@100 fl20240105 d20240102 /",
          "+ 1@200 fl20240106 d20240105 /"}},
        {"neighbours of one cost dated up to the order date merge into the later", d3, true,
         {"+ 7@200 fl20240104 d20240104 /", "+ 2@100 fl20240105 d20240102 /", "+ 1@200 fl20240106 d20240105 /"}},
        {"a neighbour dated after the order date stays apart", d2, true,
         {"+ 4@200 fl20240103 d20240103 /", "+ 3@200 fl20240104 d20240104 /", "+ 2@100 fl20240105 d20240102 /",
          "+ 1@200 fl20240106 d20240105 /"}},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto prod = vxtest::cardList(sampleCard(), moves);
        TCostCollection costs(prod->Count(), 1, 0, {}, {}, {});
        vx::StockWarnings warnings;
        // These are four receipts with four different layer dates, so nothing nets or merges here
        // and all four layers reach the date list.
        costs.FillList(*prod, warnings);
        TDateCollection dates(costs.Count(), 1, 0, {}, {}, {});
        EXPECT_TRUE(dates.FillList(costs, c.OrderDate, c.Compress));
        // The layers are handed over, not shared: the cost list must hold nothing afterwards.
        EXPECT_EQ(costs.Count(), 0);
        EXPECT_EQ(linesOf(dates), c.Layers);
    }
}

}  // namespace
