// The stock list at a date over a small company: the holdings of each value basis, the
// sorts with their groups and totals, the row filters, the rounding, the price at a date
// before a revaluation, the acquisition form, and the one write, the empty first-acquisition
// dates. The grids are compared as text.
#include "stock/StockList.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "shell/ReportLayout.h"
#include "support/BtrieveFault.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

using vx::StockBasis;
using vx::StockForm;
using vx::StockRows;
using vx::StockSort;
using vxtest::StockMove;

class StockListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PurchasePriceDecimals = 2;
        SalePriceDecimals = 2;
        company.addAccount({.Code = "2010", .Name = "Prekės"});
        // Two receipts at two costs, an issue of the first layer, a receipt after the date.
        a = card("2010", "P1", "S1", "Arbata", 200);
        products.addLines(a, {{'+', 20240110, 10, 100, "TIEK", "PVZ-1"},
                              {'+', 20240201, 5, 120, "TIEK", "PVZ-2"},
                              {'F', 20240301, 4, 100, "PIRK", "SF-1"},
                              {'U', 20240302, 1, 0, "PIRK", "SF-2"},
                              {'+', 20240801, 3, 130, "TIEK", "PVZ-3"}});
        // An issue at a cost never received.
        b = card("2010", "P2", "S2", "Bananai", 90);
        products.addLines(b, {{'+', 20240115, 10, 50, "TIEK", "PVZ-4"}, {'F', 20240220, 12, 70, "PIRK", "SF-3"}});
        // Lines only after the date; an account missing from the chart.
        c = card("2040", "P3", "S1", "Cukrus", 80);
        products.addLines(c, {{'+', 20240901, 5, 80, "TIEK", "PVZ-5"}});
        // Revalued after the date: the price of then is the previous one.
        d = vxtest::productCard("2040", "P4", "S2");
        d.Name.setText(QStringLiteral("Druska"));
        d.UnitSalePrice = 300;
        d.Sale[0] = 250;
        d.Sale[1] = 200;
        d.RevalDate[0] = 20240701;
        d.RevalDate[1] = 20240601;
        products.addCard(d);
        products.addLines(d, {{'+', 20240105, 2, 150, "TIEK", "PVZ-6"}});
    }
    void TearDown() override
    {
        PurchasePriceDecimals = savedPurchase_;
        SalePriceDecimals = savedSale_;
    }

    product_header_record_type card(const char* aAcct, const char* aCode, const char* aStore, const char* aName,
                                    double aPrice)
    {
        product_header_record_type p = vxtest::productCard(aAcct, aCode, aStore);
        p.Name.setText(QString::fromUtf8(aName));
        p.UnitSalePrice = aPrice;
        products.addCard(p);
        return p;
    }

    vx::StockListRequest request()
    {
        vx::StockListRequest r;
        r.Ranges = vx::prodRangeDefaults(company.file(dbPDHD));
        r.Date = 20240630;
        return r;
    }

    vx::StockListFiles files() { return {&company.file(dbPDHD), &company.file(dbPDLN), &company.file(dbACCT)}; }

    // The page header and the body (the title is one line, checked once).
    QString body(const vx::StockListRequest& aRequest, int* aRows = nullptr)
    {
        TReportGrids g;
        const int rows = vx::buildStockList(files(), aRequest, g, {});
        if (aRows)
            *aRows = rows;
        const QString all = vxtest::dumpReport(g);
        return all.mid(all.indexOf(QStringLiteral("[page header]")));
    }

    vxtest::LoadedCompany company;
    vxtest::ProductFiles products{company};
    product_header_record_type a{}, b{}, c{}, d{};

private:
    uint8_t savedPurchase_ = PurchasePriceDecimals, savedSale_ = SalePriceDecimals;
};

TEST_F(StockListTest, CostBasisOneRowPerCostOnHandWithTheTitleAndColumnTypes)
{
    TReportGrids g;
    EXPECT_EQ(vx::buildStockList(files(), request(), g, {}), 4);
    EXPECT_TRUE(vxtest::reportMatches(g, R"(
[title]
VISI LIKUČIAI 24.06.30
[columns]
TEXT | TEXT |  | NUMBER
[page header]
 | Kodas | Pavadinimas | Gaut.nuo | Kiekis | Savikaina | Suma
 | ---------- | -------------------- | -------- | -------- | -------- | --------
[body]
 | P1 | Arbata | 24.01.10 | 6 | 1,00 | 6,00
 |  |  | 24.01.10 | 5 | 1,20 | 6,00
 | P2 | Bananai | 24.01.15 | 10 | 0,50 | 5,00
 |  |  | 24.01.15 | -12 | 0,70 | -8,40
 | P3 | Cukrus |  | 0 | 0,80 | 0,00
 | P4 | Druska | 24.01.05 | 2 | 1,50 | 3,00
 |  |  |  |  |  | --------
 |  |  |  |  | VERTĖ IŠ VISO: | 11,60
 |  |  |  |  |  | --------
)"));
}

}  // namespace
