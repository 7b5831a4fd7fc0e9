// The dialogs of the general journal and the account journal: defaults, the checks that
// disable the run, the viewer they leave, the switch to date order of the cash forms, the
// Print button, the journal and property lists, the chart's pick and the journal range.
#include "ledger/RepAccGl.h"
#include "ledger/RepGlJrn.h"

#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/LedgerReportRows.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/main.h"
#include "shell/mmDropDownPanel.h"
#include "support/LookupText.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <cstring>
#include <tuple>

namespace {

// Dialogs take the main widget as parent, and the viewers their runs leave are looked for among
// that widget's children. A test that counts viewers therefore has to pass &main to its dialog.
class JournalReportForms : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }
    // TearDown runs before the fixture is destroyed, so viewers left by a test go while the
    // company of the base class still stands.
    void TearDown() override { qDeleteAll(viewers()); }
    // The search is made anew on each call. A deleted viewer leaves its parent's children, so
    // after qDeleteAll(viewers()) the next call returns an empty list.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }

    // Dialogs are locals of the test bodies and are destroyed before this member. They detach from
    // it in time, so the parent does not delete them a second time.
    QWidget main;
};

TEST_F(JournalReportForms, BothDialogsAreRegisteredForTheirActions)
{
    for (const char* name : {"TGlJrnForm", "TGlAcctJrnForm"})
        EXPECT_NE(RegisteredDialog(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(JournalReportForms, GeneralJournalShowsNothingFoundAndMarksNothingThenReportsAndMarks)
{
    TGlJrnForm f(&main);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    // The default journal range AP to SU takes in KASA and PO, which other tests here pick.
    EXPECT_EQ(f.el2FrJournal->text(), QStringLiteral("AP"));
    EXPECT_EQ(f.el2ToJournal->text(), QStringLiteral("SU"));
    EXPECT_EQ(f.e1FrToPeriod->text().toInt(), 6);  // today is 15 June 2024
    EXPECT_EQ(f.e1FrDate->text(), QStringLiteral("24.06.01"));
    // Both ends name the same period, so the dialog opens on period 6 alone.
    EXPECT_EQ(f.e1ToName->text(), f.e1FrName->text());

    // Messages gathered earlier are dropped, so the comparison below sees those of this run alone.
    boxes.clear();
    // Whole journal records are kept, so that a mark set by a run that found nothing would show as
    // a difference.
    const auto before = records(dbGLJL);
    // KASA has no entry in the default period, so a range of that one journal ends in the message
    // and leaves no viewer.
    f.el2FrJournal->setText(QStringLiteral("KASA"));
    f.el2ToJournal->setText(QStringLiteral("KASA"));
    f.RunButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_EQ(records(dbGLJL), before);

    boxes.clear();
    f.el2FrJournal->setText(QStringLiteral("AP"));
    f.el2ToJournal->setText(QStringLiteral("SU"));
    f.RunButton()->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, vx::kGeneralJournalReport);
    // Printed counts periods from zero: period 6 is element 5. KASA gets the mark although its own
    // run for the same period found nothing, so the marks follow the journal range and not the
    // entries reported.
    EXPECT_EQ(journal("KASA").Printed[5], 'T');
    // A finished run has to leave its transaction and hand the controls back, or the dialog could
    // not be used for another run.
    EXPECT_FALSE(f.inTransaction);
    EXPECT_TRUE(f.GroupBox1Enabled());
}

// The general journal's title states the period, the journals and the properties: its order
// names its file.
TEST_F(JournalReportForms, GeneralJournalsOfAnotherOrderWriteFilesOfTheirOwn)
{
    vxtest::ViewerFiles files;
    TGlJrnForm f(&main);
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // The dialog is shared by the cases, so the order goes back to button 0 first. The
            // case's own choice comes after it, because the reset would otherwise undo it.
            f.rgSortBy->button(0)->setChecked(true);
            aChoose();
            f.RunButton()->click();
            return files.exportedFrom(main);
        },
        {
            {"by date", [] {}},
            {"in the other order", [&] { f.rgSortBy->button(1)->setChecked(true); }},
        });
}

TEST_F(JournalReportForms, ADateRangeUpsideDownDisablesTheRun)
{
    TGlJrnForm f(&main);
    EXPECT_TRUE(f.RunButton()->isEnabled());
    // 1 July lies after the end of the range the dialog opens with, which turns the range upside
    // down. The change handler is then called directly, as the test sets the date from code.
    f.dt2FrDate->SetDate(QDate(2024, 7, 1));
    f.dt2FrToDateChange();
    EXPECT_FALSE(f.RunButton()->isEnabled());

    TGlAcctJrnForm a(&main);
    EXPECT_TRUE(a.RunButton()->isEnabled());
    // The from date opens at 1 January 2024, so the last day of 2023 is one day too early.
    a.dtToDate->SetDate(QDate(2023, 12, 31));
    a.Valid();
    EXPECT_FALSE(a.RunButton()->isEnabled());
}

TEST_F(JournalReportForms, AccountEditsMustNameDetailAccountsAndTheToAccountMayBeEmpty)
{
    TGlAcctJrnForm f(&main);
    EXPECT_EQ(f.elFrAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(f.elToAcct->text(), QStringLiteral("D"));
    EXPECT_EQ(f.dtFrDate->Date(), QDate(2024, 1, 1));  // no period is closed
    // The from-account must name a detail account, while the to-account may also be empty: 2711
    // with nothing passes, nothing with 2711 does not. Account 27 is a summary account and is
    // refused at either end.
    const struct {
        const char* From;
        const char* To;
        bool Enabled;
    } cases[] = {
        {"2711", "2711", true}, {"2711", "", true}, {"27", "2711", false}, {"2711", "27", false},
        {"9999", "2711", false}, {"", "2711", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.From) + ".." + c.To);
        f.elFrAcct->setText(QString::fromLatin1(c.From));
        f.elToAcct->setText(QString::fromLatin1(c.To));
        // The button is read after both edits are set. In between, the new from-account stands
        // beside the to-account of the previous case, and that mixed pair means nothing. No
        // handler is called here, so the edits themselves have to bring the check about.
        EXPECT_EQ(f.RunButton()->isEnabled(), c.Enabled);
    }
}

TEST_F(JournalReportForms, CashBookChosenWithTheEntryOrderRunsAndShowsTheDateOrder)
{
    TGlAcctJrnForm f(&main);
    f.elFrAcct->setText(QStringLiteral("2710"));
    f.elToAcct->setText(QStringLiteral("2710"));
    // Choosing the cash book moves the order to the date at once, before any run.
    f.rgForm->button(int(vx::AccountJournalForm::CashBook))->click();
    EXPECT_EQ(f.rgSortBy->checkedId(), int(vx::JournalOrder::Date));
    // setChecked emits no clicked signal, so this puts the entry order back behind the chosen
    // form. The run then has to settle the conflict itself.
    f.rgSortBy->button(int(vx::JournalOrder::Entries))->setChecked(true);
    f.niPageNo->setText(QStringLiteral("7"));
    f.RunButton()->click();
    // The run writes the order it used back to the dialog, so the choice shown agrees with the
    // report.
    EXPECT_EQ(f.rgSortBy->checkedId(), int(vx::JournalOrder::Date));
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->ReportNo, vx::kAccountJournalReport);
    // The page number typed as 7 has to reach the viewer as its first page.
    EXPECT_EQ(viewers().front()->StartPageNo, 7);
}

// The title states its name, narrowed journals and properties and, but for the cash book, the
// period: the accounts, the cash book's period and the options of a run name its file.
TEST_F(JournalReportForms, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TGlAcctJrnForm f(&main);
    // The opening accounts are kept because the cases overwrite them and the reset below has to
    // bring them back.
    const QString frAcct = f.elFrAcct->text(), toAcct = f.elToAcct->text();
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            // Accounts, dates and the three option groups are all reset before a case makes its
            // choice. Without this the bank account of one case would carry over into the next,
            // and the files would differ for the wrong reason or not at all.
            f.elFrAcct->setText(frAcct);
            f.elToAcct->setText(toAcct);
            f.dtFrDate->SetDate(QDate(2024, 1, 1));
            f.dtToDate->SetDate(QDate(2024, 12, 31));
            for (QButtonGroup* g : {f.rgSortBy, f.rgForm, f.rgDrCr})
                g->button(0)->setChecked(true);
            aChoose();
            f.RunButton()->click();
            return files.exportedFrom(main);
        },
        {
            {"every account", [] {}},
            {"the bank account", [&] {
                 f.elFrAcct->setText(QStringLiteral("2710"));
                 f.elToAcct->setText(QStringLiteral("2710"));
             }},
            {"its cash book", [&] {
                 f.elFrAcct->setText(QStringLiteral("2710"));
                 f.elToAcct->setText(QStringLiteral("2710"));
                 // The click also changes the order to the date, as a user's choice of the cash
                 // book would.
                 f.rgForm->button(int(vx::AccountJournalForm::CashBook))->click();
             }},
            {"its cash book of the first half", [&] {
                 f.elFrAcct->setText(QStringLiteral("2710"));
                 f.elToAcct->setText(QStringLiteral("2710"));
                 f.rgForm->button(int(vx::AccountJournalForm::CashBook))->click();
                 // Nothing but the to date differs from the case before. The two titles are
                 // therefore alike, and the file name has to carry the period to keep the files
                 // apart.
                 f.dtToDate->SetDate(QDate(2024, 6, 30));
             }},
        });
}

// ---- Print, the lookup lists and the chart's pick ----

QStringList captions(const TLookupListView* aList)
{
    // The headings are read from the model, which holds the bare captions. The explanations that
    // belong to them are checked through vxtest::lookupHeadings instead.
    QStringList c;
    for (int i = 0; i < aList->model()->columnCount(); ++i)
        c << aList->model()->headerData(i, Qt::Horizontal).toString();
    return c;
}

// Returns the texts of one model row, counted as selectedRow counts them. Numbers come back as
// text too, so the tests compare with "3" and not 3.
QStringList cells(const TLookupListView* aList, int aRow)
{
    QStringList c;
    for (int i = 0; i < aList->model()->columnCount(); ++i)
        c << aList->model()->data(aList->model()->index(aRow, i)).toString();
    return c;
}

TEST_F(JournalReportForms, BothDialogsRunFromPrintAndKeepSaveAndCancelForTheLists)
{
    TGlJrnForm g(&main);
    TGlAcctJrnForm a(&main);
    // Both dialogs share the base TLedgerRunForm, so one loop can check them. The third member is
    // an edit to type into.
    const std::tuple<vx::TLedgerRunForm*, uint16_t, QLineEdit*> dialogs[] = {
        {&g, vx::kGeneralJournalReport, g.el2ToPty}, {&a, vx::kAccountJournalReport, a.eTitle}};
    for (const auto& [f, report, typed] : dialogs) {
        SCOPED_TRACE(report);
        EXPECT_EQ(f->Button(bbiCOPY), nullptr);
        ASSERT_NE(f->Button(bbiPRINT), nullptr);
        // RunButton names whichever panel button starts the run. It is Print here, while the
        // dialog that closes income and expense uses Copy.
        EXPECT_EQ(f->RunButton(), f->Button(bbiPRINT));
        EXPECT_EQ(f->RunButton()->toolTip(), QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
        // Save and Cancel exist from the start with the hints they have for a list, but stay
        // disabled until a list opens.
        for (const auto& [b, hint] : {std::pair{bbiSAVE, "Pasirinkti"}, std::pair{bbiCANCEL, "Grįžti"}}) {
            ASSERT_NE(f->Button(b), nullptr);
            EXPECT_FALSE(f->Button(b)->isEnabled());
            EXPECT_EQ(f->Button(b)->toolTip(), QString::fromUtf8(hint));
        }
        QTest::keyClicks(typed, QStringLiteral("X"));  // nothing for Save to write
        EXPECT_TRUE(typed->text().endsWith(u'X'));
        EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
        f->Button(bbiPRINT)->click();
        ASSERT_EQ(viewers().size(), 1);
        EXPECT_EQ(viewers().front()->ReportNo, report);
        // The viewer is removed so that the second dialog's run again leaves exactly one to count.
        qDeleteAll(viewers());
    }
}

TEST_F(JournalReportForms, TheJournalListStartsAtTheEditAndLendsThePanelUntilAPickOrAReturn)
{
    TGlJrnForm f(&main);
    const int fixedWidth = f.maximumWidth();
    // Equal minimum and maximum widths mean that the dialog opens at a fixed width, which the list
    // below has to lift and then restore.
    EXPECT_EQ(f.minimumWidth(), fixedWidth);
    f.el2FrJournal->setText(QStringLiteral("KASA"));
    f.sbJournalClick(f.el2FrJournal);
    ASSERT_NE(f.LookupFromJournal, nullptr);
    EXPECT_EQ(captions(f.LookupFromJournal), (QStringList{QStringLiteral("Žurnalas"), QStringLiteral("@"),
                                                          QStringLiteral("2024"), QStringLiteral("2025")}));
    // Each of these headings is the caption and its explanation joined by a bar. The first heading
    // is left out of the comparison.
    EXPECT_EQ(vxtest::lookupHeadings(f.LookupFromJournal).mid(1),
              (QStringList{QStringLiteral("@ | Žurnalo rūšis: B – bendrasis, K – koregavimų, S – sisteminis"),
                           QStringLiteral("2024 | Paskutinio 2024 m. įrašo numeris žurnale"),
                           QStringLiteral("2025 | Paskutinio 2025 m. įrašo numeris žurnale")}));
    const int start = f.LookupFromJournal->selectedRow();  // earlier rows fill a short list
    // The row reads: journal KASA, kind B, last entry number 3 in 2024 and none yet in 2025.
    EXPECT_EQ(cells(f.LookupFromJournal, start), (QStringList{"KASA", "B", "3", "0"}));
    EXPECT_EQ(cells(f.LookupFromJournal, start + 1), (QStringList{"PO", "B", "0", "0"}));
    EXPECT_GT(f.maximumWidth(), fixedWidth);  // the list may widen the dialog
    // While the list is open the panel belongs to it: the run is off and Save takes the selected
    // row.
    EXPECT_FALSE(f.RunButton()->isEnabled());
    EXPECT_TRUE(f.Button(bbiSAVE)->isEnabled());
    f.sbPtyClick(f.el2FrPty);  // one list at a time
    EXPECT_EQ(f.LookupProperty, nullptr);

    f.LookupFromJournal->selectRow(start + 1);
    // Save copies the journal of the selected row to the edit that opened the list, closes the
    // list and gives the width and the buttons back.
    f.Button(bbiSAVE)->click();
    EXPECT_EQ(f.LookupFromJournal, nullptr);
    EXPECT_EQ(f.el2FrJournal->text(), QStringLiteral("PO"));
    EXPECT_EQ(f.maximumWidth(), fixedWidth);
    EXPECT_TRUE(f.RunButton()->isEnabled());
    EXPECT_FALSE(f.Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(f.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));

    // Its search button opens it for its own edit; a return changes nothing.
    f.el2ToJournal->RightButton()->trigger();
    ASSERT_NE(f.LookupFromJournal, nullptr);
    // The same member holds the list for either journal edit. It starts at SU because the
    // to-journal's text decides the row.
    EXPECT_EQ(cells(f.LookupFromJournal, f.LookupFromJournal->selectedRow()).front(), QStringLiteral("SU"));
    f.Button(bbiCANCEL)->click();
    EXPECT_EQ(f.LookupFromJournal, nullptr);
    EXPECT_EQ(f.el2ToJournal->text(), QStringLiteral("SU"));
    EXPECT_EQ(f.el2FrJournal->text(), QStringLiteral("PO"));
    EXPECT_TRUE(f.RunButton()->isEnabled());
}

TEST_F(JournalReportForms, ThePropertyListShowsTheEntriesInPropertyOrderAndTakesTheProperty)
{
    // TIEK is written before SAND, so the order the list shows further down cannot come from the
    // order of writing.
    const std::pair<int, const char*> marked[] = {{7, "TIEK"}, {2, "SAND"}};  // KASA entries 3 and 1
    for (const auto& [i, property] : marked) {
        gl_trans_header_record_type h = header(entries()[std::size_t(i)].HeaderNo);
        h.Proprty = vx::codeOfText(QString::fromLatin1(property));
        // UpdateRecord takes no argument and writes from the file's own buffer, so the changed
        // header has to be copied there first.
        std::memcpy(file(dbGLTH).Data(), &h, sizeof h);
        file(dbGLTH).UpdateRecord();
    }
    // The dialog is made after the marks are stored, because its default to-property comes out as
    // TIEK, the last of the two.
    TGlAcctJrnForm f(&main);
    EXPECT_EQ(f.elToPty->text(), QStringLiteral("TIEK"));
    f.elFrPty->setText(QStringLiteral("SAND"));
    f.sbPtyClick(f.elFrPty);
    ASSERT_NE(f.LookupProperty, nullptr);
    EXPECT_EQ(captions(f.LookupProperty), (QStringList{"Požymis", "Žurnalas", "Data", "Įrašo #", "Turinys"}));
    const int start = f.LookupProperty->selectedRow();
    EXPECT_EQ(cells(f.LookupProperty, start), (QStringList{"SAND", "KASA", "24.02.05", "1", "Pardavimas"}));
    EXPECT_EQ(cells(f.LookupProperty, start + 1), (QStringList{"TIEK", "KASA", "24.05.03", "3", "Nuoma"}));
    f.LookupProperty->selectRow(start + 1);
    // A double click takes the selected row just as Save does, and closes the list.
    f.LookupPropertyDblClick();
    EXPECT_EQ(f.LookupProperty, nullptr);
    EXPECT_EQ(f.elFrPty->text(), QStringLiteral("TIEK"));

    f.sbJournalClick(f.elToJournal);
    ASSERT_NE(f.LookupFromJournal, nullptr);
    f.LookupFromJournalDblClick();  // the row it started at
    EXPECT_EQ(f.elToJournal->text(), QStringLiteral("SU"));
    EXPECT_TRUE(f.RunButton()->isEnabled());
}

TEST_F(JournalReportForms, AnAccountEditsSearchAsksTheChartAndOnlyItsEditTakesADetailAccount)
{
    // The search asks the main form for the chart, so a plain widget would not do as parent. The
    // dialogs are made with new because their parent deletes them.
    TMainForm mainForm;
    auto* f = new TGlAcctJrnForm(&mainForm);
    auto* other = new TGlAcctJrnForm(&mainForm);
    // The other dialog is set up as if it had asked for an account earlier. The new request has to
    // withdraw that one, since Active tells which edit takes a pick.
    other->Active = other->elFrAcct;
    f->elToAcct->RightButton()->trigger();
    EXPECT_EQ(f->Active, f->elToAcct);
    EXPECT_EQ(other->Active, nullptr);
    EXPECT_NE(mainForm.findChild<TAcctForm*>(), nullptr);

    // A pick arrives as a message with the record's position in the chart. Account 27 is a summary
    // account, so the edit keeps its D.
    TWindowMessage summary(WM_DBPICKED, dbACCT, accountPosition("27"));
    QCoreApplication::sendEvent(f, &summary);
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("D"));
    TWindowMessage detail(WM_DBPICKED, dbACCT, accountPosition("2711"));
    // The refused pick has not ended the request, so the detail account sent next is still taken.
    // Both dialogs get the same message, but the one without an active edit ignores it.
    QCoreApplication::sendEvent(f, &detail);
    QCoreApplication::sendEvent(other, &detail);
    EXPECT_EQ(f->elToAcct->text(), QStringLiteral("2711"));
    EXPECT_TRUE(f->elToAcct->isEnabled());
    EXPECT_EQ(f->elFrAcct->text(), QStringLiteral("120"));
    EXPECT_EQ(other->elFrAcct->text(), QStringLiteral("120"));
    EXPECT_TRUE(f->RunButton()->isEnabled());
}

TEST_F(JournalReportForms, JournalEditsOfTheOpeningAreSetBackAndListEveryJournalANarrowedRangeStays)
{
    TGlAcctJrnForm f(&main);
    f.elFrAcct->setText(QStringLiteral("2710"));
    f.elToAcct->setText(QStringLiteral("2711"));
    // Journals added after the dialog opened do not narrow the range it shows.
    addJournal({"AA"});
    addJournal({"ZZ"});
    // The trailing blank must not make this a different journal: the run still counts the range as
    // the opening one and shows the code trimmed afterwards.
    f.elFrJournal->setText(QStringLiteral("AP "));
    f.RunButton()->click();
    ASSERT_EQ(viewers().size(), 1);
    // No journal is stated in the report, which shows that the run took the range as all journals,
    // though AA and ZZ now lie outside AP to SU.
    EXPECT_FALSE(vxtest::dumpReport(viewers().front()->Grids).contains(QStringLiteral("ŽURNAL")));
    EXPECT_EQ(f.elFrJournal->text(), QStringLiteral("AP"));
    EXPECT_EQ(f.elToJournal->text(), QStringLiteral("SU"));
    qDeleteAll(viewers());

    // A range narrowed by the user is a real choice: the report states it, and the edits are not
    // set back to AP and SU after the run.
    f.elFrJournal->setText(QStringLiteral("KASA"));
    f.elToJournal->setText(QStringLiteral("KASA"));
    f.RunButton()->click();
    ASSERT_EQ(viewers().size(), 1);
    const QString report = vxtest::dumpReport(viewers().front()->Grids);
    EXPECT_TRUE(report.contains(QStringLiteral("ŽURNALAS KASA"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("BENDR"))) << report.toStdString();
    EXPECT_EQ(f.elFrJournal->text(), QStringLiteral("KASA"));
    EXPECT_EQ(f.elToJournal->text(), QStringLiteral("KASA"));
}

}  // namespace
