// A company whose folder names have Lithuanian letters, on a store file and on a server
// folder: its files are made and opened where the folder is, and its entries post.
#include "data/lBtrieve.h"

#include "ledger/Post.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

class LithuanianFolder : public ::testing::TestWithParam<bool> {};

TEST_P(LithuanianFolder, ACompanyInItOpensAndPosts)
{
    vxtest::RunCompany company({.OnServer = GetParam(), .Folder = "Apskaita/Ūkis"});
    const QString folder = company.install.company();
    ASSERT_TRUE(folder.endsWith(QStringLiteral("Apskaita/Ūkis")));
    company.addAccount({"2710", '1', "", 'D', 'T', "Bankas"});
    company.addAccount({"5000", '1', "", 'D', 'P', "Pardavimai"});
    company.addJournal({"BZ"});
    const int32_t entry = company.addTransaction("BZ", 20240305, {{"2710", 100, 0}, {"5000", 0, 100}});
    const vx::PostResult r = vx::PostTransactions({20240331, true}, {});
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    EXPECT_EQ(company.header(entry).Status, 'I');
    EXPECT_EQ(company.account("2710").CurrentBal, vxtest::RunCompany::money(100));

    // The files are the folder's own, not some other folder's under a mangled name.
    const QDir dir(folder);
    if (GetParam())
        EXPECT_TRUE(dir.exists(QStringLiteral("vexador.server")));
    else
        EXPECT_FALSE(dir.entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(company.install.root()).entryList(QDir::Files), QStringList());

    // A file opened anew finds what was written.
    TVexaBtrieve chart(dbACCT);
    chart.Open();
    EXPECT_EQ(chart.RecordCount(), 2);
    chart.Close();
}

INSTANTIATE_TEST_SUITE_P(Stores, LithuanianFolder, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "StoreFile"; });

}  // namespace
