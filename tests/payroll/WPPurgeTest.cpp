// The pay sheet purge as its user works it: the defaults and the run button ("Taip" and a kind
// needed), an empty header file's box off, the sheets up to the date deleted with their lines
// and the next day's kept, each kind only by its own run, 1097 for a single kind with nothing
// to delete and none with both, a close during the run keeping whole sheets, and a failing
// write undoing the whole kind it falls in.
#include "payroll/WPPurge_Dlg.h"

#include "data/Adv_Dat.h"
#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "data/Wage_Dat.h"
#include "payroll/SheetPurge.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CloseWindows.h"
#include "support/FaultLoop.h"
#include "support/PayrollFiles.h"
#include "support/Screenshots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using vxtest::units;

class SheetPurge : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        for (db_type db : {dbAVHD, dbAVLN, dbWPHD, dbWPLN})
            clearFile(db);
        boxes.clear();
    }
    void TearDown() override
    {
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }

    void advanceSheet(std::int32_t aDate, int aLines = 2)
    {
        payroll.addAdvanceSheet(aDate);
        for (int i = 0; i < aLines; ++i)
            payroll.addAdvanceLine({aDate, i == 0 ? "P1" : "P2", units(100), std::uint16_t(i)});
    }
    void paySheet(std::int32_t aDate, int aLines = 2)
    {
        payroll.addPaySheet(aDate);
        for (int i = 0; i < aLines; ++i) {
            wage_payment_line_record_type l{};
            l.PeriodDate = aDate;
            l.LineNo = std::uint16_t(i);
            l.PersonCode.setRaw(i == 0 ? "P1" : "P2");
            payroll.addPayLine(l);
        }
    }
    // Three sheets of each kind in the first quarter.
    void quarter()
    {
        for (std::int32_t d : {20240115, 20240215, 20240315})
            advanceSheet(d);
        for (std::int32_t d : {20240131, 20240229, 20240331})
            paySheet(d);
    }

    // The headers' dates and, for each, how many lines it has; lines of no header count under 0.
    std::map<std::int32_t, int> sheets(db_type aHeaders, db_type aLines)
    {
        std::map<std::int32_t, int> out;
        for (const QByteArray& r : records(aHeaders)) {
            std::int32_t date = 0;
            std::memcpy(&date, r.constData(), sizeof date);
            out[date];
        }
        for (const QByteArray& r : records(aLines)) {
            std::int32_t date = 0;
            std::memcpy(&date, r.constData() + 4, sizeof date);
            ++out[out.contains(date) ? date : 0];
        }
        return out;
    }
    std::map<std::int32_t, int> advances() { return sheets(dbAVHD, dbAVLN); }
    std::map<std::int32_t, int> payments() { return sheets(dbWPHD, dbWPLN); }

    TWPPurgeForm* open()
    {
        auto* f = new TWPPurgeForm(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        f->show();
        return f;
    }
    static void answer(TWPPurgeForm& f, bool aYes)
    {
        auto* b = f.rgCheckArchive->findChild<QRadioButton*>(aYes ? QStringLiteral("yes") : QStringLiteral("no"));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    static void click(QAbstractButton* aBox) { QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(8, aBox->height() / 2)); }
    // The run up to aDate with the kinds as they stand.
    static void run(TWPPurgeForm& f, std::int32_t aDate)
    {
        f.dtToDate->SetDate(IntDate2DateTime(aDate));
        if (!vx::TLedgerRunForm::AnsweredYes(f.rgCheckArchive))
            answer(f, true);
        ASSERT_TRUE(f.RunButton()->isEnabled());
        QTest::mouseClick(f.RunButton(), Qt::LeftButton);
    }

    vxtest::PayrollFiles payroll{*this};
    QWidget main_;
};

TEST_F(SheetPurge, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TWPPurgeForm")), nullptr); }

TEST_F(SheetPurge, OpensOnTheFirstYearsEndWithTheRunOffUntilTaip)
{
    quarter();
    TWPPurgeForm* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atlyginimų žiniaraščių ištrynimas"));
    EXPECT_EQ(vx::dateOf(f->dtToDate), 20241231) << "the company's first year is 2024 by months";
    for (QCheckBox* c : {f->cbAdvances, f->cbWagePayments}) {
        EXPECT_TRUE(c->isChecked()) << qPrintable(c->text());
        EXPECT_TRUE(c->isEnabled()) << qPrintable(c->text());
    }
    EXPECT_FALSE(vx::TLedgerRunForm::AnsweredYes(f->rgCheckArchive));
    EXPECT_EQ(f->rgCheckArchive->palette().color(QPalette::Window), vx::kPinkColor);
    EXPECT_FALSE(f->RunButton()->isEnabled()) << "\"Ne\"";
    answer(*f, true);
    EXPECT_NE(f->rgCheckArchive->palette().color(QPalette::Window), vx::kPinkColor);
    EXPECT_TRUE(f->RunButton()->isEnabled());
    EXPECT_EQ(f->RunButton()->toolTip(), QStringLiteral("Vykdyti"));
    click(f->cbAdvances);
    EXPECT_TRUE(f->RunButton()->isEnabled()) << "one kind is enough";
    click(f->cbWagePayments);
    EXPECT_FALSE(f->RunButton()->isEnabled()) << "no kind";
    click(f->cbAdvances);
    answer(*f, false);
    EXPECT_FALSE(f->RunButton()->isEnabled());
    QCoreApplication::processEvents();
    vxtest::saveShot(*f, QStringLiteral("WPPurgeForm"));
}

TEST_F(SheetPurge, AnEmptyHeaderFileLeavesItsBoxOffAndBothEmptyNoDialog)
{
    paySheet(20240131);
    TWPPurgeForm* f = open();
    EXPECT_FALSE(f->cbAdvances->isChecked());
    EXPECT_FALSE(f->cbAdvances->isEnabled());
    EXPECT_TRUE(f->cbWagePayments->isChecked());
    delete f;
    clearFile(dbWPHD);
    try {
        TWPPurgeForm none(&main_);
        ADD_FAILURE() << "made over two empty files";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Mokėjimo žiniaraščių įrašo."));
    }
}

// A sheet on the date goes with its lines, the next day's stays; an advance and a pay sheet of
// one month go only with their own kind.
TEST_F(SheetPurge, UpToTheDateEachKindByItsOwnRun)
{
    quarter();
    advanceSheet(20240216, 1);
    TWPPurgeForm* f = open();
    click(f->cbWagePayments);
    run(*f, 20240215);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(advances(), (std::map<std::int32_t, int>{{20240216, 1}, {20240315, 2}}));
    EXPECT_EQ(payments().size(), 3u) << "the pay sheets were not chosen";
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Avansiniai žiniaraščiai ištrinti sėkmingai."));
    EXPECT_TRUE(f->GroupBox1Enabled());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atlyginimų žiniaraščių ištrynimas"));

    click(f->cbAdvances);
    click(f->cbWagePayments);
    run(*f, 20240229);
    EXPECT_EQ(payments(), (std::map<std::int32_t, int>{{20240331, 2}}));
    EXPECT_EQ(advances().size(), 2u);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Atlyginimų žiniaraščiai ištrinti sėkmingai."));
}

// Both kinds, advance sheets up to the date and no pay sheet: no 1097, the pay kind's text last.
TEST_F(SheetPurge, BothKindsWithOnlyAdvancesToDelete)
{
    quarter();
    TWPPurgeForm* f = open();
    run(*f, 20240120);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(advances().size(), 2u);
    EXPECT_FALSE(advances().contains(20240115));
    EXPECT_EQ(payments().size(), 3u);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("Atlyginimų žiniaraščiai ištrinti sėkmingai."));
}

TEST_F(SheetPurge, OneKindWithNothingUpToTheDateIs1097)
{
    quarter();
    const std::map<std::int32_t, int> a = advances(), p = payments();
    const struct {
        bool advances;
        QString word;
    } cases[] = {{true, QStringLiteral("Avansinio žiniaraščio")}, {false, QStringLiteral("Atlyginimų žiniaraščio")}};
    for (const auto& c : cases) {
        boxes.clear();
        TWPPurgeForm* f = open();
        click(c.advances ? f->cbWagePayments : f->cbAdvances);
        run(*f, 20240110);
        EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1097, c.word).message()});
        EXPECT_TRUE(f->StatusText()->text().isEmpty()) << qPrintable(f->StatusText()->text());
        EXPECT_EQ(advances(), a);
        EXPECT_EQ(payments(), p);
        delete f;
    }
}

// The run stopped between two sheets keeps the sheets deleted so far, each with every line.
TEST_F(SheetPurge, AStopBetweenSheetsKeepsWholeSheets)
{
    quarter();
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&steps] { ++steps; };
    hooks.stopRequested = [&steps] { return steps == 3; };
    const vx::SheetPurgeResult r = vx::purgeSheets({file(dbWPHD), file(dbWPLN), keys::WPLN::PeriodDateLineNo},
                                                   20241231, QStringLiteral("Atlyginimų žiniaraštis"), hooks);
    EXPECT_TRUE(r.Stopped);
    EXPECT_EQ(r.Deleted, 2);
    EXPECT_EQ(payments(), (std::map<std::int32_t, int>{{20240331, 2}}));
    EXPECT_EQ(advances().size(), 3u);
}

// The close asked while the third sheet is in hand: the run ends that sheet, stops before the
// fourth, and the dialog closes only once the run has ended.
TEST_F(SheetPurge, ClosingTheDialogDuringARunKeepsWholeSheets)
{
    for (std::int32_t d : {20240131, 20240229, 20240331, 20240430, 20240531, 20240630})
        paySheet(d);
    QPointer<TWPPurgeForm> f = open();
    f->dtToDate->SetDate(QDate(2100, 12, 31));
    answer(*f, true);
    f->PauseEvery = 0;
    QString shown;
    int inHand = 0;
    bool openDuringRun = false;
    f->Paused = [&] {
        const QString text = f->StatusText()->text();
        if (text == std::exchange(shown, text) || !text.startsWith(QStringLiteral("Ištrinam #")) || ++inHand != 3)
            return;
        f->close();
        openDuringRun = f->isVisible();
    };
    QTest::mouseClick(f->RunButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(inHand, 3) << "the run stopped at the next sheet";
    EXPECT_TRUE(openDuringRun) << "the close waits for the run";
    EXPECT_TRUE(!f || !f->isVisible()) << "the dialog closes once the run has ended";
    EXPECT_EQ(payments(), (std::map<std::int32_t, int>{{20240430, 2}, {20240531, 2}, {20240630, 2}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

// A failing write anywhere in a kind's run leaves every sheet of that kind; the kind before it
// stays purged. The error is shown and the dialog stays open.
TEST_F(SheetPurge, AFailingWriteUndoesItsWholeKind)
{
    TWPPurgeForm* f = nullptr;
    std::vector<QByteArray> avhd, avln, wphd, wpln;
    const int failures = vxtest::faultLoop(
        {"delete", "commit"},
        [&] {
            run(*f, 20240331);
            return boxes.texts().isEmpty();
        },
        [&] {
            EXPECT_EQ(boxes.texts().size(), 1) << "the error shown";
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(records(dbWPHD), wphd);
            EXPECT_EQ(records(dbWPLN), wpln);
            const bool advancesKept = records(dbAVHD) == avhd && records(dbAVLN) == avln;
            const bool advancesGone = records(dbAVHD).empty() && records(dbAVLN).empty();
            EXPECT_TRUE(advancesKept || advancesGone) << "part of the advance sheets deleted";
        },
        {.Prepare =
             [&] {
                 delete f;
                 for (db_type db : {dbAVHD, dbAVLN, dbWPHD, dbWPLN})
                     clearFile(db);
                 quarter();
                 avhd = records(dbAVHD);
                 avln = records(dbAVLN);
                 wphd = records(dbWPHD);
                 wpln = records(dbWPLN);
                 boxes.clear();
                 f = open();
             },
         .Completed =
             [&] {
                 EXPECT_TRUE(advances().empty());
                 EXPECT_TRUE(payments().empty());
             }});
    // Each kind deletes six lines and three headers.
    EXPECT_EQ(failures, 2 * 9 + 2);
    delete f;
}

}  // namespace
