// Random cards against the rules every list of lines keeps: Compare is a strict order, the
// layers are a function of the movements, each cost's final layer is what came in less what
// went out at that cost, the value is units times cost, and reservations stay out of layers.
// The cost list's netting is checked against a plain model of the neighbour walk.
#include "stock/Prod_Det.h"

#include "stock/CardLines.h"
#include "stock/LineSort.h"
#include "stock/Prod_Cost.h"
#include "stock/StockWarnings.h"

#include "support/CardListDump.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using vxtest::KitPart;
using vxtest::StockMove;

using vxtest::sampleCard;

uint32_t seedOfRun()
{
    if (const char* s = std::getenv("VX_PROPERTY_SEED"))
        return uint32_t(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

std::vector<StockMove> randomMoves(std::mt19937& aRandom)
{
    static const double costs[] = {100, 150.5, 200, 0.25, 1234.504};
    static const char kinds[] = {'+', '+', '+', 'F', 'L', '-', 'U'};
    std::vector<StockMove> moves(std::uniform_int_distribution<std::size_t>(0, 40)(aRandom));
    for (StockMove& m : moves) {
        m.Kind = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(aRandom)];
        m.Date = 20240101 + std::uniform_int_distribution<int32_t>(0, 6)(aRandom);
        m.Units = std::uniform_int_distribution<int32_t>(1, 2000)(aRandom);
        m.Cost = m.Kind == plRESERVATION ? 0 : costs[std::uniform_int_distribution<std::size_t>(0, 4)(aRandom)];
        m.Customer = std::bernoulli_distribution(0.5)(aRandom) ? "TIEK1" : "TIEK2";
    }
    return moves;
}

std::unique_ptr<TProdCollection> randomKitCard(std::mt19937& aRandom)
{
    static const char* const codes[] = {"a", "A", "B", "ABCDEFGHIJKLMa", "ABCDEFGHIJKLMb", "Ž"};
    auto list = std::make_unique<TProdCollection>(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
    const int n = std::uniform_int_distribution<int>(0, 20)(aRandom);
    for (int i = 0; i < n; ++i) {
        product_line_record_type l =
            std::bernoulli_distribution(0.2)(aRandom)
                ? vxtest::stockLine(sampleCard(2), {'U', 20240101 + std::uniform_int_distribution<int32_t>(0, 3)(aRandom), 5})
                : vxtest::kitLine(sampleCard(2), 20240101,
                                  KitPart{"2010", codes[std::uniform_int_distribution<int>(0, 5)(aRandom)], "S1", 1});
        l.No = std::uniform_int_distribution<int32_t>(-3, 3)(aRandom);  // repeated numbers on purpose
        list->Add(std::make_unique<product_line_class_type>(l));
    }
    return list;
}

// Every pair in list order compares below in one direction and above in the other: the
// list is then a strict total order of its lines (antisymmetric and transitive).
void expectStrictOrder(const TProdCollection& aList)
{
    for (int32_t i = 0; i < aList.Count(); ++i)
        for (int32_t j = i + 1; j < aList.Count(); ++j) {
            ASSERT_LT(aList.Compare(aList.At(i), aList.At(j)), 0) << i << " before " << j;
            ASSERT_GT(aList.Compare(aList.At(j), aList.At(i)), 0) << j << " after " << i;
        }
}

// The layers after the last movement, by exact cost.
std::map<double, int64_t> finalLayers(const TProdCollection& aList)
{
    std::map<double, int64_t> out;
    int32_t i = aList.Count() - 1;
    while (i >= 0 && vx::isReservationLine(aList.Line(i)))
        --i;
    for (; i >= 0 && vx::isLayerLine(aList.Line(i)); --i)
        out[aList.Line(i).Cost] += aList.Line(i).Units;
    return out;
}

TEST(ProdCollectionProperty, RandomCardsKeepTheListRules)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        const std::vector<StockMove> moves = randomMoves(random);
        auto list = vxtest::cardList(sampleCard(2), moves);
        list->SetOnHandData();
        ASSERT_NO_FATAL_FAILURE(expectStrictOrder(*list));

        const QString once = vxtest::dumpCardList(*list);
        list->SetOnHandData();
        ASSERT_EQ(vxtest::dumpCardList(*list), once);

        std::map<double, int64_t> expected;
        int64_t reserved = 0;
        int32_t reservations = 0;
        for (const StockMove& m : moves) {
            if (m.Kind == plRESERVATION) {
                reserved += m.Units;
                ++reservations;
                continue;
            }
            expected[m.Cost] += m.Kind == plRECEIPT ? m.Units : -int64_t(m.Units);
        }
        std::erase_if(expected, [](const auto& e) { return e.second == 0; });
        const std::map<double, int64_t> layers = finalLayers(*list);
        EXPECT_EQ(layers, expected);

        int32_t onHandUnits = 0, onOrderUnits = 0;
        double onHand = 0;
        QString message;
        ASSERT_TRUE(list->TotalProduct(sampleCard(2).Decimal, onHandUnits, onHand, onOrderUnits, message));
        double value = 0, scale = 1;
        int64_t units = 0;
        for (const auto& [cost, n] : expected) {
            value += double(n) / 100 * cost;
            scale += std::fabs(double(n) / 100 * cost);
            units += n;
        }
        EXPECT_EQ(onHandUnits, units);
        EXPECT_NEAR(onHand, value, 1e-12 * scale);
        EXPECT_EQ(onOrderUnits, reserved);

        // Reservations: all kept, all at the end, none in a layer's place.
        int32_t tail = 0;
        for (int32_t i = list->Count() - 1; i >= 0 && vx::isReservationLine(list->Line(i)); --i)
            ++tail;
        int32_t kept = 0;
        for (const product_line_class_type* l : *list)
            kept += vx::isReservationLine(l->Line) ? 1 : 0;
        EXPECT_EQ(tail, reservations);
        EXPECT_EQ(kept, reservations);
    }
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(testing::Message() << "kit card " << run);
        auto kits = randomKitCard(random);
        const int32_t count = kits->Count();
        kits->SetOnHandData();
        EXPECT_EQ(kits->Count(), count);  // no layers, nothing lost
        ASSERT_NO_FATAL_FAILURE(expectStrictOrder(*kits));
    }
}

// The neighbour walk and the netting of what is left, step by step on a plain vector in
// cost order, as the rules read; the list under test walks a stack instead.
std::vector<product_line_record_type> modelCostLayers(std::vector<product_line_record_type> v)
{
    const auto merge = [](product_line_record_type& cur, const product_line_record_type& next) {
        cur.Units += next.Units;
        cur.TransNo = 0;
        if (cur.Date != next.Date)
            cur.Date = 0;
        if (cur.CustCode.raw() != next.CustCode.raw())
            cur.CustCode.clear();
        if (cur.Doc.Db != next.Doc.Db || cur.Doc.Code.raw() != next.Doc.Code.raw())
            cur.Doc = {};
    };
    std::size_t i = 0;
    const auto erase = [&v](std::size_t at) { v.erase(v.begin() + std::ptrdiff_t(at)); };
    const auto back = [&i] { i = i > 0 ? i - 1 : 0; };
    while (i + 1 < v.size()) {
        auto& cur = v[i];
        auto& next = v[i + 1];
        const bool cr = cur._type == plRECEIPT, nr = next._type == plRECEIPT;
        if (cur.Cost != next.Cost) {
            ++i;
        } else if (cr == nr) {
            if (cur.flDate == next.flDate) {
                merge(cur, next);
                erase(i + 1);
            } else {
                ++i;
            }
        } else {
            const int32_t q = std::min(vxtest::fieldCopy(cur.Units), vxtest::fieldCopy(next.Units));
            cur.Units -= q;
            next.Units -= q;
            if (!cr) {
                if (cur.Units == 0) {
                    const bool both = next.Units == 0;
                    erase(i);
                    if (both) {
                        erase(i);
                        back();
                    }
                } else {
                    erase(i + 1);
                    back();
                }
            } else {
                if (next.Units == 0) {
                    const bool both = cur.Units == 0;
                    erase(i + 1);
                    if (both) {
                        erase(i);
                        back();
                    }
                } else {
                    erase(i);
                    back();
                }
            }
        }
    }
    // What is left: per cost, issues at the front of the group taken from later receipts.
    std::vector<product_line_record_type> out;
    for (std::size_t from = 0; from < v.size();) {
        std::size_t to = from;
        while (to < v.size() && v[to].Cost == v[from].Cost)
            ++to;
        std::vector<product_line_record_type> g(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to));
        while (!g.empty() && g[0]._type != plRECEIPT) {
            std::size_t r = 1;
            while (r < g.size() && g[r]._type != plRECEIPT)
                ++r;
            if (r == g.size())
                break;
            const int32_t q = std::min(vxtest::fieldCopy(g[0].Units), vxtest::fieldCopy(g[r].Units));
            g[0].Units -= q;
            g[r].Units -= q;
            if (g[r].Units == 0)
                g.erase(g.begin() + std::ptrdiff_t(r));
            if (g[0].Units == 0)
                g.erase(g.begin());
        }
        out.insert(out.end(), g.begin(), g.end());
        from = to;
    }
    return out;
}

// A load hands its lines over all at once in any order: the list must then hold them in the
// order that inserting them one by one gives, whatever their kinds, dates, repeated numbers
// and layers.
TEST(ProdCollectionProperty, LinesAddedAtOnceTakeTheOrderOfOneByOne)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char kinds[] = {'+', 'F', 'L', '-', 'U', 'O'};
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        std::vector<product_line_record_type> lines(std::uniform_int_distribution<std::size_t>(0, 60)(random));
        for (product_line_record_type& l : lines) {
            const char kind = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)];
            l = vxtest::stockLine(sampleCard(2), {kind, 20240101 + std::uniform_int_distribution<int32_t>(0, 4)(random), 5, 100});
            l.No = std::uniform_int_distribution<int32_t>(-8, 8)(random);  // repeated numbers on purpose
        }
        // Units, which no comparison reads, tell the lines apart; both lists' copies are made
        // in the given order, so that equal lines keep it in both.
        TProdCollection oneByOne(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
        TProdCollection atOnce(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
        std::vector<std::unique_ptr<product_line_class_type>> given;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].Units = int32_t(i);
            given.push_back(std::make_unique<product_line_class_type>(lines[i]));
            oneByOne.Add(std::make_unique<product_line_class_type>(lines[i]));
        }
        atOnce.AddAll(std::move(given));
        std::vector<int32_t> expected, got;
        for (int32_t i = 0; i < oneByOne.Count(); ++i)
            expected.push_back(oneByOne.Line(i).Units);
        for (int32_t i = 0; i < atOnce.Count(); ++i)
            got.push_back(atOnce.Line(i).Units);
        ASSERT_EQ(got, expected);
    }
}

// Lines as a load reads them, in the card file's key order (date, then number), with receipts,
// issues, layers and reservations mixed on each date: put in the list's order without a
// sort, they must still come in the order of adding them one by one.
TEST(ProdCollectionProperty, LinesInTheCardFilesOrderTakeTheOrderOfOneByOne)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char kinds[] = {'+', '+', 'F', 'L', '-', 'U', 'O'};
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        std::vector<product_line_record_type> lines(std::uniform_int_distribution<std::size_t>(0, 80)(random));
        const int32_t days = std::uniform_int_distribution<int32_t>(1, 6)(random);
        // Every tenth card has numbers below zero, which the file's order does not sort as
        // the list's does; the others repeat a number now and then.
        const int32_t lowestNo = run % 10 == 0 ? -6 : 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const char kind = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)];
            lines[i] = vxtest::stockLine(sampleCard(2),
                                         {kind, 20240101 + std::uniform_int_distribution<int32_t>(0, days - 1)(random),
                                          int32_t(i), 100});
            lines[i].No = std::uniform_int_distribution<int32_t>(lowestNo, 60)(random);
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return std::pair<int32_t, int32_t>{a.Date, a.No} < std::pair<int32_t, int32_t>{b.Date, b.No};
        });
        TProdCollection oneByOne(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
        TProdCollection atOnce(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
        std::vector<std::unique_ptr<product_line_class_type>> given;
        for (const product_line_record_type& l : lines) {
            given.push_back(std::make_unique<product_line_class_type>(l));
            oneByOne.Add(std::make_unique<product_line_class_type>(l));
        }
        atOnce.AddAll(std::move(given));
        std::vector<int32_t> expected, got;  // Units, which no comparison reads, name the lines
        for (int32_t i = 0; i < oneByOne.Count(); ++i)
            expected.push_back(oneByOne.Line(i).Units);
        for (int32_t i = 0; i < atOnce.Count(); ++i)
            got.push_back(atOnce.Line(i).Units);
        ASSERT_EQ(got, expected);
    }
}

// Lines changed where they lie (a line's date, number or kind edited on the card) leave the
// list out of its order until the layers are recomputed; the recomputation must then give,
// byte for byte, what a card made afresh from the same lines gives, with or without the
// copies per date, and whether its former layers are more or fewer than the new ones.
TEST(ProdCollectionProperty, LayersOfLinesEditedInPlaceAreThoseOfACardMadeAfresh)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char editedKinds[] = {'+', 'F', '-', 'U'};
    const product_header_record_type card = sampleCard(2);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        const bool snapshots = run % 2 == 0;
        auto edited = vxtest::cardList(card, randomMoves(random));
        edited->SetOnHandData();
        const product_line_record_type* before = nullptr;  // the movement above, whose place a line may take
        for (product_line_class_type* item : *edited) {
            product_line_record_type& l = item->Line;
            if (vx::isLayerLine(l))
                continue;
            const product_line_record_type* above = before;
            before = &l;
            if (std::bernoulli_distribution(0.6)(random))
                continue;
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0:
                l.Date = 20240101 + std::uniform_int_distribution<int32_t>(0, 6)(random);
                break;
            case 1:
                l.No = std::uniform_int_distribution<int32_t>(-3, 3)(random);  // repeated numbers on purpose
                break;
            case 2:
                l._type = editedKinds[std::uniform_int_distribution<std::size_t>(0, std::size(editedKinds) - 1)(random)];
                break;
            default:
                if (above) {  // ties with the line above: only the serials order the two
                    l.Date = above->Date;
                    l.No = above->No;
                    l._type = above->_type;
                }
                break;
            }
        }
        // The fresh card's lines are made in the order of the edited card's serials, so that
        // ties of equal lines fall the same way in both.
        std::vector<const product_line_class_type*> bySerial;
        for (const product_line_class_type* l : *edited)
            if (!vx::isLayerLine(l->Line))
                bySerial.push_back(l);
        std::sort(bySerial.begin(), bySerial.end(), [](auto a, auto b) { return a->Serial() < b->Serial(); });
        TProdCollection fresh(10, 10, card.Decimal, card.CtrlAcct, card.ProdCode, card.Store);
        for (const product_line_class_type* l : bySerial)
            fresh.Add(std::make_unique<product_line_class_type>(l->Line));

        if (snapshots) {
            edited->SetOnHandData();
            fresh.SetOnHandData();
        } else {
            edited->SetFinalLayers();
            fresh.SetFinalLayers();
        }
        ASSERT_EQ(edited->Count(), fresh.Count()) << vxtest::dumpCardList(*edited).toStdString() << "\n----\n" << vxtest::dumpCardList(fresh).toStdString();
        for (int32_t i = 0; i < fresh.Count(); ++i)
            ASSERT_EQ(std::memcmp(&edited->Line(i), &fresh.Line(i), sizeof(product_line_record_type)), 0) << i;
        EXPECT_EQ(std::memcmp(&edited->Negative.Line, &fresh.Negative.Line, sizeof(product_line_record_type)), 0);
        ASSERT_NO_FATAL_FAILURE(expectStrictOrder(*edited));
    }
}

// AddAll into an empty list of each kind, lines in any order: the order of the list's own
// Compare, as adding them one by one gives, not the card's order in a cost or first-in list.
TEST(ProdCollectionProperty, EveryKindOfListTakesLinesAddedAtOnceInItsOwnOrder)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char kinds[] = {'+', 'F', '-', 'U', 'O'};
    const product_header_record_type card = sampleCard(2);
    const auto listOf = [&card](int aKind) -> std::unique_ptr<TProdCollection> {
        if (aKind == 0)
            return std::make_unique<TProdCollection>(10, 10, 0, card.CtrlAcct, card.ProdCode, card.Store);
        if (aKind == 1)
            return std::make_unique<TCostCollection>(10, 10, 0, card.CtrlAcct, card.ProdCode, card.Store);
        return std::make_unique<TDateCollection>(10, 10, 0, card.CtrlAcct, card.ProdCode, card.Store);
    };
    for (int run = 0; run < 300; ++run) {
        const int listKind = run % 3;
        SCOPED_TRACE(testing::Message() << "lines " << run << ", list kind " << listKind);
        std::vector<product_line_record_type> lines(std::uniform_int_distribution<std::size_t>(2, 40)(random));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            StockMove m{kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)],
                        20240101 + std::uniform_int_distribution<int32_t>(0, 4)(random), int32_t(i),
                        std::bernoulli_distribution(0.5)(random) ? 100.0 : 200.0};
            m.LayerDate = 20240101 + std::uniform_int_distribution<int32_t>(0, 4)(random);
            lines[i] = vxtest::stockLine(card, m);  // Units, which no order reads, name the line
            lines[i].No = std::uniform_int_distribution<int32_t>(-4, 4)(random);
        }
        auto oneByOne = listOf(listKind);
        auto atOnce = listOf(listKind);
        std::vector<std::unique_ptr<product_line_class_type>> given;
        for (const product_line_record_type& l : lines) {
            given.push_back(std::make_unique<product_line_class_type>(l));
            oneByOne->Add(std::make_unique<product_line_class_type>(l));
        }
        atOnce->AddAll(std::move(given));
        std::vector<int32_t> expected, got;
        for (int32_t i = 0; i < oneByOne->Count(); ++i)
            expected.push_back(oneByOne->Line(i).Units);
        for (int32_t i = 0; i < atOnce->Count(); ++i)
            got.push_back(atOnce->Line(i).Units);
        ASSERT_EQ(got, expected);
    }
}

TEST(CostCollectionProperty, TheNeighbourWalkNetsAsTheModelDoes)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char kinds[] = {'+', '+', 'F', 'L', '-'};
    for (int run = 0; run < 500; ++run) {
        SCOPED_TRACE(testing::Message() << "list " << run);
        TProdCollection prod(10, 10, 0, sampleCard(2).CtrlAcct, sampleCard(2).ProdCode, sampleCard(2).Store);
        const int n = std::uniform_int_distribution<int>(0, 30)(random);
        for (int no = 1; no <= n; ++no) {
            StockMove m{kinds[std::uniform_int_distribution<int>(0, 4)(random)],
                        20240101 + std::uniform_int_distribution<int32_t>(0, 3)(random),
                        std::uniform_int_distribution<int32_t>(1, 10)(random),
                        std::bernoulli_distribution(0.5)(random) ? 100.0 : 200.0,
                        std::bernoulli_distribution(0.5)(random) ? "TIEK1" : "TIEK2"};
            m.LayerDate = 20240101 + std::uniform_int_distribution<int32_t>(0, 2)(random);
            auto l = std::make_unique<product_line_class_type>(vxtest::stockLine(sampleCard(2), m));
            l->Line.No = no;
            prod.Add(std::move(l));
        }
        TCostCollection costs(prod.Count(), 1, 0, {}, {}, {});
        std::vector<product_line_record_type> ordered;
        for (const product_line_class_type* l : prod)
            costs.Add(std::make_unique<product_line_class_type>(l->Line));
        for (const product_line_class_type* l : costs)
            ordered.push_back(l->Line);
        costs.FreeAll();
        vx::StockWarnings warnings;
        costs.FillList(prod, warnings);
        const std::vector<product_line_record_type> model = modelCostLayers(ordered);
        ASSERT_EQ(costs.Count(), int32_t(model.size()));
        for (int32_t i = 0; i < costs.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(vxtest::fieldCopy(costs.Line(i).No), vxtest::fieldCopy(model[std::size_t(i)].No));
            EXPECT_EQ(vxtest::fieldCopy(costs.Line(i).Units), vxtest::fieldCopy(model[std::size_t(i)].Units));
            EXPECT_EQ(vxtest::fieldCopy(costs.Line(i).Date), vxtest::fieldCopy(model[std::size_t(i)].Date));
            EXPECT_EQ(costs.Line(i).CustCode.raw(), model[std::size_t(i)].CustCode.raw());
        }
    }
}

// Cards of any shape, as a load gives them: layers and reservations among the movements,
// numbers repeated and negative, layer dates on both sides of zero. The cost list from
// FillList must hold, byte for byte, what the model makes of the movements in the list's
// own order, and its copies must take their serials in the card's order.
TEST(CostCollectionProperty, FillListGivesTheModelsLayersOnCardsOfAnyShape)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const char kinds[] = {'+', '+', 'F', 'L', '-', 'U', 'O'};
    static const int32_t layerDates[] = {-20240101, -1, 0, 1, 20240101, 20240102};
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        std::vector<product_line_record_type> card(std::uniform_int_distribution<std::size_t>(0, 40)(random));
        for (std::size_t at = 0; at < card.size(); ++at) {
            StockMove m{kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)],
                        20240101 + std::uniform_int_distribution<int32_t>(0, 3)(random),
                        std::uniform_int_distribution<int32_t>(1, 10)(random),
                        std::bernoulli_distribution(0.5)(random) ? 100.0 : -0.0,
                        std::bernoulli_distribution(0.5)(random) ? "TIEK1" : "TIEK2"};
            m.LayerDate = layerDates[std::uniform_int_distribution<std::size_t>(0, std::size(layerDates) - 1)(random)];
            card[at] = vxtest::stockLine(sampleCard(2), m);
            card[at].No = std::uniform_int_distribution<int32_t>(-6, 6)(random);
            if (std::bernoulli_distribution(0.05)(random))
                card[at].No = std::numeric_limits<int32_t>::min();
            const uint32_t place = uint32_t(at);  // no rule reads the padding: it names the line
            std::memcpy(card[at].Pad256, &place, sizeof place);
        }
        std::vector<const product_line_class_type*> given;
        std::vector<std::unique_ptr<product_line_class_type>> owned;
        for (const product_line_record_type& l : card) {
            owned.push_back(std::make_unique<product_line_class_type>(l));
            given.push_back(owned.back().get());
        }
        TCostCollection ordered(10, 10, 0, {}, {}, {});
        for (const product_line_class_type* l : given)
            if (!vx::isLayerLine(l->Line) && !vx::isReservationLine(l->Line))
                ordered.Add(std::make_unique<product_line_class_type>(l->Line));
        std::vector<product_line_record_type> inOrder;
        for (const product_line_class_type* l : ordered)
            inOrder.push_back(l->Line);
        const std::vector<product_line_record_type> model = modelCostLayers(inOrder);

        TCostCollection costs(10, 10, 0, {}, {}, {});
        vx::StockWarnings warnings;
        costs.FillList(given, warnings);
        ASSERT_EQ(costs.Count(), int32_t(model.size()));
        std::vector<std::pair<uint64_t, uint32_t>> serials;
        for (int32_t i = 0; i < costs.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::memcmp(&costs.Line(i), &model[std::size_t(i)], sizeof(product_line_record_type)), 0);
            uint32_t place = 0;
            std::memcpy(&place, costs.Line(i).Pad256, sizeof place);
            serials.emplace_back(costs.At(i)->Serial(), place);
        }
        std::sort(serials.begin(), serials.end());
        for (std::size_t i = 1; i < serials.size(); ++i)
            EXPECT_LT(serials[i - 1].second, serials[i].second) << "serials out of the card's order";
    }
}

// The layers first in, into an empty list, against the list's own order (one by one) and a
// separate merge pass, byte for byte and in order, with and without compressing.
TEST(DateCollectionProperty, FillListOrdersAndMergesAsAddingAllThenMergingDoes)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(testing::Message() << "list " << run);
        const bool compress = run % 2 == 0;
        const int32_t orderDate = 20240101 + std::uniform_int_distribution<int32_t>(0, 4)(random);
        TCostCollection costs(10, 10, 0, {}, {}, {});
        TCostCollection sameCosts(10, 10, 0, {}, {}, {});
        const int n = std::uniform_int_distribution<int>(0, 30)(random);
        for (int no = 0; no < n; ++no) {
            StockMove m{'O', 20240101 + std::uniform_int_distribution<int32_t>(0, 5)(random),
                        std::uniform_int_distribution<int32_t>(1, 10)(random),
                        std::bernoulli_distribution(0.5)(random) ? 100.0 : 200.0};
            m.LayerDate = 20240101 + std::uniform_int_distribution<int32_t>(0, 2)(random);
            product_line_record_type line = vxtest::stockLine(sampleCard(2), m);
            line.No = std::uniform_int_distribution<int32_t>(-5, 5)(random);
            // Made in pairs, so that both lists' serials, which break ties of repeated
            // numbers, lie in the same order.
            costs.Add(std::make_unique<product_line_class_type>(line));
            sameCosts.Add(std::make_unique<product_line_class_type>(line));
        }
        TDateCollection expected(10, 10, 0, {}, {}, {});
        for (std::unique_ptr<product_line_class_type>& l : sameCosts.DeleteAll())
            expected.Add(std::move(l));
        if (compress)
            MergeEqualCostNeighbours(expected, orderDate);

        TDateCollection dates(10, 10, 0, {}, {}, {});
        dates.FillList(costs, orderDate, compress);
        EXPECT_EQ(costs.Count(), 0);
        ASSERT_EQ(dates.Count(), expected.Count());
        for (int32_t i = 0; i < dates.Count(); ++i)
            EXPECT_EQ(std::memcmp(&dates.Line(i), &expected.Line(i), sizeof(product_line_record_type)), 0) << i;
    }
}

// A card as the dialog and the saves leave it (layers recomputed, with or without the copies
// per date), then changed: a line added, a layer's place taken by a new movement object (which
// may get the freed object's memory), a layer dropped and one put back, a movement's kind
// changed in place. The lines that are not layers must be those the kinds say, and the cost
// list, byte for byte, the model's layers of the movements, whichever costs (0 and -0 among
// them, many or one) the card holds.
TEST(CostCollectionProperty, FillListOfACardChangedAfterItsLayersGivesTheModelsLayers)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const double costs[] = {100, 150.5, 0.0, -0.0, 0.25, -7, 5e8, 1234.504};
    static const char kinds[] = {'+', '+', '+', 'F', 'L', '-', 'U'};
    const product_header_record_type card = sampleCard(2);
    for (int run = 0; run < 400; ++run) {
        const int change = run % 5;
        SCOPED_TRACE(testing::Message() << "card " << run << ", change " << change);
        const std::size_t costCount = std::uniform_int_distribution<std::size_t>(1, std::size(costs))(random);
        std::vector<StockMove> moves(std::uniform_int_distribution<std::size_t>(0, 50)(random));
        for (StockMove& m : moves) {
            m.Kind = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)];
            m.Date = 20240101 + std::uniform_int_distribution<int32_t>(0, 6)(random);
            m.Units = std::uniform_int_distribution<int32_t>(1, 30)(random);
            m.Cost = costs[std::uniform_int_distribution<std::size_t>(0, costCount - 1)(random)];
            m.LayerDate = m.Date - std::uniform_int_distribution<int32_t>(0, 2)(random);
        }
        auto list = vxtest::cardList(card, moves);
        if (run % 2 == 0)
            list->SetOnHandData();
        else
            list->SetFinalLayers();
        std::vector<int32_t> layers, movements;
        for (int32_t i = 0; i < list->Count(); ++i)
            (vx::isLayerLine(list->Line(i)) ? layers : movements).push_back(i);
        const auto pick = [&random](const std::vector<int32_t>& aFrom) {
            return aFrom[std::uniform_int_distribution<std::size_t>(0, aFrom.size() - 1)(random)];
        };
        StockMove added{'+', 20240103, 9, costs[0]};
        if (change == 1) {
            list->Add(std::make_unique<product_line_class_type>(vxtest::stockLine(card, added)));
        } else if (change == 2 && !layers.empty()) {
            const int32_t at = pick(layers);
            list->AtFree(at);
            list->AtInsert(at, std::make_unique<product_line_class_type>(vxtest::stockLine(card, added)));
        } else if (change == 3 && !layers.empty()) {
            const int32_t at = pick(layers);
            std::unique_ptr<product_line_class_type> layer = list->AtDelete(at);
            list->AtInsert(at, std::move(layer));
        } else if (change == 4 && !movements.empty()) {
            list->At(pick(movements))->Line._type = std::bernoulli_distribution(0.5)(random) ? plRESERVATION : plFIFO_ISSUE;
        }

        std::vector<const product_line_class_type*> expected;
        for (const product_line_class_type* l : *list)
            if (!vx::isLayerLine(l->Line))
                expected.push_back(l);
        ASSERT_EQ(list->StoredLines(), expected);

        TCostCollection ordered(10, 10, 0, {}, {}, {});
        for (const product_line_class_type* l : expected)
            if (!vx::isReservationLine(l->Line))
                ordered.Add(std::make_unique<product_line_class_type>(l->Line));
        std::vector<product_line_record_type> inOrder;
        for (const product_line_class_type* l : ordered)
            inOrder.push_back(l->Line);
        const std::vector<product_line_record_type> model = modelCostLayers(inOrder);
        TCostCollection got(10, 10, 0, {}, {}, {});
        vx::StockWarnings warnings;
        got.FillList(*list, warnings);
        ASSERT_EQ(got.Count(), int32_t(model.size()));
        for (int32_t i = 0; i < got.Count(); ++i)
            EXPECT_EQ(std::memcmp(&got.Line(i), &model[std::size_t(i)], sizeof(product_line_record_type)), 0) << i;
    }
}

// The lots as compact entries against the lists of line copies they stand for, on cards of any
// shape: costs 0 and -0, one that is not a number now and then, numbers repeated so that only
// the serials order two lots, layer dates before the line's date (a cost's lines then out of
// date order), customers and documents that merging clears, kit lines, and layers known by
// their places or not, a line added after them. Byte for byte and in order: the cost list, its first-in order with and
// without compressing, and the merge before the first-in order that an invoice's takes make;
// the warnings the same. Both sides come from one netting and one merge of neighbours, so this
// holds the entries to the copies; the netting itself is held to the model by
// CostCollectionProperty.FillListOfACardChangedAfterItsLayersGivesTheModelsLayers.
TEST(CostLotsProperty, LotsAreWhatTheListsOfCopiesHoldOnCardsOfAnyShape)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    static const double costs[] = {100, 150.5, 0.0, -0.0, 0.25};
    static const char kinds[] = {'+', '+', '+', 'F', 'L', '-', 'U'};
    static const char* const customers[] = {"TIEK1", "TIEK2", ""};
    static const char* const docs[] = {"P-1", "P-2", ""};
    const product_header_record_type card = sampleCard(2);
    const auto lineOf = [](const product_line_class_type* l) { return l->Line; };
    const auto expectSame = [&lineOf](const vx::CostLots& aLots, const TProdCollection& aCopies) {
        ASSERT_EQ(aLots.size(), std::size_t(aCopies.Count()));
        for (std::size_t i = 0; i < aLots.size(); ++i) {
            SCOPED_TRACE(i);
            const product_line_record_type lot = aLots[i].line();
            const product_line_record_type copy = lineOf(aCopies.At(int32_t(i)));
            EXPECT_EQ(std::memcmp(&lot, &copy, sizeof lot), 0);
            EXPECT_EQ(std::memcmp(&aLots[i].doc(), &copy.Doc, sizeof copy.Doc), 0);
            EXPECT_EQ(aLots[i].custCode().raw(), copy.CustCode.raw());
            EXPECT_EQ(vx::lotUnits(aLots[i]), vx::lotUnits(copy));
        }
    };
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(testing::Message() << "card " << run);
        const bool notANumber = run % 10 == 9;
        std::vector<StockMove> moves(std::uniform_int_distribution<std::size_t>(0, 40)(random));
        for (StockMove& m : moves) {
            m.Kind = kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(random)];
            m.Date = 20240101 + std::uniform_int_distribution<int32_t>(0, 5)(random);
            m.Units = std::uniform_int_distribution<int32_t>(1, 30)(random);
            m.Cost = costs[std::uniform_int_distribution<std::size_t>(0, std::size(costs) - 1)(random)];
            if (notANumber && std::bernoulli_distribution(0.2)(random))
                m.Cost = std::numeric_limits<double>::quiet_NaN();
            m.Customer = customers[std::uniform_int_distribution<std::size_t>(0, 2)(random)];
            m.Doc = docs[std::uniform_int_distribution<std::size_t>(0, 2)(random)];
            m.LayerDate = m.Date - std::uniform_int_distribution<int32_t>(0, 3)(random);
        }
        auto list = std::make_unique<TProdCollection>(10, 10, card.Decimal, card.CtrlAcct, card.ProdCode, card.Store);
        for (const StockMove& m : moves) {
            auto l = std::make_unique<product_line_class_type>(vxtest::stockLine(card, m));
            l->Line.No = std::uniform_int_distribution<int32_t>(-4, 4)(random);
            list->Add(std::move(l));
        }
        if (run % 7 == 3)
            list->Add(std::make_unique<product_line_class_type>(
                vxtest::kitLine(card, 20240102, {"2010", "K1", "S1", 3})));
        if (run % 3 == 0)
            list->SetOnHandData();
        else if (run % 3 == 1)
            list->SetFinalLayers();
        if (run % 4 == 0)  // after the layers: their places are no longer known
            list->Add(std::make_unique<product_line_class_type>(vxtest::stockLine(card, {'+', 20240103, 9, 100})));
        const int32_t orderDate = 20240101 + std::uniform_int_distribution<int32_t>(0, 5)(random);
        const bool compress = run % 2 == 0;

        TCostCollection copies(10, 10, 0, {}, {}, {});
        vx::StockWarnings copiesWarned;
        copies.FillList(*list, copiesWarned);
        vx::CostLots lots;
        vx::StockWarnings lotsWarned;
        lots.fill(*list, lotsWarned);
        ASSERT_NO_FATAL_FAILURE(expectSame(lots, copies));
        EXPECT_EQ(lotsWarned.Texts(), copiesWarned.Texts());

        TCostCollection merged(10, 10, 0, {}, {}, {});
        vx::StockWarnings unused;
        merged.FillList(*list, unused);
        MergeEqualCostNeighbours(merged, orderDate);
        vx::CostLots mergedLots;
        mergedLots.fill(*list, unused);
        mergedLots.mergeEqualCostNeighbours(orderDate);
        ASSERT_NO_FATAL_FAILURE(expectSame(mergedLots, merged));

        TDateCollection firstIn(10, 10, 0, {}, {}, {});
        firstIn.FillList(copies, orderDate, compress);
        lots.orderFirstIn(orderDate, compress);
        ASSERT_NO_FATAL_FAILURE(expectSame(lots, firstIn));
        TDateCollection mergedFirstIn(10, 10, 0, {}, {}, {});
        mergedFirstIn.FillList(merged, orderDate, false);
        mergedLots.orderFirstIn(orderDate, false);
        ASSERT_NO_FATAL_FAILURE(expectSame(mergedLots, mergedFirstIn));
    }
}

// Keys in runs, as the card's walks hand them over: whatever the runs, the order std::sort gives.
TEST(LineSortProperty, KeysInRunsSortAsStdSortDoes)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    struct Shape {
        const char* Name;
        std::size_t Keys;
        std::size_t Runs;  // 0: random keys
    };
    const Shape shapes[] = {{"empty", 0, 1},        {"one key", 1, 1},       {"one run", 200, 1},
                            {"two runs", 200, 2},   {"three runs", 201, 3},  {"five runs", 1000, 5},
                            {"many short runs", 1000, 300}, {"random", 1000, 0}, {"runs of one", 64, 64}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::pair<int, std::size_t>> keys(shape.Keys);
            for (std::size_t i = 0; i < keys.size(); ++i)
                keys[i] = {std::uniform_int_distribution<int>(0, 50)(random), i};  // values repeat, places do not
            if (shape.Runs > 0)
                for (std::size_t r = 0; r < shape.Runs; ++r) {
                    const std::size_t from = keys.size() * r / shape.Runs, to = keys.size() * (r + 1) / shape.Runs;
                    std::sort(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
                }
            std::vector<std::pair<int, std::size_t>> expected = keys;
            std::sort(expected.begin(), expected.end());
            vx::sortKeysInRuns(keys, std::less<>());
            ASSERT_EQ(keys, expected);
        }
    }
}

// Keys dealt from a few rising sequences at random, as a card's receipts and issues come in
// the file's order, and from more sequences than the piles take.
TEST(LineSortProperty, KeysOfInterleavedRisingSequencesSortAsStdSortDoes)
{
    const uint32_t seed = seedOfRun();
    SCOPED_TRACE(testing::Message() << "VX_PROPERTY_SEED=" << seed);
    std::mt19937 random(seed);
    const std::size_t counts[] = {2, 3, 8, 9, 40};
    for (const std::size_t sequences : counts) {
        SCOPED_TRACE(sequences);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<int> last(sequences, 0);
            std::vector<std::pair<int, std::size_t>> keys(1000);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::size_t s = std::uniform_int_distribution<std::size_t>(0, sequences - 1)(random);
                last[s] += std::uniform_int_distribution<int>(0, 3)(random);  // values repeat across sequences
                keys[i] = {last[s], trial % 2 ? i : keys.size() - i};  // places rising or falling within a value
            }
            std::vector<std::pair<int, std::size_t>> expected = keys;
            std::sort(expected.begin(), expected.end());
            vx::sortKeysInRuns(keys, std::less<>());
            ASSERT_EQ(keys, expected);
        }
    }
}

}  // namespace
