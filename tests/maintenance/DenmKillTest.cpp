// The euro changeover killed outright in another program (the test program run again) at seeded
// moments of the run, just as its commit began and a little later, on a store file and on the
// tests' server: the company is then the one before or the wholly converted one, never a mix,
// and the shared folder is as it was.
#include "maintenance/DenmRun.h"

#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "data/BtrFiles.h"
#include "data/lBtrieve.h"
#include "maintenance/EuroBooks.h"
#include "maintenance/StoreSettle.h"
#include "maintenance/ToolRuns.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"
#include "support/StoreRunKill.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace denm_kill_test {

constexpr unsigned kDenmKillSeed = 2014;

TEST(DISABLED_DenmKill, Child)
{
    vxtest::KillChild child;
    TVexaBtrieve accounts(dbACCT);
    accounts.Open();
    const vx::RunHooks hooks = vxtest::sayingHooks();
    vx::MoneyConversionOrder order;
    order.Factor = vxtest::kEuro;
    order.Euro = true;
    order.Target = QStringLiteral("EUR");
    order.Source = QStringLiteral("LTL");
    order.RoundingAccount = QString::fromLatin1(vxtest::kRounding);
    vxtest::KillChild::say("begin");
    vx::runMoneyConversion(accounts, order, hooks);
    vxtest::KillChild::say("end");
}

// The books every trial starts from, made once and kept as a store file: each trial's company
// takes them whole, which on the server costs a fraction of making them entry by entry there.
class DenmKillSource {
public:
    DenmKillSource()
    {
        vxtest::RunCompany company;
        vxtest::periods2014(company);
        vxtest::makeConvertedFiles(company);
        vxtest::generateBooks(company, kDenmKillSeed, 40, 150);
        company.closeFiles();
        vx::freeSettingsFile();
        vx::btrSnapshot(CompanyFolder, kept_.path());
        vx::settleStoreFile(kept_.path());
    }
    QString folder() const { return kept_.path() + u'/'; }

private:
    QTemporaryDir kept_;
};

struct DenmKillBooks {
    DenmKillBooks(bool aOnServer, const DenmKillSource& aSource) : company({.OnServer = aOnServer})
    {
        company.closeFiles();
        vx::freeSettingsFile();
        vx::btrReplaceStore(CompanyFolder, aSource.folder());
        vxtest::makeConvertedFiles(company);  // the shared folder's rates, as the source had them
        before = vxtest::companyDump(company);
        shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
        letGo();
    }
    std::string now() { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); }
    // Before a child's run: the engine keeps a store a moment after its last file closed.
    static void letGo()
    {
        TBtrieve().Reset();
        vx::btrLetGoOfStore(CompanyFolder);
    }

    vxtest::RunCompany company;
    std::string before;
    std::string shared;
};

class DenmKill : public ::testing::TestWithParam<bool> {};

TEST_P(DenmKill, AKilledChangeoverLeavesTheCompanyAsItWasOrWhollyConverted)
{
    const DenmKillSource source;
    std::string converted;
    std::chrono::microseconds runTime{0};
    {
        DenmKillBooks books(GetParam(), source);
        const vxtest::KillTrial whole = vxtest::runAndKill("DenmKill.Child", books.company.install.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        converted = books.now();
        ASSERT_NE(converted, books.before);
        EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), books.shared);
    }
    std::mt19937 random(GetParam() ? 158 : 1158);
    std::vector<vxtest::KillPoint> points;
    for (int i = 0; i < 4; ++i)
        points.push_back({.After = "begin", .Delay = std::chrono::microseconds(random() % std::uint64_t(runTime.count() + 1))});
    for (int i = 0; i < 3; ++i)
        points.push_back({.After = "commit", .Delay = std::chrono::microseconds(i * 300 + random() % 300)});
    points.push_back({.After = "committed"});
    int old = 0, whole = 0;
    // On a store file, a kill that left the books as they were leaves the next trial the books it
    // starts from (the dump has just shown them so); after any other outcome they are made anew.
    // A server's record numbers are drawn outside the transaction, so that there the rolled-back
    // run would give the next one's new records other addresses: its books are always new.
    std::unique_ptr<DenmKillBooks> kept;
    for (const vxtest::KillPoint& point : points) {
        SCOPED_TRACE(point.After + " and " + std::to_string(point.Delay.count()) + " us");
        if (kept)
            DenmKillBooks::letGo();
        else
            kept = std::make_unique<DenmKillBooks>(GetParam(), source);
        DenmKillBooks& books = *kept;
        const vxtest::KillTrial trial = vxtest::runAndKill("DenmKill.Child", books.company.install.root(), point);
        const std::string now = books.now();
        EXPECT_TRUE(now == books.before || now == converted) << "the company half converted";
        const std::string shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
        EXPECT_EQ(shared, books.shared);
        const bool committed = std::find(trial.Lines.begin(), trial.Lines.end(), "committed") != trial.Lines.end();
        const bool began = std::find(trial.Lines.begin(), trial.Lines.end(), "commit") != trial.Lines.end();
        if (committed) {
            EXPECT_EQ(now, converted) << "a committed run lost";
        }
        if (!began) {
            EXPECT_EQ(now, books.before) << "writes kept without the commit";
        }
        old += now == books.before;
        whole += now == converted;
        if (GetParam() || now != books.before || shared != books.shared)
            kept.reset();
    }
    EXPECT_GE(whole, 1);
    EXPECT_GE(old, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, DenmKill, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "StoreFile"; });

}  // namespace denm_kill_test
