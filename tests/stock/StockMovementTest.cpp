// The stock movement over a period: a row per cost or per sale price in force, the opening,
// receipts, issues and closing of each, reservations left out, the groups of the store,
// account and document sorts with their totals, "Tik sumas", the quantity totals, and the
// sale price of a date. The grids are compared as text.
#include "stock/StockMovement.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

namespace {

using vx::MovementSort;

// Runs the report builder on a small company and compares what it returns and prints with text.
// SetUp stocks the company with three cards of lines and a kit; a test takes request(), narrows
// its ranges or switches options, and hands it to body(), which builds the grids and keeps the
// part from the body on. Money is in cents, dates are yyyymmdd integers. A test may add cards or
// lines of its own, but before it builds, since the builder works from the files. The price tests
// at the end need no company and ask for a date's price directly.
class StockMovementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PurchasePriceDecimals = 2;
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        // Opening at one cost, a receipt at another, an issue, a reservation, a line after.
        a = card("2010", "P1", "S1", "Arbata", 150);
        // For March this is an opening of 10 at 1,00, 5 received at 1,20 and 4 issued at 1,00. The
        // April receipt lies past the To date and must not reach a row.
        products.addLines(a, {{'+', 20240110, 10, 100, "TIEK", "PVZ-1"},
                              {'+', 20240305, 5, 120, "TIEK", "PVZ-2"},
                              {'F', 20240310, 4, 100, "PIRK", "SF-1"},
                              {'U', 20240311, 2, 0, "PIRK", "SF-2"},
                              {'+', 20240405, 3, 130, "TIEK", "PVZ-3"}});
        // Revalued in the period: 2,00 until 1 February, 2,50 until 15 March, then 3,00.
        b = vxtest::productCard("2010", "P2", "S2");
        b.Name.setText(QStringLiteral("Bananai"));
        // The slots run from the newest change back: Sale[i] is the price that ended on
        // RevalDate[i], UnitSalePrice the one in force since the last change.
        b.UnitSalePrice = 300;
        b.Sale[0] = 250;
        b.RevalDate[0] = 20240315;
        b.Sale[1] = 200;
        b.RevalDate[1] = 20240201;
        products.addCard(b);
        // The two issues lie on either side of 15 March: at sale prices they fall under 2,50 and
        // 3,00, at cost they share the one row of 1,00.
        products.addLines(b, {{'+', 20240110, 10, 100, "TIEK", "PVZ-1"},
                              {'F', 20240310, 2, 100, "PIRK", "SF-3"},
                              {'F', 20240320, 3, 100, "PIRK", "SF-4"}});
        // Lines after the period only; an account missing from the chart.
        c = card("2040", "P3", "S1", "Cukrus", 80);
        products.addLines(c, {{'+', 20240410, 5, 80, "TIEK", "PVZ-5"}});
        products.addCard("2010", "K1", "S1", 0, 'F', 'T');  // a kit is never reported
    }
    void TearDown() override { PurchasePriceDecimals = savedPurchase_; }

    product_header_record_type card(const char* aAcct, const char* aCode, const char* aStore, const char* aName,
                                    double aPrice)
    {
        product_header_record_type p = vxtest::productCard(aAcct, aCode, aStore);
        p.Name.setText(QString::fromUtf8(aName));
        p.UnitSalePrice = aPrice;
        products.addCard(p);
        return p;
    }

    // March at cost, sorted by code and store, over the default ranges of the card file; a test
    // overrides just what it is about.
    vx::StockMovementRequest request(MovementSort aSort = MovementSort::CodeStore)
    {
        vx::StockMovementRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.From = 20240301;
        r.To = 20240331;
        r.Sort = aSort;
        return r;
    }

    // Drops the title, columns and page header, which one test checks in full. aReported, when
    // given, receives the builder's count of cards, which can differ from the number of rows.
    QString body(const vx::StockMovementRequest& aRequest, int* aReported = nullptr)
    {
        TReportGrids g;
        const int reported = vx::buildStockMovement(
            {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)}, aRequest, g, {});
        if (aReported)
            *aReported = reported;
        const QString all = vxtest::dumpReport(g);
        return all.mid(all.indexOf(QStringLiteral("[body]")));
    }

    static QString text(const char* aRaw) { return vxtest::rawText(aRaw); }

    // Declared before products, which is constructed from it and so must also be destroyed first.
    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    product_header_record_type a{}, b{}, c{};

private:
    // Initialised when the fixture is constructed, before SetUp overwrites the global, so it holds
    // the value TearDown has to restore.
    uint8_t savedPurchase_ = PurchasePriceDecimals;
};

// A separator row as the dump prints it: an empty first cell, then eleven cells of dashes, one for
// each printed column.
constexpr const char* kDashes =
    " | ------- | ------------ | ------- | -------- | --------- | -------- | --------- | -------- | --------- | "
    "-------- | ---------";

QString withDashes(const char* aRaw)
{
    return vxtest::rawText(aRaw).replace(QStringLiteral("<dashes>"), QString::fromUtf8(kDashes));
}

// The count of 3 is P1, P2 and P3, though P3 prints no row; the kit is not counted. P1 closes at 6
// + 5 units with the 2 reserved ones still in stock, and the totals balance: 20,00 + 6,00 - 9,00 =
// 17,00.
TEST_F(StockMovementTest, OneRowPerCostWithTheTitleColumnTypesAndPageHeader)
{
    TReportGrids g;
    EXPECT_EQ(vx::buildStockMovement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)},
                                     request(), g, {}),
              3);
    EXPECT_TRUE(vxtest::reportMatches(g, withDashes(R"(
[title]
ATSARGŲ JUDĖJIMO ATASKAITA
[columns]
TEXT | TEXT |  | NUMBER |  | NUMBER |  | NUMBER |  | NUMBER
[page header]
<dashes>
 |         |              |         |  Likutis | 2024.03.01 |    Gauta |           |  Išduota |           |  Likutis | 2024.03.31
 |  Kodas  | Pavadinimas  |  kaina  | -------- | --------- | -------- | --------- | -------- | --------- | -------- | ---------
 |         |              |         |  Kiekis  |    Suma   |  Kiekis  |    Suma   |  Kiekis  |    Suma   |  Kiekis  |    Suma  
<dashes>
[body]
 | P1 | Arbata | 1,00 | 10 | 10,00 | 0 | 0,00 | 4 | 4,00 | 6 | 6,00
 |  |  | 1,20 | 0 | 0,00 | 5 | 6,00 | 0 | 0,00 | 5 | 6,00
 | P2 | Bananai | 1,00 | 10 | 10,00 | 0 | 0,00 | 5 | 5,00 | 5 | 5,00
<dashes>
 |  |  | IŠ VISO |  | 20,00 |  | 6,00 |  | 9,00 |  | 17,00
)")));
}

// At sale prices the totals need not balance: 25,00 less 14,00 is 11,00, yet the closing is 15,00.
// The 4,00 between them is the rise of 0,50 on the 8 units of the first row. A row may close below
// zero, as its issues can come from stock opened under another price.
TEST_F(StockMovementTest, OnTheSaleBasisEachPriceInForceHasItsRow)
{
    vx::StockMovementRequest r = request();
    r.SaleBasis = true;
    r.Ranges[vx::prCode] = {QStringLiteral("P2"), QStringLiteral("P2")};
    // The opening at the price of the from date, each issue at the price of its date, every
    // closing at the price of the to date.
    EXPECT_EQ(body(r), withDashes(R"(
[body]
 | P2 | Bananai | 2,50 | 10 | 25,00 | 0 | 0,00 | 2 | 5,00 | 8 | 24,00
 |  |  | 3,00 | 0 | 0,00 | 0 | 0,00 | 3 | 9,00 | -3 | -9,00
<dashes>
 |  |  | IŠ VISO |  | 25,00 |  | 0,00 |  | 14,00 |  | 15,00
)"));

    // The same prices all through: one row, the reservation left out.
    r.Ranges[vx::prCode] = {QStringLiteral("P1"), QStringLiteral("P1")};
    // The costs 1,00 and 1,20 no longer separate rows: 10 + 5 - 4 = 11 units at 1,50 make 16,50.
    // Only the start is compared, as the total follows.
    EXPECT_TRUE(body(r).startsWith(withDashes(R"(
[body]
 | P1 | Arbata | 1,50 | 10 | 15,00 | 5 | 7,50 | 4 | 6,00 | 11 | 16,50
)"))) << body(r).toStdString();
}

// Rows are keyed by the price, not by the stretch of time it held. The issue of 25 March at the
// returned 2,00 therefore goes to the opening row, 10 - 2 = 8, and the one of 10 March stands
// alone at 3,00. Both close at 2,00, the price on 31 March, hence -2,00 for the -1 unit.
TEST_F(StockMovementTest, APriceThatComesBackJoinsItsEarlierLine)
{
    // 2,00 before 1 March, 3,00 from it, back to 2,00 from 20 March; the period opens at 2,00.
    product_header_record_type d = vxtest::productCard("2010", "P4", "S1");
    d.UnitSalePrice = 200;
    d.Sale[0] = 300;
    d.RevalDate[0] = 20240320;
    d.Sale[1] = 200;
    d.RevalDate[1] = 20240301;
    products.addCard(d);
    products.addLines(d, {{'+', 20240105, 10, 100, "TIEK", "PVZ-8"},
                          {'F', 20240310, 1, 100, "PIRK", "SF-6"},
                          {'F', 20240325, 2, 100, "PIRK", "SF-7"}});
    vx::StockMovementRequest r = request();
    r.SaleBasis = true;
    // A period from 1 March would open at 3,00, since a change counts from its own date; the
    // earlier start puts both changes inside the period.
    r.From = 20240215;
    r.Ranges[vx::prCode] = {QStringLiteral("P4"), QStringLiteral("P4")};
    EXPECT_TRUE(body(r).startsWith(text(R"(
[body]
 | P4 | Prekė P4 | 2,00 | 10 | 20,00 | 0 | 0,00 | 2 | 4,00 | 8 | 16,00
 |  |  | 3,00 | 0 | 0,00 | 0 | 0,00 | 1 | 3,00 | -1 | -2,00
)"))) << body(r).toStdString();
}

// A store group closes with its own total, and the report total repeats the sum over the groups:
// 12,00 + 5,00 = 17,00.
TEST_F(StockMovementTest, StoreGroupsWithTheReportTotalAndAccountGroupsWithout)
{
    EXPECT_EQ(body(request(MovementSort::StoreCode)), withDashes(R"(
[body]
 | P1 | Arbata | 1,00 | 10 | 10,00 | 0 | 0,00 | 4 | 4,00 | 6 | 6,00
 |  |  | 1,20 | 0 | 0,00 | 5 | 6,00 | 0 | 0,00 | 5 | 6,00
<dashes>
 |  | SANDĖLIS: S1 | VERTĖ IŠ VISO: |  | 10,00 |  | 6,00 |  | 4,00 |  | 12,00
 | P2 | Bananai | 1,00 | 10 | 10,00 | 0 | 0,00 | 5 | 5,00 | 5 | 5,00
<dashes>
 |  | SANDĖLIS: S2 | VERTĖ IŠ VISO: |  | 10,00 |  | 0,00 |  | 5,00 |  | 5,00
<dashes>
 |  |  | IŠ VISO |  | 20,00 |  | 6,00 |  | 9,00 |  | 17,00
)"));
    // The second account (missing from the chart) moves nothing: one group, no report total.
    EXPECT_EQ(body(request(MovementSort::Account)), withDashes(R"(
[body]
 | P1 | Arbata | 1,00 | 10 | 10,00 | 0 | 0,00 | 4 | 4,00 | 6 | 6,00
 |  |  | 1,20 | 0 | 0,00 | 5 | 6,00 | 0 | 0,00 | 5 | 6,00
 | P2 | Bananai | 1,00 | 10 | 10,00 | 0 | 0,00 | 5 | 5,00 | 5 | 5,00
<dashes>
 |  | 2010: Prekės | VERTĖ IŠ VISO: |  | 20,00 |  | 6,00 |  | 9,00 |  | 17,00
)"));
    // One unit received before March gives account 2040 an opening of 0,80 and so a group of its
    // own, labelled by its number as the chart has no name for it.
    products.addLines(c, {{'+', 20240105, 1, 80, "TIEK", "PVZ-9"}});
    EXPECT_TRUE(body(request(MovementSort::Account))
                    .contains(QStringLiteral(" |  | Kontrolinė sąskaita: 2040 | VERTĖ IŠ VISO: |  | 0,80 |")));
}

// This sort has no opening, so an issue closes below zero and the report ends at 6,00 - 9,00 =
// -3,00. SF-2 holds just a reservation: it has no row but still its total of zeros.
TEST_F(StockMovementTest, TheDocumentSortTotalsEveryDocumentAlsoWhenNothingMoved)
{
    EXPECT_EQ(body(request(MovementSort::Document)), withDashes(R"(
[body]
 | P1 | Arbata | 1,20 | 0 | 0,00 | 5 | 6,00 | 0 | 0,00 | 5 | 6,00
<dashes>
 |  | PVZ-2 | VERTĖ IŠ VISO: |  | 0,00 |  | 6,00 |  | 0,00 |  | 6,00
 | P1 | Arbata | 1,00 | 0 | 0,00 | 0 | 0,00 | 4 | 4,00 | -4 | -4,00
<dashes>
 |  | SF-1 | VERTĖ IŠ VISO: |  | 0,00 |  | 0,00 |  | 4,00 |  | -4,00
<dashes>
 |  | SF-2 | VERTĖ IŠ VISO: |  | 0,00 |  | 0,00 |  | 0,00 |  | 0,00
 | P2 | Bananai | 1,00 | 0 | 0,00 | 0 | 0,00 | 2 | 2,00 | -2 | -2,00
<dashes>
 |  | SF-3 | VERTĖ IŠ VISO: |  | 0,00 |  | 0,00 |  | 2,00 |  | -2,00
 | P2 | Bananai | 1,00 | 0 | 0,00 | 0 | 0,00 | 3 | 3,00 | -3 | -3,00
<dashes>
 |  | SF-4 | VERTĖ IŠ VISO: |  | 0,00 |  | 0,00 |  | 3,00 |  | -3,00
<dashes>
 |  |  | IŠ VISO |  | 0,00 |  | 6,00 |  | 9,00 |  | -3,00
)"));
    // No line in the period: the run ends without a word.
    vx::StockMovementRequest r = request(MovementSort::Document);
    // The same range under the default sort returns normally with one card reported; here the
    // builder throws RunStopped instead.
    r.Ranges[vx::prCode] = {QStringLiteral("P3"), QStringLiteral("P3")};
    TReportGrids g;
    EXPECT_THROW(vx::buildStockMovement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)}, r,
                                        g, {}),
                 vx::RunStopped);
}

// Dashes stand between totals, not before the first. Quantity totals fill the cells otherwise left
// empty, with one decimal: 10 + 10 opened, 5 received, 4 + 5 issued and 16 left.
TEST_F(StockMovementTest, TotalsOnlyAndQuantityTotals)
{
    vx::StockMovementRequest r = request(MovementSort::StoreCode);
    r.TotalsOnly = true;
    EXPECT_EQ(body(r), withDashes(R"(
[body]
 |  | SANDĖLIS: S1 | VERTĖ IŠ VISO: |  | 10,00 |  | 6,00 |  | 4,00 |  | 12,00
<dashes>
 |  | SANDĖLIS: S2 | VERTĖ IŠ VISO: |  | 10,00 |  | 0,00 |  | 5,00 |  | 5,00
<dashes>
 |  |  | IŠ VISO |  | 20,00 |  | 6,00 |  | 9,00 |  | 17,00
)"));
    // One account moved: its total alone, no dashes above it, no report total.
    r = request(MovementSort::Account);
    r.TotalsOnly = true;
    r.QuantityTotals = true;
    EXPECT_EQ(body(r), text(R"(
[body]
 |  | 2010: Prekės | VERTĖ IŠ VISO: | 20,0 | 20,00 | 5,0 | 6,00 | 9,0 | 9,00 | 16,0 | 17,00
)"));
    // A fresh request brings back the default sort, which has no groups, so the report total is
    // the one line left.
    r = request();
    r.TotalsOnly = true;
    r.QuantityTotals = true;
    EXPECT_EQ(body(r), text(R"(
[body]
 |  |  | IŠ VISO | 20,0 | 20,00 | 5,0 | 6,00 | 9,0 | 9,00 | 16,0 | 17,00
)"));
}

TEST_F(StockMovementTest, CardsAfterThePeriodAreReportedWithoutRowsAndAnEmptyRangeIsNothing)
{
    vx::StockMovementRequest r = request();
    r.Ranges[vx::prCode] = {QStringLiteral("P3"), QStringLiteral("P3")};
    // Starts at a value no count can have, so the checks show that the builder's result was taken
    // over.
    int reported = -1;
    EXPECT_EQ(body(r, &reported), QStringLiteral("[body]\n"));
    EXPECT_EQ(reported, 1);
    r.Ranges[vx::prCode] = {QStringLiteral("X"), QStringLiteral("Y")};
    EXPECT_EQ(body(r, &reported), QStringLiteral("[body]\n"));
    EXPECT_EQ(reported, 0);

    vx::RunHooks hooks;
    // A stop asked for from the start must end the run by an exception, even though the default
    // ranges hold cards to report.
    hooks.stopRequested = [] { return true; };
    TReportGrids g;
    EXPECT_THROW(vx::buildStockMovement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)},
                                        request(), g, hooks),
                 vx::RunStopped);
}

// Checks the day before each change and the day itself: the new price already holds on the
// revaluation date, so 14 March still gives 250 and 15 March gives 300.
TEST(StockMovementPrice, TheSalePriceInForceOnADate)
{
    product_header_record_type p = vxtest::productCard("2010", "P", "S");
    p.UnitSalePrice = 300;
    p.Sale[0] = 250;
    p.RevalDate[0] = 20240315;
    p.Sale[1] = 200;
    p.RevalDate[1] = 20240201;
    EXPECT_EQ(vx::salePriceOn(p, 20240131), 200);
    EXPECT_EQ(vx::salePriceOn(p, 20240201), 250);
    EXPECT_EQ(vx::salePriceOn(p, 20240314), 250);
    EXPECT_EQ(vx::salePriceOn(p, 20240315), 300);
}

}  // namespace
