// The chart of accounts window offscreen: the tree it shows, the picker protocol with an
// asking dialog, add and child, the save checks as the user meets them, delete, the
// balance breakdown, the SAF-T combo and the search lists by code and by name.
#include "ledger/Accounts.h"

#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "ledger/AcctFixture.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "support/BtrieveFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeriodFixture.h"
#include "support/QtPrint.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <gtest/gtest.h>

namespace {

// A dialog of the main window that asked for an account.
class TAskingDialog : public QWidget {
public:
    // Qt::Window keeps the dialog a top-level window although it has a parent. The parent still
    // deletes it, so a test creates one with new and leaves it to main_.
    explicit TAskingDialog(QWidget* owner) : QWidget(owner, Qt::Window) {}
    struct Picked {
        std::intptr_t wParam, lParam;
    };
    // Holds the answers in order of arrival, so a test can check how many came as well as what
    // each one carried.
    std::vector<Picked> picked;

protected:
    bool event(QEvent* e) override
    {
        // The message number serves as the Qt event type, so the cast to TWindowMessage holds only
        // after this comparison. Other events go on to QWidget.
        if (int(e->type()) == WM_DBPICKED) {
            const auto& m = static_cast<const TWindowMessage&>(*e);
            // The two parameters are copied because the event object does not outlive its
            // delivery.
            picked.push_back({m.WParam, m.LParam});
            return true;
        }
        return QWidget::event(e);
    }
};

// Builds one small chart for every test: a four-level chain 2, 24, 241, 2419 and a second branch
// 5, 50. Only 2419 is a detail account ('D'); the others are summary accounts ('m'). Tests rely on
// these six accounts by number and order, so adding one here changes expected captions, counts and
// list rows.
class AccountsTest : public ::testing::Test {
protected:
    AccountsTest()
    {
        fx_.addAccount({"2", '1', "", 'm', 'T', "Trumpalaikis turtas"});
        fx_.addAccount({"24", '2', "2", 'm', 'T', "Gautinos sumos"});
        // The record position is kept because the answer to a double click identifies the account
        // by position, not by code.
        pos241_ = fx_.addAccount({"241", '3', "24", 'm', 'T', "Pirkėjai"});
        fx_.addAccount({"2419", '4', "241", 'D', 'T', "Abejotinos"});
        fx_.addAccount({"5", '1', "", 'm', 'P', "Pajamos"});
        fx_.addAccount({"50", '2', "5", 'm', 'P', "Pardavimai"});
    }

    // A chart owned by the main window stand-in, its tree built.
    TAcctForm* openChart()
    {
        // The tree is not built by the constructor but by the WM_AFTERCREATE event posted to the
        // form. Sending the posted events here builds it at once, without a running event loop.
        // The caller deletes the chart; if an assertion leaves the test early, main_ does it as
        // the owner.
        auto* chart = new TAcctForm(&main_);
        QCoreApplication::sendPostedEvents(chart, WM_AFTERCREATE);
        return chart;
    }
    // Compares the whole code taken out of the caption, so looking for "24" does not stop at
    // "241". Gives null when no node has the code, which the delete test uses to show that a node
    // is gone.
    static QTreeWidgetItem* node(TAcctForm* chart, const QString& code)
    {
        for (QTreeWidgetItem* i : chart->TreeItems())
            if (vx::acctCaptionCode(i->text(0)) == code)
                return i;
        return nullptr;
    }
    // An empty string stands for no selection, so a comparison with a code fails cleanly instead
    // of reading a null node.
    static QString selectedCode(TAcctForm* chart)
    {
        return chart->SelectedNode() ? vx::acctCaptionCode(chart->SelectedNode()->text(0)) : QString();
    }

    // Members are destroyed in reverse order: main_ goes before boxes_ and fx_, so windows still
    // hanging under it are closed while the message recorder and the ledger files exist.
    vxtest::AcctFixture fx_;
    vxtest::MessageBoxRecorder boxes_;
    QWidget main_;
    int32_t pos241_ = 0;
};

}  // namespace

TEST_F(AccountsTest, RegisteredForTheChartOfAccountsAction)
{
    const TDialogRegistration* r = RegisteredDialog(QStringLiteral("TAcctForm"));
    // Has to be an assertion that ends the test, because the next line dereferences the
    // registration.
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->singleInstance);
}

// The mark after every code in the tree is explained where it is seen: the tree's hint names
// the very character the captions carry.
TEST_F(AccountsTest, TheMarkAfterTheCodesIsExplainedInTheTreesHint)
{
    std::unique_ptr<TAcctForm> chart(openChart());
    QTreeWidgetItem* n = node(chart.get(), QStringLiteral("241"));
    ASSERT_NE(n, nullptr);
    // The code "241" fills positions 0 to 2 of the caption, so position 3 is the mark. Another
    // code length would need another index.
    const QChar mark = n->text(0).at(3);
    // Without this check a caption that lost its mark would hand a blank or a letter to the hint
    // comparison below.
    EXPECT_FALSE(mark.isLetterOrNumber() || mark.isSpace()) << qPrintable(n->text(0));
    // The mark is looked for inside its quotes, so the same character elsewhere in the hint does
    // not satisfy the test.
    EXPECT_TRUE(chart->TreeView1->toolTip().contains(QStringLiteral("„") + mark + QStringLiteral("“")))
        << qPrintable(chart->TreeView1->toolTip());
}

TEST_F(AccountsTest, LocateBeforeTheBuildIsServedAfterItAndADoubleClickReportsThePosition)
{
    // The asking dialog and the chart are both children of main_. The test holds no connection
    // between the two; the answer has to find its way to the dialog through the common owner.
    auto* asking = new TAskingDialog(&main_);
    auto* chart = new TAcctForm(&main_);
    EXPECT_FALSE(chart->treeBuilt);
    // sendEvent delivers synchronously and does not take ownership, so the message may live on the
    // stack. As the tree is not built yet, the request is only remembered in Act, and the posted
    // WM_AFTERCREATE serves it later.
    TWindowMessage locate(WM_DBLOCATE, dbACCT, 0, QStringLiteral("2412"));
    QCoreApplication::sendEvent(chart, &locate);
    EXPECT_EQ(chart->Act, QStringLiteral("2412"));
    QCoreApplication::sendPostedEvents(chart, WM_AFTERCREATE);
    ASSERT_TRUE(chart->treeBuilt);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("241"));  // "2412" runs out to "241"
    EXPECT_TRUE(chart->SelectedNode()->isExpanded());
    // A served request is cleared, so it cannot move the selection a second time.
    EXPECT_TRUE(chart->Act.isEmpty());

    chart->TreeView1DblClick();
    ASSERT_EQ(asking->picked.size(), 1u);
    // The answer names the file in wParam and the record position in lParam, so the asking side
    // can tell which file the position belongs to.
    EXPECT_EQ(asking->picked[0].wParam, dbACCT);
    EXPECT_EQ(asking->picked[0].lParam, pos241_);

    // With no node selected the answer carries position 0.
    chart->TreeView1->setCurrentItem(nullptr);
    chart->TreeView1DblClick();
    ASSERT_EQ(asking->picked.size(), 2u);
    EXPECT_EQ(asking->picked[1].lParam, 0);
    delete chart;
}

// The second request carries the same text "5" but names the customer file. It must not be served
// by the chart, and it also cancels the first one: after the build the selection is "2", where a
// surviving request would have given "5".
TEST_F(AccountsTest, LocateOfAnotherFileClearsThePendingRequest)
{
    auto* chart = new TAcctForm(&main_);
    TWindowMessage first(WM_DBLOCATE, dbACCT, 0, QStringLiteral("5"));
    QCoreApplication::sendEvent(chart, &first);
    TWindowMessage other(WM_DBLOCATE, dbCUST, 0, QStringLiteral("5"));
    QCoreApplication::sendEvent(chart, &other);
    EXPECT_TRUE(chart->Act.isEmpty());
    QCoreApplication::sendPostedEvents(chart, WM_AFTERCREATE);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("2"));  // the first node stays selected
    delete chart;
}

TEST_F(AccountsTest, AskChartFindsTheOpenChartAndLocates)
{
    TAcctForm* chart = openChart();
    // The returned pointer equals the chart already open, so no second window is made, and the
    // selection has moved by the time the call returns.
    EXPECT_EQ(vx::AskChartForAccount(&main_, QStringLiteral("50")), chart);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("50"));
    delete chart;
}

TEST_F(AccountsTest, TreeShowsTheChartAndTheCommandsOfTheSelectedAccount)
{
    TAcctForm* chart = openChart();
    QStringList captions;
    for (QTreeWidgetItem* i : chart->TreeItems())
        captions << vx::acctCaptionCode(i->text(0));
    // TreeItems runs depth first, each parent before its children, which is why 2419 comes before
    // 5.
    EXPECT_EQ(captions, QStringList({"2", "24", "241", "2419", "5", "50"}));

    chart->TreeView1->setCurrentItem(node(chart, "50"));
    EXPECT_EQ(chart->eCode->text(), QStringLiteral("50"));
    EXPECT_EQ(chart->sParent->text(), QStringLiteral("5"));
    // The button ids follow the order of the group letters T, N, l, P, d, b, K, so id 3 is 'P'. In
    // the type group, id 1 is the summary type 'm' and id 0 the detail type 'D'.
    EXPECT_EQ(chart->trgGroup->checkedId(), 3);
    EXPECT_EQ(chart->trgType->checkedId(), 1);
    EXPECT_TRUE(chart->Button(bbiCHILD)->isEnabled());  // summary, no children yet
    EXPECT_TRUE(chart->Button(bbiDELETE)->isEnabled());

    // 241 already has 2419 below it, so neither a child nor a delete is offered. Further accounts
    // on that level are added as siblings with AddStart, as the save error test does from 2419.
    chart->TreeView1->setCurrentItem(node(chart, "241"));
    EXPECT_EQ(chart->sParentParent->text(), QStringLiteral("2"));
    EXPECT_FALSE(chart->Button(bbiCHILD)->isEnabled());
    EXPECT_FALSE(chart->Button(bbiDELETE)->isEnabled());
    EXPECT_TRUE(chart->Button(bbiEDIT)->isEnabled());
    delete chart;
}

TEST_F(AccountsTest, ChildAddTakesTheParentsGroupAndSavesBelowIt)
{
    TAcctForm* chart = openChart();
    chart->TreeView1->setCurrentItem(node(chart, "50"));
    // The new account is worked out from the selected one: parent 50, the parent's parent 5, level
    // 2 + 1 = 3 and the group of 50. The type is not inherited: it starts as detail although 50 is
    // a summary account.
    chart->AddChildButtonClick();
    ASSERT_EQ(chart->ldMode, ldADD);
    EXPECT_EQ(chart->sParent->text(), QStringLiteral("50"));
    EXPECT_EQ(chart->sParentParent->text(), QStringLiteral("5"));
    EXPECT_EQ(chart->sLevel->text(), QStringLiteral("3"));
    EXPECT_EQ(chart->trgGroup->checkedId(), 3);
    EXPECT_EQ(chart->trgType->checkedId(), 0);
    // The SAF-T list is the group's: said beside it.
    EXPECT_EQ(chart->lSaftHint->text(), QStringLiteral("SAF-T pagal grupę"));
    EXPECT_EQ(chart->rzcbSAFTAccount->toolTip(),
              QStringLiteral("Tik grupės „%1“ SAF-T sąskaitos (klasė 5).").arg(vx::acctGroupCaption(3)));
    // The three outcomes of the hint: a group with its SAF-T classes, a summary account that takes
    // no SAF-T account whatever its group, and -1 for no group chosen, where there is no caption
    // to pass.
    const struct {
        int group;
        bool detail;
        const char* hint;
    } cases[] = {{0, true, "Tik grupės „Turtas“ SAF-T sąskaitos (klasės 1–2)."},
                 {0, false, "Suvestinei sąskaitai SAF-T sąskaita nepriskiriama."},
                 {-1, true, "Pasirinkite sąskaitos grupę: sąrašas rodo tos grupės SAF-T sąskaitas."}};
    for (const auto& c : cases)
        EXPECT_EQ(vx::saftGroupHint(c.group, c.detail, c.group >= 0 ? vx::acctGroupCaption(c.group) : QString()),
                  QString::fromUtf8(c.hint))
            << c.group << c.detail;
    EXPECT_FALSE(chart->trgGroup->button(0)->isEnabled());  // below the top: group fixed
    // While an add is open the tree is disabled, so the user cannot select another account and
    // leave the unfinished node behind.
    EXPECT_FALSE(chart->TreeView1->isEnabled());

    QTest::keyClicks(chart->eCode, QStringLiteral("5000"));
    QTest::keyClicks(chart->eName, QStringLiteral("Prekes"));
    // tmpAdd is the tree node of the account being entered. Its caption follows both edits before
    // anything has been written to the file.
    EXPECT_EQ(chart->tmpAdd->text(0), vx::acctCaption("5000", "Prekes"));  // live caption
    const int at = chart->rzcbSAFTAccount->findText(QStringLiteral("5000"));
    // findText gives -1 when the list lacks 5000. The test ends here then, instead of saving with
    // no proper choice.
    ASSERT_GT(at, 0);
    chart->rzcbSAFTAccount->setCurrentIndex(at);
    chart->EditSave();
    ASSERT_EQ(chart->ldMode, ldLOOKUP);
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));

    account_record_type a{};
    // The record is read back from the file, because the edits alone would not show what was
    // stored. Level is kept as the digit character '3', not as the number 3.
    ASSERT_TRUE(chart->Chart().find("5000", a));
    EXPECT_EQ(a.Parent.raw(), QByteArray("50"));
    EXPECT_EQ(a.Level, '3');
    EXPECT_EQ(a.Group, 'P');
    EXPECT_EQ(a.AccType, 'D');
    EXPECT_EQ(a.Reconcilable, 'N');
    EXPECT_EQ(a.SAFTAccount.raw(), QByteArray("5000"));
    EXPECT_EQ(selectedCode(chart), QStringLiteral("5000"));
    // Position 0 means no record, so a node saved just now must have received the position of its
    // new record.
    EXPECT_NE(chart->NodePosition(chart->SelectedNode()), 0);
    delete chart;
}

TEST_F(AccountsTest, SaveErrorsKeepTheAddOpenWithTheInput)
{
    TAcctForm* chart = openChart();
    chart->TreeView1->setCurrentItem(node(chart, "2419"));
    chart->AddStart();  // a sibling of 2419
    ASSERT_EQ(chart->ldMode, ldADD);
    EXPECT_EQ(chart->sParent->text(), QStringLiteral("241"));
    EXPECT_EQ(chart->sLevel->text(), QStringLiteral("4"));

    QTest::keyClicks(chart->eName, QStringLiteral("Be kodo"));
    chart->EditSave();
    EXPECT_EQ(boxes_.texts(), QStringList({QStringLiteral("<Kodas> laukas turi būti užpildytas.")}));
    EXPECT_EQ(chart->ldMode, ldADD);

    // The recorder keeps all texts until cleared. Each step clears it first, so the comparison
    // below is with exactly one message.
    boxes_.clear();
    QTest::keyClicks(chart->eCode, QStringLiteral("2419"));
    chart->EditSave();
    EXPECT_EQ(boxes_.texts(), QStringList({QStringLiteral("Kodas \"2419\"  kartojasi.")}));
    EXPECT_EQ(chart->ldMode, ldADD);

    boxes_.clear();
    // 2418 is a free code, so the code checks pass and the save gets as far as the SAF-T check.
    chart->eCode->setText(QStringLiteral("2418"));
    // Made editable so that a text outside the list can be entered at all. 5000 belongs to class
    // 5, while this account is in group 'T', whose list holds classes 1–2.
    chart->rzcbSAFTAccount->setEditable(true);
    chart->rzcbSAFTAccount->setEditText(QStringLiteral("5000"));  // not of the assets' list
    chart->EditSave();
    EXPECT_EQ(boxes_.texts(),
              QStringList({QStringLiteral("Sąskaita SAF-T->\"5000\" ne ne viena iš i.MAS Sąskaitų klasifikatoriaus.")}));
    EXPECT_EQ(chart->ldMode, ldADD);
    // Still the six accounts of the fixture: none of the three refused saves left a record behind.
    EXPECT_EQ(fx_.codes().size(), 6);

    // Cancelling the add removes its node and goes back to the account selected before.
    chart->ChangesPending = false;
    chart->EditCancel();
    EXPECT_EQ(chart->ldMode, ldLOOKUP);
    EXPECT_EQ(chart->TreeItems().size(), 6);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("2419"));
    delete chart;
}

TEST_F(AccountsTest, EditOfACodeWithPostedLinesIsRefused)
{
    // 'I' marks a posted entry. It leaves the code edit open, so the refusal comes only when the
    // save checks for references to the old code.
    fx_.addEntry("2419", 20260110, 'I', 'N', 10000, 0);
    TAcctForm* chart = openChart();
    chart->TreeView1->setCurrentItem(node(chart, "2419"));
    chart->EditStart();
    ASSERT_EQ(chart->ldMode, ldEDIT);
    EXPECT_FALSE(chart->eCode->isReadOnly());  // only unposted lines lock the code
    chart->eCode->setText(QStringLiteral("2418"));
    chart->ChangesPending = true;
    chart->EditSave();
    EXPECT_EQ(boxes_.texts(),
              QStringList({QStringLiteral("Sąskaitos \"2419\" kodo keisti negalima: į ją nurodo ORŽ įrašai.")}));
    EXPECT_EQ(chart->ldMode, ldEDIT);
    // The refusal comes before any write, so the record still stands under its old code.
    EXPECT_TRUE(fx_.codes().contains("2419"));

    boxes_.clear();
    // With the old code back in place the posted line is no obstacle: a change of name alone is
    // saved.
    chart->eCode->setText(QStringLiteral("2419"));
    chart->eName->setText(QStringLiteral("Abejotinos skolos"));
    chart->EditSave();
    EXPECT_TRUE(boxes_.texts().isEmpty());
    EXPECT_EQ(chart->ldMode, ldLOOKUP);
    EXPECT_EQ(chart->SelectedNode()->text(0), vx::acctCaption("2419", "Abejotinos skolos"));
    delete chart;
}

TEST_F(AccountsTest, ChangedCodeMovesTheRecordWithItsOtherFields)
{
    // Gives the account an opening balance of 500,00 and an April amount of 12,00, as amounts are
    // kept in ten-thousandths and index 0 is January. They must come through the change of code
    // unharmed.
    fx_.changeAccount("2419", [](account_record_type& r) {
        r.BegBal = 5000000;
        r.PeriodAmounts[3] = 120000;
    });
    TAcctForm* chart = openChart();
    // The node pointer is kept to show later that the same node was updated, not removed and made
    // anew.
    QTreeWidgetItem* item = node(chart, "2419");
    chart->TreeView1->setCurrentItem(item);

    // A failing insert after the delete leaves the account as it was.
    chart->Chart().codeReferences("0");  // the files a reference check opens exist from now
    chart->EditStart();
    chart->eCode->setText(QStringLiteral("2417"));
    chart->ChangesPending = true;
    {
        // The fault is in force only inside this block, so the save to 2418 further down runs
        // without it.
        vxtest::BtrieveFault fault("insert:1:ioerr");
        // A file error leaves EditSave as an exception and not as a message box, which is why the
        // recorder is expected to be empty.
        EXPECT_ANY_THROW(chart->EditSave());
    }
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
    // The delete that came before the failing insert has been undone: the old code is there and
    // the new one is not. Without that, the account and its balances would be lost.
    EXPECT_TRUE(fx_.codes().contains("2419"));
    EXPECT_FALSE(fx_.codes().contains("2417"));
    // The form stays in edit mode, so the user can try again, which the next lines do with another
    // code.
    EXPECT_EQ(chart->ldMode, ldEDIT);

    chart->eCode->setText(QStringLiteral("2418"));
    chart->EditSave();
    ASSERT_EQ(chart->ldMode, ldLOOKUP);
    EXPECT_FALSE(fx_.codes().contains("2419"));
    // Counts the code instead of only looking for it, so a record stored twice would be noticed.
    EXPECT_EQ(fx_.codes().count("2418"), 1);
    account_record_type a{};
    ASSERT_TRUE(chart->Chart().find("2418", a));
    EXPECT_EQ(a.Name.text(), QStringLiteral("Abejotinos"));
    EXPECT_EQ(a.BegBal, 5000000);
    EXPECT_EQ(a.PeriodAmounts[3], 120000);
    EXPECT_EQ(a.Parent.raw(), QByteArray("241"));
    // The node stays where it was, with the new caption and the new position.
    EXPECT_EQ(chart->SelectedNode(), item);
    EXPECT_EQ(item->text(0), vx::acctCaption("2418", "Abejotinos"));
    // Changing the code deletes the record and inserts it again, so its position can change. The
    // node has to be given the position now in the file, or later reads through it would go to the
    // old one.
    int32_t pos = 0;
    chart->Chart().find("2418", a, &pos);
    EXPECT_EQ(chart->NodePosition(item), pos);
    delete chart;
}

TEST_F(AccountsTest, DeleteRemovesTheNodeAndRefusesAParentWithSubAccounts)
{
    TAcctForm* chart = openChart();
    chart->TreeView1->setCurrentItem(node(chart, "241"));
    // The refusal is thrown before the user is asked: the list of texts compared further down
    // holds one question only, the one for account 50.
    try {
        chart->Delete();
        FAIL() << "241 has a sub-account";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1090);
    }
    chart->TreeView1->setCurrentItem(node(chart, "50"));
    // The answer is queued first, because the question is asked and answered inside Delete.
    boxes_.queueAnswer(vx::mrYes);
    chart->Delete();
    EXPECT_EQ(boxes_.texts(), QStringList({QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")}));
    EXPECT_FALSE(fx_.codes().contains("50"));
    EXPECT_EQ(node(chart, "50"), nullptr);
    // After the selected node is gone another one is selected, so the form does not end up without
    // a current account.
    EXPECT_NE(chart->SelectedNode(), nullptr);
    delete chart;
}

TEST_F(AccountsTest, BalanceBreakdownListsTheRows)
{
    // PeriodDates is global and the form takes its periods from it. It is set before the breakdown
    // is opened and put back at the end, so other tests keep their periods.
    const period_dates_record_type saved = PeriodDates;
    PeriodDates = vxtest::monthlyPeriods(2026);
    // One unposted February line of 30,00 debit. It enables the breakdown button and at the same
    // time rules out the delete.
    fx_.addEntry("2419", 20260210, 'N', 'N', 300000, 0);
    TAcctForm* chart = openChart();
    chart->TreeView1->setCurrentItem(node(chart, "2419"));
    ASSERT_TRUE(chart->sbBal->isEnabled());
    EXPECT_FALSE(chart->Button(bbiDELETE)->isEnabled());
    chart->sbBalClick();
    // The three rows are the resulting balance, the February change and the opening balance.
    // Periods without any amount get no row.
    ASSERT_EQ(chart->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(chart->ListView1->topLevelItem(1)->text(2), QString());  // a zero is an empty cell
    EXPECT_FALSE(chart->ListView1->topLevelItem(1)->text(1).isEmpty());
    EXPECT_FALSE(chart->ListView1->topLevelItem(2)->text(2).isEmpty());  // the opening row shows its zero
    EXPECT_TRUE(chart->sbBalCancel->isVisibleTo(chart));
    chart->sbBalCancelClick();
    EXPECT_EQ(chart->ListView1->topLevelItemCount(), 0);
    PeriodDates = saved;
    delete chart;
}

TEST_F(AccountsTest, SaftComboSkipsHeadingsAndRefusesThemOnClose)
{
    TRzComboBox combo;
    QSignalSpy beeps(&combo, &TRzComboBox::Beeped);
    // The items of group 0 for a detail account: headings stand among the accounts that may be
    // chosen.
    combo.SetItems(vx::saftGroupItems(0, true));
    combo.setCurrentIndex(0);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1110"));  // over the headings 1, 11, 111
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1118"));
    EXPECT_EQ(beeps.count(), 0);

    // The flag marks whether an entry may be chosen. Above 1110 there are only entries that may
    // not, so Up finds no target: the choice stays at index 2 and the combo beeps.
    combo.SetItems({{QString(), false, 0}, {QStringLiteral("1"), false, 1}, {QStringLiteral("1110"), true, 4}});
    combo.setCurrentIndex(2);
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(beeps.count(), 1);

    combo.SetItems(vx::saftGroupItems(0, true));
    combo.showPopup();
    EXPECT_TRUE(combo.ListOpen());
    // The heading can become current while the list is open. Only closing the list checks it, goes
    // back to entry 0 and beeps; the count of 2 includes the beep from the Up key.
    combo.setCurrentIndex(2);  // a heading chosen with the mouse
    combo.hidePopup();
    EXPECT_FALSE(combo.ListOpen());
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(beeps.count(), 2);

    combo.SetItems(vx::saftGroupItems(6, true));
    EXPECT_EQ(combo.count(), 2);
}

// The code and name edits list the chart in the order of their keys; a pick selects
// the account in the tree, Cancel leaves the selection as it was.
TEST_F(AccountsTest, TheSearchListsByCodeAndByNameSelectThePick)
{
    TAcctForm* chart = openChart();
    chart->resize(760, 520);
    chart->show();
    chart->TreeView1->setCurrentItem(node(chart, "2"));
    // Captures the chart and not the list, because each search opens a new list and closing it
    // sets LookupAcct to null. It may be called only while a list is open.
    const auto rows = [chart] {
        QStringList out;
        const QAbstractItemModel* m = chart->LookupAcct->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u' ' + m->index(r, 1).data().toString();
        return out;
    };
    chart->eCode->setText(QStringLiteral("24"));
    ASSERT_TRUE(chart->eCode->RightButton()->isVisible());
    chart->eCode->RightButton()->trigger();
    ASSERT_NE(chart->LookupAcct, nullptr);
    EXPECT_EQ(chart->LookupAcct->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Pavadinimas"));
    // All six accounts are listed although the edit says "24": the text does not filter. Codes are
    // ordered as text, so 2419 comes before 5.
    EXPECT_EQ(rows(), (QStringList{"2 Trumpalaikis turtas", "24 Gautinos sumos", "241 Pirkėjai", "2419 Abejotinos",
                                   "5 Pajamos", "50 Pardavimai"}));
    chart->LookupAcctCancelClick();
    EXPECT_EQ(chart->LookupAcct, nullptr);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("2"));

    chart->eName->setText(QStringLiteral("Pi"));
    chart->eName->RightButton()->trigger();
    ASSERT_NE(chart->LookupAcct, nullptr);
    // The same six accounts in order of name, from Abejotinos to Trumpalaikis turtas. The "Pi" in
    // the edit filters nothing here either.
    EXPECT_EQ(rows(), (QStringList{"2419 Abejotinos", "24 Gautinos sumos", "5 Pajamos", "50 Pardavimai", "241 Pirkėjai",
                                   "2 Trumpalaikis turtas"}));
    // Rows count from 0, so row 4 is the fifth, 241 Pirkėjai. The pick must replace the typed "Pi"
    // with the full name.
    chart->LookupAcct->selectRow(4);
    chart->LookupAcctDblClick();
    EXPECT_EQ(chart->LookupAcct, nullptr);
    EXPECT_EQ(selectedCode(chart), QStringLiteral("241"));
    EXPECT_EQ(chart->eName->text(), QStringLiteral("Pirkėjai"));
    delete chart;
}
