// Two programs on one company, through the data layer's file wrappers: when both have read
// an account, the second save is refused with the conflict status and the first one stays;
// read again, the account saves. On a server folder and on a store file alike.
#include "data/Acct_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/LedgerPeer.h"
#include "ledger/LedgerRun.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

namespace {

class AccountSaveConflict : public ::testing::TestWithParam<bool> {};

TEST_P(AccountSaveConflict, TheSecondSaveOfARecordReadByBothIsRefusedWith80)
{
    vxtest::RunCompany company({.OnServer = GetParam()});
    company.addAccount({"100", '1', "", 'D', 'T', "Kasa"});
    TVexaBtrieve& chart = company.file(dbACCT);

    vxtest::LedgerPeer peer;
    peer.send("open " + company.install.root().toStdString());
    peer.until("ready");
    peer.send("read 100");
    peer.until("read");
    ASSERT_TRUE(vx::findEqual(chart, keys::ACCT::Code, QByteArray("100")));

    peer.send("save Bankas");
    peer.until("saved");
    vx::rec<account_record_type>(chart).Name.setText(QStringLiteral("Kasa EUR"));
    try {
        chart.UpdateRecord();
        FAIL() << "the second save went through";
    } catch (const EBtrieveException& e) {
        EXPECT_EQ(e.ErrorCode(), vxbtr::kConflict);
    }
    EXPECT_EQ(company.account("100").Name.text(), QStringLiteral("Bankas"));

    // Read again, the record is this program's to save; the peer's old read is now the stale one.
    ASSERT_TRUE(vx::findEqual(chart, keys::ACCT::Code, QByteArray("100")));
    vx::rec<account_record_type>(chart).Name.setText(QStringLiteral("Kasa EUR"));
    chart.UpdateRecord();
    EXPECT_EQ(company.account("100").Name.text(), QStringLiteral("Kasa EUR"));
    peer.send("save Bankas");
    EXPECT_EQ(peer.line().substr(0, 9), "error 80 ");
    EXPECT_EQ(company.account("100").Name.text(), QStringLiteral("Kasa EUR"));
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountSaveConflict, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "StoreFile"; });

}  // namespace
