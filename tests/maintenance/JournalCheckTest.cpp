// The journal check as its user works it, on a folder's store file and on a server folder: the
// rows with their counts, counters and largest numbers, an entry dated outside the open years
// counted in the total only; ticks on opening and the tick rules; Execute with "Taip" and a
// ticked row; a correction raising a low counter and a deletion after its question, "Ne" keeping
// the journal; a failing write leaving every journal as it was.
#include "maintenance/JournalCheckForm.h"

#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "maintenance/ToolRuns.h"
#include "shell/DialogRegistry.h"
#include "shell/mmDropDownPanel.h"
#include "shell/MessageHook.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace journal_check_test {

// On a folder's store file and on a server folder.
class JournalCheck : public ::testing::TestWithParam<bool>, public vxtest::RunCompany {
protected:
    // The parameter chooses the store: false for the folder's store file, true for the server
    // folder. Each TEST_P below runs once on both.
    JournalCheck() : vxtest::RunCompany(vxtest::CompanySetup{.OnServer = GetParam()}) {}
    // BENDR's counter is 4 while its largest number in the open years is 7, so it needs
    // correcting. KASA's counters, 1 and 2, already match its entries of 2024 and 2025. SU and X1
    // have no entries.
    void SetUp() override
    {
        main_.setWindowTitle(QStringLiteral("UAB Bandymas"));
        journals();
        entry("BENDR", 3, 20240110);
        entry("BENDR", 7, 20240220);
        entry("BENDR", 9, 20300101);  // outside the open years
        entry("KASA", 1, 20240105);
        entry("KASA", 2, 20250105);
        entry("KITAS", 5, 20240105);  // of a journal that is not there
    }
    // Deletes the form while the company is still set up, not later as a child of main_. If the
    // form is already gone the pointer is null and this does nothing.
    void TearDown() override { delete form.data(); }

    void journals()
    {
        // Emptied first so that the call can be repeated: the fault loop uses it to bring back X1
        // and the low counter of BENDR.
        clearFile(dbGLJL);
        addJournal({"BENDR", 'B', {4}});
        addJournal({"KASA", 'B', {1, 2}});
        addJournal({"SU", 'S'});
        addJournal({"X1", 'B'});
    }
    void entry(const char* aJournal, int32_t aNo, int32_t aDate)
    {
        gl_trans_header_record_type h{};
        h.Journal.setRaw(aJournal);
        h.TransNo = aNo;
        h.TransDate = aDate;
        insert(dbGLTH, h);
    }
    TJournalCheckForm& open()
    {
        closeFiles();
        form = new TJournalCheckForm(&main_);
        // Made a window of its own because main_ is never shown, and a plain child of a hidden
        // parent would not become visible.
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    // The four columns and the tick as one list, so that a whole row is compared at once: code,
    // number of entries, counters with their sum, and largest numbers.
    static QStringList row(TJournalCheckForm& f, int i)
    {
        QTreeWidgetItem* item = f.Row(i);
        return {item->text(0), item->text(1), item->text(2), item->text(3),
                item->checkState(0) == Qt::Checked ? QStringLiteral("ticked") : QStringLiteral("-")};
    }
    // Sets the state on the item itself; the form may take it back at once, so the tests read
    // checkState again to see whether the tick was allowed.
    static void tick(TJournalCheckForm& f, int i, bool aOn)
    {
        f.Row(i)->setCheckState(0, aOn ? Qt::Checked : Qt::Unchecked);
    }
    static void run(TJournalCheckForm& f)
    {
        // The click goes near the left edge, onto the button's indicator, since a radio button
        // does not react to clicks in the empty space beyond its text.
        if (!f.BackupConfirmed())
            QTest::mouseClick(f.rbArchiveYes, Qt::LeftButton, {}, QPoint(6, f.rbArchiveYes->height() / 2));
        // A click on a disabled button would do nothing and the test would fail later for no clear
        // reason. The assertion leaves only this function, not the calling test.
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }
    QStringList journalCodes()
    {
        QStringList out;
        for (const QByteArray& r : records(dbGLJL))
            out << QString::fromLatin1(reinterpret_cast<const gl_journal_record_type*>(r.constData())->Code.raw());
        out.sort();
        return out;
    }
    std::array<int32_t, 5> counters(const char* aCode)
    {
        for (const QByteArray& r : records(dbGLJL)) {
            // Copied into a real record, because the bytes of a QByteArray need not be aligned for
            // its integers.
            gl_journal_record_type j;
            std::memcpy(&j, r.constData(), sizeof j);
            if (j.Code.raw() == aCode) {
                std::array<int32_t, 5> out{};
                std::memcpy(out.data(), &j.LastTrans, sizeof j.LastTrans);
                return out;
            }
        }
        // A journal that is not found gives -1 throughout, which cannot be mistaken for counters
        // that are zero.
        return {-1, -1, -1, -1, -1};
    }

    QWidget main_;
    QPointer<TJournalCheckForm> form;
};

TEST_P(JournalCheck, ListsEveryJournalWithItsCountsAndTicksTheEmptyOnes)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TJournalCheckForm")), nullptr);
    TJournalCheckForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Registravimo žurnalų peržiūra"));
    EXPECT_TRUE(f.lvJournals->isVisible()) << "only the date is left out";
    EXPECT_FALSE(f.dtToDate->GetControl()->isVisible());
    ASSERT_EQ(f.lvJournals->topLevelItemCount(), 4);
    // BENDR has 3 entries but a largest number of 7, not 9. SU is as empty as X1, yet only X1 is
    // ticked, since SU is a system journal.
    const QList<QStringList> expected = {
        {"BENDR", "3", "4 = 4+0+0+0+0", "7+0+0+0+0", "-"},  // the entry of 2030 in the total only
        {"KASA", "2", "3 = 1+2+0+0+0", "1+2+0+0+0", "-"},
        {"SU", "0", "0 = 0+0+0+0+0", "0+0+0+0+0", "-"},
        {"X1", "0", "0 = 0+0+0+0+0", "0+0+0+0+0", "ticked"},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row(f, i), expected[i]) << i;
    EXPECT_TRUE(f.cbDelete->isChecked());
    EXPECT_FALSE(f.cbDelete->isEnabled());
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "Ne";
}

TEST_P(JournalCheck, TheTickRulesAndExecutesGate)
{
    TJournalCheckForm& f = open();
    tick(f, 2, true);
    EXPECT_EQ(f.Row(2)->checkState(0), Qt::Unchecked) << "a system journal cannot be ticked";
    tick(f, 1, true);
    EXPECT_EQ(f.Row(1)->checkState(0), Qt::Unchecked) << "its counters are its largest numbers";
    tick(f, 0, true);
    EXPECT_EQ(f.Row(0)->checkState(0), Qt::Checked);
    // Execute needs both the confirmed backup and at least one ticked row. X1 has been ticked
    // since opening, so rows 0 and 3 must both be cleared before the button goes off.
    f.SetBackupConfirmed(true);
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    tick(f, 0, false);
    tick(f, 3, false);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "no row ticked";
    tick(f, 3, true);
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    f.SetBackupConfirmed(false);
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
}

TEST_P(JournalCheck, ARunCorrectsTheCountersAndDeletesAfterTheQuestion)
{
    TJournalCheckForm& f = open();
    // Only BENDR is ticked by hand; X1 comes ticked from opening, so this one run both corrects a
    // counter and deletes a journal.
    tick(f, 0, true);
    run(f);
    EXPECT_EQ(vxtest::shownBesideGate(boxes), QStringList{QStringLiteral("Žurnalas X1 bus ištrintas. Ar Jūs įsitikinęs?")});
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Atstatome duomenis (UAB Bandymas)"));
    EXPECT_EQ(f.StatusText(), QStringLiteral("Žurnalai perrašyti sėkmingai."));
    ASSERT_EQ(f.lvJournals->topLevelItemCount(), 3) << "the row of X1 gone";
    // The list is read anew after the run: the counter has gone from 4 to 7, the entry numbered 9
    // in 2030 has not raised it, and the tick is gone.
    EXPECT_EQ(row(f, 0), (QStringList{"BENDR", "3", "7 = 7+0+0+0+0", "7+0+0+0+0", "-"}));
    EXPECT_EQ(journalCodes(), (QStringList{"BENDR", "KASA", "SU"}));
    EXPECT_EQ(counters("BENDR"), (std::array<int32_t, 5>{7, 0, 0, 0, 0}));
    EXPECT_EQ(counters("KASA"), (std::array<int32_t, 5>{1, 2, 0, 0, 0}));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled()) << "nothing ticked any more";
}

TEST_P(JournalCheck, NeToTheQuestionKeepsTheJournal)
{
    TJournalCheckForm& f = open();
    // Answers are used in the order they are queued, so the gate's must come first; otherwise "Ne"
    // would stop the run before the question about X1.
    boxes.queueAnswer(vx::mrYes);  // the gate
    boxes.queueAnswer(vx::mrNo);
    run(f);
    EXPECT_EQ(journalCodes(), (QStringList{"BENDR", "KASA", "SU", "X1"}));
    EXPECT_EQ(row(f, 3).last(), QStringLiteral("ticked"));
    EXPECT_EQ(f.StatusText(), QStringLiteral(" ")) << "nothing changed";
}

TEST_P(JournalCheck, AFailingWriteLeavesEveryJournalAsItWas)
{
    std::string before;
    // The first function makes the run and tells by the status text whether it succeeded; the
    // second checks what a failed run left behind. Prepare sets up the books and the form that
    // both of them use.
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            run(*form);
            return form->StatusText() == QStringLiteral("Žurnalai perrašyti sėkmingai.");
        },
        [&] {
            EXPECT_EQ(vxtest::companyDump(*this), before);
            EXPECT_FALSE(form->inProgress);
            EXPECT_EQ(form->lvJournals->topLevelItemCount(), 4) << "the rows as they were";
        },
        {.Prepare =
             [&] {
                 // The old form goes before the journals are rebuilt, and the dump is taken after
                 // that, so each attempt is compared with its own starting state.
                 delete form.data();
                 journals();
                 before = vxtest::companyDump(*this);
                 tick(open(), 0, true);
                 boxes.clear();
             },
         .Completed =
             [&] {
                 EXPECT_EQ(journalCodes(), (QStringList{"BENDR", "KASA", "SU"}));
                 EXPECT_EQ(counters("BENDR"), (std::array<int32_t, 5>{7, 0, 0, 0, 0}));
             }});
    // One update for BENDR, one delete for X1 and one commit. Inserts are listed too, but the run
    // makes none, so a fourth failure would mean an unexpected write.
    EXPECT_EQ(failures, 3) << "the update, the delete and the commit";
}

INSTANTIATE_TEST_SUITE_P(Stores, JournalCheck, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Server" : "Folder"); });

}  // namespace journal_check_test
