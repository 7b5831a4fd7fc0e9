// The stock list dialog: its defaults and option interplay, the run into a viewer under
// report 1004, nothing found (1097), a refused report password, a close during the run, and
// the refusal of an empty card file.
#include "stock/Prod_Prt.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Password.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/mmDropDownPanel.h"
#include "support/LoadedCompany.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProductFiles.h"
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

// Gives each test a loaded company with cards K0, K1 and K2 on account 2010 in store S1, each with
// one receipt of five units. The cards have to exist before open(), because the form's constructor
// throws when the card file is empty. Dialogs are parented to main, so one left behind by a failed
// assertion is destroyed with it, before the company goes.
class ProdPrintFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            const std::string code = "K" + std::to_string(i);
            const product_header_record_type c = products.addCard("2010", code.c_str(), "S1");
            products.addLine(c, {'+', 20240110, 5, 100, "TIEK", "PVZ-1"});
        }
    }
    // Builds the dialog and delivers the events already posted to it, so that queued start-up work
    // is done without an event loop. The caller deletes the result.
    TProdPrintForm* open()
    {
        auto* f = new TProdPrintForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // The search is recursive from main, so it also finds a viewer parented to a dialog rather
    // than to main itself.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }

    vxtest::LoadedCompany company;
    vxtest::MessageBoxRecorder boxes;
    vxtest::ProductFiles products{company};
    QWidget main;
};

TEST_F(ProdPrintFormTest, OpensOnTheFirstAndLastCardsWithTheDefaultOptions)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TProdPrintForm")), nullptr);
    TProdPrintForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsargų ataskaita"));
    const vx::StockListRequest r = f->Request();
    // The ranges start filled from the stored cards: K0 is the lowest code and K2 the highest.
    EXPECT_EQ(r.Ranges[vx::prCode].From, QStringLiteral("K0"));
    EXPECT_EQ(r.Ranges[vx::prCode].To, QStringLiteral("K2"));
    EXPECT_EQ(r.Ranges[vx::prAcct].From, QStringLiteral("2010"));
    EXPECT_EQ(r.Ranges[vx::prName].To, QStringLiteral("Prekė K2"));
    EXPECT_EQ(r.Date, TodayIntDate());
    EXPECT_EQ(r.Sort, vx::StockSort::CodeStore);
    EXPECT_TRUE(r.ShowCode && r.ShowName && !r.ShowStore && !r.ShowMeasure && !r.Round);
    EXPECT_EQ(f->Button(bbiPRINT)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    EXPECT_FALSE(f->Button(bbiPDF)->isEnabled());
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_TRUE(f->rgForm->button(1)->isEnabled());
    delete f;
}

TEST_F(ProdPrintFormTest, SortFiveAllowsOnlyAllRowsAndTheStandardForm)
{
    TProdPrintForm* f = open();
    f->rgType->button(2)->setChecked(true);
    f->rgForm->button(2)->setChecked(true);
    f->cbName->setChecked(false);
    // click() emits the clicked signal as a user's press would, while the setChecked calls above
    // only change state. Sort 4 switches the name column back on but leaves type 2 chosen.
    f->rgSort->button(4)->click();
    EXPECT_TRUE(f->cbName->isChecked());
    EXPECT_EQ(f->rgType->checkedId(), 2);
    // Sort 5 moves both groups back to id 0 and disables the other choices checked here, so
    // neither type 2 nor form 2 survives from the setup above.
    f->rgSort->button(5)->click();
    EXPECT_EQ(f->rgType->checkedId(), 0);
    EXPECT_EQ(f->rgForm->checkedId(), 0);
    EXPECT_FALSE(f->rgType->button(1)->isEnabled());
    EXPECT_FALSE(f->rgType->button(2)->isEnabled());
    EXPECT_FALSE(f->rgForm->button(2)->isEnabled());
    // Leaving sort 5 has to enable the choices again; which ones are then checked is not tested.
    f->rgSort->button(3)->click();
    EXPECT_TRUE(f->rgType->button(1)->isEnabled());
    EXPECT_TRUE(f->rgType->button(2)->isEnabled());
    EXPECT_TRUE(f->rgForm->button(2)->isEnabled());
    delete f;
}

TEST_F(ProdPrintFormTest, TheListGoesToAViewerAndNothingFoundTo1097)
{
    TProdPrintForm* f = open();
    f->dtDate->setDate(QDate(2024, 6, 30));
    // X to Y lies beyond K2, so no card falls in the range.
    f->elFr[vx::prCode]->setText(QStringLiteral("X"));
    f->elTo[vx::prCode]->setText(QStringLiteral("Y"));
    f->F10Click(false);
    // Comparing the whole list also proves that exactly one box appeared.
    EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097).message()});
    EXPECT_TRUE(viewers().isEmpty());
    // The dialog must be usable again after the empty run, since the second run below uses the
    // same one.
    EXPECT_TRUE(f->GroupBox1->isEnabled());
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());

    f->elFr[vx::prCode]->setText(QStringLiteral("K1"));
    f->elTo[vx::prCode]->setText(QStringLiteral("K2"));
    f->F10Click(false);
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, 1004);
    EXPECT_TRUE(v->windowTitle().startsWith(QStringLiteral("Atsargų ataskaita (")));
    const QString dump = vxtest::dumpReport(v->Grids);
    // The date is later than the receipts of 2024.01.10, so all five units of each card count.
    EXPECT_TRUE(dump.contains(QStringLiteral("VISI LIKUČIAI 2024.06.30"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral(" | K1 | Prekė K1 | ")));
    // The separators make this match a whole cell, not a piece of a longer text.
    EXPECT_FALSE(dump.contains(QStringLiteral(" | K0 | ")));
    // K1 and K2 each hold 5 units at 1,00, which makes 10,00; with K0 wrongly included the total
    // would be 15,00.
    EXPECT_TRUE(dump.contains(QStringLiteral("VERTĖ IŠ VISO: | 10,00"))) << dump.toStdString();
    delete v;
    delete f;
}

TEST_F(ProdPrintFormTest, ARefusedReportPasswordRunsNothing)
{
    // Joins all card records into one byte string, so a change to any byte of any card shows up in
    // the comparison at the end.
    const QByteArray cards = [&] {
        QByteArray all;
        for (const QByteArray& r : company.records(dbPDHD))
            all += r;
        return all;
    }();
    TProdPrintForm* f = open();
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QStringLiteral("ATAS"));
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    // An empty optional stands for a prompt that was left without giving a password.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // The refusal leaves F10Click as an exception, unlike 1097, which ends in a message box.
    // EXPECT rather than ASSERT lets the test go on to restore the global prompt and password
    // below.
    EXPECT_THROW(f->F10Click(false), EVexadorException);
    vx::setPasswordPrompt({});
    AccessState[pwREPORT] = kAskPasswordOnFirstUse;
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREPORT, QString());
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_FALSE(f->inProgress);
    QByteArray after;
    for (const QByteArray& r : company.records(dbPDHD))
        after += r;
    EXPECT_EQ(after, cards);  // not even the first-acquisition dates
    delete f;
}

TEST_F(ProdPrintFormTest, ClosingTheDialogDuringARunClosesViewerAndDialog)
{
    // QPointer becomes null when the form is destroyed, so the checks after the run can tell
    // whether it still exists.
    QPointer<TProdPrintForm> f = open();
    f->show();
    // The zero timer fires only once events are processed, which here means inside F10Click. If
    // the run never processed events, the close would not happen and the viewer would still be
    // found below.
    QTimer::singleShot(0, f, [f] { f->close(); });
    f->F10Click(false);
    // Deferred deletes normally wait for the event loop; this carries them out now, so closed
    // windows are really gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewers().isEmpty());
    // Both outcomes are accepted: the form already destroyed, or closed but still in memory.
    // Deleting the null pointer in the first case does nothing.
    EXPECT_TRUE(!f || !f->isVisible());
    delete f.data();
}

TEST_F(ProdPrintFormTest, TheBrowserLeavesOutKitCardsWhileKitsAreNotInUse)
{
    products.addCard("2010", "K5", "S1", 0, 'F', 'T');
    const QByteArray saved = DefaultInvoice;
    // A new dialog is opened for each setting, so both passes start from the same state.
    for (const char kits : {'N', 'T'}) {
        DefaultInvoice[154] = kits;
        TProdPrintForm* f = open();
        // The dialog opens with K0 in this field; it is cleared so that the browser starts from an
        // empty code.
        f->elFr[vx::prCode]->setText(QString());
        f->sbProductClick(f->elFr[vx::prCode]);
        ASSERT_TRUE(f->ProductLookupOpen());
        QStringList codes;
        QAbstractItemModel* m = f->LookupFromProduct->model();
        for (int row = 0; row < m->rowCount(); ++row)
            codes << m->data(m->index(row, 0)).toString().trimmed();
        // K5 must be listed in the 'T' pass only. K1 is required in both, so an empty list cannot
        // pass for a filtered one.
        EXPECT_EQ(codes.contains(QStringLiteral("K5")), kits == 'T') << qPrintable(codes.join(u' '));
        EXPECT_TRUE(codes.contains(QStringLiteral("K1")));
        f->LookupFromProductCancelClick();
        EXPECT_FALSE(f->ProductLookupOpen());
        delete f;
    }
    DefaultInvoice = saved;
}

// Uses no fixture, because SetUp would add cards and the file would no longer be empty.
TEST(ProdPrintFormEmpty, AnEmptyCardFileRefusesTheDialog)
{
    vxtest::LoadedCompany company;
    try {
        // The constructor itself must throw, so the next line is reached only when the refusal
        // failed to come.
        TProdPrintForm f(nullptr);
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1020);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Atsargų kortelės"))) << e.message().toStdString();
    }
}

}  // namespace
