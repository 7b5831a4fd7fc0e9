// The euro changeover killed outright in another program (the test program run again) at seeded
// moments of the run, just as its commit began and a little later, on a store file and on the
// tests' server: the company is then the one before or the wholly converted one, never a mix,
// and the shared folder is as it was.
#include "maintenance/DenmRun.h"

#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/EuroBooks.h"
#include "maintenance/ToolRuns.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace denm_kill_test {

constexpr unsigned kDenmKillSeed = 2014;

// The run's transaction telling the parent when its commit begins and when it is done.
class SayingTransaction : public vx::RunTransaction {
public:
    explicit SayingTransaction(TBtrieve& aFile) : scope_(aFile) {}
    void Commit() override
    {
        vxtest::KillChild::say("commit");
        scope_.Commit();
        vxtest::KillChild::say("committed");
    }

private:
    vx::TransactionScope scope_;
};

TEST(DISABLED_DenmKill, Child)
{
    vxtest::KillChild child;
    TVexaBtrieve accounts(dbACCT);
    accounts.Open();
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& aFile) { return std::make_unique<SayingTransaction>(aFile); };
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

struct DenmKillBooks {
    explicit DenmKillBooks(bool aOnServer) : company({.OnServer = aOnServer})
    {
        vxtest::periods2014(company);
        vxtest::makeConvertedFiles(company);
        vxtest::generateBooks(company, kDenmKillSeed, 40, 150);
        before = vxtest::companyDump(company);
        shared = vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
        vx::freeSettingsFile();
        TBtrieve().Reset();
        // The engine lets go of a store a moment after its last file closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::string now() { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); }

    vxtest::RunCompany company;
    std::string before;
    std::string shared;
};

class DenmKill : public ::testing::TestWithParam<bool> {};

TEST_P(DenmKill, AKilledChangeoverLeavesTheCompanyAsItWasOrWhollyConverted)
{
    std::string converted;
    std::chrono::microseconds runTime{0};
    {
        DenmKillBooks books(GetParam());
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
    for (const vxtest::KillPoint& point : points) {
        SCOPED_TRACE(point.After + " and " + std::to_string(point.Delay.count()) + " us");
        DenmKillBooks books(GetParam());
        const vxtest::KillTrial trial = vxtest::runAndKill("DenmKill.Child", books.company.install.root(), point);
        const std::string now = books.now();
        EXPECT_TRUE(now == books.before || now == converted) << "the company half converted";
        EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false}), books.shared);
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
    }
    EXPECT_GE(whole, 1);
    EXPECT_GE(old, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, DenmKill, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "StoreFile"; });

}  // namespace denm_kill_test
