// The fixed-asset list's dialog: what it opens with (no asset, no dialog), the asset browser
// of each range edit with its columns in the key's order and the pick written back, a run
// into a viewer with the dialog left for the next, nothing listed as 1097 without a viewer,
// and a close during the run taking viewer and dialog.
#include "assets/Fass_Prt.h"

#include "assets/FAssCardFixture.h"
#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "support/ReportDump.h"
#include "support/ReportPages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Opens the fixed-asset list's dialog over the fixture's cards and follows it from its first
// values to the laid-out page. openList() makes a dialog under the main window, and a run adds a
// viewer under the same window, where viewers() finds it. The dialog stays open after a run, so
// the tests delete both themselves, the viewer first. The page tests wait for the viewer's layout
// before they look at positions.
class FAssListForm : public vxtest::FAssCardFixture {
protected:
    // The posted after-create message is delivered here, because no event loop runs between making
    // the dialog and the first check. The caller deletes the result.
    TReportFixedAssetsForm* openList()
    {
        auto* f = new TReportFixedAssetsForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // Searches the whole tree below the main window. The list's dialog is not a TReportForm and is
    // not counted.
    QList<TReportForm*> viewers() const { return main_.findChildren<TReportForm*>(); }
};

TEST_F(FAssListForm, OpensOnTheRangesOfTheRegisterAndTheWorkingDate)
{
    // A card bought on no date leaves the earliest date it has.
    fixed_assets_header_record_type c = vxtest::assetCard(
        {.Code = "IT-0", .StartDate = 20240301, .EndDate = 20251231, .StartValue = 10, .PersonCode = "ZIGMAS"});
    // A zero date would be the smallest of all; the from date expected below is still 2024-01-10,
    // so zero has to be left out of the search for the earliest.
    c.PrchDate = 0;
    insert(dbFAHD, c);
    TReportFixedAssetsForm* f = openList();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ilgalaikio turto ataskaita"));
    // Accounts are compared as text, so "120" comes before "1200".
    EXPECT_EQ(f->elFrAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("1200"));
    EXPECT_EQ(f->elFrCode->text(), QStringLiteral("IT-0"));
    EXPECT_EQ(f->elToCode->text(), QStringLiteral("IT-2"));
    // An empty code sorts before any other, so the range starts empty; its end is the person of
    // the card added above.
    EXPECT_EQ(f->elFrPerson->text(), QString());
    EXPECT_EQ(f->elToPerson->text(), QStringLiteral("ZIGMAS"));
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 10));
    EXPECT_EQ(f->dtToDate->Date(), IntDate2DateTime(TodayDate));
    EXPECT_EQ(f->rgSort->checkedId(), 0);
    // Gathers the ticks of the whole dialog, so a box that is ticked unexpectedly fails the
    // comparison as well.
    QStringList checked;
    for (QCheckBox* b : f->findChildren<QCheckBox*>())
        if (b->isChecked())
            checked << b->text();
    EXPECT_EQ(checked, (QStringList{"Kodą", "Naudojamą", "Pažymėtą"}));
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    delete f;

    // The dialog is gone before the register is emptied under it.
    clearFile(dbFAHD);
    try {
        // The constructor throws, so there is no object to delete and no window is left behind.
        TReportFixedAssetsForm none(&main_);
        ADD_FAILURE() << "made without an asset";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno ilgalaikio turto įrašo."));
    }
}

TEST_F(FAssListForm, EachRangeEditBrowsesTheAssetsOnItsKey)
{
    TReportFixedAssetsForm* f = openList();
    f->show();
    const QString code = QStringLiteral("Kodas"), acct = QStringLiteral("Sąskaita"), person = QStringLiteral("Atsa-"),
                  surname = QStringLiteral("kingas"), name = QStringLiteral("Pavadinimas");
    // The weights move with their columns: the code column has 90 parts whether it stands first,
    // second or third. Each list adds up to 428.
    const struct {
        TLookupEdit* edit;
        QStringList order;
        QList<int> weights;
    } cases[] = {{f->elFrCode, {code, acct, person, surname, name}, {90, 70, 60, 120, 88}},
                 {f->elToAcct, {acct, code, person, surname, name}, {70, 90, 60, 120, 88}},
                 {f->elFrPerson, {person, surname, code, acct, name}, {60, 120, 90, 70, 88}}};
    const int client = f->GroupBox1->contentsRect().width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        f->sbFixedAssetsClick(c.edit);
        ASSERT_TRUE(f->LookupFromFixedAssets);
        EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
        QStringList captions;
        for (int i = 0; i < f->LookupFromFixedAssets->model()->columnCount(); ++i) {
            captions << f->LookupFromFixedAssets->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // Scaled to the real width and rounded down: with a client 856 wide, a weight of 90
            // gives 180.
            EXPECT_EQ(f->LookupFromFixedAssets->columnWidth(i), client * c.weights[i] / 428);
        }
        EXPECT_EQ(captions, c.order);
        // Cancelling must clear the pointer and switch saving off again, so that the next case
        // starts without a browser.
        f->LookupFromFixedAssetsCancelClick();
        EXPECT_FALSE(f->LookupFromFixedAssets);
        EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
        EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    }
    // The pick goes into the edit as the item of the browser's key.
    f->elFrCode->setText(QStringLiteral("IT-2"));
    f->sbFixedAssetsClick(f->elFrCode);
    // Lets the pending events of the newly opened browser run before the row is picked.
    QApplication::processEvents();
    f->LookupFromFixedAssetsDblClick();
    EXPECT_EQ(f->elFrCode->text(), QStringLiteral("IT-2"));
    // No account is exactly "1". The browser stands on the first key not below it, which is "120",
    // and the pick replaces the typed text with that.
    f->elToAcct->setText(QStringLiteral("1"));
    f->sbFixedAssetsClick(f->elToAcct);
    QApplication::processEvents();
    f->LookupFromFixedAssetsDblClick();
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("120")) << "the first account from \"1\"";
    EXPECT_FALSE(f->LookupFromFixedAssets);
    delete f;
}

TEST_F(FAssListForm, ARunShowsTheListAndNothingListedIs1097)
{
    TReportFixedAssetsForm* f = openList();
    f->show();
    // IT-1 is bought by this date and IT-2 is not, which the last check of the dump relies on.
    f->dtToDate->setDate(QDate(2024, 3, 31));
    ASSERT_TRUE(f->Button(bbiPRINT)->isEnabled());
    f->Button(bbiPRINT)->click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, vx::fa::kAssetListReport);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Ilgalaikis turtas ("))) << qPrintable(v->windowTitle());
    const QString dump = vxtest::dumpReport(v->Grids);
    EXPECT_TRUE(dump.contains(QStringLiteral("NUO 2024.01.10 IKI 2024.03.31\n"))) << qPrintable(dump);
    // The value 2400 less 300 depreciated in all leaves 2100; the 100 is March's own share.
    EXPECT_TRUE(dump.contains(QStringLiteral(" | Turtas IT-1 | IT-1 | 2400,00 | 100,00 | 300,00 | 2100,00\n")))
        << qPrintable(dump);
    EXPECT_FALSE(dump.contains(QStringLiteral("IT-2"))) << "bought after the report date";
    // With this viewer gone, an empty viewers() after the second run means that run opened none.
    delete v;
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->GroupBox1->isEnabled());

    boxes.clear();
    // No card has the code X, so nothing is listed and the message comes instead of a viewer.
    f->elFrCode->setText(QStringLiteral("X"));
    f->elToCode->setText(QStringLiteral("X"));
    f->F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    // A run that ends with the message must give the dialog back as a successful one does.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    delete f;
}

// Printed as a new user prints it, on the page settings the report starts with and the paper
// turned to landscape in the printer choice, the list's columns reach the right margin in the
// font it started with, each as wide as on the portrait page.
TEST_F(FAssListForm, RegressALandscapeListFillsThePageWidth)
{
    TReportFixedAssetsForm* f = openList();
    f->show();
    f->dtToDate->setDate(QDate(2024, 6, 30));
    // Adds a column to the list, so the width is checked on more than the columns ticked at the
    // start.
    f->cbPrintStartDate->setChecked(true);
    f->Button(bbiPRINT)->click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    // The layout is finished after the viewer appears; fonts and positions are read once it is
    // ready.
    ASSERT_TRUE(vxtest::waitForReportLayout(*v));
    ASSERT_TRUE(v->sbSaveDef->isEnabled()) << "no page settings stored: the defaults";
    EXPECT_EQ(v->ReportFont().pointSize(), 8);
    // Measures from the heading of the first column to that of the last.
    EXPECT_TRUE(vxtest::spreadsOverLandscape(*v, QStringLiteral("Pavadinimas"), QStringLiteral("Likutinė"),
                                             QStringLiteral("asset-list-landscape")));
    delete v;
    delete f;
}

// The use dates print with their four-digit years whole on the page, each within its column's
// box and clear of the next column's text.
TEST_F(FAssListForm, RegressTheUseDatesStandWholeOnThePage)
{
    TReportFixedAssetsForm* f = openList();
    f->show();
    f->dtToDate->setDate(QDate(2024, 6, 30));
    f->cbPrintStartDate->setChecked(true);
    f->cbPrintEndDate->setChecked(true);
    f->Button(bbiPRINT)->click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    ASSERT_TRUE(vxtest::waitForReportLayout(*v));
    vxtest::saveReportPageShot(*v, QStringLiteral("asset-list-dates"));
    // Made from the viewer's own font, so the widths compare with the boxes laid out in it.
    const FontReportMeasure measure(v->ReportFont());
    // Items are found by their printed text, so a date with a shortened year would not be found at
    // all. They are looked up in the viewer's layout and are used before the viewer is deleted.
    const ReportItem* start = vxtest::laidOutText(*v, QStringLiteral("2024.01.15"));
    const ReportItem* end = vxtest::laidOutText(*v, QStringLiteral("2025.12.31"));
    const ReportItem* value = vxtest::laidOutText(*v, QStringLiteral("2400,00"));
    const ReportItem* month = vxtest::laidOutText(*v, QStringLiteral("2024.06"));
    // Fatal when one is missing, since the pointers are followed below. The month's heading is
    // checked just by being found whole.
    ASSERT_TRUE(start && end && value && month);
    for (const ReportItem* date : {start, end}) {
        // The text starts at the left edge of its box and the box is at least as wide as the text,
        // so nothing of the date reaches past the column.
        EXPECT_EQ(date->textX, date->box.left());
        EXPECT_GE(date->box.width(), measure.textWidth(date->text)) << qPrintable(date->text);
    }
    // Strictly less: the boxes of neighbouring columns may not even touch.
    EXPECT_LT(start->box.right(), end->box.left());
    EXPECT_LT(end->box.right(), value->box.left());
    delete v;
    delete f;
}

TEST_F(FAssListForm, ClosingTheDialogDuringTheRunClosesViewerAndDialog)
{
    // The dialog can be destroyed while this test still holds it; the QPointer then turns null
    // instead of dangling.
    QPointer<TReportFixedAssetsForm> f = openList();
    f->show();
    // Waits in the event queue until the run lets events through, so the close arrives in the
    // middle of F10Click(). With f as its context, the timer is dropped if the dialog goes first.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click();
    // Deferred deletions wait for an event loop that is not running here, so they are carried out
    // by hand before the viewers are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    // Either outcome counts as closed: destroyed already, or hidden and still to be deleted.
    EXPECT_TRUE(!f || !f->isVisible());
    // Deleting null does nothing, so this is right in both cases.
    delete f.data();
}

}  // namespace
