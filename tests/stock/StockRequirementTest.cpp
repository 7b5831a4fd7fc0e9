// The stock requirement over a period: the month of issues for periods of one, two and
// three months, the merge of a card's cost groups into the mean acquisition price, cards of
// issues only, of reservations only (with and without the orders switch) and kits, the
// account subtotals with their labels, the grand total only over more than one account.
// The grids are compared as text.
#include "stock/StockRequirement.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

namespace {

TEST(StockRequirementMonth, OneAverageMonthOfIssuesOverThePeriod)
{
    struct Case {
        int32_t From, To, Issued, Expected;
        uint8_t Decimal;
    };
    const Case cases[] = {
        {20231216, 20240115, 62, 62, 0},   // M 2, D 62, P 31
        {20240301, 20240331, 31, 31, 0},   // M 1, D 31, P 31
        {20230101, 20230331, 90, 30, 0},   // M 3, D 90, P 90
        {20230101, 20230331, 100, 33, 0},  // to the nearest unit
        {20240310, 20240319, 10, 31, 0},   // ten days of a 31-day month
        {20230101, 20230331, 1000, 333, 1},
        {20230101, 20230331, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::monthlyRequirement(c.Decimal, c.Issued, c.From, c.To), c.Expected)
            << c.From << ".." << c.To << " issued " << c.Issued;
    // Beyond the Integer range: the largest Integer.
    EXPECT_EQ(vx::monthlyRequirement(0, 2000000000, 20240301, 20240301), 2147483647);
}

class StockRequirementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PurchasePriceDecimals = 2;
        DefaultInvoice[182] = 'N';
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        // Two costs before the period, an issue and a receipt in it; a reservation and a kit
        // line count nowhere.
        const auto p1 = card("2010", "P1", "S1", "Arbata");
        products.addLines(p1, {{'+', 20240110, 10, 100, "TIEK", "PVZ-1"},
                               {'+', 20240201, 10, 200, "TIEK", "PVZ-2"},
                               {'F', 20240305, 6, 100, "PIRK", "SF-1"},
                               {'S', 20240306, 1, 100, "", ""},
                               {'+', 20240310, 4, 200, "TIEK", "PVZ-3"},
                               {'U', 20240312, 3, 0, "PIRK", "SF-2"}});
        // Issues only, at two costs: the lowest is the price.
        const auto p2 = card("2010", "P2", "S2", "Bananai");
        products.addLines(p2, {{'F', 20240315, 5, 70, "PIRK", "SF-3"}, {'F', 20240320, 2, 50, "PIRK", "SF-4"}});
        // Reservations only.
        const auto p3 = card("2010", "P3", "S3", "Cukrus");
        products.addLines(p3, {{'U', 20240305, 2, 0, "PIRK", "SF-5"}});
        products.addCard("2010", "K1", "S1", 0, 'F', 'T');
        // An account missing from the chart; a card with a line after the period only.
        const auto p4 = card("2040", "P4", "S1", "Druska");
        products.addLines(p4, {{'+', 20240102, 5, 300, "TIEK", "PVZ-6"}});
        const auto p5 = card("2040", "P5", "S1", "Miltai");
        products.addLines(p5, {{'+', 20240415, 5, 300, "TIEK", "PVZ-7"}});
    }
    void TearDown() override
    {
        PurchasePriceDecimals = savedPurchase_;
        DefaultInvoice = savedInvoice_;
    }

    product_header_record_type card(const char* aAcct, const char* aCode, const char* aStore, const char* aName)
    {
        product_header_record_type p = vxtest::productCard(aAcct, aCode, aStore);
        p.Name.setText(QString::fromUtf8(aName));
        products.addCard(p);
        return p;
    }

    vx::StockRequirementRequest request()
    {
        vx::StockRequirementRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.From = 20240301;
        r.To = 20240331;
        return r;
    }

    QString body(const vx::StockRequirementRequest& aRequest, int* aFound = nullptr)
    {
        TReportGrids g;
        const int found =
            vx::buildStockRequirement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)},
                                      aRequest, g, {});
        if (aFound)
            *aFound = found;
        const QString all = vxtest::dumpReport(g);
        return all.mid(all.indexOf(QStringLiteral("[body]")));
    }

    static QString text(const char* aRaw) { return vxtest::rawText(aRaw); }

    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};

private:
    uint8_t savedPurchase_ = PurchasePriceDecimals;
    QByteArray savedInvoice_ = DefaultInvoice;
};

TEST_F(StockRequirementTest, RowsPerCardWithAccountSubtotalsAndTheGrandTotal)
{
    TReportGrids g;
    EXPECT_EQ(vx::buildStockRequirement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)},
                                        request(), g, {}),
              6);  // the kit and the card after the period are found too
    EXPECT_TRUE(vxtest::reportMatches(g, text(R"(
[title]
ATSARGŲ POREIKIO ATASKAITA 2024.03.01 : 2024.03.31

[columns]
[page header]
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 |         |              |           |  Likutis | 2024.03.31 | Parduota | Poreikis(-) | likutis(+) mėn
 |  Kodas  | Pavadinimas  |   Kaina   | -------- | --------- | -------- | -------- | -------------
 |         |              |           |  Kiekis  |    Suma   |  Kiekis  |  Kiekis  |      Suma    
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
[body]
 | P1 | Arbata | 1,58 | 18 | 28,50 | 6 | 12 | 19,00
 | P2 | Bananai | 0,50 | -7 | -3,50 | 7 | -14 | -7,00
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 | 2010 | Prekės | VERTĖ IŠ VISO: |  | 25,00 |  |  | 12,00
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 | P4 | Druska | 3,00 | 5 | 15,00 | 0 | 5 | 15,00
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 | 2040 |  | VERTĖ IŠ VISO: |  | 15,00 |  |  | 15,00
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 |  |  | IŠ VISO |  | 40,00 |  |  | 27,00
)")));
}

TEST_F(StockRequirementTest, WithTheOrdersSwitchReservationsAreIssues)
{
    DefaultInvoice[182] = 'T';
    vx::StockRequirementRequest r = request();
    r.Ranges[vx::prAcct] = {QStringLiteral("2010"), QStringLiteral("2010")};
    // P1: the reservation opens a group at cost 0, the lowest, which takes the mean price.
    EXPECT_EQ(body(r), text(R"(
[body]
 | P1 | Arbata | 1,58 | 15 | 23,75 | 9 | 6 | 9,50
 | P2 | Bananai | 0,50 | -7 | -3,50 | 7 | -14 | -7,00
 | P3 | Cukrus | 0,00 | -2 | 0,00 | 2 | -4 | 0,00
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
 | 2010 | Prekės | VERTĖ IŠ VISO: |  | 20,25 |  |  | 2,50
 | ------- | ------------ | --------- | -------- | --------- | -------- | -------- | -------------
)"));
}

TEST_F(StockRequirementTest, TheAccountLabelFollowsThePrintedColumns)
{
    struct Case {
        bool Code, Name;
        const char* Label;
    };
    const Case cases[] = {
        {true, true, " | 2010 | Prekės | VERTĖ IŠ VISO: |  | 25,00 |  |  | 12,00"},
        {false, true, " | 2010: Prekės | VERTĖ IŠ VISO: |  | 25,00 |  |  | 12,00"},
        {true, false, " | 2010: Prekės | VERTĖ IŠ VISO: |  | 25,00 |  |  | 12,00"},
        {false, false, " | VERTĖ IŠ VISO: |  | 25,00 |  |  | 12,00"},
    };
    for (const Case& c : cases) {
        vx::StockRequirementRequest r = request();
        r.Ranges[vx::prAcct] = {QStringLiteral("2010"), QStringLiteral("2010")};
        r.ShowCode = c.Code;
        r.ShowName = c.Name;
        r.ShowMeasure = true;  // the label never goes to another column
        const QString out = body(r);
        const QString label = QString::fromUtf8(c.Label).replace(QStringLiteral(" | VERTĖ"), QStringLiteral(" |  | VERTĖ"));
        EXPECT_TRUE(out.contains(QLatin1Char('\n') + label + QLatin1Char('\n'))) << c.Code << c.Name << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("IŠ VISO |"))) << out.toStdString();  // one account
    }
}

TEST_F(StockRequirementTest, NothingInRangeFindsNothingAndAKitIsFoundWithoutARow)
{
    vx::StockRequirementRequest r = request();
    r.Ranges[vx::prCode] = {QStringLiteral("X"), QStringLiteral("Y")};
    int found = -1;
    EXPECT_EQ(body(r, &found), QStringLiteral("[body]\n"));
    EXPECT_EQ(found, 0);

    r = request();
    r.Ranges[vx::prCode] = {QStringLiteral("K1"), QStringLiteral("K1")};
    EXPECT_EQ(body(r, &found), QStringLiteral("[body]\n"));
    EXPECT_EQ(found, 1);
}

TEST_F(StockRequirementTest, AQuarterNeedsAThirdOfItsIssuesAndTheStopIsHeard)
{
    vx::StockRequirementRequest r = request();
    r.From = 20240101;
    r.To = 20240331;  // a leap year: 91 days of 91, three months
    r.Ranges[vx::prCode] = {QStringLiteral("P1"), QStringLiteral("P1")};
    EXPECT_TRUE(body(r).contains(QStringLiteral(" | P1 | Arbata | 1,58 | 18 | 28,50 | 6 | 16 | 25,33\n")))
        << body(r).toStdString();

    vx::RunHooks hooks;
    hooks.stopRequested = [] { return true; };
    TReportGrids g;
    EXPECT_THROW(vx::buildStockRequirement({&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)},
                                           request(), g, hooks),
                 vx::RunStopped);
}

}  // namespace
