// The re-creation of the data files killed outright in another program (the test program run
// again) at seeded moments of the run, on store files and on server folders: each store is then
// as it was or re-created whole, never with a table half copied, a ".NEW" left behind or a table
// gone, and no log with content stays beside a store file.
#include "maintenance/ConvertDataFile.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Rate_Dat.h"
#include "data/lBtrieve.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace convert_kill_test {

TEST(DISABLED_ConvertKill, Child)
{
    vxtest::KillChild child;
    vxtest::KillChild::say("begin");
    vx::ConvertDataFiles({.CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder, .Hooks = {}});
    vxtest::KillChild::say("end");
}

std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

// A company with some hundreds of records to copy, let go by this program for the child.
struct Books {
    explicit Books(bool aOnServer) : company(vxtest::CompanySetup{.OnServer = aOnServer})
    {
        for (int i = 0; i < 300; ++i)
            company.addAccount({.Code = qPrintable(QString::number(1000 + i)), .Name = "Sąskaita"});
        currency_rates_record_type rate{};
        rate.Date = 20240102;
        rate.Origin[0].Picture.setRaw("USD");
        rate.Origin[0].Rate2015 = 1.08f;
        company.insert(dbRATE, rate);
        company.file(dbOPF);
        company.closeFiles();
        before = dump(CompanyFolder);
        beforeShared = dump(GeneralFolder);
        vxtest::letGoOfCompany();
    }
    // Each store as it was or as the whole run leaves it (once known); true when both are re-created.
    bool expectWhole(const std::string& aConverted, const std::string& aConvertedShared)
    {
        const std::string now = dump(CompanyFolder), shared = dump(GeneralFolder);
        EXPECT_TRUE(now == before || now == aConverted) << "the company's tables half re-created";
        EXPECT_TRUE(shared == beforeShared || shared == aConvertedShared) << "the shared tables half re-created";
        for (const QString& folder : {CompanyFolder, GeneralFolder}) {
            EXPECT_TRUE(vx::btrListFiles(folder, QStringLiteral("*.new")).isEmpty()) << qPrintable(folder);
            const QFileInfo log(folder + QStringLiteral("vexador.sqlite-wal"));
            EXPECT_TRUE(!log.exists() || log.size() == 0) << "a log with content beside " << qPrintable(folder);
        }
        return now == aConverted && shared == aConvertedShared;
    }

    vxtest::RunCompany company;
    std::string before, beforeShared;
};

class ConvertKill : public ::testing::TestWithParam<bool> {};

TEST_P(ConvertKill, AKilledRunLeavesEachStoreAsItWasOrReCreatedWhole)
{
    std::string converted, convertedShared;
    std::chrono::microseconds runTime{0};
    {
        Books books(GetParam());
        const vxtest::KillTrial whole = vxtest::runAndKill("ConvertKill.Child", books.company.install.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        converted = dump(CompanyFolder);
        convertedShared = dump(GeneralFolder);
        ASSERT_NE(converted, books.before);
        ASSERT_NE(convertedShared, books.beforeShared);
        EXPECT_TRUE(books.expectWhole(converted, convertedShared));
        EXPECT_TRUE(vx::btrFileExists(CompanyFolder + QStringLiteral("vexaACCT.OLD")));
    }
    std::mt19937 random(143);
    for (int i = 0; i < 5; ++i) {
        const auto delay = std::chrono::microseconds(i == 0 ? 0 : random() % uint64_t(runTime.count() + 1));
        SCOPED_TRACE(delay.count());
        Books books(GetParam());
        vxtest::runAndKill("ConvertKill.Child", books.company.install.root(), {.After = "begin", .Delay = delay});
        books.expectWhole(converted, convertedShared);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ConvertKill, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Server" : "Folder"); });

}  // namespace convert_kill_test
