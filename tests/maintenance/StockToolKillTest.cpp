// The stock clean-up and the correction of negative stock balances killed outright in another
// program (the test program run again) at seeded moments and as their commit begins and ends:
// every card is cleaned up or corrected, or none, and a run killed before its commit does the
// whole when started again.
#include "maintenance/ProdNegRun.h"
#include "maintenance/ProdPurgRun.h"

#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "support/KillRun.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace stock_tool_kill_test {

constexpr int kCards = 30;

// The child's run over the company's card and line files.
void runChild(const std::function<void(TVexaBtrieve& aCards, TVexaBtrieve& aLines)>& aRun)
{
    vxtest::StoreRunChild child({dbPDHD, dbPDLN});
    child.run([&] { aRun(child[dbPDHD], child[dbPDLN]); });
}

TEST(DISABLED_StockToolKill, CleanUp)
{
    runChild([](TVexaBtrieve& aCards, TVexaBtrieve& aLines) {
        vx::ProdPurgeRequest request;
        request.FromCtrlAcct = request.ToCtrlAcct = QStringLiteral("2010");
        request.FromStore = request.ToStore = QStringLiteral("S1");
        request.FromCode = QStringLiteral("P0");
        request.ToCode = QStringLiteral("P9");
        request.ToDate = 20240229;
        request.DeleteEmpty = true;
        EXPECT_GT(vx::purgeProductCards(aCards, aLines, request, vxtest::sayingHooks()).Deleted, 0);
    });
}

TEST(DISABLED_StockToolKill, NegativeCorrection)
{
    runChild([](TVexaBtrieve& aCards, TVexaBtrieve& aLines) {
        EXPECT_GT(vx::correctNegativeStock(aCards, aLines, vxtest::sayingHooks()).Corrections, 0);
    });
}

// Cards whose receipts and issues the clean-up nets, empty ones, and every third one short.
void stockBooks(vxtest::RunCompany& aCompany)
{
    vxtest::ProductFiles files(aCompany);
    for (int i = 0; i < kCards; ++i) {
        const std::string code = "P" + std::to_string(i);
        if (i % 5 == 4) {
            files.addBalancedCard(code.c_str(), {});
            continue;
        }
        const int32_t issued = i % 3 == 0 ? 12 : 4;
        files.addBalancedCard(code.c_str(), {{'+', 20240110, 10, 200.0 + i}, {'F', 20240120, issued, 200.0 + i},
                                             {'+', 20240301, 3, 300}, {'U', 20240302, 1, 300}});
    }
}

TEST(StockToolKill, AKilledRunCleansUpOrCorrectsEveryCardOrNone)
{
    for (const auto& [child, seed] : {std::pair{"StockToolKill.CleanUp", 5182u}, {"StockToolKill.NegativeCorrection", 6182u}}) {
        SCOPED_TRACE(child);
        vxtest::killStoreRun({.Child = child, .Books = stockBooks, .Seed = seed});
    }
}

}  // namespace stock_tool_kill_test
