// The payroll summary's dialog as its user works it: the defaults of the first and last sheet
// and person with their period names and person names, a typed unknown code tinted, the
// person browser picked from, Print showing report 1033 under its caption in the chosen layout,
// 1097 for an empty range, and no dialog without a sheet or a person.
#include "payroll/PayRollReport_Dlg.h"

#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRunForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"
#include "support/CloseWindows.h"
#include "support/ReportDump.h"
#include "support/Screenshots.h"
#include "support/ViewerFiles.h"
#include "support/WhenWaiting.h"
#include "PayRollReportFixture.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using vxtest::units;

class PayRollReportDialog : public vxtest::PayRollSummaryFixture {
protected:
    void SetUp() override
    {
        PayRollSummaryFixture::SetUp();
        // The two lines differ in both month and person, so a From default mixed up with a To
        // default fails on the date, the code and the name alike.
        line(20240131, "P1", "Jonas Jonaitis", {{"ALG", 'U', units(1000)}}, {{"GPM", units(200)}});
        line(20240229, "P2", "Ona Onaitė", {{"ALG", 'U', units(800)}}, {});
        main_.setWindowTitle(QStringLiteral("Vexador"));
        // Tests compare the whole list of shown messages, so it has to start empty after the
        // set-up.
        boxes.clear();
    }
    void TearDown() override
    {
        // The dialogs and viewers are created with main_ as parent and are closed here, while
        // main_ still exists, so none stays open into the next test.
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }
    TPayRollReportForm* open()
    {
        // The parent main_ owns the form, which is why the tests hold a plain pointer and never
        // delete it.
        auto* f = new TPayRollReportForm(&main_);
        // Delivers a WM_AFTERCREATE event waiting for the form now, before it is shown. Otherwise
        // it would wait for the next pass of the event loop, and a test could read the fields too
        // early.
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    static void type(QLineEdit* aEdit, const QString& aText)
    {
        // Real key events are sent instead of setText, so the edit's own key handling takes part.
        // Selecting all and pressing Backspace first makes the text replace the default instead of
        // being added to it.
        aEdit->setFocus();
        aEdit->selectAll();
        QTest::keyClick(aEdit, Qt::Key_Backspace);
        QTest::keyClicks(aEdit, aText);
    }
    static QStringList column(const TLookupListView* aList, int aColumn)
    {
        QStringList cells;
        for (int r = 0; r < aList->model()->rowCount(); ++r)
            cells << aList->model()->index(r, aColumn).data().toString();
        return cells;
    }
    TReportForm* viewer() { return vxtest::newestForm<TReportForm>(main_); }

    // Parent of each form under test. Its title is the part in brackets in the viewer's caption,
    // "(Vexador)".
    QWidget main_;
};

TEST_F(PayRollReportDialog, IsRegisteredForItsAction)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TPayRollReportForm")), nullptr);
}

TEST_F(PayRollReportDialog, OpensOnTheFirstAndLastSheetAndPerson)
{
    TPayRollReportForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Darbo užmokesčio suvestinė"));
    EXPECT_EQ(vx::dateOf(f->dtFrDate->GetControl()), 20240131);
    EXPECT_EQ(vx::dateOf(f->dtToDate->GetControl()), 20240229);
    EXPECT_FALSE(f->sFrPeriod->text().isEmpty());
    EXPECT_NE(f->sFrPeriod->text(), f->sToPeriod->text()) << "January's and February's period";
    EXPECT_EQ(f->elFrPersonCode->text(), QStringLiteral("P1"));
    EXPECT_EQ(f->elToPersonCode->text(), QStringLiteral("P2"));
    EXPECT_EQ(f->sFrName->text(), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(f->sToName->text(), QStringLiteral("Ona Onaitė"));
    EXPECT_EQ(f->rgType->checkedId(), 0) << "Sumas";
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    // The same button serves the person browser as its pick button, so it stays disabled until the
    // browser is open.
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());

    // One unknown code has three effects to check: the text turns to capitals, the field turns
    // pink and the name beside it is emptied. The pick further down has to undo the last two.
    type(f->elToPersonCode, QStringLiteral("p9"));
    EXPECT_EQ(f->elToPersonCode->text(), QStringLiteral("P9")) << "typed in capitals";
    EXPECT_EQ(f->elToPersonCode->palette().color(QPalette::Base), vx::kPinkColor);
    EXPECT_TRUE(f->sToName->text().isEmpty());
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("PayRollReportForm"));

    // The browser from the search button, Ona picked into the edit.
    f->elToPersonCode->RightButton()->trigger();
    // LookupPerson is set only while the browser is open; after the pick it is null again, so the
    // pointer itself tells which state the dialog is in.
    ASSERT_NE(f->LookupPerson, nullptr);
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled()) << "Pasirinkti";
    // The row is looked up by the name in column 2, so the test does not depend on the browser's
    // sort order. A name not found gives -1, which the next check stops before it reaches
    // selectRow.
    const int row = int(column(f->LookupPerson, 2).indexOf(QStringLiteral("Ona Onaitė")));
    ASSERT_GE(row, 0);
    f->LookupPerson->selectRow(row);
    QTest::mouseClick(f->Button(bbiSAVE), Qt::LeftButton);
    EXPECT_EQ(f->LookupPerson, nullptr);
    EXPECT_EQ(f->elToPersonCode->text(), QStringLiteral("P2"));
    EXPECT_NE(f->elToPersonCode->palette().color(QPalette::Base), vx::kPinkColor);
    EXPECT_EQ(f->sToName->text(), QStringLiteral("Ona Onaitė"));
}

TEST_F(PayRollReportDialog, PrintShowsTheChosenLayout)
{
    TPayRollReportForm* f = open();
    // The click goes near the left edge at half height, onto the radio mark. A radio button reacts
    // only on its mark and label, so a click in the centre of a wide one could miss.
    QTest::mouseClick(f->rgType->button(2), Qt::LeftButton, {}, QPoint(8, f->rgType->button(2)->height() / 2));
    ASSERT_EQ(f->rgType->checkedId(), 2) << "Žiniaraštis";
    QTest::mouseClick(f->Button(bbiPRINT), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    TReportForm* v = viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->ReportNo, 1033);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Darbo užmokesčio suvestinė (Vexador)"));
    // The amounts are the earnings of the two lines: Jonas shows 1000,00 although his line also
    // carries a GPM of 200.
    const QString body = vxtest::dumpReport(v->Grids);
    EXPECT_TRUE(body.contains(QStringLiteral(" | 1 | Jonas Jonaitis | 38001010001 | 1000,00"))) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral(" | 2 | Ona Onaitė | 48001010002 | 800,00"))) << qPrintable(body);
    // After the run the dialog has to be usable again, with its choices enabled and the progress
    // flag down.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_FALSE(f->inProgress);
}

// The title states the months alone: the persons and the layout of a run name its file.
TEST_F(PayRollReportDialog, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TPayRollReportForm* f = open();
    // Each run first goes back to P1 to P2 in layout 0 and then applies its own choice. The second
    // and third runs therefore differ from the first in one setting only, and nothing carries over
    // from the run before.
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            f->elFrPersonCode->setText(QStringLiteral("P1"));
            f->elToPersonCode->setText(QStringLiteral("P2"));
            f->rgType->button(0)->setChecked(true);
            aChoose();
            QTest::mouseClick(f->Button(bbiPRINT), Qt::LeftButton);
            return files.exportedFrom(main_);
        },
        {
            {"everyone", [] {}},
            {"Jonas alone", [&] { f->elToPersonCode->setText(QStringLiteral("P1")); }},
            {"the pay list", [&] { f->rgType->button(2)->setChecked(true); }},
        });
}

TEST_F(PayRollReportDialog, AnEmptyRangeShows1097AndNoViewer)
{
    TPayRollReportForm* f = open();
    // Both codes lie beyond P1 and P2, the only persons with pay lines here, so the range is valid
    // in order but selects nothing.
    type(f->elFrPersonCode, QStringLiteral("P3"));
    type(f->elToPersonCode, QStringLiteral("P4"));
    QTest::mouseClick(f->Button(bbiPRINT), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(PayRollReportDialog, NoSheetOrNoPersonNoDialog)
{
    // The order of the cases matters. Nothing refills the persons between them, so the second case
    // runs with both files empty and still expects the sheet message: a missing sheet is reported
    // ahead of a missing person.
    const struct {
        db_type empty;
        QString message;
    } cases[] = {{dbPERS, QStringLiteral("Nėra nei vieno darbuotojo įrašo.")},
                 {dbWPHD, QStringLiteral("Nėra nei vieno Darbo užmokesčio žiniaraščio įrašo.")}};
    for (const auto& c : cases) {
        clearFile(c.empty);
        try {
            // The constructor itself has to throw; the failure below is reached only if a dialog
            // was built.
            TPayRollReportForm none(&main_);
            ADD_FAILURE() << qPrintable(c.message);
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace

namespace {

// A close asked while the rows are collected stops the build: no viewer, no message, and the
// dialog closes once the build has ended.
TEST_F(PayRollReportDialog, ClosingDuringTheBuildClosesTheDialog)
{
    // Closing may delete the form, so a guarded pointer is used that turns null by itself.
    QPointer<TPayRollReportForm> f = open();
    bool running = false;
    // The timer fires at the next handling of events, which has to come from inside the build, as
    // the click below does not return until the run ends. The flag records that the close really
    // fell into the build and not after it.
    QTimer::singleShot(0, f, [f, &running] {
        running = f->inProgress;
        f->close();
    });
    QTest::mouseClick(f->Button(bbiPRINT), Qt::LeftButton);
    // A deletion asked for with deleteLater waits for the event loop, which does not run here, so
    // it is carried out by hand. The check below then accepts a form that is gone as well as one
    // that is only hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(running) << "the close came while the build ran";
    EXPECT_TRUE(!f || !f->isVisible());
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

}  // namespace
