/*
 * Checks the balance window over a small company made afresh for the tests: rows of account codes
 * with ticks, an execute button, and results that may follow changes made elsewhere. The fixture
 * stores one detail and one summary account, and the tests drive the form through its controls and
 * through the messages WM_DBCHANGED and WM_DBPICKED. Entries are saved through separate file
 * objects, so the form learns of them only by message. The global PeriodDates is replaced for a
 * test and put back afterwards.
 */
#include "ledger/Balance.h"

#include "ledger/Accounts.h"
#include "shell/main.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/Captions.h"
#include "support/CompanyFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeriodFixture.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstring>

namespace {

class BalanceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PeriodDates is shared by the whole test program, so the old value is kept for TearDown;
        // without that the 2024 periods would leak into later tests.
        savedPeriods_ = PeriodDates;
        PeriodDates = vxtest::monthlyPeriods(2024);
        TVexaBtrieve accounts(dbACCT);
        accounts.Open();
        auto* a = static_cast<account_record_type*>(accounts.Data());
        a->Code.setRaw("2410");
        a->Level = '1';
        a->AccType = 'D';
        a->Group = 'T';
        // Amounts are held in ten-thousandths: 100 * 10000 is 100,00, the opening part of the
        // 105,00 and 112,00 expected below.
        a->BegBal = 100 * 10000;
        accounts.InsertRecord();
        detailPosition_ = accounts.Position();
        // The same record buffer serves both inserts; clearing it keeps the opening balance of
        // 2410 out of the summary account 24.
        std::memset(a, 0, sizeof *a);
        a->Code.setRaw("24");
        a->Level = '1';
        a->AccType = 'm';
        a->Group = 'T';
        accounts.InsertRecord();
        summaryPosition_ = accounts.Position();
    }
    void TearDown() override { PeriodDates = savedPeriods_; }

    // Saves a one-line unposted transaction as another dialog would.
    static void saveEntry(int32_t date, int64_t debit)
    {
        TVexaBtrieve headers(dbGLTH);
        TVexaBtrieve lines(dbGLTD);
        headers.Open();
        lines.Open();
        auto* h = static_cast<gl_trans_header_record_type*>(headers.Data());
        h->TransDate = date;
        h->Status = 'N';
        h->Mode = 'N';
        headers.InsertRecord();
        auto* l = static_cast<trans_detail_record_type*>(lines.Data());
        // HeaderNo is not set here: it is read from the buffer after the header's insert, so the
        // header must be stored before its line.
        l->HeaderNo = h->HeaderNo;
        l->Account.setRaw("2410");
        l->Status = 'N';
        l->Bal.Debit = debit * 10000;
        lines.InsertRecord();
    }

    // Delivers what the form's constructor posted to itself, so that its files are open before a
    // test uses it. The ASSERT leaves only this helper; the calling test goes on.
    static void created(TBalanceForm& f)
    {
        QCoreApplication::sendPostedEvents(&f);
        ASSERT_NE(f.Btr(dbACCT), nullptr);
    }

    // Members are built in this order and destroyed in reverse: folders_ needs install_ to exist
    // already.
    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    vxtest::MessageBoxRecorder boxes_;
    vx::MoneyDisplayRateScope rate_{0};
    period_dates_record_type savedPeriods_{};
    int32_t detailPosition_ = 0;
    int32_t summaryPosition_ = 0;
};

}  // namespace

TEST_F(BalanceFormTest, TickingAnEmptyRowUnticksItAndExecuteFollowsTheTicks)
{
    TBalanceForm f(nullptr);
    created(f);
    QToolButton* execute = f.Button(bbiCOPY);
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(execute->toolTip(), QStringLiteral("Vykdyti"));
    // Row captions run 1 to 9 and then 0, so the control named cbAcct0 is the tenth row, index 9.
    EXPECT_EQ(f.findChild<QCheckBox*>(QStringLiteral("cbAcct0")), f.cbAcct[9]);
    f.elAcct[2]->clear();
    f.cbAcct[2]->click();
    EXPECT_FALSE(f.cbAcct[2]->isChecked());
    EXPECT_FALSE(execute->isEnabled());
    f.elAcct[4]->setText(QStringLiteral("2410"));
    f.cbAcct[4]->click();
    EXPECT_TRUE(f.cbAcct[4]->isChecked());
    EXPECT_TRUE(execute->isEnabled());
    f.cbAcct[4]->click();
    EXPECT_FALSE(execute->isEnabled());
}

// A computed balance is a bare amount; the column's heading says what it is.
TEST_F(BalanceFormTest, TheResultColumnHasItsHeading)
{
    TBalanceForm f(nullptr);
    created(f);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(vx::test::headingAbove(f.sAcct[0]), QStringLiteral("Likutis"));
}

TEST_F(BalanceFormTest, RecomputesAfterASaveElsewhereOnlyWhenAutomatic)
{
    saveEntry(20240110, 5);
    TBalanceForm f(nullptr);
    created(f);
    EXPECT_EQ(f.dtDate->Date(), QDate(2024, 1, 10));  // the latest journal date
    f.elAcct[0]->setText(QStringLiteral("2410"));
    f.cbAcct[0]->click();
    f.Button(bbiCOPY)->click();
    EXPECT_EQ(f.sAcct[0]->text(), QStringLiteral("105,00"));

    saveEntry(20240120, 7);
    // One message object is sent twice, before and after the tick, so only the tick can explain
    // the different outcome.
    TWindowMessage changed(WM_DBCHANGED, dbGLTH, 0);
    QCoreApplication::sendEvent(&f, &changed);
    EXPECT_EQ(f.sAcct[0]->text(), QStringLiteral("105,00"));  // without the tick nothing moves

    f.cbAuto->click();
    QCoreApplication::sendEvent(&f, &changed);
    EXPECT_EQ(f.dtDate->Date(), QDate(2024, 1, 20));
    // 100,00 opening plus 5,00 and 7,00 from the two unposted entries.
    EXPECT_EQ(f.sAcct[0]->text(), QStringLiteral("112,00"));
}

TEST_F(BalanceFormTest, PicksTakeDetailAccountsOnly)
{
    TBalanceForm f(nullptr);
    created(f);
    f.elAcct[1]->clear();
    TWindowMessage detail(WM_DBPICKED, dbACCT, detailPosition_);
    QCoreApplication::sendEvent(&f, &detail);
    EXPECT_EQ(f.elAcct[1]->text(), QString());  // no edit waits for a pick
    // Active names the edit that waits for a pick; the same message that did nothing above now
    // fills it.
    f.Active = f.elAcct[1];
    QCoreApplication::sendEvent(&f, &detail);
    EXPECT_EQ(f.elAcct[1]->text(), QStringLiteral("2410"));
    TWindowMessage summary(WM_DBPICKED, dbACCT, summaryPosition_);
    QCoreApplication::sendEvent(&f, &summary);
    EXPECT_EQ(f.elAcct[1]->text(), QStringLiteral("2410"));
    EXPECT_TRUE(f.elAcct[1]->isEnabled());
}

TEST_F(BalanceFormTest, ASearchButtonAsksTheChartAndOnlyItsEditTakesThePick)
{
    // The main window opens the chart for an open company only.
    struct SettingsLoaded {
        // Declared before the main window, so the settings are freed only after the window and its
        // forms are gone.
        SettingsLoaded() { LoadGnrlSettings(); }
        ~SettingsLoaded() { vx::freeSettingsFile(); }
    } loaded;
    TMainForm main;
    // Both forms are children of main, which deletes them.
    auto* f = new TBalanceForm(&main);
    auto* other = new TBalanceForm(&main);
    created(*f);
    created(*other);
    other->Active = other->elAcct[0];
    f->elAcct[3]->setText(QStringLiteral("24"));
    f->sbAcctClick(3);
    EXPECT_EQ(f->Active, f->elAcct[3]);
    EXPECT_EQ(other->Active, nullptr);  // the last search button pressed owns the picks
    EXPECT_NE(main.findChild<TAcctForm*>(), nullptr);
    // Emptied first, so that the 2410 found later can only have come from the pick.
    f->elAcct[3]->clear();
    TWindowMessage picked(WM_DBPICKED, dbACCT, detailPosition_);
    QCoreApplication::sendEvent(f, &picked);
    QCoreApplication::sendEvent(other, &picked);
    EXPECT_EQ(f->elAcct[3]->text(), QStringLiteral("2410"));
    EXPECT_NE(other->elAcct[0]->text(), QStringLiteral("2410"));
}
