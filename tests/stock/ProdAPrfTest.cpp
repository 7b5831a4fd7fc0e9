// The movement margin dialog: its defaults (the accounting period of today, the options),
// Print refused while the period is upturned, the run into a viewer under report 1069,
// nothing found (1097), and a close during the run.
#include "stock/ProdAPrf.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "stock/ProdActv.h"
#include "StockReportDialogFixture.h"
#include "support/ReportDump.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using ProdActProfitFormTest = vxtest::StockReportDialogTest<TProdActProfitForm, 3>;

// Checks the state of a freshly opened dialog first, then turns the period upside down and back to
// see the Print button follow it.
TEST_F(ProdActProfitFormTest, OpensOnThePeriodOfTodayWithTheDefaultOptions)
{
    TProdActProfitForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų judėjimo marža"));
    // The start date is compared with the default of the stock movement dialog, so the two dialogs
    // must open on the same period.
    EXPECT_EQ(DateTime2IntDate(f->dtFrDate->Date()), TProdActivityForm::DefaultFromDate());
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    EXPECT_EQ(f->rgSort->checkedId(), 0);
    EXPECT_EQ(f->rgSort->buttons().size(), 4);
    EXPECT_EQ(f->rgQty->checkedId(), 0);
    EXPECT_TRUE(f->cbProdCode->isChecked());
    for (QCheckBox* c : {f->cbStore, f->cbName, f->cbMeasure})
        EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Vykdyti"));

    f->dtFrDate->setDate(QDate(2024, 3, 31));
    f->dtDate->setDate(QDate(2024, 3, 1));
    // The change handler is called by hand once both dates are set, so the check sees the finished
    // pair, 31 March to 1 March, and marks both edits.
    f->dtFrDate->GetControl()->OnChange(nullptr);
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_EQ(f->dtDate->Color(), kDateErrorColor);
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    // Both ends are now 1 March. A period of one day is valid, so equal dates must enable Print
    // again.
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtFrDate->GetControl()->OnChange(nullptr);
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    delete f;
}

TEST_F(ProdActProfitFormTest, TheMarginGoesToAViewerAndNothingFoundTo1097)
{
    TProdActProfitForm* f = open();
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtDate->setDate(QDate(2024, 3, 31));
    // No card has a code from X to Y, so the run finds nothing. It must report 1097, open no
    // viewer and leave the options enabled, since the second run below uses the same dialog.
    f->elFr[vx::prCode]->setText(QStringLiteral("X"));
    f->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    f->F10Click(false);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    // The second button asks for quantity totals, which is why the total row checked below has
    // quantities beside its sums.
    f->rgQty->button(1)->setChecked(true);
    f->F10Click(false);
    // This has to be an assertion that ends the test, because front() on an empty list is
    // undefined.
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1069);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Atsargų judėjimo maržos ataskaita (")));
    // In K1's row 5 pieces at 1.00 less 2 issued leave 3. The issue cost 2.00 and brought 0.00, so
    // the profit is -2.00, or -100 %. The total is twice that row: 10 less 4 leaves 6, with a
    // profit of -4.00.
    const QString dump = vxtest::dumpReport(v->Grids);
    // The issues' invoice is not in the books: cost without revenue.
    EXPECT_TRUE(dump.contains(QStringLiteral(
        " | K1 | 1,00 | 5 | 5,00 | 0 | 0,00 | 2 | 2,00 | 0,00 | 2 | 0,00 | -100,00 | -2,00 | 3 | 3,00\n")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" |  | IŠ VISO | 10,0 | 10,00 | 0,0 | 0,00 | 4,0 | 4,00 |  | 4,0 | 0,00 | -100,00 | -4,00 | 6,0 | 6,00\n")))
        << dump.toStdString();
    // K0 sorts just before the range, so its absence shows that the lower bound is applied.
    EXPECT_FALSE(dump.contains(QStringLiteral(" | K0 | ")));
    delete v;
    delete f;
}

TEST_F(ProdActProfitFormTest, ClosingTheDialogDuringARunClosesViewerAndDialog)
{
    // The steps are in the shared fixture, which puts this dialog and the stock movement dialog
    // through the same check.
    closeDuringRun();
}

}  // namespace
