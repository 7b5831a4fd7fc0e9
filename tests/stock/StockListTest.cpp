// The stock list at a date over a small company: the holdings of each value basis, the
// sorts with their groups and totals, the row filters, the rounding, the price at a date
// before a revaluation, the acquisition form, and the one write, the empty first-acquisition
// dates. The grids are compared as text.
#include "stock/StockList.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/BtrieveFault.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using vx::StockBasis;
using vx::StockForm;
using vx::StockRows;
using vx::StockSort;

// Each test gets a fresh company with four cards, P1 to P4, on two accounts and in two stores.
// Tests that need a special case add a card on an account of its own and mostly narrow the account
// range to it, so the totals of the four stay out of the expected text.
class StockListTest : public ::testing::Test {
protected:
    // The cards are stored before their lines. Prices and costs are in cents, so 200 prints as
    // 2,00. The line amounts are chosen so that the totals at 20240630, the date request() sets,
    // can be checked by hand.
    void SetUp() override
    {
        // These two are globals that decide how prices print, so they are fixed here to make the
        // expected texts independent of what ran before. TearDown puts the saved values back.
        PurchasePriceDecimals = 2;
        SalePriceDecimals = 2;
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        // Two receipts at two costs, an issue of the first layer, a receipt after the date.
        a = card("2010", "P1", "S1", "Arbata", 200);
        // At 20240630 this leaves 10 - 4 = 6 units at 1,00 and 5 at 1,20, worth 12,00 together.
        // The U line does not lower the holding: the sale basis prints 11 units, not 10. The
        // August receipt is past the date.
        products.addLines(a, {{'+', 20240110, 10, 100, "TIEK", "PVZ-1"},
                              {'+', 20240201, 5, 120, "TIEK", "PVZ-2"},
                              {'F', 20240301, 4, 100, "PIRK", "SF-1"},
                              {'U', 20240302, 1, 0, "PIRK", "SF-2"},
                              {'+', 20240801, 3, 130, "TIEK", "PVZ-3"}});
        // An issue at a cost never received.
        b = card("2010", "P2", "S2", "Bananai", 90);
        // The issue at 70 does not reduce the layer at 50 but stands as a negative holding of its
        // own: 10 at 0,50 and -12 at 0,70. The card as a whole is -2 units worth 5,00 - 8,40 =
        // -3,40.
        products.addLines(b, {{'+', 20240115, 10, 50, "TIEK", "PVZ-4"}, {'F', 20240220, 12, 70, "PIRK", "SF-3"}});
        // Lines only after the date; an account missing from the chart.
        c = card("2040", "P3", "S1", "Cukrus", 80);
        // At the list date this card has no holding. The default rows still print it with quantity
        // 0 and sum 0,00, while the NonZero rows and the account and store sort leave it out.
        // Account 2040 therefore gets its value from P4 alone.
        products.addLines(c, {{'+', 20240901, 5, 80, "TIEK", "PVZ-5"}});
        // Revalued after the date: the price of then is the previous one.
        d = vxtest::productCard("2040", "P4", "S2");
        d.Name.setText(QStringLiteral("Druska"));
        // The list date lies between the two revaluations. The one of 20240701 is undone, so the
        // price of 20240630 is Sale[0], 2,50, instead of the present 3,00. The one of 20240601 had
        // already happened, and 2,00 appears in the history as the first price.
        d.UnitSalePrice = 300;
        d.Sale[0] = 250;
        d.Sale[1] = 200;
        d.RevalDate[0] = 20240701;
        d.RevalDate[1] = 20240601;
        products.addCard(d);
        products.addLines(d, {{'+', 20240105, 2, 150, "TIEK", "PVZ-6"}});
    }
    // The price decimals outlive the fixture because they are globals, so they must be put back
    // here for the tests that follow.
    void TearDown() override
    {
        PurchasePriceDecimals = savedPurchase_;
        SalePriceDecimals = savedSale_;
    }

    // Stores a card with a name and a sale price in cents, and returns a copy, which the caller
    // passes to addLines so that the lines go to this card.
    product_header_record_type card(const char* aAcct, const char* aCode, const char* aStore, const char* aName,
                                    double aPrice)
    {
        product_header_record_type p = vxtest::productCard(aAcct, aCode, aStore);
        p.Name.setText(QString::fromUtf8(aName));
        p.UnitSalePrice = aPrice;
        products.addCard(p);
        return p;
    }

    // The base request that the tests vary: its defaults give the cost basis, the standard form
    // and rows for cards without a holding too. The default ranges are obtained with the card
    // file, so tests that add cards do so before calling this.
    vx::StockListRequest request()
    {
        vx::StockListRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.Date = 20240630;
        return r;
    }

    // The pointers refer to files owned by the company member, so the result must not be used
    // beyond the fixture.
    vx::StockListFiles files() { return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)}; }

    // The page header and the body (the title is one line, checked once).
    QString body(const vx::StockListRequest& aRequest, int* aRows = nullptr)
    {
        // New grids for each call, so a test can run several requests in turn without rows of an
        // earlier run showing up. The run is a real one: in the standard form it may also write
        // first-acquisition dates to the cards.
        TReportGrids g;
        const int rows = vx::buildStockList(files(), aRequest, g, {});
        if (aRows)
            *aRows = rows;
        const QString all = vxtest::dumpReport(g);
        // Cuts off the title and the column types, which come before the page header in the dump
        // and are compared in the cost basis test.
        return all.mid(all.indexOf(QStringLiteral("[page header]")));
    }

    // An expected text written as a raw string, without the newline that opens it.
    static QString text(const char* aRaw)
    {
        // The raw strings hold Lithuanian letters, so they are read as UTF-8. Just one leading
        // newline is removed; an empty line inside the text, as in the NonZero test, is part of
        // what is compared.
        QString s = QString::fromUtf8(aRaw);
        if (s.startsWith(QLatin1Char('\n')))
            s.remove(0, 1);
        return s;
    }

    // Declared before products, which works on this company, so it is built first and destroyed
    // last.
    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    product_header_record_type a{}, b{}, c{}, d{};

private:
    // Initialised while the fixture is being built, which is before SetUp overwrites the two
    // globals.
    uint8_t savedPurchase_ = PurchasePriceDecimals, savedSale_ = SalePriceDecimals;
};

TEST_F(StockListTest, CostBasisOneRowPerCostOnHandWithTheTitleAndColumnTypes)
{
    TReportGrids g;
    // The result counts cards, not printed rows: P1 and P2 print two rows each, so four cards give
    // six rows. The total is 6,00 + 6,00 + 5,00 - 8,40 + 0,00 + 3,00 = 11,60.
    EXPECT_EQ(vx::buildStockList(files(), request(), g, {}), 4);
    EXPECT_TRUE(vxtest::reportMatches(g, R"(
[title]
VISI LIKUČIAI 2024.06.30
[columns]
TEXT | TEXT |  | NUMBER
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 | P2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 | P3 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 11,60
 |  |  |  |  |  | --------
)"));
}

// The stored cards as they are, for "nothing else is written".
std::vector<QByteArray> storedCards(vxtest::LoadedCompany& aCompany) { return aCompany.records(dbPDHD); }

// Both bases merge the cost layers of a card and value its units at the sale price of the date: P1
// is 11 x 2,00 = 22,00 and P4 is 2 x 2,50 = 5,00. The history basis adds the earlier prices, and
// its total row values the holdings at those too: 2 x 2,00 = 4,00 under the first price.
TEST_F(StockListTest, SaleAndHistoryBasesOneRowPerCardAtThePriceOfTheDate)
{
    vx::StockListRequest r = request();
    r.Basis = StockBasis::Sale;
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Kaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 2024.01.10 | 11 | 2,00 | 22,00
 | P2 | Bananai | 2024.01.15 | -2 | 0,90 | -1,80
 | P3 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | Druska | 2024.01.05 | 2 | 2,50 | 5,00
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 25,20
 |  |  |  |  |  | --------
)"));
    r.Basis = StockBasis::History;
    // Taken after the sale run, which as a standard run may already have filled in
    // first-acquisition dates, and before the history run whose effect on the prices is checked
    // below.
    const std::vector<QByteArray> before = storedCards(company);
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Kaina | Ankstesnė | Pirmoji | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 2024.01.10 | 11 | 2,00 | 0,00 | 0,00 | 22,00
 | P2 | Bananai | 2024.01.15 | -2 | 0,90 | 0,00 | 0,00 | -1,80
 | P3 | Cukrus |  | 0 | 0,80 | 0,00 | 0,00 | 0,00
 | P4 | Druska | 2024.01.05 | 2 | 2,50 | 0,00 | 2,00 | 5,00
 |  |  |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 0,00 | 4,00 | 25,20
 |  |  |  |  |  | -------- | -------- | --------
)"));
    // The rolled-back prices stay in memory.
    const std::vector<QByteArray> after = storedCards(company);
    // Fatal on purpose: the next line indexes record 3, which must exist.
    ASSERT_EQ(after.size(), before.size());
    // Record 3 is P4, the one card with revaluations. Its price must still be 300 and its previous
    // price 250, although the list printed 2,50 as the price.
    const auto& stored = *reinterpret_cast<const product_header_record_type*>(after[3].constData());
    EXPECT_EQ(stored.UnitSalePrice, 300);
    EXPECT_EQ(stored.Sale[0], 250);
}

// The average is the value of the holdings divided by their units. P1 gives 12,00 / 11 = 1,09. For
// P2 both are negative, -3,40 / -2 = 1,70, so the average is positive though neither layer cost
// that much. The sums equal those of the cost basis, hence the same total of 11,60.
TEST_F(StockListTest, AverageBasisMergesTheHoldingsOfACard)
{
    vx::StockListRequest r = request();
    r.Basis = StockBasis::Average;
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Vidutinė | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 2024.01.10 | 11 | 1,09 | 12,00
 | P2 | Bananai | 2024.01.15 | -2 | 1,70 | -3,40
 | P3 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 11,60
 |  |  |  |  |  | --------
)"));
}

TEST_F(StockListTest, SortsWithTheirGroupsAndTotals)
{
    vx::StockListRequest r = request();
    // Adds the store column in the sorts below. It stands before the code in the store sort and
    // after it in the others.
    r.ShowStore = true;
    // The sorts regroup the same holdings, so the grand total stays 11,60: by store 12,00 - 0,40,
    // by account 8,60 + 3,00. Account 2040 is missing from the chart, so its total carries a
    // general label with the number instead of a name. In the account and store sort P3 is gone,
    // because store S1 of account 2040 has no holding. The account sums print one row per account
    // and no cards.
    const std::pair<StockSort, const char*> cases[] = {
        {StockSort::StoreCode, R"(
[page header]
 | Sandėlis | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | S1 | P1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 | S1 | P3 | Cukrus |  | 0 | 0,80 | 0,00
 |  |  | Sandėlis: S1 |  |  | VERTĖ IŠ VISO: | 12,00
 |  |  |  |  |  |  | ------------
 | S2 | P2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 | S2 | P4 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  |  | --------
 |  |  | Sandėlis: S2 |  |  | VERTĖ IŠ VISO: | -0,40
 |  |  |  |  |  |  | --------
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | IŠ VISO | 11,60
)"},
        {StockSort::Name, R"(
[page header]
 | Kodas | Sandėlis | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | S1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 | P2 | S2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 | P3 | S1 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | S2 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | VERTĖ IŠ VISO: | 11,60
 |  |  |  |  |  |  | --------
)"},
        {StockSort::Account, R"(
[page header]
 | Kodas | Sandėlis | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | S1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 | P2 | S2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 |  |  | 2010: Prekės |  |  | VERTĖ IŠ VISO: | 8,60
 |  |  |  |  |  |  | ------------
 | P3 | S1 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | S2 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  |  | --------
 |  |  | Kontrolinė sąskaita: 2040 |  |  | VERTĖ IŠ VISO: | 3,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | IŠ VISO | 11,60
)"},
        {StockSort::AccountStore, R"(
[page header]
 | Kodas | Sandėlis | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | S1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 |  |  | Sandėlis: S1 |  |  | VERTĖ IŠ VISO: | 12,00
 |  |  |  |  |  |  | ------------
 | P2 | S2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 |  |  | Sandėlis: S2 |  |  | VERTĖ IŠ VISO: | -3,40
 |  |  |  |  |  |  | ------------
 |  |  | 2010: Prekės |  |  | VERTĖ IŠ VISO: | 8,60
 |  |  |  |  |  |  | ------------
 | P4 | S2 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  | Sandėlis: S2 |  |  | VERTĖ IŠ VISO: | 3,00
 |  |  |  |  |  |  | ------------
 |  |  |  |  |  |  | --------
 |  |  | Kontrolinė sąskaita: 2040 |  |  | VERTĖ IŠ VISO: | 3,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | IŠ VISO | 11,60
)"},
        {StockSort::AccountSums, R"(
[page header]
 | Kodas | Sandėlis | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | 2010 |  | Prekės |  |  |  | 8,60
 | 2040 |  |  |  |  |  | 3,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | IŠ VISO | 11,60
)"},
    };
    // The same request is reused and just its sort changes. The sort number is added to a failure
    // message, since the cases share one comparison.
    for (const auto& [sort, expected] : cases) {
        r.Sort = sort;
        EXPECT_EQ(body(r), text(expected)) << int(sort);
    }
}

TEST_F(StockListTest, NonZeroRowsLeaveOutCardsWithoutHoldingsAndEmptyTotals)
{
    // One holding below zero at one cost and one above at another: the card's value is 0.
    product_header_record_type e = card("2030", "P5", "S1", "Elementai", 100);
    // The layers are -2 x 0,50 = -1,00 and 1 x 1,00 = 1,00. The card's value is zero but its
    // holdings are not, so both rows must still print. The total of account 2030 is zero, and an
    // empty line stands in its place. The layers come in order of cost, not of date: 0,50 is first
    // though its issue is later.
    products.addLines(e, {{'+', 20240110, 1, 100, "TIEK", "PVZ-7"}, {'F', 20240120, 2, 50, "PIRK", "SF-4"}});
    vx::StockListRequest r = request();
    // P3, with no units at the date, disappears, while P5 stays: the filter looks at the holdings
    // and not at the value of the card.
    r.Rows = StockRows::NonZero;
    r.Sort = StockSort::Account;
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 2024.01.10 | 6 | 1,00 | 6,00
 |  |  | 2024.01.10 | 5 | 1,20 | 6,00
 | P2 | Bananai | 2024.01.15 | 10 | 0,50 | 5,00
 |  |  | 2024.01.15 | -12 | 0,70 | -8,40
 |  | 2010: Prekės |  |  | VERTĖ IŠ VISO: | 8,60
 |  |  |  |  |  | ------------
 | P5 | Elementai | 2024.01.10 | -2 | 0,50 | -1,00
 |  |  | 2024.01.10 | 1 | 1,00 | 1,00

 | P4 | Druska | 2024.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  | --------
 |  | Kontrolinė sąskaita: 2040 |  |  | VERTĖ IŠ VISO: | 3,00
 |  |  |  |  |  | --------
 |  |  |  |  |  | --------
 |  |  |  |  | IŠ VISO | 11,60
)"));
}

// A card is listed when its present units are below its minimum, but the quantity and shortage
// columns show the units at the list date. The two can disagree, and P7 is built to show that.
TEST_F(StockListTest, SmallBalancesByThePresentUnitsAndTheReservations)
{
    // The invoice settings are a global byte array. A copy is kept because the test changes one
    // byte, and it is restored at the end for later tests.
    const QByteArray saved = DefaultInvoice;
    product_header_record_type f = vxtest::productCard("2060", "P6", "S1");
    // Without reservations 5 units are not below the minimum of 4. With the 2 ordered units taken
    // off, 5 - 2 = 3 is below it, so this card appears in the second run alone.
    f.OnHandUnits = 5;
    f.MinUnits = 4;
    f.OnOrderUnits = 2;
    products.addCard(f);
    products.addLines(f, {{'+', 20240110, 5, 100, "TIEK", "PVZ-8"}});
    product_header_record_type g = vxtest::productCard("2060", "P7", "S1");
    // One present unit is below the minimum of 3, so the card is listed in both runs. The shortage
    // is counted from the units at the date, 3 - 9 = -6, and is negative because there were more
    // than enough then.
    g.OnHandUnits = 1;  // whatever the date: the holding then was 9
    g.MinUnits = 3;
    products.addCard(g);
    products.addLines(g, {{'+', 20240110, 9, 100, "TIEK", "PVZ-9"}, {'F', 20240901, 8, 100, "PIRK", "SF-5"}});
    vx::StockListRequest r = request();
    // Both ends are the same account, so the four cards of SetUp stay out of the list and its
    // total.
    r.Ranges[vx::prAcct] = {QStringLiteral("2060"), QStringLiteral("2060")};
    r.Rows = StockRows::Small;
    DefaultInvoice[182] = 'N';
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Trūksta | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | --------
[body]
 | P7 | Prekė P7 | 2024.01.10 | 9 | -6 | 1,00 | 9,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | VERTĖ IŠ VISO: | 9,00
 |  |  |  |  |  |  | --------
)"));
    // With T in this byte the ordered units count as gone. P6 now shows quantity 3 and shortage 4
    // - 3 = 1, but its sum is still that of the 5 units held, 5,00. The total becomes 5,00 + 9,00
    // = 14,00.
    DefaultInvoice[182] = 'T';
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Trūksta | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | --------
[body]
 | P6 | Prekė P6 | 2024.01.10 | 3 | 1 | 1,00 | 5,00
 | P7 | Prekė P7 | 2024.01.10 | 9 | -6 | 1,00 | 9,00
 |  |  |  |  |  |  | --------
 |  |  |  |  |  | VERTĖ IŠ VISO: | 14,00
 |  |  |  |  |  |  | --------
)"));
    DefaultInvoice = saved;
}

// The amounts end in half a cent, 5 x 0,5 = 2,5 cents and 1 x 4,5 = 4,5 cents, and the cent before
// the half is even. Rounding halves up would print 0,03 and 0,05, so the expected 0,02 and 0,04
// tell the two ways apart.
TEST_F(StockListTest, RoundingTakesWholeCentsHalvesToEven)
{
    product_header_record_type g = card("2070", "P8", "S1", "Gvazdikai", 0.5);
    products.addLines(g, {{'+', 20240110, 5, 0.5, "TIEK", "PVZ-10"}, {'+', 20240111, 1, 4.5, "TIEK", "PVZ-11"}});
    vx::StockListRequest r = request();
    r.Ranges[vx::prAcct] = {QStringLiteral("2070"), QStringLiteral("2070")};
    r.Ranges[vx::prCode] = {QString(), QString()};
    // Without rounding, the rows are rounded for printing alone and the total adds the exact
    // amounts: 2,5 + 4,5 = 7 cents. The printed rows therefore do not add up to the printed 0,07.
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P8 | Gvazdikai | 2024.01.10 | 5 | 0,00 | 0,02
 |  |  | 2024.01.10 | 1 | 0,04 | 0,04
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 0,07
 |  |  |  |  |  | --------
)"));
    // Now each sum is rounded before it is added, 2 + 4 = 6 cents, so the total agrees with the
    // rows. The rows themselves print as before.
    r.Round = true;
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P8 | Gvazdikai | 2024.01.10 | 5 | 0,00 | 0,02
 |  |  | 2024.01.10 | 1 | 0,04 | 0,04
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 0,06
 |  |  |  |  |  | --------
)"));
}

// In this form an issue uses up the oldest receipts whatever cost the issue line carries. What
// remains keeps the date, document and partner of the line it came from. When an issue takes more
// than there is, the excess stays as a negative holding under the issue's own document until later
// receipts cover it.
TEST_F(StockListTest, AcquisitionFormMatchesIssuesFirstInFirstOutWithShortages)
{
    product_header_record_type h = card("2080", "P9", "S1", "Halva", 200);
    // Followed through the cases: 7 units take the 5 of PVZ-A and 2 of PVZ-B, leaving 3. The next
    // 6 take those 3 and leave -3 under SF-B. The receipt of 2 brings that to -1 at 1,10. The
    // receipt of 4 closes it and leaves 3 at 1,30 from PVZ-D.
    products.addLines(h, {{'+', 20240110, 5, 100, "TIEK1", "PVZ-A"},
                          {'+', 20240120, 5, 110, "TIEK2", "PVZ-B"},
                          {'F', 20240201, 7, 100, "PIRK", "SF-A"},
                          {'F', 20240210, 6, 110, "PIRK", "SF-B"},
                          {'+', 20240301, 2, 120, "TIEK3", "PVZ-C"},
                          {'+', 20240310, 4, 130, "TIEK4", "PVZ-D"}});
    vx::StockListRequest r = request();
    r.Ranges[vx::prAcct] = {QStringLiteral("2080"), QStringLiteral("2080")};
    r.Form = StockForm::Acquisition;
    const std::vector<QByteArray> before = storedCards(company);
    // Both receipts; the first and part of the second taken; the second taken past its end
    // and a smaller receipt set against the shortage; a receipt that closes it.
    const std::pair<int32_t, const char*> cases[] = {
        {20240125, R"(
[page header]
 | Kodas | Pavadinimas | Kiekis | Savikaina | Suma | Data | Dokumentas | Tiekėjas
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P9 | Halva | 5 | 1,00 | 5,00 | 2024.01.10 | PVZ-A | TIEK1
 |  |  | 5 | 1,10 | 5,50 | 2024.01.20 | PVZ-B | TIEK2
 |  |  |  |  | --------
 |  |  |  | VERTĖ IŠ VISO: | 10,50
 |  |  |  |  | --------
)"},
        {20240205, R"(
[page header]
 | Kodas | Pavadinimas | Kiekis | Savikaina | Suma | Data | Dokumentas | Tiekėjas
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P9 | Halva | 3 | 1,10 | 3,30 | 2024.01.20 | PVZ-B | TIEK2
 |  |  |  |  | --------
 |  |  |  | VERTĖ IŠ VISO: | 3,30
 |  |  |  |  | --------
)"},
        {20240305, R"(
[page header]
 | Kodas | Pavadinimas | Kiekis | Savikaina | Suma | Data | Dokumentas | Tiekėjas
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P9 | Halva | -1 | 1,10 | -1,10 | 2024.02.10 | SF-B | PIRK
 |  |  |  |  | --------
 |  |  |  | VERTĖ IŠ VISO: | -1,10
 |  |  |  |  | --------
)"},
        {20240630, R"(
[page header]
 | Kodas | Pavadinimas | Kiekis | Savikaina | Suma | Data | Dokumentas | Tiekėjas
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P9 | Halva | 3 | 1,30 | 3,90 | 2024.03.10 | PVZ-D | TIEK4
 |  |  |  |  | --------
 |  |  |  | VERTĖ IŠ VISO: | 3,90
 |  |  |  |  | --------
)"},
    };
    // The date is the one thing that differs between the runs, so each case shows the same lines
    // at a later stage.
    for (const auto& [date, expected] : cases) {
        r.Date = date;
        EXPECT_EQ(body(r), text(expected)) << date;
    }
    // One holding per card, with the line that opened it.
    r.Basis = StockBasis::Sale;
    // The date is still 20240630 from the last case. The 3 remaining units are now valued at the
    // sale price, 3 x 2,00 = 6,00, and the document is that of the first receipt, PVZ-A, although
    // its units are used up.
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Kiekis | Kaina | Suma | Data | Dokumentas | Tiekėjas
 | ---------- | -------------------- | -------- | -------- | -------- | -------- | -------- | --------
[body]
 | P9 | Halva | 3 | 2,00 | 6,00 | 2024.01.10 | PVZ-A | TIEK1
 |  |  |  |  | --------
 |  |  |  | VERTĖ IŠ VISO: | 6,00
 |  |  |  |  | --------
)"));
    EXPECT_EQ(storedCards(company), before);  // no first-acquisition date in this form
}

// A kit card here has no lines, so its holding comes from the card: 4 units worth 1000 cents,
// which gives a cost of 2,50. With no receipt to take a date from, the list date is printed.
TEST_F(StockListTest, KitCardsAreOneHoldingAndHiddenWhileKitsAreNotInUse)
{
    const QByteArray saved = DefaultInvoice;
    product_header_record_type k = vxtest::productCard("2090", "R1", "S1", 0, 'F', 'T');
    k.Name.setText(QStringLiteral("Rinkinys"));
    k.OnHandUnits = 4;
    k.OnHand = 1000;
    products.addCard(k);
    vx::StockListRequest r = request();
    r.Ranges[vx::prAcct] = {QStringLiteral("2090"), QStringLiteral("2090")};
    // T in this byte of the invoice settings means kits are in use, and N, set further down, hides
    // the card.
    DefaultInvoice[154] = 'T';
    EXPECT_EQ(body(r), text(R"(
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | R1 | Rinkinys | 2024.06.30 | 4 | 2,50 | 10,00
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 10,00
 |  |  |  |  |  | --------
)"));
    DefaultInvoice[154] = 'N';
    // Starts at -1 so that the expected 0 must come from the run.
    int rows = -1;
    body(r, &rows);
    EXPECT_EQ(rows, 0);
    DefaultInvoice = saved;
}

// Three runs on the same company in a fixed order: the two that must write nothing come first, so
// the single copy taken at the start serves all of them.
TEST_F(StockListTest, AStandardRunFillsTheEmptyFirstAcquisitionDatesAndNothingElse)
{
    const std::vector<QByteArray> before = storedCards(company);
    vx::StockListRequest r = request();
    // The account sums are a standard form too but print no card rows, and they must leave the
    // dates empty.
    r.Sort = StockSort::AccountSums;
    body(r);
    r.Sort = StockSort::CodeStore;
    r.Form = StockForm::Acquisition;
    body(r);
    EXPECT_EQ(storedCards(company), before);

    r.Form = StockForm::Standard;
    body(r);
    const std::vector<QByteArray> after = storedCards(company);
    ASSERT_EQ(after.size(), before.size());
    // The place of the date inside the stored record: the offset of the nested structure plus that
    // of the date within it.
    constexpr std::size_t at = offsetof(product_header_record_type, FstPrch) + offsetof(
                                   product_header_record_type::fst_prch_type, Date);
    // In the order of the stored records, P1 to P4. Each date is that of the first receipt up to
    // the list date.
    const int32_t expected[] = {20240110, 20240115, 0, 20240105};  // P3 has no holding then
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The expected record is the old one with these bytes replaced, so comparing whole records
        // also proves that no other field changed. P3 gets 0, the value that leaves it as it was.
        QByteArray want = before[i];
        std::memcpy(want.data() + at, &expected[i], sizeof expected[i]);
        EXPECT_EQ(after[i], want) << i;
    }
}

// The run holds cards it read earlier. If it stored such a copy to save the date, it would undo a
// change made in between, so both the new name and the new date must be found afterwards.
TEST_F(StockListTest, TheFirstAcquisitionDateGoesIntoTheCardAsStoredNotAsTheRunReadIt)
{
    // Another user renames the first card after the run has read it.
    TVexaBtrieve other(dbPDHD);
    other.Open();
    bool renamed = false;
    vx::RunHooks hooks;
    // The hook is called during the run, which lets the test slip a change in between the reading
    // and the writing without a second thread. It captures local variables by reference, and they
    // live until the run has returned.
    hooks.progressStep = [&] {
        if (renamed)
            return;
        // Set before the update so that the change is made once, however many steps the run
        // reports.
        renamed = true;
        other.SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
        // By this key the first record is P1. A failed assertion here leaves just the hook, not
        // the test; the name check below would then fail as well.
        ASSERT_TRUE(other.FirstRecord());
        static_cast<product_header_record_type*>(other.Data())->Name.setText(QStringLiteral("Žalioji arbata"));
        other.UpdateRecord();
    };
    TReportGrids g;
    vx::buildStockList(files(), request(), g, hooks);
    // Reads the record again, because the buffer of this handle still holds what the hook wrote
    // and not what the run stored later.
    other.SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
    ASSERT_TRUE(other.FirstRecord());
    const auto& stored = *static_cast<const product_header_record_type*>(other.Data());
    EXPECT_EQ(stored.Name.text(), QStringLiteral("Žalioji arbata"));
    EXPECT_EQ(stored.FstPrch.Date, 20240110);
    other.Close();
}

TEST_F(StockListTest, AFailedWriteOfAFirstAcquisitionDateEndsTheRunAndKeepsThatCard)
{
    const std::vector<QByteArray> before = storedCards(company);
    {
        // The fault makes the first update fail, which is the one for P1. It lasts for this block
        // only, so the cards are read back below without it.
        vxtest::BtrieveFault fault("update:1:ioerr");
        EXPECT_ANY_THROW(body(request()));
    }
    EXPECT_EQ(storedCards(company), before);
    {
        // Each card's date is a transaction of its own: the first one stays.
        vxtest::BtrieveFault fault("update:2:ioerr");
        EXPECT_ANY_THROW(body(request()));
    }
    const std::vector<QByteArray> after = storedCards(company);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    // P4 has a date to be filled but comes after the failure, so it stays unchanged.
    EXPECT_EQ(after[3], before[3]);
}

TEST_F(StockListTest, TheAccountStoreSortWithNoCardEndsWithoutAWord)
{
    // P3 has no holding at the date, and this sort leaves such cards out, so nothing remains to
    // print. The run then ends by throwing RunStopped instead of returning an empty list.
    vx::StockListRequest r = request();
    r.Sort = StockSort::AccountStore;
    r.Ranges[vx::prAcct] = {QStringLiteral("2040"), QStringLiteral("2040")};
    r.Ranges[vx::prCode] = {QStringLiteral("P3"), QStringLiteral("P3")};  // lines only after the date
    TReportGrids g;
    EXPECT_THROW(vx::buildStockList(files(), r, g, {}), vx::RunStopped);
}

}  // namespace
