// The sales with acquisition documents dialog: its defaults (the customer range, the period,
// the sort and columns), the columns a sort item sets, the customer browser writing its
// pick, the run into a viewer under report 1052, nothing found (1097), and a close during
// the run.
#include "stock/ProdPDoc.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "IssueInvoices.h"
#include "StockReportDialogFixture.h"
#include "support/ReportDump.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The seeded data serves all the tests: two customers for the range and the browser, and one
// issued invoice of 10 March 2024 with a line for each of three products.
class ProdSaleDocsFormTest : public vxtest::StockReportDialogTest<TProdSaleDocsForm, 3> {
protected:
    void SetUp() override
    {
        vxtest::StockReportDialogTest<TProdSaleDocsForm, 3>::SetUp();
        for (const char* c : {"AAA", "PIRK"}) {
            customer_record_type r{};
            r.Code.setRaw(c);
            company.insert(dbCUST, r);
        }
        vxtest::addIssueInvoice(company, "SF-1", invsISSUED, invmISSUED, 20240310);
        // Each line sells 2 units at 300, which the report prints as 6,00; the sums expected in
        // the run below follow from this.
        for (const char* code : {"K0", "K1", "K2"})
            vxtest::addIssueInvoiceLine(company, "SF-1", 1, vxtest::productCard("2010", code, "S1"), {2, 300});
    }
};

TEST_F(ProdSaleDocsFormTest, OpensWithTheDefaultsAndASortSetsTheColumns)
{
    TProdSaleDocsForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Prekių pardavimas (su įsig. dokumentais)"));
    EXPECT_EQ(f->elFrCust->text(), QString());
    // The customer range opens with an empty start and with PIRK as its end, the later of the two
    // seeded codes.
    EXPECT_EQ(f->elToCust->text(), QStringLiteral("PIRK"));
    EXPECT_EQ(DateTime2IntDate(f->dtFrDate->Date()), TProdSaleDocsForm::DefaultFromDate());
    EXPECT_EQ(DateTime2IntDate(f->dtDate->Date()), TodayDate);
    EXPECT_EQ(f->rgSort->checkedId(), 1);
    EXPECT_TRUE(f->cbStore->isChecked());
    for (QCheckBox* c : {f->cbProdCode, f->cbCtrlAcct, f->cbName, f->cbMeasure, f->cbPC})
        EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));

    // The dialog opens on item 1, so the order 2, 3, 0, 1 makes each click change the choice, item
    // 1 included.
    struct Case {
        int Item;
        bool Code, Store;
    } cases[] = {{2, true, false}, {3, true, true}, {0, false, true}, {1, false, true}};
    for (const Case& c : cases) {
        // The account column is switched on before each click so that the sort has something to
        // clear; a sort sets the whole group of columns, not only the ones it needs.
        f->cbCtrlAcct->setChecked(true);
        f->rgSort->button(c.Item)->click();
        EXPECT_EQ(f->cbProdCode->isChecked(), c.Code) << c.Item;
        EXPECT_EQ(f->cbStore->isChecked(), c.Store) << c.Item;
        EXPECT_FALSE(f->cbCtrlAcct->isChecked()) << c.Item;
    }
    delete f;
}

TEST_F(ProdSaleDocsFormTest, TheCustomerBrowserWritesThePickedCode)
{
    TProdSaleDocsForm* f = open();
    // The edit is passed as the sender, which tells the browser where to write. It is empty, so
    // the list stands on AAA, and the pick takes that row without any move.
    f->sbCustomerClick(f->elFrCust);
    ASSERT_TRUE(f->LookupFromCustomer->browsing());
    EXPECT_FALSE(f->Options->parentWidget()->isVisible() && f->isVisible());
    f->LookupFromCustomerDblClick();
    EXPECT_FALSE(f->LookupFromCustomer->browsing());
    EXPECT_EQ(f->elFrCust->text(), QStringLiteral("AAA"));
    delete f;
}

TEST_F(ProdSaleDocsFormTest, TheSalesGoToAViewerAndNothingFoundTo1097)
{
    TProdSaleDocsForm* f = open();
    // March 2024 takes in the seeded invoice, so the product range X to Y is the only reason the
    // first run finds nothing.
    f->dtFrDate->setDate(QDate(2024, 3, 1));
    f->dtDate->setDate(QDate(2024, 3, 31));
    f->elFr[vx::prCode]->setText(QStringLiteral("X"));
    f->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    f->F10Click(false);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    // The same dialog is used for the second run, so a run that finds nothing must give its
    // options back.
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    // The range includes both ends and leaves K0 out.
    f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1052);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Prekių pardavimo (su įsig.dokumentais) ataskaita (")));
    const QString dump = vxtest::dumpReport(v->Grids);
    // The K1 and K2 lines come to 2 x 6,00 = 12,00 in the total row; with K0 let in it would be
    // 18,00.
    EXPECT_TRUE(dump.contains(QStringLiteral(" | S1 | 2024.03.10 | SF-1 | 2 | 6,00 |  | 2,00 | ")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" |  |  | IŠ VISO |  | 12,00 | 0,00 | 4,00 |"))) << dump.toStdString();
    delete v;
    delete f;
}

// The shared fixture starts the run and closes the dialog, so the same steps can serve the other
// report dialogs built on it.
TEST_F(ProdSaleDocsFormTest, ClosingTheDialogDuringARunClosesViewerAndDialog)
{
    closeDuringRun();
}

}  // namespace
