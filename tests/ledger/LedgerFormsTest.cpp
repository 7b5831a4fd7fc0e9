// The ledger's run dialogs offscreen over a real company: registration under the action
// table's class names, when the run button is enabled, the check-box rules of the locking
// dialog, a run through the posting dialog, and the closing dialog's journal list and chart
// picks.
#include "ledger/CloseREAForm.h"
#include "ledger/PCloseForm.h"
#include "ledger/PostForm.h"
#include "ledger/ProtectForm.h"
#include "ledger/YearEndForm.h"

#include "support/RunCompany.h"
#include "data/DUtils.h"
#include "data/MyErrors.h"
#include "ledger/Accounts.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/main.h"
#include "shell/mmDropDownPanel.h"
#include "support/QtPrint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

class LedgerForms : public vxtest::RunCompanyTest {
public:
    // The tests start with detail accounts 100, 50 and S in groups T, P and N, and with the
    // journal BZ. Without an account or a journal some of the dialogs refuse to open, so tests of
    // that case clear the files again.
    void SetUp() override
    {
        addAccount({"100", '1', "", 'D', 'T'});
        addAccount({"50", '1', "", 'D', 'P'});
        addAccount({"S", '1', "", 'D', 'N'});
        addJournal({"BZ"});
    }
};

TEST_F(LedgerForms, EveryDialogIsRegisteredUnderItsActionsClassName)
{
    // The dialogs are found by class name as text, so a changed name or a dropped registration
    // gives null here.
    for (const char* name : {"TPostForm", "TCloseForm", "TYearEndForm", "TProtectForm", "TCloseREAForm"})
        EXPECT_NE(RegisteredDialog(QString::fromLatin1(name)), nullptr) << name;
}

// Posting's grey run button offered "Peržiūrėti (+Ctrl - iš karto spausdinti)": it runs the
// posting, and grey it says what it waits for.
TEST_F(LedgerForms, RegressPostingsRunButtonSaysWhatItDoesAndWhatItWaitsFor)
{
    // With these periods February 2024 is not open for posting, while May and June are.
    setPeriods(2, 3);
    std::unique_ptr<TPostForm> f(new TPostForm(nullptr));
    // The unique_ptr owns the dialog. If closing deleted it as well, it would be deleted twice.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // The dialog is shown and its events are processed so that the radio buttons have their final
    // size, which the clicks below use.
    f->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->RunButton()->isEnabled());
    // The hint lists just the conditions still unmet. The date the dialog opens with is already in
    // an open period, so the two questions remain.
    EXPECT_EQ(f->RunButton()->toolTip(),
              QStringLiteral("Fiksuoti galima, kai į „Žurnalai išspausdinti“ atsakyta „Taip“, į „Atsarginė kopija yra“ "
                             "atsakyta „Taip“."));
    const auto yes = [](QGroupBox* aGroup) {
        auto* b = aGroup->findChild<QRadioButton*>(QStringLiteral("yes"));
        // The click goes near the left edge at half height, where the indicator is. A radio button
        // answers to its indicator and label, so a click in the middle of a wide one could miss.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
    yes(f->rgPrinted);
    // A date in February brings the date condition into the hint, while the question just answered
    // has dropped out of it.
    f->dtToDate->SetDate(IntDate2DateTime(20240215));
    f->dtToDateChange();
    EXPECT_EQ(f->RunButton()->toolTip(),
              QStringLiteral("Fiksuoti galima, kai data yra atvirame laikotarpyje, į „Atsarginė kopija yra“ "
                             "atsakyta „Taip“."));
    yes(f->rgArchive);
    // With both answers given and a date in May nothing is missing, and the hint turns from what
    // the button waits for to what it does.
    f->dtToDate->SetDate(IntDate2DateTime(20240501));
    f->dtToDateChange();
    EXPECT_TRUE(f->RunButton()->isEnabled());
    EXPECT_EQ(f->RunButton()->toolTip(), QStringLiteral("Užfiksuoti ORŽ įrašus iki nurodytos datos"));
}

TEST_F(LedgerForms, PostingRunsOnlyForADateInAnOpenPeriodWithBothConfirmations)
{
    setPeriods(2, 3);
    // A balanced entry of 10 dated 10 April gives the run below something to post.
    const int32_t h = addTransaction("BZ", 20240410, {{"100", 10, 0}, {"50", 0, 10}});
    std::unique_ptr<TPostForm> f(new TPostForm(nullptr));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(f->ToDate(), 20240630);  // the end of today's period
    EXPECT_EQ(f->eToPeriod->text(), QStringLiteral("6"));
    EXPECT_FALSE(f->RunButton()->isEnabled());
    // One confirmation must not be enough, so the button is checked after each answer.
    vx::TLedgerRunForm::SetAnswer(f->rgPrinted, true);
    EXPECT_FALSE(f->RunButton()->isEnabled());
    vx::TLedgerRunForm::SetAnswer(f->rgArchive, true);
    EXPECT_TRUE(f->RunButton()->isEnabled());

    // Periods are numbered on through the years: January 2025 is 13, and a date before the first
    // period shows 0. The valid date stands last on purpose, because the run after the loop uses
    // the date the loop leaves.
    struct Case {
        int32_t date;
        bool enabled;
        const char* period;
    } const cases[] = {{20240215, false, "2"}, {20250115, false, "13"}, {20230115, false, "0"}, {20240501, true, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        f->dtToDate->SetDate(IntDate2DateTime(c.date));
        f->dtToDateChange();
        EXPECT_EQ(f->RunButton()->isEnabled(), c.enabled);
        EXPECT_EQ(f->eToPeriod->text(), QString::fromLatin1(c.period));
    }
    f->RunButton()->click();
    EXPECT_EQ(header(h).Status, 'I');
    // The user gave 1 May, but the dialog shows 31 May after the run: the date has moved to the
    // end of its period.
    EXPECT_EQ(f->ToDate(), 20240531);
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("FIKSAVIMAS SĖKMINGAI ATLIKTAS."));
    EXPECT_TRUE(f->GroupBox1Enabled());
    EXPECT_TRUE(boxes.shown().isEmpty());

    // A second run finds nothing left to post: the information and no change.
    const auto before = std::make_pair(records(dbACCT), records(dbGLTH));
    // The entry is already posted, so the same date finds nothing. Comparing the accounts and the
    // headers shows that its amounts were not added again.
    f->RunButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Nerasta nei vieno  įrašo, tenkinančio sąlygą.")});
    EXPECT_EQ(std::make_pair(records(dbACCT), records(dbGLTH)), before);
    EXPECT_TRUE(f->GroupBox1Enabled());
}

TEST_F(LedgerForms, AnEmptyChartOrNoJournalKeepsTheDialogsFromOpening)
{
    // The chart is still filled here, so the missing journal is what stops the posting dialog. The
    // exception comes from the constructor, and reaching the line after it is a failure.
    clearFile(dbGLJL);
    try {
        TPostForm f(nullptr);
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno žurnalo įrašo."));
    }
    // The journals are still empty as well, yet this dialog reports the missing account.
    clearFile(dbACCT);
    try {
        TCloseForm f(nullptr);
        ADD_FAILURE() << "made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno sąskaitos įrašo."));
    }
}

TEST_F(LedgerForms, TheLockingDialogsBoxesTickEachOther)
{
    std::unique_ptr<TProtectForm> f(new TProtectForm(nullptr));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // These are the six boxes that the cash box stands for.
    const QList<QCheckBox*> kinds{f->cbCashOrders, f->cbCashReceipts, f->cbPaymentOrders,
                                  f->cbPaymentReceipts, f->cbPPK, f->cbPPP};
    // Ticking the cash box ticks its six kinds, and clearing one of them clears the cash box
    // again, since it no longer holds for all.
    f->cbCash->click();
    for (QCheckBox* c : kinds)
        EXPECT_TRUE(c->isChecked());
    f->cbPPK->click();
    EXPECT_FALSE(f->cbCash->isChecked());
    // The box for everything also ticks the kind that was cleared just before.
    f->cbAll->click();
    for (QCheckBox* c : {f->cbCash, f->cbInvoices, f->cbPurchases, f->cbWayBills, f->cbPPK})
        EXPECT_TRUE(c->isChecked());
    // Clearing purchases takes the tick from the box for everything but leaves the cash box alone,
    // as its own six kinds are still ticked.
    f->cbPurchases->click();
    EXPECT_FALSE(f->cbAll->isChecked());
    EXPECT_TRUE(f->cbCash->isChecked());
}

TEST_F(LedgerForms, YearEndNeedsASummaryAccountOfGroupNAndAllThreeConfirmations)
{
    std::unique_ptr<TYearEndForm> f(new TYearEndForm(nullptr));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // All three answers are given first, so that the accounts alone decide the cases below.
    for (QGroupBox* g : {f->rgPosted, f->rgClosed, f->rgArchive})
        vx::TLedgerRunForm::SetAnswer(g, true);
    // The summary account must be S, a detail account of group N, and not 50 of group P. The
    // profit account may be empty, but if given it may not repeat the summary account, belong to
    // group T as 100 does, or be missing from the chart as X is.
    struct Case {
        const char* summary;
        const char* profit;
        bool valid;
    } const cases[] = {{"", "", false}, {"50", "", false}, {"S", "", true}, {"S", "S", false},
                       {"S", "100", false}, {"S", "X", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.summary) + "/" + c.profit);
        f->eSummary->setText(QString::fromLatin1(c.summary));
        f->eProfit->setText(QString::fromLatin1(c.profit));
        EXPECT_EQ(f->Valid(), c.valid);
        EXPECT_EQ(f->RunButton()->isEnabled(), c.valid);
    }
    // This goes back to the valid pair of S and an empty profit account, so the withdrawn answer
    // is the one thing that can disable the run.
    f->eProfit->clear();
    vx::TLedgerRunForm::SetAnswer(f->rgClosed, false);
    EXPECT_FALSE(f->RunButton()->isEnabled());
}

TEST_F(LedgerForms, ClosingIncomeAndExpenseValidatesDateAccountsAndJournal)
{
    // R is a second detail account of group N, to serve as the profit account. M is in the same
    // group but is a summary account, so it tests the account kind apart from the group.
    addAccount({"R", '1', "", 'D', 'N'});
    addAccount({"M", '1', "", 'm', 'N'});
    std::unique_ptr<TCloseREAForm> f(new TCloseREAForm(nullptr));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(f->elJournal->text(), QStringLiteral("BZ"));
    EXPECT_EQ(f->ToDate(), 20240630);
    // The account to close to is still empty at the start, so the default date and journal are not
    // enough for a run.
    EXPECT_FALSE(f->RunButton()->isEnabled());
    // Each refused case spoils one field of a valid set. A journal that is not on file, such as
    // NAUJAS, is accepted, while an empty one, AR and the lower-case su are refused. The profit
    // account may be left empty here too.
    struct Case {
        int32_t date;
        const char* summary;
        const char* profit;
        const char* journal;
        bool valid;
    } const cases[] = {
        {20241231, "S", "R", "BZ", true},   {20241231, "S", "", "NAUJAS", true}, {20261231, "S", "R", "BZ", false},
        {20241231, "", "R", "BZ", false},   {20241231, "M", "", "BZ", false},    {20241231, "50", "", "BZ", false},
        {20241231, "S", "S", "BZ", false},  {20241231, "S", "X", "BZ", false},   {20241231, "S", "R", "", false},
        {20241231, "S", "R", "su", false},  {20241231, "S", "R", "AR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.summary) + "/" + c.profit + "/" + c.journal + "/" + std::to_string(c.date));
        f->dtToDate->SetDate(IntDate2DateTime(c.date));
        f->elClearToAcct->setText(QString::fromLatin1(c.summary));
        f->elProfitLossAcct->setText(QString::fromLatin1(c.profit));
        f->elJournal->setText(QString::fromLatin1(c.journal));
        // Valid and the button are compared separately, so that the result of the check and the
        // state the user sees cannot drift apart.
        EXPECT_EQ(f->Valid(), c.valid);
        EXPECT_EQ(f->RunButton()->isEnabled(), c.valid);
    }

    // A run through the dialog.
    account_record_type a = account("50");
    // Account 50 gets 300 in one period and the same sum as its current balance, so that there is
    // something to close and the two figures agree.
    a.PeriodAmounts[2] = money(300);
    a.CurrentBal = money(300);
    putAccount(a);
    // The loop ended on a refused journal, so all four fields are filled again for the run.
    f->dtToDate->SetDate(IntDate2DateTime(20241231));
    f->elClearToAcct->setText(QStringLiteral("S"));
    f->elProfitLossAcct->setText(QStringLiteral("R"));
    f->elJournal->setText(QStringLiteral("BZ"));
    ASSERT_TRUE(f->RunButton()->isEnabled());
    const std::size_t before = records(dbGLTH).size();
    f->F10Click();
    EXPECT_EQ(f->StatusText()->text(), QStringLiteral("PAJAMOS IR SĄNAUDOS UŽDARYTOS SĖKMINGAI"));
    // The run writes two entries, one header each, on top of those already stored.
    EXPECT_EQ(records(dbGLTH).size(), before + 2);
    EXPECT_TRUE(f->GroupBox1Enabled());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(LedgerForms, ClosingIncomeAndExpenseNeedsAChartAndAJournal)
{
    // The accounts from SetUp stay, so the message has to be about the journals.
    clearFile(dbGLJL);
    try {
        std::unique_ptr<TCloseREAForm> f(new TCloseREAForm(nullptr));
        ADD_FAILURE() << "created without journals";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno žurnalo įrašo."));
    }
}

TEST_F(LedgerForms, ClosingIncomeAndExpensesJournalListFillsTheEditAndItsChecksDecideTheRun)
{
    // The two numbers are the last entry numbers of 2024 and 2025. They come back as the last
    // cells of this journal's row in the list.
    addJournal({"KASA", 'K', {4, 1}});
    std::unique_ptr<TCloseREAForm> f(new TCloseREAForm(nullptr));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // The buttons are in the panel from the start but stay disabled until a list needs them.
    for (TsbName b : {bbiPREV, bbiSAVE, bbiCANCEL}) {
        ASSERT_NE(f->Button(b), nullptr);
        EXPECT_FALSE(f->Button(b)->isEnabled());
    }
    EXPECT_EQ(f->RunButton(), f->Button(bbiCOPY));
    f->dtToDate->SetDate(IntDate2DateTime(20241231));
    f->elClearToAcct->setText(QStringLiteral("S"));
    f->elJournal->setText(QStringLiteral("AR"));  // a special journal: no run
    ASSERT_FALSE(f->RunButton()->isEnabled());

    f->elJournal->RightButton()->trigger();
    TLookupListView* list = f->LookupFromJournal;
    ASSERT_NE(list, nullptr);
    QStringList captions;
    for (int i = 0; i < list->model()->columnCount(); ++i)
        captions << list->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Žurnalas"), QStringLiteral("@"), QStringLiteral("2024"),
                                     QStringLiteral("2025")}));
    // The lambda holds its own copy of the list pointer. It may be used just until Save closes the
    // list, when the dialog sets LookupFromJournal to null.
    const auto row = [list](int r) {
        QStringList c;
        for (int i = 0; i < list->model()->columnCount(); ++i)
            c << list->model()->data(list->model()->index(r, i)).toString();
        return c;
    };
    const int start = list->selectedRow();  // the first journal after "AR"
    EXPECT_EQ(row(start), (QStringList{"BZ", "B", "0", "0"}));
    EXPECT_EQ(row(start + 1), (QStringList{"KASA", "K", "4", "1"}));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    // The list starts at BZ, so one row further down is KASA, a journal that the checks accept.
    list->selectRow(start + 1);
    f->Button(bbiSAVE)->click();
    EXPECT_EQ(f->LookupFromJournal, nullptr);
    EXPECT_EQ(f->elJournal->text(), QStringLiteral("KASA"));
    EXPECT_TRUE(f->RunButton()->isEnabled());  // as the checks decide, not as before the list
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());

    // The same list is opened again over a refused journal. Cancel has to leave AR in the edit,
    // and the run stays disabled because the checks still refuse it.
    f->elJournal->setText(QStringLiteral("AR"));
    f->sbJournalClick();
    ASSERT_NE(f->LookupFromJournal, nullptr);
    f->Button(bbiCANCEL)->click();
    EXPECT_EQ(f->LookupFromJournal, nullptr);
    EXPECT_EQ(f->elJournal->text(), QStringLiteral("AR"));
    EXPECT_FALSE(f->RunButton()->isEnabled());
}

TEST_F(LedgerForms, ClosingIncomeAndExpenseTakesOnlyDetailAccountsOfGroupNFromTheChart)
{
    addAccount({"R", '1', "", 'D', 'N'});
    addAccount({"M", '1', "", 'm', 'N'});
    TMainForm main;
    // The main form is the parent and deletes the dialog, so no smart pointer holds it here.
    auto* f = new TCloseREAForm(&main);
    f->elProfitLossAcct->RightButton()->trigger();
    EXPECT_NE(main.findChild<TAcctForm*>(), nullptr);
    // M fails as a summary account, while 50 and 100 are detail accounts of the wrong groups, P
    // and T.
    for (const char* refused : {"M", "50", "100"}) {
        TWindowMessage picked(WM_DBPICKED, dbACCT, accountPosition(refused));
        QCoreApplication::sendEvent(f, &picked);
        EXPECT_EQ(f->elProfitLossAcct->text(), QString()) << refused;
    }
    // The three refusals have not ended the request, so R is still taken by the edit that asked
    // for it.
    TWindowMessage picked(WM_DBPICKED, dbACCT, accountPosition("R"));
    QCoreApplication::sendEvent(f, &picked);
    EXPECT_EQ(f->elProfitLossAcct->text(), QStringLiteral("R"));
    EXPECT_TRUE(f->elProfitLossAcct->isEnabled());
    // The other account edit made no request and must stay empty.
    EXPECT_EQ(f->elClearToAcct->text(), QString());
}

}  // namespace
