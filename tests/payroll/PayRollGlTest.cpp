// The pay sheet's journal entry through the dialog (Ctrl+F10) as the user drives it: the
// proposal shown, saved and linked, the linked entry opened again for editing, a cancel or
// a close storing nothing, a link to an entry that is gone, a sheet still prepared without
// any, and the save all or nothing under a failing write.
#include "PaySheetJournalBooks.h"

#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Dedu_Dat.h"
#include "ledger/LedgerRun.h"
#include "ledger/TGL_Dlg.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "support/CloseWindows.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/PayrollFiles.h"
#include "support/WhenWaiting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::units;
using vxtest::whenWaiting;

class PaySheetJournal : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { vxtest::paySheetJournalBooks(*this, payroll); }
    // Runs before the fixture's members are destroyed, so forms still open after a failed
    // assertion are closed while the files and the message box recorder they may use are alive.
    void TearDown() override
    {
        vxtest::closeWindows([this](QWidget& w) { return w.parentWidget() == &main_; });
    }
    // Looks the June sheet up in the file by its period date and returns a copy, so it shows what
    // is stored and not what the form holds. It also leaves that record current in the file, which
    // storeTransNo() builds on. A missing sheet throws, so no test reads a buffer left from
    // another record.
    wage_payment_header_record_type stored()
    {
        const std::int32_t june = 20240630;
        TVexaBtrieve& wphd = file(dbWPHD);
        if (!vx::findEqual(wphd, keys::WPHD::PeriodDate, &june, sizeof june))
            throw std::logic_error("no June sheet");
        return *static_cast<const wage_payment_header_record_type*>(wphd.Data());
    }
    void storeTransNo(TPayRollForm& f, std::int32_t aTransNo)
    {
        // Called for the position alone: UpdateRecord() writes back the current record, so June
        // has to be the one in the buffer before its link is changed.
        stored();
        static_cast<wage_payment_header_record_type*>(file(dbWPHD).Data())->TransNo = aTransNo;
        file(dbWPHD).UpdateRecord();
        // The form keeps its own copy of the header, which would go on showing the old link
        // without this.
        f.RereadPosition();
    }
    std::int32_t newestHeaderNo()
    {
        std::int32_t no = 0;
        TVexaBtrieve& f = file(dbGLTH);
        // The steps go through the file in physical order, where the last record need not have the
        // highest number, so the maximum of all is taken. A file without entries gives 0.
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            no = std::max(no, static_cast<const gl_trans_header_record_type*>(f.Data())->HeaderNo);
        return no;
    }
    TPayRollForm* accruedJune() { return vxtest::accruedJune(main_, boxes); }
    // The link in the form's own copy of the sheet. It may differ from stored().TransNo, as it
    // does once a stale link has been dropped.
    static std::int32_t shownTransNo(TPayRollForm& f) { return f.Cur<wage_payment_header_record_type>(dbWPHD)->TransNo; }

    vxtest::PayrollFiles payroll{*this};
    vxtest::MessageBoxRecorder boxes;
    // Parent of the forms. Declared last, it is destroyed first, so the forms go before the
    // recorder and the payroll files.
    QWidget main_;
};

TEST_F(PaySheetJournal, TheSavedProposalBecomesTheLinkAndIsReopenedForEditing)
{
    TPayRollForm* f = accruedJune();
    ASSERT_TRUE(f->Button(bbiREG_GL)->isEnabled());
    EXPECT_EQ(f->Button(bbiREG_GL)->toolTip(), QStringLiteral("Užregistruoti bendrajame žurnale"));
    const std::int32_t before = newestHeaderNo();
    // All earnings of all lines, summed apart from the proposal, to check the debit of the stored
    // entry's first line.
    std::int64_t gross = 0;
    for (const auto& l : f->Lines())
        for (const wage_type& w : l.Wages)
            gross += w.Amount;
    // Set up before the key press, because the handler has to act on the entry while the sheet's
    // call is still waiting for it to close.
    whenWaiting<TGLForm>(main_, *f, [&](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldADD);
        EXPECT_EQ(g.eJournal->text(), QStringLiteral("BENDR"));
        EXPECT_EQ(g.CurGlTh().TransDate, 20240630);
        EXPECT_EQ(g.CurGlTh().Description[0].text(), QStringLiteral("Priskaičiuotas atlyginimas "));
        const QStringList accounts{"6000", "2410", "4430", "4480"};
        for (int r = 0; r < accounts.size(); ++r)
            EXPECT_EQ(g.Cell(TGLForm::colAccount, r), accounts[r]) << r;
        // The loop above looks at four rows only; the count rules out a fifth line.
        EXPECT_EQ(g.tdList().Count(), 4);
        EXPECT_EQ(stored().TransNo, 0) << "nothing stored while the entry is open";
        EXPECT_FALSE(f->isEnabled());
        g.Button(bbiSAVE)->click();
    });
    f->setFocus();
    QTest::keyClick(f, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr) << qPrintable(boxes.texts().join(u'|'));
    const std::int32_t saved = newestHeaderNo();
    ASSERT_GT(saved, before) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(stored().TransNo, saved);
    EXPECT_TRUE(f->sRegistered->text().startsWith(QStringLiteral("UŽREGISTRUOTA BENDR #"))) << qPrintable(f->sRegistered->text());
    const std::vector<trans_detail_record_type> lines = this->lines(saved);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Bal.Debit, gross);

    // Pressed again: the stored entry for editing, whatever the sheet would propose now.
    auto p1 = payroll.person("P1");
    // The entry was stored with account 6000. With the person's card now on 6110, row 0 still
    // showing 6000 proves that the lines come from the stored entry and are not proposed afresh.
    p1.ControlAcct.setRaw("6110");
    // Relies on person() having left P1 as the current record, since the update goes to whatever
    // record is current.
    std::memcpy(file(dbPERS).Data(), &p1, sizeof p1);
    file(dbPERS).UpdateRecord();
    whenWaiting<TGLForm>(main_, *f, [saved](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldEDIT);
        EXPECT_EQ(g.CurGlTh().HeaderNo, saved);
        EXPECT_EQ(g.tdList().Count(), 4);
        EXPECT_EQ(g.Cell(TGLForm::colAccount, 0), QStringLiteral("6000"));
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(stored().TransNo, saved);
    EXPECT_EQ(newestHeaderNo(), saved);
    EXPECT_TRUE(f->Button(bbiREG_GL)->isEnabled());
}

TEST_F(PaySheetJournal, CancelOrCloseLeavesTheSheetAsItWas)
{
    TPayRollForm* f = accruedJune();
    // Whole records are compared, so a change in any field of any sheet would show, not only one
    // in the link.
    const std::vector<QByteArray> wphd = records(dbWPHD);
    const std::int32_t before = newestHeaderNo();
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.Button(bbiCANCEL)->click(); });
    f->CtrlF10Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(records(dbWPHD), wphd);

    // Closing the window asks a question where the cancel button does not. The answer is queued
    // beforehand because the box comes up inside g.close().
    boxes.queueAnswer(vx::mrYes);  // the proposal is given up
    whenWaiting<TGLForm>(main_, *f, [](TGLForm& g) { g.close(); });
    f->CtrlF10Click();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(records(dbWPHD), wphd);
    EXPECT_EQ(newestHeaderNo(), before);
    EXPECT_TRUE(f->sRegistered->text().isEmpty());
}

// A link to an entry that is gone: a new proposal, the link cleared in the shown sheet only.
TEST_F(PaySheetJournal, AStaleLinkIsClearedInTheShownSheetOnly)
{
    TPayRollForm* f = accruedJune();
    // No entry has this number, so following the link finds nothing and the form opens in ldADD
    // instead of ldEDIT.
    storeTransNo(*f, 987654);
    ASSERT_EQ(shownTransNo(*f), 987654);
    whenWaiting<TGLForm>(main_, *f, [&](TGLForm& g) {
        EXPECT_EQ(g.ldMode, ldADD);
        // The shown link is already 0 while the proposal is open, so it is not the cancel that
        // clears it.
        EXPECT_EQ(shownTransNo(*f), 0);
        g.Button(bbiCANCEL)->click();
    });
    f->CtrlF10Click();
    EXPECT_EQ(shownTransNo(*f), 0);
    EXPECT_EQ(stored().TransNo, 987654) << "the next save or read settles it";
}

TEST_F(PaySheetJournal, APreparedSheetHasNoEntry)
{
    auto* f = new TPayRollForm(&main_);
    // Delivers the form's posted start-up message at once; the test runs no event loop here that
    // would do it before the form is used.
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->show();
    f->ClickNavButton(bbiADD);
    f->ClickNavButton(bbiSAVE);
    ASSERT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled());
    // Calling the handler directly passes by the disabled button, so the handler itself has to
    // refuse a prepared sheet.
    f->CtrlF10Click();
    EXPECT_EQ(vxtest::newestForm<TGLForm>(main_), nullptr);
    EXPECT_TRUE(f->isEnabled());
}

// Each failed write of the entry's save (its header, lines, the journal's counter, the
// sheet's link, the commit) leaves the books and the sheet as they were.
TEST_F(PaySheetJournal, EachFailedWriteLeavesTheEntryAndTheLinkAsBefore)
{
    TPayRollForm* f = accruedJune();
    // The four files that one save touches: the sheets, the entry headers, the entry lines and the
    // journals.
    const auto store = [this] {
        return std::vector{records(dbWPHD), records(dbGLTH), records(dbGLTD), records(dbGLJL)};
    };
    auto before = store();
    vxtest::FaultLoopOptions options;
    options.Completed = [&] {
        EXPECT_EQ(stored().TransNo, newestHeaderNo());
        storeTransNo(*f, 0);  // the next kind starts again from a sheet without its entry
        // Only the link was reset; the entry saved by the completed run stays in the books.
        // Without a new snapshot the next kind of fault would be compared with books that lack
        // that entry.
        before = store();
    };
    const int failures = vxtest::faultLoop(
        {"insert", "update", "commit"},
        [&] { return vxtest::registrationRun<TGLForm>(main_, *f, boxes, {}, [&] { f->CtrlF10Click(); }); },
        [&] {
            EXPECT_EQ(store(), before);
            // The file comparison cannot see the form's own copy, which could otherwise keep a
            // link to an entry that was rolled back.
            EXPECT_EQ(shownTransNo(*f), 0);
        },
        options);
    // Header, lines, counter, link and commit make at least five places to fail; a lower count
    // would mean that the faults missed one of them.
    EXPECT_GE(failures, 5);
}

}  // namespace
