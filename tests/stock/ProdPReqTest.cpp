// The stock requirement dialog: the period it opens on and the earliest date it offers, Print
// refused while the period is upturned, the run into an always previewed viewer under
// report 1064, nothing found (1097), and a close during the run.
#include "stock/ProdPReq.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "StockReportDialogFixture.h"
#include "support/ReportDump.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using ProdRequirementFormTest = vxtest::StockReportDialogTest<TProdRequirementForm, 2>;

TEST_F(ProdRequirementFormTest, OpensOnAMonthToTodayWithTheDefaultColumns)
{
    TProdRequirementForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų poreikio ataskaita"));
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    EXPECT_EQ(DateTime2IntDate(f->dtFrDate->Date()), IncIntDate(TodayDate, 1, -1, 0));
    // Both ends of the period share one earliest date, the beginning of the company's period, so
    // neither can be set before it.
    EXPECT_EQ(f->dtFrDate->MinDate(), IntDate2DateTime(PeriodDates.BegDate));
    EXPECT_EQ(f->dtDate->MinDate(), IntDate2DateTime(PeriodDates.BegDate));
    EXPECT_EQ(f->rgSort->checkedId(), 0);
    EXPECT_TRUE(f->cbProdCode->isChecked());
    EXPECT_TRUE(f->cbName->isChecked());
    EXPECT_FALSE(f->cbStore->isChecked());
    EXPECT_FALSE(f->cbMeasure->isChecked());
    // The code range opens already filled with K0 to K1, so a run that leaves it alone takes in
    // both products; the report test narrows it to tell them apart.
    EXPECT_EQ(f->elFr[vx::prCode]->text(), QStringLiteral("K0"));
    EXPECT_EQ(f->elTo[vx::prCode]->text(), QStringLiteral("K1"));

    // An upturned period refuses Print until it is set right.
    f->dtFrDate->setDate(QDate(2024, 3, 31));
    f->dtDate->setDate(QDate(2024, 3, 1));
    // The change handler is called directly so that the period check runs at this point, after
    // both dates are set.
    f->dtDate->GetControl()->OnChange(nullptr);
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_EQ(f->dtDate->Color(), kDateErrorColor);
    // Both dates are now 31 March: a period of a single day is in order, and only a start later
    // than the end is refused.
    f->dtDate->setDate(QDate(2024, 3, 31));
    f->dtDate->GetControl()->OnChange(nullptr);
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    // Only the loss of the error colour matters here, not which colour the field goes back to.
    EXPECT_NE(f->dtDate->Color(), kDateErrorColor);
    delete f;
}

TEST_F(ProdRequirementFormTest, TheReportIsAlwaysPreviewedAndNothingFoundIs1097)
{
    TProdRequirementForm* f = open();
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtDate->setDate(QDate(2024, 3, 31));
    // No product lies between X and Y, so the run ends with the message and no viewer, and the
    // options must be enabled again for the next run.
    f->elFr[vx::prCode]->setText(QStringLiteral("X"));
    f->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    f->F10Click(false);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    // With the same code at both ends the range holds exactly K1. The dump must then show K1 and
    // not K0, which proves that the range reached the report.
    f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K1"));
    // The flag is set by hand in place of a held key. DirectPrint must still be false in the
    // viewer, which is how the test tells a preview from a direct print.
    f->ctrlFlag = true;  // Ctrl held: still a preview
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1064);
    EXPECT_FALSE(v->PrintPreview1->DirectPrint);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Atsargų poreikio ataskaita (")));
    const QString dump = vxtest::dumpReport(v->Grids);
    EXPECT_TRUE(dump.contains(QStringLiteral("ATSARGŲ POREIKIO ATASKAITA 2024.03.01 : 2024.03.31"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" | K1 | ")));
    EXPECT_FALSE(dump.contains(QStringLiteral(" | K0 | ")));
    delete v;
    delete f;
}

// The steps are the shared fixture's own; only the dialog type differs from the other report tests
// that call it.
TEST_F(ProdRequirementFormTest, ClosingTheDialogDuringARunClosesViewerAndDialog)
{
    closeDuringRun();
}

}  // namespace
