// The movement margin over a period: the accumulators of a card (opening, receipts, issues at
// cost and at the sales value of their invoice lines), an invoice whose goods came back, the
// weighted mean of two invoice lines, a missing invoice line (1122 once, the run goes on), a
// free issue, a card moved only before the period, reservations only, the totals only in
// the code and name orders, and a stop. The grids are compared as text.
#include "stock/MovementMargin.h"

#include "IssueInvoices.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

namespace {

using vx::MarginSort;

class MovementMarginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PurchasePriceDecimals = 2;
        // P0: its invoice names the product in another store only.
        const auto p0 = products.addCard("2010", "P0", "S1");
        products.addLines(p0, {{'+', 20240102, 3, 100, "TIEK", "PR-1", 0, dbPCHD},
                               {'F', 20240320, 1, 100, "PIRK", "SF-4"}});
        vxtest::addIssueInvoice(company, "SF-4", invsISSUED, invmISSUED);
        vxtest::addIssueInvoiceLine(company, "SF-4", 1, vxtest::productCard("2010", "P0", "S2"), {1, 500});
        // P1: an opening, an issue of an invoice with two lines of it at 3.00 and 2.00, an
        // invoice issued and taken back, a free issue, a reservation and a kit line.
        const auto p1 = products.addCard("2010", "P1", "S1");
        products.addLines(p1, {{'+', 20240110, 10, 100, "TIEK", "PR-1", 0, dbPCHD},
                               {'F', 20240305, 4, 100, "PIRK", "SF-1"},
                               {'F', 20240310, 2, 100, "PIRK", "SF-2"},
                               {'+', 20240312, 2, 100, "PIRK", "SF-2"},
                               {'-', 20240315, 1, 100, "", ""},
                               {'U', 20240316, 3, 0, "PIRK", "SF-5"},
                               {'S', 20240317, 1, 100, "", ""}});
        vxtest::addIssueInvoice(company, "SF-1", invsPAID, invmISSUED);
        vxtest::addIssueInvoiceLine(company, "SF-1", 1, p1, {1, 300});
        vxtest::addIssueInvoiceLine(company, "SF-1", 2, p0, {9, 900});
        vxtest::addIssueInvoiceLine(company, "SF-1", 3, p1, {3, 200});
        vxtest::addIssueInvoice(company, "SF-2", invsRETURNED, invmRETURNED);
        vxtest::addIssueInvoiceLine(company, "SF-2", 1, p1, {2, 400});
        // P2: moved only before the period, in another store.
        const auto p2 = products.addCard("2010", "P2", "S2");
        products.addLines(p2, {{'+', 20240105, 5, 200, "TIEK", "PR-2", 0, dbPCHD},
                               {'F', 20240201, 1, 200, "PIRK", "SF-3"}});
        vxtest::addIssueInvoice(company, "SF-3", invsISSUED, invmISSUED);
        vxtest::addIssueInvoiceLine(company, "SF-3", 1, p2, {1, 350});
        // P3: reservations only; K1: a kit.
        const auto p3 = products.addCard("2040", "P3", "S1");
        products.addLines(p3, {{'U', 20240305, 2, 0, "PIRK", "SF-5"}});
        const auto k1 = products.addCard("2010", "K1", "S1", 0, 'F', 'T');
        products.addLines(k1, {{'+', 20240305, 2, 100, "TIEK", "PR-1", 0, dbPCHD}});
    }
    void TearDown() override { PurchasePriceDecimals = savedPurchase_; }

    vx::MovementMarginRequest request(MarginSort aSort = MarginSort::CodeStore)
    {
        vx::MovementMarginRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.From = 20240301;
        r.To = 20240331;
        r.Sort = aSort;
        return r;
    }
    vx::MovementMarginFiles files()
    {
        return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbINVC), &company.file(dbINLN),
                [this](const QString& aText) { infos << aText; }};
    }
    QString body(const vx::MovementMarginRequest& aRequest, int* aFound = nullptr)
    {
        TReportGrids g;
        const int found = vx::buildMovementMargin(files(), aRequest, g, {});
        if (aFound)
            *aFound = found;
        const QString all = vxtest::dumpReport(g);
        return all.mid(all.indexOf(QStringLiteral("[body]")));
    }

    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    QStringList infos;

private:
    uint8_t savedPurchase_ = PurchasePriceDecimals;
};

TEST_F(MovementMarginTest, TitleHeaderRowsAndTheTotal)
{
    TReportGrids g;
    EXPECT_EQ(vx::buildMovementMargin(files(), request(), g, {}), 4);  // the kit is not found
    EXPECT_TRUE(vxtest::reportMatches(g, vxtest::rawText(R"(
[title]
ATSARGŲ JUDĖJIMO ATASKAITA (ĮSIGIJIMO-PARDAVIMO KAINOMIS)

[columns]
[page header]
 | ------- | --------- | -------- | --------- | -------- | --------- | -------- | --------- | --------- | -------- | --------- | ------ | --------- | -------- | ---------
 |         | Įsigijimo |  Likutis | 2024.03.01 |    Gauta | savikaina |  Išduota | savikaina | Pardavimo |  Išduota | pard.kain | Bendr. |  pelnas   |  Likutis | 2024.03.31
 |  Kodas  |   kaina   | -------- | --------- | -------- | --------- | -------- | --------- |   kaina   | -------- | --------- | ------ | --------- | -------- | ---------
 |         |           |  Kiekis  |    Suma   |  Kiekis  |    Suma   |  Kiekis  |    Suma   |           |          |           |    %   |   Suma    |  Kiekis  |    Suma  
 | ------- | --------- | -------- | --------- | -------- | --------- | -------- | --------- | --------- | -------- | --------- | ------ | --------- | -------- | ---------
[body]
 | P0 | 1,00 | 3 | 3,00 | 0 | 0,00 | 1 | 1,00 | 0,00 | 1 | 0,00 | -100,00 | -1,00 | 2 | 2,00
 | P1 | 1,00 | 10 | 10,00 | 2 | 2,00 | 7 | 7,00 | 1,29 | 7 | 9,00 | 28,57 | 2,00 | 5 | 5,00
 | P2 | 2,00 | 4 | 8,00 | 0 | 0,00 | 0 | 0,00 | 0,00 | 0 | 0,00 |  | 0,00 | 4 | 8,00
 | ------- | --------- | -------- | --------- | -------- | --------- | -------- | --------- | --------- | -------- | --------- | ------ | --------- | -------- | ---------
 |  | IŠ VISO |  | 21,00 |  | 2,00 |  | 8,00 |  |  | 9,00 | 12,50 | 1,00 |  | 15,00
)")));
    // Only P0's issue has no invoice line: once, and the rows after it still come.
    EXPECT_EQ(infos, QStringList{EVexadorException(1122, QStringLiteral("Kontr.Sąskaita:Kodas:Sandėlis \"2010:P0:S1\", kiekis=1"),
                                                   QStringLiteral("Sąskaita SF-4"))
                                     .message()});
}

TEST_F(MovementMarginTest, QuantityTotalsAndTheTextColumns)
{
    vx::MovementMarginRequest r = request(MarginSort::Name);
    r.QuantityTotals = true;
    r.ShowCode = false;
    r.ShowStore = true;
    r.Ranges[vx::prCode] = {QStringLiteral("P1"), QStringLiteral("P2")};
    EXPECT_EQ(body(r).toStdString(), vxtest::rawText(R"(
[body]
 | S1 | 1,00 | 10 | 10,00 | 2 | 2,00 | 7 | 7,00 | 1,29 | 7 | 9,00 | 28,57 | 2,00 | 5 | 5,00
 | S2 | 2,00 | 4 | 8,00 | 0 | 0,00 | 0 | 0,00 | 0,00 | 0 | 0,00 |  | 0,00 | 4 | 8,00
 | -------- | --------- | -------- | --------- | -------- | --------- | -------- | --------- | --------- | -------- | --------- | ------ | --------- | -------- | ---------
 |  | IŠ VISO | 14,0 | 18,00 | 2,0 | 2,00 | 7,0 | 7,00 |  | 7,0 | 9,00 | 28,57 | 2,00 | 9,0 | 13,00
)").toStdString());
}

TEST_F(MovementMarginTest, NoTotalInTheStoreAndAccountOrders)
{
    for (MarginSort s : {MarginSort::StoreCode, MarginSort::Account}) {
        const QString b = body(request(s));
        EXPECT_TRUE(b.contains(QStringLiteral(" | P1 | 1,00 | 10 |"))) << b.toStdString();
        EXPECT_FALSE(b.contains(QStringLiteral("IŠ VISO"))) << b.toStdString();
    }
}

TEST_F(MovementMarginTest, ReservationsOnlyAreFoundWithoutARowAndAnEmptyRangeIsNothing)
{
    vx::MovementMarginRequest r = request();
    r.Ranges[vx::prCode] = {QStringLiteral("P3"), QStringLiteral("P3")};
    int found = -1;
    EXPECT_EQ(body(r, &found), QStringLiteral("[body]\n"));
    EXPECT_EQ(found, 1);
    r.Ranges[vx::prCode] = {QStringLiteral("X"), QStringLiteral("Y")};
    EXPECT_EQ(body(r, &found), QStringLiteral("[body]\n"));
    EXPECT_EQ(found, 0);
}

TEST_F(MovementMarginTest, AStopAtACardOrWhileAnInvoiceIsReadEndsTheRun)
{
    // Five cards read and five invoice lines (SF-4, SF-1's three, SF-3; the goods of SF-2 came
    // back, so its lines are not read): each asks once.
    int asked = 0;
    vx::RunHooks counting;
    counting.stopRequested = [&] { return ++asked, false; };
    TReportGrids all;
    vx::buildMovementMargin(files(), request(), all, counting);
    EXPECT_EQ(asked, 10);
    for (int stopAt = 1; stopAt <= 10; ++stopAt) {
        asked = 0;
        vx::RunHooks hooks;
        hooks.stopRequested = [&] { return ++asked >= stopAt; };
        TReportGrids g;
        EXPECT_THROW(vx::buildMovementMargin(files(), request(), g, hooks), vx::RunStopped) << stopAt;
    }
}

}  // namespace
