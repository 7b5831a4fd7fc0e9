// The chart's pick taken into an account edit: what is taken, what changes nothing, and
// that a read failure other than a record gone is raised.
#include "ledger/AccountPick.h"

#include "data/Acct_Dat.h"
#include "data/lBtrErr.h"
#include "ledger/AcctFixture.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/BtrieveFault.h"

#include <gtest/gtest.h>

namespace {

// The fixture has the same name as the result type, so the tests must write vx::AccountPick in
// full: a bare AccountPick here means this class.
class AccountPick : public ::testing::Test {
protected:
    vxtest::AcctFixture fx_;
    // Bound from fx_, so it must stay declared after it; members are initialised in declaration
    // order.
    TVexaBtrieve& accounts = fx_.file(dbACCT);
    TLookupEdit edit;

    // The text "old" is a marker: a test that still finds it knows the edit's text was not
    // replaced.
    void SetUp() override { edit.setText(QStringLiteral("old")); }
};

const auto detail = [](const account_record_type& a) { return a.AccType == 'D'; };

TEST_F(AccountPick, TakesOnlyWhatTheRuleAcceptsAndLeavesTheEditOn)
{
    const int32_t detailAt = fx_.addAccount({.Code = "2710"});
    const int32_t summaryAt = fx_.addAccount({.Code = "27", .AccType = 'm'});
    struct Case {
        const char* Name;
        int32_t Position;
        vx::AccountPick Result;
        const char* Text;
    };
    const Case cases[] = {
        {"a detail account", detailAt, vx::AccountPick::Taken, "2710"},
        {"a summary account", summaryAt, vx::AccountPick::Refused, "old"},
        {"no account chosen", 0, vx::AccountPick::None, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset for each case, because a taken pick leaves "2710" and the modified flag behind for
        // the next one.
        edit.setText(QStringLiteral("old"));
        edit.setModified(false);
        EXPECT_EQ(vx::takeAccountAt(&accounts, &edit, c.Position, detail), c.Result);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.Text));
        EXPECT_EQ(edit.isModified(), c.Result == vx::AccountPick::Taken);
        EXPECT_TRUE(edit.isEnabled());
    }
    EXPECT_EQ(vx::takeAccountAt(nullptr, &edit, detailAt, detail), vx::AccountPick::None) << "no file";
    EXPECT_EQ(vx::takeAccountAt(&accounts, nullptr, detailAt, detail), vx::AccountPick::None) << "no edit";
    // Holds because the last case, position 0, also left "old" in place.
    EXPECT_EQ(edit.text(), QStringLiteral("old"));
}

TEST_F(AccountPick, AnAccountGoneMeanwhileChangesNothing)
{
    const int32_t at = fx_.addAccount({.Code = "2710"});
    // DeleteRecord names no record, so 2710 is looked up first to make it the current one; the
    // position in at then points to a deleted record.
    fx_.account("2710");
    accounts.DeleteRecord();
    EXPECT_EQ(vx::takeAccountAt(&accounts, &edit, at, detail), vx::AccountPick::None);
    EXPECT_EQ(edit.text(), QStringLiteral("old"));
    EXPECT_FALSE(edit.isModified());
    EXPECT_TRUE(edit.isEnabled());
}

TEST_F(AccountPick, AFailedReadIsRaisedWithTheEditOn)
{
    const int32_t at = fx_.addAccount({.Code = "2710"});
    {
        // The fault lives only inside this block, so the checks after it run without it.
        const vxtest::BtrieveFault fault("read:1:ioerr");
        EXPECT_THROW(vx::takeAccountAt(&accounts, &edit, at, detail), EBtrieveException);
    }
    EXPECT_EQ(edit.text(), QStringLiteral("old"));
    EXPECT_TRUE(edit.isEnabled());
}

TEST_F(AccountPick, OnlyThePickOfAnAccountIsHandedOn)
{
    struct Case {
        const char* Name;
        int Type;
        int File;
        bool Taken;
        int32_t Position;
    };
    // Taken and handed on differ: another file's pick returns true, yet the callback is not run
    // and handed stays -1. Only the account pick passes on the message's 7.
    const Case cases[] = {
        {"an account picked", WM_DBPICKED, dbACCT, true, 7},
        {"another file's pick", WM_DBPICKED, dbCUST, true, -1},
        {"another message", WM_DBCHANGED, dbACCT, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindowMessage m(c.Type, c.File, 7);
        int32_t handed = -1;
        EXPECT_EQ(vx::chartPick(&m, [&handed](int32_t aPosition) { handed = aPosition; }), c.Taken);
        EXPECT_EQ(handed, c.Position);
    }
}

}  // namespace
