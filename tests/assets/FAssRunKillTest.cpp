// The monthly depreciation run killed outright in another program (the test program run
// again) at seeded moments and as its commit begins and ends: the lines of every asset are
// written or none, and a run killed before its commit writes them all when started again.
#include "assets/FAssRun.h"

#include "data/DcmRound.h"
#include "data/FAss_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Vexa_DB.h"
#include "support/AssetFiles.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fass_run_kill_test {

constexpr int kAssets = 40;

TEST(DISABLED_FAssRunKill, Child)
{
    vxtest::StoreRunChild child({dbFAHD, dbFALN, dbWDED});
    vx::MoneyDisplayRateScope rate(0);
    child.run([&child] {
        EXPECT_TRUE(vx::fa::runDepreciation({20240331, true, true}, {child[dbFAHD], child[dbFALN], child[dbWDED]},
                                            vxtest::sayingHooks())
                        .LinesWritten);
    });
}

// Assets by formula and by fixed amounts, every third with a March line the run rewrites.
void books(vxtest::RunCompany& aCompany)
{
    aCompany.changeSettings("DEFAULT FA", [](QByteArray& r) {
        code_type journal{};
        journal.setRaw("IT");
        std::memcpy(r.data() + vx::gnrl::FaJournalAt, journal.Chars, sizeof journal.Chars);
    });
    vxtest::AssetFiles assets(aCompany);
    assets.addFormula("TIES", {"B10/60"});
    for (int i = 0; i < kAssets; ++i) {
        const std::string code = "A" + std::to_string(i);
        fixed_assets_header_record_type c = vxtest::assetCard(
            i % 2 ? vxtest::AssetSpec{code.c_str(), 20240101, 20281231, 1200.0 + i, "TIES"}
                  : vxtest::AssetSpec{code.c_str(), 20240101, 20281231, 0, "", 2.0 + i, 2.0 + i});
        c.DBAccount.setRaw("6120");
        c.CRAccount.setRaw("1209");
        aCompany.insert(dbFAHD, c);
        if (i % 3 == 0)
            assets.addMonthLine(code.c_str(), 2024, 3, 1);
    }
}

TEST(FAssRunKill, AKilledRunWritesTheLinesOfEveryAssetOrNone)
{
    vxtest::killStoreRun({.Child = "FAssRunKill.Child", .Books = books, .Seed = 3182});
}

}  // namespace fass_run_kill_test
