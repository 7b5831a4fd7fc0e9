// The stock movement dialog: its defaults (the accounting period of today, the option
// items), Print refused while the period is upturned, the run into a viewer under report
// 1003, nothing found (1097), and a close during the run.
#include "stock/ProdActv.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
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

using ProdActivityFormTest = vxtest::StockReportDialogTest<TProdActivityForm, 3>;

TEST_F(ProdActivityFormTest, OpensOnThePeriodOfTodayWithTheDefaultOptions)
{
    TProdActivityForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų judėjimas"));
    // PeriodOfDate gives 0 when today is in no accounting period. The expected start is then that
    // of the last period, so the test does not depend on the day it is run.
    int period = PeriodOfDate(TodayDate);
    if (period == 0)
        period = vx::periodCount(PeriodDates);
    int32_t begin = 0, end = 0;
    // The end of the period is fetched because the call returns both bounds, but it is not
    // compared: the dialog proposes today as its last day, even in the middle of a period.
    PeriodBounds(uint8_t(period), begin, end);
    EXPECT_EQ(DateTime2IntDate(f->dtFrDate->Date()), begin);
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    // Each group starts on its first button, whose id is 0.
    for (QButtonGroup* g : {f->rgSort, f->rgCost, f->rgSume, f->rgQty})
        EXPECT_EQ(g->checkedId(), 0);
    EXPECT_EQ(f->rgSort->buttons().size(), 5);
    EXPECT_TRUE(f->cbProdCode->isChecked());
    EXPECT_TRUE(f->cbName->isChecked());
    EXPECT_FALSE(f->cbStore->isChecked());
    EXPECT_FALSE(f->cbMeasure->isChecked());
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));

    f->dtFrDate->setDate(QDate(2024, 3, 31));
    f->dtDate->setDate(QDate(2024, 3, 1));
    // Both dates are set before the handler is called, so it judges the pair 31 March to 1 March
    // as a whole and not a half-changed period.
    f->dtFrDate->GetControl()->OnChange(nullptr);
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_EQ(f->dtDate->Color(), kDateErrorColor);
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtFrDate->GetControl()->OnChange(nullptr);
    // From and to are both 1 March here. One day counts as a period, so Print returns and the
    // error colour goes away.
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_NE(f->dtFrDate->Color(), kDateErrorColor);
    delete f;
}

TEST_F(ProdActivityFormTest, TheMovementGoesToAViewerAndNothingFoundTo1097)
{
    TProdActivityForm* f = open();
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtDate->setDate(QDate(2024, 3, 31));
    // The range X to Y holds no card. The message 1097 takes the place of a viewer, and the
    // options must be usable again for the next run of this same dialog.
    f->elFr[vx::prCode]->setText(QStringLiteral("X"));
    f->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    f->F10Click(false);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    // Button ids count from 0, so 4 is the last of the five orders. The total per document that is
    // checked below, the one for SF-1, is read from this order.
    f->rgSort->button(4)->setChecked(true);
    f->F10Click(false);
    // The test must end here if no viewer was opened, as front() needs at least one element.
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1003);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Atsargų judėjimo ataskaita (")));
    const QString dump = vxtest::dumpReport(v->Grids);
    // The document's total has nothing but issues: 0.00 and 0.00 less 4.00 gives -4.00.
    EXPECT_TRUE(dump.contains(QStringLiteral(" |  | SF-1 | VERTĖ IŠ VISO: |  | 0,00 |  | 0,00 |  | 4,00 |  | -4,00")))
        << dump.toStdString();
    // K0 lies just below the range from K1 to K2 and must not get in.
    EXPECT_FALSE(dump.contains(QStringLiteral(" | K0 | ")));
    delete v;
    delete f;
}

TEST_F(ProdActivityFormTest, ClosingTheDialogDuringARunClosesViewerAndDialog)
{
    // The fixture shared by the report dialogs does the work, so a change to its steps affects
    // their tests too.
    closeDuringRun();
}

}  // namespace
