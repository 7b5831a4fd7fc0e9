// A copy between companies killed outright in another program (the test program run again), on
// a target kept in a store file and on one on the test server: "Viską" at each step of the
// store's replacement and at seeded moments, a data-set copy at seeded moments. The target is
// then its old books or the copy's whole, never a mix, and the source is as it was.
#include "maintenance/CompanyCopy.h"

#include "data/Acct_Dat.h"
#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/lBtrieve.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <thread>

namespace company_copy_kill_test {

QString sourceOf(const QString& aCompanyFolder)
{
    return QDir(aCompanyFolder + QStringLiteral("..")).absolutePath() + QStringLiteral("/KITA/");
}

void childRun(bool aAll)
{
    vxtest::KillChild child;
    vx::CompanyCopyRun run;
    run.From = sourceOf(CompanyFolder);
    run.To = CompanyFolder;
    run.All = aAll;
    for (const db_type db : {dbACCT, dbINVC, dbINLN})
        run.Files.include(db);
    run.ClearBalances = true;
    run.CutLinks = true;
    vxtest::KillChild::say("begin");
    vx::CopyCompany(run);
    vxtest::KillChild::say("end");
}

TEST(DISABLED_CompanyCopyKill, Whole) { childRun(true); }
TEST(DISABLED_CompanyCopyKill, Sets) { childRun(false); }

std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

// The dump's text of one file: its line and the lines below it that begin with a blank.
std::string fileDump(const std::string& aDump, const std::string& aName)
{
    std::istringstream lines(aDump);
    std::string line, out;
    bool in = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ')
            in = line.compare(0, aName.size() + 1, aName + ' ') == 0;
        if (in)
            out += line + '\n';
    }
    return out;
}

// The source and the target of the copy, let go by this program for the child.
struct Books {
    explicit Books(bool aOnServer) : company(vxtest::CompanySetup{.OnServer = aOnServer})
    {
        for (const char* code : {"2410", "2710", "5000"})
            company.addAccount({.Code = code, .Name = "Sąskaita", .CurrentBal = 100, .BegBal = 40});
        company.closeFiles();
        QDir().mkpath(sourceOf(CompanyFolder));
        vx::btrSnapshot(CompanyFolder, sourceOf(CompanyFolder));
        company.clearFile(dbACCT);
        for (const char* code : {"6000", "6001"})
            company.addAccount({.Code = code, .Name = "Sąnaudos"});
        company.closeFiles();
        source = dump(sourceOf(CompanyFolder));
        before = dump(CompanyFolder);
        vxtest::letGoOfCompany();
    }
    // What a kill may leave: true when the copy is whole in the target.
    bool expectWhole(bool aAll)
    {
        EXPECT_EQ(dump(sourceOf(CompanyFolder)), source) << "the source is only read";
        const std::string now = dump(CompanyFolder);
        if (now == before)
            return false;
        // The source's chart, its balances cleared.
        QStringList codes;
        for (const QByteArray& r : company.records(dbACCT)) {
            account_record_type a;
            std::memcpy(&a, r.constData(), sizeof a);
            codes << a.Code.text().trimmed();
            EXPECT_EQ(a.CurrentBal, 0) << a.Code.text().toStdString();
            EXPECT_EQ(a.BegBal, 0) << a.Code.text().toStdString();
        }
        company.closeFiles();
        EXPECT_EQ(codes, (QStringList{"2410", "2710", "5000"})) << "a mix of the two charts";
        if (aAll) {
            EXPECT_EQ(fileDump(now, "vexagnrl.db"), fileDump(source, "vexagnrl.db")) << "the source's settings";
        } else {
            for (const char* other : {"vexagljl.db", "vexagnrl.db"}) {
                EXPECT_EQ(fileDump(now, other), fileDump(before, other)) << other << ": a mix";
            }
        }
        return true;
    }

    vxtest::RunCompany company;
    std::string source, before;
};

class CompanyCopyKill : public ::testing::TestWithParam<bool> {};

TEST_P(CompanyCopyKill, AKilledCopyLeavesTheOldBooksOrTheCopyWhole)
{
    for (const vxtest::ReplaceStep& step : vxtest::kReplaceSteps) {
        SCOPED_TRACE(step.Name);
        Books books(GetParam());
        vxtest::killAtReplaceStep("CompanyCopyKill.Whole", books.company.install.root(), step);
        EXPECT_EQ(books.expectWhole(true), step.Committed);
    }

    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "Viską" : "data sets");
        const std::string childTest = all ? "CompanyCopyKill.Whole" : "CompanyCopyKill.Sets";
        std::chrono::microseconds runTime{0};
        {
            Books books(GetParam());
            const vxtest::KillTrial whole = vxtest::runAndKill(childTest, books.company.install.root(), {.Never = true});
            ASSERT_TRUE(whole.Ended);
            runTime = whole.RunTime;
            EXPECT_TRUE(books.expectWhole(all));
        }
        std::mt19937 random(144);
        for (int i = 0; i < 4; ++i) {
            const auto delay = std::chrono::microseconds(random() % uint64_t(runTime.count() + 1));
            SCOPED_TRACE(delay.count());
            Books books(GetParam());
            vxtest::runAndKill(childTest, books.company.install.root(), {.After = "begin", .Delay = delay});
            books.expectWhole(all);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, CompanyCopyKill, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Server" : "Folder"); });

}  // namespace company_copy_kill_test
