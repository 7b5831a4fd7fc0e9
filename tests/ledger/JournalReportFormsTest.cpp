// The dialogs of the general journal and the account journal: defaults, the checks that
// disable the run, the viewer they leave, and the switch to date order of the cash forms.
#include "ledger/RepAccGl.h"
#include "ledger/RepGlJrn.h"

#include "data/Vexa_DB.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class JournalReportForms : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }
    void TearDown() override { qDeleteAll(viewers()); }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }

    QWidget main;
};

TEST_F(JournalReportForms, BothDialogsAreRegisteredForTheirActions)
{
    for (const char* name : {"TGlJrnForm", "TGlAcctJrnForm"})
        EXPECT_NE(RegisteredDialog(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(JournalReportForms, GeneralJournalShowsNothingFoundAndMarksNothingThenReportsAndMarks)
{
    TGlJrnForm f(&main);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    EXPECT_EQ(f.el2FrJournal->text(), QStringLiteral("AP"));
    EXPECT_EQ(f.el2ToJournal->text(), QStringLiteral("SU"));
    EXPECT_EQ(f.e1FrToPeriod->text().toInt(), 6);  // today is 15 June 2024
    EXPECT_EQ(f.e1FrDate->text(), QStringLiteral("24.06.01"));
    EXPECT_EQ(f.e1ToName->text(), f.e1FrName->text());

    boxes.clear();
    const auto before = records(dbGLJL);
    f.el2FrJournal->setText(QStringLiteral("KASA"));
    f.el2ToJournal->setText(QStringLiteral("KASA"));
    f.RunButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_EQ(records(dbGLJL), before);

    boxes.clear();
    f.el2FrJournal->setText(QStringLiteral("AP"));
    f.el2ToJournal->setText(QStringLiteral("SU"));
    f.RunButton()->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, vx::kGeneralJournalReport);
    EXPECT_EQ(journal("KASA").Printed[5], 'T');
    EXPECT_FALSE(f.inTransaction);
    EXPECT_TRUE(f.GroupBox1Enabled());
}

TEST_F(JournalReportForms, ADateRangeUpsideDownDisablesTheRun)
{
    TGlJrnForm f(&main);
    EXPECT_TRUE(f.RunButton()->isEnabled());
    f.dt2FrDate->SetDate(QDate(2024, 7, 1));
    f.dt2FrToDateChange();
    EXPECT_FALSE(f.RunButton()->isEnabled());

    TGlAcctJrnForm a(&main);
    EXPECT_TRUE(a.RunButton()->isEnabled());
    a.dtToDate->SetDate(QDate(2023, 12, 31));
    a.Valid();
    EXPECT_FALSE(a.RunButton()->isEnabled());
}

TEST_F(JournalReportForms, AccountEditsMustNameDetailAccountsAndTheToAccountMayBeEmpty)
{
    TGlAcctJrnForm f(&main);
    EXPECT_EQ(f.elFrAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(f.elToAcct->text(), QStringLiteral("D"));
    EXPECT_EQ(f.dtFrDate->Date(), QDate(2024, 1, 1));  // no period is closed
    const struct {
        const char* From;
        const char* To;
        bool Enabled;
    } cases[] = {
        {"2711", "2711", true}, {"2711", "", true}, {"27", "2711", false}, {"2711", "27", false},
        {"9999", "2711", false}, {"", "2711", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.From) + ".." + c.To);
        f.elFrAcct->setText(QString::fromLatin1(c.From));
        f.elToAcct->setText(QString::fromLatin1(c.To));
        EXPECT_EQ(f.RunButton()->isEnabled(), c.Enabled);
    }
}

TEST_F(JournalReportForms, CashBookChosenWithTheEntryOrderRunsAndShowsTheDateOrder)
{
    TGlAcctJrnForm f(&main);
    f.elFrAcct->setText(QStringLiteral("2710"));
    f.elToAcct->setText(QStringLiteral("2710"));
    f.rgForm->button(int(vx::AccountJournalForm::CashBook))->click();
    EXPECT_EQ(f.rgSortBy->checkedId(), int(vx::JournalOrder::Date));
    f.rgSortBy->button(int(vx::JournalOrder::Entries))->setChecked(true);
    f.niPageNo->setText(QStringLiteral("7"));
    f.RunButton()->click();
    EXPECT_EQ(f.rgSortBy->checkedId(), int(vx::JournalOrder::Date));
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, vx::kAccountJournalReport);
    EXPECT_EQ(viewers().front()->StartPageNo, 7);
}

}  // namespace
