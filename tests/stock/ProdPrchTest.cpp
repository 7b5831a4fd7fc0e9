// The acquisition and issue dialog: its defaults and option interplay, the date warning
// that disables Print, the run into a viewer under report 1024, nothing found (1097) and a
// refused documents area.
#include "stock/ProdPrch.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Password.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
#include "support/ReportDump.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The hidden main widget is the parent of the dialogs and the place where the viewers are looked
// for. It is declared last and so destroyed first, together with any viewer left in it, while the
// company and its files still exist.
class ProdPurchaseSaleFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const product_header_record_type c = products.addCard("2010", "K1", "S1");
        // One acquisition of 5 units from TIEK, dated today, falls within the period the dialog
        // opens on, so the report test can run without setting any dates.
        products.addLine(c, {'+', TodayIntDate(), 5, 100, "TIEK", ""});
    }
    TProdPurchaseSaleForm* open()
    {
        auto* f = new TProdPurchaseSaleForm(&main);
        // Events already posted to the dialog are delivered here, so start-up work queued that way
        // is done before a test looks at it.
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }

    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    vxtest::ProductFiles products{company};
    QWidget main;
};

TEST_F(ProdPurchaseSaleFormTest, IsRegisteredAndOpensWithTheDefaults)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TProdPurchaseSaleForm")), nullptr);
    // The pointer deletes the dialog before the main widget goes; a QObject takes itself off its
    // parent when deleted, so it is not freed twice.
    std::unique_ptr<TProdPurchaseSaleForm> f(open());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų įsigijimas/pardavimas"));
    EXPECT_EQ(f->rgSort->checkedId(), 0);
    for (int i : {2, 8, 10})
        EXPECT_FALSE(f->rgSort->button(i)->isEnabled()) << i;
    EXPECT_TRUE(f->cbPurchases->isChecked() && f->cbSales->isChecked() && f->cbOthers->isChecked());
    EXPECT_TRUE(f->cbCode->isChecked());
    EXPECT_FALSE(f->cbStore->isChecked() || f->cbName->isChecked() || f->cbPC->isChecked());
    EXPECT_EQ(DateTime2IntDate(f->dtToDate->Date()), TodayIntDate());
    // The start of the default period is only held to be no later than today; its exact date is
    // left open.
    EXPECT_LE(DateTime2IntDate(f->dtFrDate->Date()), TodayIntDate());
    EXPECT_FALSE(f->rgWeight->button(1)->isEnabled());
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
}

// The steps build on one another: each click finds the choices the previous ones left. Sort item 3
// switches on the code and store columns, and weights open only when sort item 0 and sum item 1
// are chosen together.
TEST_F(ProdPurchaseSaleFormTest, SortAndSumsRuleTheColumnsAndWeights)
{
    std::unique_ptr<TProdPurchaseSaleForm> f(open());
    f->rgSort->button(3)->click();
    EXPECT_TRUE(f->cbCode->isChecked() && f->cbStore->isChecked());
    f->rgSum->button(1)->click();
    EXPECT_FALSE(f->rgWeight->button(2)->isEnabled()) << "weights only for the first item";
    f->rgSort->button(0)->click();
    f->rgSum->button(1)->click();
    EXPECT_TRUE(f->rgWeight->button(1)->isEnabled() && f->rgWeight->button(2)->isEnabled());
    // Sum item 1 is still chosen at this point. Sort item 7 does not allow it, so the dialog has
    // to move the choice back to item 0 itself, and the weights close with it.
    f->rgSort->button(7)->click();
    EXPECT_EQ(f->rgSum->checkedId(), 0);
    EXPECT_FALSE(f->rgSum->button(1)->isEnabled());
    EXPECT_FALSE(f->rgWeight->button(1)->isEnabled());
    f->rgSort->button(9)->click();
    EXPECT_FALSE(f->rgSum->button(1)->isEnabled());
}

TEST_F(ProdPurchaseSaleFormTest, PrintNeedsAMovementAndDatesInOrder)
{
    std::unique_ptr<TProdPurchaseSaleForm> f(open());
    // From 30 June to 1 June is upturned and refuses Print; moving the end to 1 July puts the
    // period in order again. The click handler is called after each change to run the check.
    f->dtFrDate->setDate(QDate(2024, 6, 30));
    f->dtToDate->setDate(QDate(2024, 6, 1));
    f->cbClick();
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_EQ(f->dtToDate->Color(), QColor(250, 224, 224));
    f->dtToDate->setDate(QDate(2024, 7, 1));
    f->cbClick();
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    // All three kinds of movement start checked, so one click each clears them. Print then has
    // nothing to report on and is disabled, and a single kind is enough to bring it back.
    for (QCheckBox* c : {f->cbPurchases, f->cbSales, f->cbOthers})
        c->click();
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    f->cbSales->click();
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
}

TEST_F(ProdPurchaseSaleFormTest, TheReportGoesToAViewerAndNothingFoundTo1097)
{
    std::unique_ptr<TProdPurchaseSaleForm> f(open());
    // The seeded movement belongs to TIEK, which sorts before ZZ, so a range starting at ZZ leaves
    // it out. Clearing the field is the only change before the second run, which finds it.
    f->elFrCust->setText(QStringLiteral("ZZ"));
    f->F10Click(false);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    f->elFrCust->clear();
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1024);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Atsargų įsigijimo (išdavimo) ataskaita (")));
    const QString dump = vxtest::dumpReport(v->Grids);
    EXPECT_TRUE(dump.contains(QStringLiteral("ATSARGŲ ĮSIGIJIMO (IŠDAVIMO) ATASKAITA"))) << dump.toStdString();
    // The 5 is the quantity of the single acquisition the fixture adds.
    EXPECT_TRUE(dump.contains(QStringLiteral("mEnd | K1:S1 | 5 | "))) << dump.toStdString();
    delete v;
}

TEST_F(ProdPurchaseSaleFormTest, ARefusedDocumentsAreaRunsNothing)
{
    std::unique_ptr<TProdPurchaseSaleForm> f(open());
    // Three things together bring about the refusal: the area has a password, its state says to
    // ask on first use, and the prompt returns no answer, as when the user cancels.
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    f->F10Click(false);
    // The prompt, the state and the password are shared by the whole process. They are put back
    // before the checks so that later tests do not inherit a locked area, whatever the checks
    // find.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwDOCUMENTS] = kAskPasswordOnFirstUse;
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwDOCUMENTS, QString());
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    // A refused run must also clear its running flag.
    EXPECT_FALSE(f->inProgress);
}

}  // namespace
