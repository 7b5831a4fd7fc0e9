// The monthly depreciation run's dialog: how it opens (the default date, both answers "Taip",
// the run button off while both are "Ne", no asset no dialog), a run whose lines an open
// card shows while the entry is proposed after the commit and linked to nothing, and a
// missing formula shown with nothing written and no entry.
#include "assets/Fass_Rcr.h"

#include "assets/FAssCardFixture.h"
#include "assets/FAssRun.h"
#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "ledger/TGL_Dlg.h"
#include "shell/mmDropDownPanel.h"
#include "support/WhenWaiting.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace vx::fa;

// Clicks through the depreciation run dialog over the fixture's asset files and compares what is
// stored, shown and reported afterwards. The tests share the main window and the files of the
// fixture, which holds assets from the start, as the dialog opens in the first test without a card
// being added. The tests of a run add their own card, set the date and click the run button; the
// ledger entry form, where one comes, is answered inside that click. Forms are children of the
// main window and are deleted before the test ends.
class FAssRecurring : public vxtest::FAssCardFixture {
protected:
    static void answer(QGroupBox* aGroup, bool aYes)
    {
        auto* b = aGroup->findChild<QRadioButton*>(aYes ? QStringLiteral("yes") : QStringLiteral("no"));
        // The click lands near the left edge at half height because a radio button reacts only
        // over its mark and text; the middle of a wide one can miss both.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
};

TEST_F(FAssRecurring, OpensOnTheDefaultDateWithBothAnswersYes)
{
    auto* f = new TFixedAssetsRecurringForm(&main_);
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ilgalaikio turto nusidėvėjimas"));
    // The expected date comes from the same function the run code offers, so this checks that the
    // dialog uses it, not how the date is worked out.
    EXPECT_EQ(vx::dateOf(f->dtDate), defaultRunDate(TodayDate));
    EXPECT_TRUE(vx::TLedgerRunForm::AnsweredYes(f->rgRec));
    EXPECT_TRUE(vx::TLedgerRunForm::AnsweredYes(f->rgTrans));
    EXPECT_TRUE(f->RunButton()->isEnabled());
    answer(f->rgRec, false);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    answer(f->rgTrans, false);
    EXPECT_FALSE(f->RunButton()->isEnabled()) << "nothing to do";
    answer(f->rgRec, true);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    delete f;

    clearFile(dbFAHD);
    try {
        TFixedAssetsRecurringForm none(&main_);
        // Reached only if the constructor returned, so an empty asset file that is accepted fails
        // the test.
        ADD_FAILURE() << "made without an asset";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno ilgalaikio turto įrašo."));
    }
}

TEST_F(FAssRecurring, AnOpenCardShowsTheRunsLinesWhileTheEntryIsProposed)
{
    // 3000 over the 60 months from January 2024 to December 2028 is 50 a month, which the card
    // must show as 50,00 after the run.
    vxtest::AssetSpec it3{"IT-3", 20240101, 20281231, 3000, "", 60, 50};
    addCard(it3, "1209", "6120");
    TFixedAssetsForm* card = openOn("IT-3");
    EXPECT_EQ(cell(card, colAmount3, 1), QString());
    const std::size_t headers = records(dbGLTH).size();

    auto* f = new TFixedAssetsRecurringForm(&main_);
    f->show();
    f->dtDate->SetDate(QDate(2024, 6, 30));
    bool shown = false;
    // Set up before the click, because the entry form is open and waiting while the click is still
    // being handled.
    vxtest::whenWaiting<TGLForm>(main_, *f, [&](TGLForm& form) {
        shown = true;
        EXPECT_EQ(form.ldMode, ldADD);
        EXPECT_EQ(form.CurGlTh().Journal.text().trimmed(), "BENDR");
        EXPECT_EQ(form.CurGlTh().TransDate, 20240630);
        EXPECT_EQ(form.CurGlTh().Description[0].text(),
                  QStringLiteral("Registruojamas ilgalaikio turto nusidėvėjimas ") + IntDate2Str(20240630));
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 0), "6120");
        EXPECT_EQ(form.Cell(TGLForm::colAccount, 1), "1209");
        // Committed before the entry is shown, and on the open card already.
        EXPECT_EQ(assets.lines("IT-3").size(), 1u);
        EXPECT_EQ(cell(card, colAmount3, 1), QStringLiteral("50,00"));
        form.Button(bbiCANCEL)->click();
    });
    QTest::mouseClick(f->RunButton(), Qt::LeftButton);
    // Without this, a run that proposed no entry would pass with none of the checks inside the
    // callback made.
    EXPECT_TRUE(shown);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("ILGALAIKIO TURTO NUSIDĖVĖJIMAS PASKAIČIUOTAS SĖKMINGAI"));
    EXPECT_EQ(records(dbGLTH).size(), headers) << "cancelled: no entry";
    const auto lines = assets.lines("IT-3");
    ASSERT_EQ(lines.size(), 1u) << "the lines stay";
    EXPECT_EQ(lines[0].Month, 6);
    EXPECT_EQ(lines[0].TransNo, 0) << "linked to nothing";
    delete f;
    delete card;
}

TEST_F(FAssRecurring, OnlyARunThatWroteLinesTellsTheOtherWindows)
{
    vxtest::AssetSpec it3{"IT-3", 20240101, 20281231, 3000, "", 60, 50};
    addCard(it3, "1209", "6120");
    QWidget other(&main_, Qt::Window);  // any other window of the main window
    int told = 0;
    // A local class cannot reach the test's local variables, hence the pointer to the counter.
    struct Counter : QObject {
        int* Count;
        explicit Counter(int* aCount) : Count(aCount) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            *Count += int(e->type()) == WM_DBCHANGED;
            return false;
        }
    } counter(&told);
    other.installEventFilter(&counter);
    auto* f = new TFixedAssetsRecurringForm(&main_);
    f->show();
    f->dtDate->SetDate(QDate(2024, 6, 30));
    // With the transfer refused no entry form opens, so the click needs nobody to answer it.
    answer(f->rgTrans, false);  // lines only
    QTest::mouseClick(f->RunButton(), Qt::LeftButton);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(assets.lines("IT-3").size(), 1u);
    QTest::mouseClick(f->RunButton(), Qt::LeftButton);
    EXPECT_EQ(told, 1) << "the same month again wrote nothing";
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("ILGALAIKIO TURTO NUSIDĖVĖJIMAS PASKAIČIUOTAS SĖKMINGAI"));
    delete f;
}

TEST_F(FAssRecurring, AMissingFormulaIsShownAndNothingIsWritten)
{
    vxtest::AssetSpec broken{"IT-4", 20240101, 20281231, 3000, "NERA"};
    addCard(broken, "1209", "6120");
    // The whole records are kept, not their number, so a changed line would be noticed as well as
    // a new one.
    const std::vector<QByteArray> lines = records(dbFALN);
    auto* f = new TFixedAssetsRecurringForm(&main_);
    f->show();
    f->dtDate->SetDate(QDate(2024, 6, 30));
    // Emptied here so that the one message counted below comes from the run.
    boxes.clear();
    QTest::mouseClick(f->RunButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(),
              EVexadorException(1052, QStringLiteral("Formulės kodo"), QStringLiteral("NERA")).message());
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr) << "no entry proposed";
    EXPECT_EQ(records(dbFALN), lines);
    EXPECT_NE(f->StatusText()->text(), QStringLiteral("ILGALAIKIO TURTO NUSIDĖVĖJIMAS PASKAIČIUOTAS SĖKMINGAI"));
    delete f;
}

}  // namespace
