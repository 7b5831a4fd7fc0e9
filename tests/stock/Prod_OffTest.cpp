#include "data/DUtils.h"
#include "data/lBtrErr.h"
#include "stock/CardLines.h"
#include "stock/Prod_Off.h"
#include "stock/StockWarnings.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "StockEngine.h"
#include "support/PackedField.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using vxtest::doc;
using vxtest::raised;
using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;
using vxtest::d4;

class StockEngineTest : public ::testing::Test, public vxtest::StockEngineCompany {};

struct MethodCase {
    char Method;
    QStringList Issues;
    double Cost;
    double OnHand;
};

TEST_F(StockEngineTest, IssueTakesLayersFirstInOrFromTheEnd)
{
    const MethodCase cases[] = {
        {'F', {"F 10@100 20240102", "F 5@200 20240103"}, 400.0 / 3, 1000},
        {'L', {"L 10@200 20240103", "L 5@100 20240102"}, 500.0 / 3, 500},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.Method);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard(c.Method);
        products.addLines(card, {{'+', d1, 10, 100, "TIEK1", "P-1", 0, dbPCHD}, {'+', d2, 10, 200, "TIEK2", "P-2", 0, dbPCHD}});
        const vxtest::Issued got = take(d3, 15);
        EXPECT_EQ(got.Taken, 15);
        EXPECT_NEAR(got.Cost, c.Cost, 1e-9);
        EXPECT_EQ(linesOf("FL"), c.Issues);
        EXPECT_EQ(got.LayerDoc.Code.text(), c.Method == 'F' ? QStringLiteral("P-2") : QStringLiteral("P-1"));
        const product_header_record_type s = stored();
        EXPECT_EQ(vxtest::fieldCopy(s.OnHandUnits), 5);
        EXPECT_NEAR(s.OnHand, c.OnHand, 1e-9);
        EXPECT_EQ(vxtest::fieldCopy(s.OnOrderUnits), 0);
        EXPECT_EQ(vxtest::fieldCopy(s.LstSaleDate), d3);
        EXPECT_EQ(vxtest::fieldCopy(s.LstPrchDate), d2);
        EXPECT_EQ(vxtest::fieldCopy(s.FstPrch.Date), d1);
        EXPECT_EQ(s.FstPrch.Doc.Code.text(), QStringLiteral("P-1"));
    }
}

// The issues of one save read each card once: a later issue of a card goes on from the
// layers the earlier ones took, however another card's issue comes between, and a layer
// dated after the issue stays out of it.
TEST_F(StockEngineTest, IssuesOfOneSaveGoOnFromTheLayersTakenBefore)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100, "TIEK1", "P-1", 0, dbPCHD}, {'+', d2, 10, 200, "TIEK2", "P-2", 0, dbPCHD},
                             {'+', d4, 10, 400, "TIEK1", "P-4", 0, dbPCHD}});
    const product_header_record_type first = card;
    const product_header_record_type other = products.addCard("2010", "P2", "S1", 0, 'F');
    products.addLine(other, {'+', d1, 5, 300});
    vx::CardLineCache cards;
    const auto issue = [&](const product_header_record_type& aCard, int32_t aUnits) {
        card = aCard;
        return take(d3, aUnits, doc("S-1"), true, 'N', 0, &cards);
    };
    EXPECT_EQ(issue(first, 6).Cost, 100);
    EXPECT_EQ(issue(other, 3).Cost, 300);
    const vxtest::Issued second = issue(first, 8);
    EXPECT_EQ(second.Cost, 150);
    EXPECT_EQ(second.LayerDoc.Code.text(), QStringLiteral("P-2"));
    EXPECT_EQ(issue(other, 2).Cost, 300);
    QString text;
    EXPECT_EQ(raised([&] { issue(first, 7); }, &text), 1125);  // 6 left up to the issue date
    card = first;
    EXPECT_EQ(linesOf("F"), (QStringList{"F 6@100 20240102", "F 4@100 20240102", "F 4@200 20240103"}));
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 16);
    card = other;
    EXPECT_EQ(linesOf("F"), (QStringList{"F 3@300 20240102", "F 2@300 20240102"}));
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 0);
}

// The issues of one save on cards kept loaded against the same issues each loading its
// card from the file: random histories of few costs on two cards of each method (issues
// that no receipt covers among them, so that the lots warn), reservations, checks that
// write nothing between the issues, shortages, issues dated before a card's last line;
// every answer, warning, refusal and stored record the same.
TEST_F(StockEngineTest, IssuesOnKeptCardsGiveWhatLoadingEachTimeGives)
{
    std::mt19937 random(113);
    const auto pick = [&random](int aCount) { return int(random() % unsigned(aCount)); };
    const double costs[] = {100, 150.5, 200, 0};
    const int32_t days[] = {d1, d2, d3};
    struct Call {
        int Card;
        int32_t Date;
        int32_t Units;
        bool Commit;
    };
    for (int round = 0; round < 90; ++round) {
        SCOPED_TRACE(round);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        const char method = "FL-"[round % 3];
        setNegativeBalances(round % 5 == 4);
        const std::vector<product_header_record_type> cards = {products.addCard("2010", "P1", "S1", 0, method),
                                                               products.addCard("2010", "P2", "S1", 0, method)};
        for (const product_header_record_type& c : cards) {
            for (int n = pick(14); n > 0; --n) {
                const int kind = pick(7);
                const int32_t date = days[pick(3)];
                const char type = kind < 4 ? '+' : kind < 6 ? method : 'U';
                products.addLine(c, {type, date, 1 + pick(9), costs[pick(4)], "TIEK1", kind == 6 ? "S-9" : "P-1", days[pick(3)],
                                     uint8_t(kind < 4 ? dbPCHD : 0)});
            }
        }
        std::vector<Call> calls;
        for (int k = pick(10) + 2; k > 0; --k)
            calls.push_back({pick(2), pick(6) == 0 ? d2 : d4, 1 + pick(14), pick(4) != 0});
        const auto run = [&](vx::CardLineCache* aCards) {
            QStringList out;
            pdhd().BeginTransaction();
            for (const Call& c : calls) {
                card = cards[std::size_t(c.Card)];
                position();
                vx::StockWarnings warnings;
                vxtest::Issued got;
                const std::optional<int32_t> error = raised([&] {
                    TakeProduct(pdhd(), pdln(), c.Date, vxtest::code("PIRK1"), c.Units, doc("S-1"), 'N', c.Commit, true,
                                got.Taken, got.Cost, got.LayerDoc, &warnings, aCards);
                });
                out << QStringLiteral("%1 %2 %3 %4 ")
                               .arg(error.value_or(0))
                               .arg(got.Taken)
                               .arg(got.Cost, 0, 'g', 17)
                               .arg(got.LayerDoc.Code.text())
                           + warnings.Texts().join(u'|');
            }
            out << QString::fromStdString(dump());
            pdhd().AbortTransaction();
            return out;
        };
        const QStringList loading = run(nullptr);
        vx::CardLineCache kept;
        EXPECT_EQ(run(&kept), loading);
    }
}

// A line written or removed through the cache is found where the file's card key puts it:
// a changed date moves the line, a removed one is gone, a card never kept stays unknown.
TEST(CardLineCache, FollowsEachLineWrittenOrRemovedInTheCardKeyOrder)
{
    const auto line = [](int32_t aNo, int32_t aDate, int32_t aUnits) {
        product_line_record_type l{};
        l.No = aNo;
        l.Date = aDate;
        l.Units = aUnits;
        return l;
    };
    const auto listed = [](const vx::CardLineCache& aCache) {
        QStringList out;
        for (const auto& [order, l] : *aCache.find("A"))
            out << QStringLiteral("%1:%2:%3").arg(int32_t{l.No}).arg(int32_t{l.Date}).arg(int32_t{l.Units});
        return out;
    };
    vx::CardLineCache cache;
    cache.keep("A", {{3, line(3, d2, 1)}, {1, line(1, d3, 2)}, {2, line(2, d2, 3)}});
    EXPECT_EQ(listed(cache), (QStringList{"2:20240103:3", "3:20240103:1", "1:20240104:2"}));
    const product_line_record_type was = line(1, d3, 2);
    cache.put("A", &was, line(1, d1, 5));
    cache.put("A", nullptr, line(4, d2, 6));
    cache.erase("A", line(3, d2, 1));
    EXPECT_EQ(listed(cache), (QStringList{"1:20240102:5", "2:20240103:3", "4:20240103:6"}));
    cache.put("B", nullptr, line(5, d1, 1));
    EXPECT_EQ(cache.find("B"), nullptr);
}

// The images of a long card, held to a plain model by number (a number read twice keeps its
// first image) through reads in the card key order or out of it, a number read twice, lines
// rewritten to their own or another date, new lines after every line or among them, and
// lines removed; the card key order and each look-up asked between the changes, so that
// both are asked before and after the index and the order are first made.
TEST(StoredLines, ListTheImagesOfTheirNumbersInTheCardKeyOrderThroughEveryChange)
{
    std::mt19937 random(7);
    const auto pick = [&random](int aCount) { return int(random() % unsigned(aCount)); };
    const auto line = [](int32_t aNo, int32_t aDate, int32_t aUnits) {
        product_line_record_type l{};
        l.No = aNo;
        l.Date = aDate;
        l.Units = aUnits;
        return l;
    };
    const auto units = [](const product_line_record_type* l) { return l ? int32_t{l->Units} : -1; };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        vx::StoredLines lines;
        std::map<int32_t, product_line_record_type> model;
        const auto agree = [&] {
            std::vector<std::tuple<int32_t, int32_t, int32_t>> want, got;
            for (const auto& [no, l] : model)
                want.emplace_back(int32_t{l.Date}, no, int32_t{l.Units});
            std::sort(want.begin(), want.end());
            for (const auto& [order, l] : lines) {
                EXPECT_EQ(order, std::make_pair(int32_t{l.Date}, int32_t{l.No}));
                got.emplace_back(int32_t{l.Date}, int32_t{l.No}, int32_t{l.Units});
            }
            EXPECT_EQ(got, want);
        };
        const auto lookUp = [&] {
            for (const auto& [no, l] : model)
                EXPECT_EQ(units(lines.find(no)), int32_t{l.Units}) << no;
            for (const int32_t absent : {-1, 0, 5000, 99999}) {
                if (!model.count(absent)) {
                    EXPECT_EQ(lines.find(absent), nullptr) << absent;
                }
            }
        };
        // Read as a load reads, in the card key order, but for a number read twice or below
        // the one before (a line entered for an earlier date) and a line out of that order.
        const int count = round % 3 == 0 ? pick(20) : 200 + pick(500);
        int32_t date = 20240101, no = 0;
        int32_t unitsNext = 1;
        for (int i = 0; i < count; ++i) {
            date += pick(3) == 0;
            no = round % 4 == 1 && pick(8) == 0 ? pick(no + 1) : no + 1 + pick(3);
            const int32_t at = round % 5 == 2 && pick(6) == 0 ? date - 1 - pick(3) : date;
            const product_line_record_type l = line(no, at, unitsNext++);
            lines.add(l);
            model.emplace(no, l);
        }
        if (pick(2) == 0)
            lookUp();
        agree();
        for (int step = 0; step < 40; ++step) {
            const int kind = pick(5);
            if (kind == 0 && !model.empty()) {
                auto it = model.begin();
                std::advance(it, pick(int(model.size())));
                lines.erase(it->first);
                model.erase(it);
            } else if (kind == 1 && !model.empty()) {
                auto it = model.begin();
                std::advance(it, pick(int(model.size())));
                const product_line_record_type l =
                    line(it->first, pick(2) == 0 ? int32_t{it->second.Date} : 20240101 + pick(30), unitsNext++);
                lines.put(l);
                it->second = l;
            } else {
                // A new line: after every line, as an issue comes, or for an earlier date.
                const product_line_record_type l =
                    line(100000 + step, kind == 2 ? 20240101 + pick(30) : 20250101 + step, unitsNext++);
                lines.put(l);
                model.emplace(int32_t{l.No}, l);
            }
            if (pick(3) == 0)
                agree();
            if (pick(3) == 0)
                lookUp();
        }
        agree();
        lookUp();
    }
}

TEST_F(StockEngineTest, IssueLinesCarryTheLayersDescriptionWhenNotesTransfer)
{
    addCard('F');
    position();
    int32_t date = d1;
    ReceiveProduct(pdhd(), pdln(), date, vxtest::code("TIEK1"), 10, 100, doc("P-1", dbPCHD), QStringLiteral("Žalia partija"),
                   true);
    setTransferNotes(true);
    take(d2, 4);
    setTransferNotes(false);
    take(d2, 4);
    QStringList descr;
    for (const product_line_record_type& l : products.lines(card))
        descr << QLatin1Char(l._type) + l.Descr.text();
    EXPECT_EQ(descr, (QStringList{"+Žalia partija", "FŽalia partija", "F"}));
}

// Each case on a fresh FIFO card; the same error whether the call commits or not, and a
// check pass leaves the store as it was.
struct RefusalCase {
    const char* Name;
    std::vector<StockMove> Lines;
    std::function<void(vxtest::StockEngineCompany&, bool)> Call;
    int32_t Error;
    QString Text;  // empty: not compared
};

TEST_F(StockEngineTest, RefusalsAreRaisedByCheckPassAndCommitAlike)
{
    const QString day1 = IntDate2Str4(d1);
    const RefusalCase cases[] = {
        {"an issue before the only receipt",
         {{'+', d2, 10, 100}},
         [](auto& e, bool commit) { e.take(d1, 1, doc("S-1"), commit); },
         1125,
         day1 + " dienai \"2010:P1:S1\" likutis lygus 0."},
        {"an issue beyond the stock",
         {{'+', d1, 10, 100}},
         [](auto& e, bool commit) { e.take(d2, 11, doc("S-1"), commit); },
         1125,
         IntDate2Str4(d2) + " dienai \"2010:P1:S1\" likutis lygus 10."},
        {"goods reserved by another document",
         {{'+', d1, 10, 100}, {'U', d1, 4, 0, "PIRK2", "S-9"}},
         [](auto& e, bool commit) { e.take(d2, 8, doc("S-1"), commit); },
         1151,
         "Negalima: užsakymas 8 > 10 - rezervuotų 4."},
        {"the own reservation mode does not free another document's reservation",
         {{'+', d1, 10, 100}, {'U', d1, 4, 0, "PIRK2", "S-9"}, {'U', d1, 2, 0, "PIRK1", "S-1"}},
         [](auto& e, bool commit) { e.take(d2, 8, doc("S-1"), commit, kOwnReservationMode); },
         1151,
         "Negalima: užsakymas 8 > 10 - rezervuotų 4."},
        {"a reservation beyond what is free",
         {{'+', d1, 10, 100}, {'U', d1, 4, 0, "PIRK2", "S-9"}},
         [](auto& e, bool commit) { e.order(d2, 7, doc("S-1"), commit); },
         1151,
         "Negalima: užsakymas 7 > 10 - rezervuotų 4."},
        {"a reservation on a card without lines",
         {},
         [](auto& e, bool commit) { e.order(d2, 1, doc("S-1"), commit); },
         1125,
         IntDate2Str4(d2) + " dienai \"2010:P1:S1\" likutis lygus 0."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, c.Lines);
        const std::string before = dump();
        for (bool commit : {false, true}) {
            QString text;
            EXPECT_EQ(raised([&] { c.Call(*this, commit); }, &text), c.Error) << commit;
            EXPECT_EQ(text, c.Text);
            EXPECT_EQ(dump(), before);
        }
    }
}

TEST_F(StockEngineTest, OwnReservationModeIssuesGoodsTheDocumentReserved)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'U', d1, 4, 0, "PIRK1", "S-1"}});
    const std::string before = dump();
    EXPECT_EQ(take(d2, 8, doc("S-1"), false, kOwnReservationMode).Taken, 8);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(take(d2, 8, doc("S-1"), true, kOwnReservationMode).Taken, 8);
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 2);
    EXPECT_EQ(vxtest::fieldCopy(stored().OnOrderUnits), 4);
}

TEST_F(StockEngineTest, PurchaseReturnTakesTheLayerOfItsExactCostAndUnits)
{
    struct Case {
        int32_t Units;
        QStringList Issues;
    } cases[] = {
        {5, {"F 5@320 20240103"}},
        {4, {"F 4@310 20240102"}},  // no layer of exactly 4 at 3.20: first in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Units);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, {{'+', d1, 5, 310}, {'+', d2, 5, 320}});
        const vxtest::Issued got = take(d3, c.Units, doc("P-7", dbPCHD), true, 'N', 320);
        EXPECT_EQ(got.Taken, c.Units);
        EXPECT_EQ(linesOf("F"), c.Issues);
    }
}

TEST_F(StockEngineTest, BackDatedCommitOfAnOrderedCardRaises1128)
{
    for (const bool receiptFollows : {false, true}) {
        SCOPED_TRACE(receiptFollows);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, {{'+', d1, 10, 100}, {'F', d3, 2, 100, "", "S-0", d1}});
        if (receiptFollows)
            products.addLine(card, {'+', d4, 10, 120});
        const std::string before = dump();
        EXPECT_EQ(take(d2, 3, doc("S-1"), false).Taken, 3);  // a check pass does not look at the order
        QString text;
        EXPECT_EQ(raised([&] { take(d2, 3); }, &text), 1128);
        EXPECT_EQ(text, "\"P1:S1\": įrašai gali būti atliekami tik eilės tvarka. Paskutinė " + IntDate2Str4(d3));
        EXPECT_EQ(raised([&] { receive(d2, 1, 100); }), 1128);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(raised([&] { take(d3, 3); }), std::nullopt);
    }
}

TEST_F(StockEngineTest, ReceiptWithoutDateTakesTheCardsLatestDate)
{
    addCard('F');
    products.addLines(card, {{'+', 20240301, 10, 100}, {'U', 20240315, 1, 0, "PIRK1", "S-1"}});
    position();
    int32_t date = 0;
    ReceiveProduct(pdhd(), pdln(), date, vxtest::code("TIEK1"), 5, 150, doc("P-2", dbPCHD), {}, true);
    EXPECT_EQ(date, 20240315);
    EXPECT_EQ(vxtest::fieldCopy(products.lines(card).back().Date), 20240315);
    EXPECT_EQ(vxtest::fieldCopy(stored().LstPrchDate), 20240315);
    EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), 15);

    clearFile(dbPDHD);
    clearFile(dbPDLN);
    addCard('F');
    date = 0;
    EXPECT_EQ(raised([&] {
                  position();
                  ReceiveProduct(pdhd(), pdln(), date, vxtest::code("TIEK1"), 5, 150, doc("P-2", dbPCHD), {}, true);
              }),
              1087);
    EXPECT_EQ(products.lines(card).size(), 0u);
}

TEST_F(StockEngineTest, ReleaseRunsARemainderDownTheDocumentsLines)
{
    struct Case {
        const char* Name;
        std::vector<int32_t> Reserved;
        int32_t Released;
        QStringList Left;
    } cases[] = {
        {"3 of 5", {5}, 3, {"U 2@0 20240102"}},
        {"4 over lines of 2 and 3", {2, 3}, 4, {"U 1@0 20240102"}},
        {"all", {2, 3}, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLine(card, {'+', d1, 10, 100});
        for (int32_t u : c.Reserved)
            products.addLine(card, {'U', d1, u, 0, "PIRK1", "S-1"});
        products.addLine(card, {'U', d1, 1, 0, "PIRK2", "S-2"});  // another document's stays
        release(c.Released, doc("S-1"));
        EXPECT_EQ(linesOf("U"), c.Left + QStringList{"U 1@0 20240102"});
        int32_t left = 1;
        for (const QString& l : c.Left)
            left += l.section(' ', 1, 1).section('@', 0, 0).toInt();
        EXPECT_EQ(vxtest::fieldCopy(stored().OnOrderUnits), left);
    }
}

TEST_F(StockEngineTest, IssueBeyondTheStockWithNegativeBalancesIssuesEveryUnit)
{
    setNegativeBalances(true);
    struct Case {
        const char* Name;
        std::vector<StockMove> Lines;
        int32_t Date;
        QStringList Issues;
        int32_t OnHand;
    } cases[] = {
        {"the rest at the last layer's cost", {{'+', d1, 10, 100}, {'+', d1, 2, 150}}, d3,
         {"F 10@100 20240102", "F 2@150 20240102", "F 3@150 20240104"}, -3},
        {"no layer at the date: the latest receipt's cost", {{'+', d4, 10, 250}}, d3, {"F 15@250 20240104"}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, c.Lines);
        const vxtest::Issued got = take(c.Date, 15);
        EXPECT_EQ(got.Taken, 15);
        EXPECT_EQ(linesOf("F"), c.Issues);
        EXPECT_EQ(vxtest::fieldCopy(stored().OnHandUnits), c.OnHand);
    }
    // Goods reserved for others still stop the issue.
    products.addLine(card, {'U', d4, 1, 0, "PIRK2", "S-9"});
    EXPECT_EQ(raised([&] { take(d4, 1); }), 1151);
}

TEST_F(StockEngineTest, BackDatedIssueOfAFreeCardWritesTotalsOfAllLines)
{
    addCard('-');
    products.addLines(card, {{'+', d1, 10, 100}, {'+', d3, 10, 200}});
    take(d2, 4);
    const product_header_record_type s = stored();
    EXPECT_EQ(vxtest::fieldCopy(s.OnHandUnits), 16);
    EXPECT_NEAR(s.OnHand, 6 * 100 + 10 * 200, 1e-9);
    EXPECT_EQ(linesOf("-"), QStringList{"- 4@100 20240102"});
}

TEST_F(StockEngineTest, UnitsBeyondTheIntegerRangeRaise1017AndWriteNothing)
{
    addCard('F');
    products.addLine(card, {'+', d1, 2147483000, 100});
    const std::string before = dump();
    QString text;
    EXPECT_EQ(raised([&] { receive(d2, 1000, 200); }, &text), 1017);  // two layers, each in range
    EXPECT_TRUE(text.startsWith(QStringLiteral("Reikšmė 2147484000 už intervalo"))) << text.toStdString();
    EXPECT_EQ(dump(), before);
}

TEST_F(StockEngineTest, ReleaseOfADocumentWithoutReservationWritesNothing)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'U', d1, 2, 0, "PIRK1", "S-1"}});
    release(2, doc("S-1"));  // the card's totals now stand as its lines give them
    const std::string before = dump();
    for (const char* fault : {"update:1:ioerr", "insert:1:ioerr", "delete:1:ioerr"}) {
        vxtest::BtrieveFault armed(fault);
        EXPECT_NO_THROW(release(3, doc("S-1"))) << fault;
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(StockEngineTest, ReservationAndItsReleaseRestoreLinesAndTotals)
{
    addCard('F');
    products.addLines(card, {{'+', d1, 10, 100}, {'F', d2, 3, 100, "", "S-0", d1}});
    release(1, doc("none"));  // totals as the lines give them
    const std::vector<product_line_record_type> lines = products.lines(card);
    const product_header_record_type before = stored();
    order(d3, 4, doc("S-1"));
    EXPECT_EQ(vxtest::fieldCopy(stored().OnOrderUnits), 4);
    release(4, doc("S-1"));
    const product_header_record_type after = stored();
    EXPECT_EQ(products.lines(card).size(), lines.size());
    EXPECT_EQ(vxtest::fieldCopy(after.OnHandUnits), vxtest::fieldCopy(before.OnHandUnits));
    EXPECT_EQ(vxtest::fieldCopy(after.OnHand), vxtest::fieldCopy(before.OnHand));
    EXPECT_EQ(vxtest::fieldCopy(after.OnOrderUnits), vxtest::fieldCopy(before.OnOrderUnits));
    EXPECT_EQ(vxtest::fieldCopy(after.LstSaleDate), d3);  // dates are only raised
}

// Each writing call fails at its N-th write of each kind (N = 1, 2, ...) until it completes:
// the call raises, the test aborts, and the store is as before; then the call succeeds.
struct FaultCase {
    const char* Name;
    std::function<void(vxtest::StockEngineCompany&)> Call;
};

TEST_F(StockEngineTest, AFailedWriteChangesNothing)
{
    const FaultCase cases[] = {
        {"issue over two layers", [](auto& e) { e.take(d3, 15); }},
        {"receipt", [](auto& e) { e.receive(d3, 5, 130); }},
        {"reservation", [](auto& e) { e.order(d3, 2, doc("S-4")); }},
        {"release over two lines", [](auto& e) { e.release(4, doc("S-3")); }},
        {"two issues of one save",
         [](auto& e) {
             vx::CardLineCache cards;
             e.take(d3, 6, doc("S-1"), true, 'N', 0, &cards);
             e.take(d3, 8, doc("S-1"), true, 'N', 0, &cards);
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        clearFile(dbPDHD);
        clearFile(dbPDLN);
        addCard('F');
        products.addLines(card, {{'+', d1, 10, 100}, {'+', d2, 10, 200}, {'U', d2, 2, 0, "PIRK1", "S-3"},
                                 {'U', d2, 3, 0, "PIRK1", "S-3"}});
        const std::string before = dump();
        int failures = 0;
        for (const char* kind : {"insert", "update", "delete"}) {
            for (int n = 1;; ++n) {
                const QByteArray spec = QByteArray(kind) + ':' + QByteArray::number(n) + ":ioerr";
                pdhd().BeginTransaction();
                bool failed = false;
                {
                    vxtest::BtrieveFault fault(spec.constData());
                    try {
                        c.Call(*this);
                    } catch (const EBtrieveException&) {
                        failed = true;
                    }
                }
                pdhd().AbortTransaction();
                EXPECT_EQ(dump(), before) << spec.constData();
                if (!failed)
                    break;
                ++failures;
                ASSERT_LT(n, 20) << "the fault never stops the call";
            }
        }
        EXPECT_GE(failures, 2);  // the card and at least one line are written
        c.Call(*this);
        EXPECT_NE(dump(), before);
    }
}

}  // namespace
