// The bank register card offscreen: the control account's current balance from the
// unposted normal entries by the side of its group, the checks of a save, a changed code
// moved by delete and insert (and left as it was by a failing write), and the account
// picked from the chart, and the bank list driven by keys.
#include "cashbank/Bank_Dlg.h"

#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "shell/LookupListView.h"
#include "support/CloseWindows.h"
#include "support/FaultLoop.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Gives each test a small chart of accounts, one journal and two banks in real company files, and
// drives the form through its own widgets. A test opens a form, sets texts or sends keys, and then
// reads either the widgets or the dbBANK records back. Message boxes are collected in boxes, so a
// refused save is recognised by its last text. Entries and banks have to be written before the
// form action that reads them.
class BankCard : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addJournal({"BENDR"});
        // The chart spans both sides: 2710 and 6000 grow with debits, 4400, 5000 and 9000 with
        // credits. 27 is the one account that is not a detail account, which the chart pick has to
        // refuse.
        addAccount({"27", '1', "", 'm', 'T', "Pinigai"});
        addAccount({"2710", '2', "27", 'D', 'T', "Bankas", money(100)});
        addAccount({"4400", '1', "", 'D', 'K', "Paskolos", money(100)});
        addAccount({"6000", '1', "", 'D', 'd', "Sąnaudos", money(100)});
        addAccount({"5000", '1', "", 'D', 'P', "Pardavimai"});
        addAccount({"9000", '1', "", 'D', 'N', "Kita"});
        docs.addBank("HABA", "Pirmasis bankas");
        docs.addBank("SEB", "Antrasis bankas");
        boxes.clear();
    }
    std::unique_ptr<TBankForm> open() { return std::make_unique<TBankForm>(&main_); }
    // Walks the bank file from its first record and compares the raw code bytes, so case matters.
    // Returns 0 when no record matches, which the tests read as "not there". On a match the found
    // record stays the current one of the file.
    int32_t positionOf(const char* aCode)
    {
        TVexaBtrieve& f = file(dbBANK);
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
            if (static_cast<const bank_record_type*>(f.Data())->Code.raw() == QByteArray(aCode))
                return f.Position();
        return 0;
    }
    // ChangesPending is set by hand so that the save does not depend on which widget reported a
    // change. Success is read from the mode: a completed save returns the form to ldLOOKUP, a
    // refused one leaves it where it was.
    bool saveOf(TBankForm& f)
    {
        f.ChangesPending = true;
        f.EditSave();
        return f.ldMode == ldLOOKUP;
    }
    // A fresh form for each call makes the balance come from the entries now on file. Setting the
    // account text is enough to compute it; no edit has to be started.
    QString balanceOf(const char* aAccount)
    {
        auto f = open();
        f->eLookupCtrlAcct->setText(QString::fromLatin1(aAccount));
        return f->sBalance->text();
    }
    // Stands in for the chart window by sending its message with the position of the account's
    // record. sendEvent delivers at once, so the caller can check the fields on the next line.
    void pick(TBankForm& f, const char* aAccount)
    {
        TWindowMessage m(WM_DBPICKED, dbACCT, accountPosition(aAccount));
        QCoreApplication::sendEvent(&f, &m);
    }

    vxtest::CustomerFiles docs{*this};
    // Parent of the forms. A test's own pointer destroys its form before the fixture goes, so the
    // form has already left the parent's children when main_ is destroyed.
    QWidget main_;
};

TEST_F(BankCard, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TBankForm")), nullptr); }

TEST_F(BankCard, BalanceIsThePostedOneMovedByTheUnpostedNormalEntries)
{
    EXPECT_EQ(balanceOf("2710"), Money2Text(money(100))) << "no unposted lines";
    addTransaction("BENDR", 20240601, {{"2710", 30, 0}, {"9000", 0, 30}});
    addTransaction("BENDR", 20240602, {{"2710", 50, 0}, {"9000", 0, 50}}, 'P');
    addTransaction("BENDR", 20240603, {{"2710", 70, 0}, {"9000", 0, 70}}, 'v');
    addTransaction("BENDR", 20240604, {{"2710", 90, 0}, {"9000", 0, 90}}, 'N', 'I');
    // Only the first and this last entry count. For 2710 that makes 100 + 30 - 5 = 125, and for
    // 9000 it makes 0 + 30 - 5 = 25; the 50, 70 and 90 would show up at once if one of them were
    // added.
    addTransaction("BENDR", 20240605, {{"2710", 0, 5}, {"9000", 5, 0}});
    EXPECT_EQ(balanceOf("2710"), Money2Text(money(125))) << "cancelled, reversing and posted entries left out";
    EXPECT_EQ(balanceOf("9000"), Money2Text(money(25))) << "a credit-side group";
}

TEST_F(BankCard, DebitAndCreditSideGroupsMoveInOppositeDirections)
{
    // Both accounts are debited by 30 from a balance of 100: the expense account rises to 130 and
    // the credit-side 4400 falls to 70. The 60 credited to 5000 only balances the entry.
    addTransaction("BENDR", 20240601, {{"6000", 30, 0}, {"4400", 30, 0}, {"5000", 0, 60}});
    EXPECT_EQ(balanceOf("6000"), Money2Text(money(130)));
    EXPECT_EQ(balanceOf("4400"), Money2Text(money(70)));
    EXPECT_EQ(balanceOf("27"), QString()) << "a zero balance shows an empty field";
}

TEST_F(BankCard, UnknownControlAccountIsShadedAndRefused)
{
    auto f = open();
    f->AddStart();
    f->eLookupCode->setText(QStringLiteral("NAUJAS"));
    f->eLookupCtrlAcct->setText(QStringLiteral("7777"));
    EXPECT_EQ(f->eLookupCtrlAcct->palette().color(QPalette::Base), kDateErrorColor);
    EXPECT_FALSE(f->Button(bbiSAVE)->isEnabled());
    EXPECT_TRUE(f->sBalance->text().isEmpty());
    // Calls the save past the disabled button, because the save has to check the account itself as
    // well.
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("7777")).message());
    // The refused save left the card in add mode with its code kept, so correcting the account
    // alone is enough to save it.
    f->eLookupCtrlAcct->setText(QStringLiteral("2710"));
    EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled());
    ASSERT_TRUE(saveOf(*f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_NE(positionOf("NAUJAS"), 0);
}

TEST_F(BankCard, CodeChecksAndTheCorrespondentBank)
{
    auto f = open();
    // The faults are met one by one on the same card: an empty code, a code already used, then an
    // unknown correspondent bank. Each step mends only the fault last reported, so the next
    // message must come from the next check.
    f->AddStart();
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1087, QStringLiteral("Kodas")).message());
    f->eLookupCode->setText(QStringLiteral("SEB"));
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Kodas \"SEB\"")).message());
    f->eLookupCode->setText(QStringLiteral("DNB"));
    // The trailing spaces are there to be dropped: the record is expected to hold the name without
    // them.
    f->eLookupName->setText(QStringLiteral("Trečiasis bankas   "));
    f->eLookupCorrespBankCode->setText(QStringLiteral("NERA"));
    EXPECT_TRUE(f->sCorrespBankName->text().isEmpty());
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1052, QStringLiteral("Banko"), QStringLiteral("NERA")).message());
    f->eLookupCorrespBankCode->setText(QStringLiteral("HABA"));
    EXPECT_EQ(f->sCorrespBankName->text(), QStringLiteral("Pirmasis bankas"));
    f->eCorrespBankAcct->setText(QStringLiteral("LT123"));
    f->mAddress->setPlainText(QStringLiteral("Gatvė 1\nVilnius"));
    ASSERT_TRUE(saveOf(*f)) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_TRUE(file(dbBANK).GetDirect(positionOf("DNB")));
    // Copied out of the file's buffer, so the checks below do not depend on what a later read puts
    // there.
    const bank_record_type b = *static_cast<const bank_record_type*>(file(dbBANK).Data());
    EXPECT_EQ(b.Name.text(), QStringLiteral("Trečiasis bankas"));
    EXPECT_EQ(b.CorrespBank.raw(), QByteArray("HABA"));
    EXPECT_EQ(b._CorrespAccount.raw(), QByteArray("LT123"));
    EXPECT_EQ(b.Location.Address[1].text(), QStringLiteral("Vilnius"));
    // The card is loaded again from its record, so the bank's name has to be found anew from the
    // stored code HABA.
    ASSERT_TRUE(f->ShowRecordAt(positionOf("DNB")));
    EXPECT_EQ(f->sCorrespBankName->text(), QStringLiteral("Pirmasis bankas"));
}

TEST_F(BankCard, ChangedCodeMovesTheCardUnlessTakenAndAFailedWriteChangesNothing)
{
    auto f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("HABA")));
    f->EditStart();
    f->eLookupCode->setText(QStringLiteral("SEB"));
    EXPECT_FALSE(saveOf(*f));
    EXPECT_EQ(boxes.texts().last(), EVexadorException(1094, QStringLiteral("Kodas \"SEB\"")).message());

    // Each kind of write fails at its N-th call, N = 1, 2, ... until the move completes.
    int moves = 0;
    // Built from the number of finished moves, so a failed attempt is tried again with the same
    // code and each finished one goes on: HABA1, HABA2, HABA3.
    QString code;
    std::vector<QByteArray> before;
    const int failures = vxtest::faultLoop(
        {"delete", "insert", "commit"},
        [&] {
            // Stays false when the save throws, so an exception and a refused save count alike as
            // a failed attempt.
            bool completed = false;
            try {
                completed = saveOf(*f);
            } catch (const std::exception&) {
            }
            // Checked after each attempt, failed or not: the tolerance for a changed key must not
            // outlast the save, or later writes to the file would run under it.
            EXPECT_FALSE(f->Btr(dbBANK)->IsamIgnore.Tolerates(vxbtr::kModifiableKey));
            return completed;
        },
        [&] {
            // A failure at the insert or the commit comes after the delete, so equal records mean
            // that the delete was undone too. The form stays in edit with the new code, ready for
            // another try.
            EXPECT_EQ(records(dbBANK), before);
            EXPECT_EQ(f->ldMode, ldEDIT);
        },
        {.Prepare =
             [&] {
                 // Only a finished move leaves edit mode. After a failed one the form is still
                 // editing, and starting again would be wrong here.
                 if (f->ldMode == ldLOOKUP)
                     f->EditStart();
                 code = QStringLiteral("HABA%1").arg(moves + 1);
                 f->eLookupCode->setText(code);
                 before = records(dbBANK);
             },
         .Completed =
             [&] {
                 ++moves;
                 // Still two banks: the old record went as the new one came, so the move made no
                 // copy.
                 EXPECT_EQ(file(dbBANK).RecordCount(), 2);
                 EXPECT_NE(positionOf(code.toLatin1().constData()), 0);
             },
         .Limit = 3});
    EXPECT_EQ(moves, 3);
    EXPECT_GE(failures, 3) << "the delete, the insert and the commit of a move";
    EXPECT_EQ(positionOf("HABA"), 0);
    EXPECT_EQ(f->eLookupName->text(), QStringLiteral("Pirmasis bankas"));
}

TEST_F(BankCard, ChartPickTakesOnlyADetailAccountOfABankGroup)
{
    auto f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("HABA")));
    f->EditStart();
    f->sbCtrlAcctClick();
    // 27 has an accepted group but is not a detail account; 5000 is a detail account of a group
    // that is not accepted. Each condition is thus tested without the other.
    for (const char* refused : {"27", "5000"}) {
        SCOPED_TRACE(refused);
        pick(*f, refused);
        EXPECT_TRUE(f->eLookupCtrlAcct->text().isEmpty());
        EXPECT_TRUE(f->Button(bbiSAVE)->isEnabled()) << "the balance is computed again all the same";
    }
    pick(*f, "4400");
    EXPECT_EQ(f->eLookupCtrlAcct->text(), QStringLiteral("4400"));
    EXPECT_EQ(f->sBalance->text(), Money2Text(money(100)));
    // The chart the pick opened.
    vxtest::closeWindows([&](QWidget& w) { return &w != f.get() && w.parentWidget() == &main_; });
}

TEST_F(BankCard, BankListByKeysShowsOrFillsThePickAndEscapeLeavesIt)
{
    auto f = open();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("HABA")));
    const auto key = [&](Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
        // The focused widget is looked up at each press, so the keys follow the focus from the
        // field into the list and back.
        QTest::keyClick(f->focusWidget(), aKey, aMods);
    };

    // Browsing: F5 on the code lists the banks by code over the fields, Enter shows the row.
    f->eLookupCode->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(f->focusWidget(), f->LookupBank);
    EXPECT_TRUE(f->LookupBank->isVisible());
    EXPECT_EQ(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    f->resize(f->width() + 40, f->height() + 30);
    EXPECT_EQ(f->LookupBank->geometry(), f->LookupBank->parentWidget()->rect().adjusted(2, 2, -2, -2))
        << "the list covers the fields as the window grows";
    // By code the list runs HABA, SEB, so one step down from the card shown reaches SEB.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_FALSE(f->LookupBank->isVisible());
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("SEB"));
    EXPECT_EQ(f->eLookupName->text(), QStringLiteral("Antrasis bankas"));

    // Escape leaves the list by name and the card as it was.
    f->eLookupName->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    EXPECT_EQ(f->LookupBank->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Pavadinimas"));
    // The row is moved first, so Escape has a changed choice to throw away.
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("SEB"));
    EXPECT_NE(f->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));

    // Editing: the correspondent bank from the list, saved, there when the card is opened again.
    f->EditStart();
    f->eLookupCode->setFocus();
    key(Qt::Key_F5);
    EXPECT_FALSE(f->LookupOpen()) << "the code is typed while editing";
    f->eLookupCorrespBankCode->setFocus();
    key(Qt::Key_F5);
    ASSERT_TRUE(f->LookupOpen());
    key(Qt::Key_Return);
    EXPECT_FALSE(f->LookupOpen());
    EXPECT_EQ(f->eLookupCorrespBankCode->text(), QStringLiteral("HABA"));
    EXPECT_EQ(f->sCorrespBankName->text(), QStringLiteral("Pirmasis bankas"));
    EXPECT_EQ(f->eLookupCode->text(), QStringLiteral("SEB")) << "the card being edited stays";
    // Ctrl+Return saves the card, while plain Return above only took the row of the list.
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f->ldMode, ldLOOKUP) << qPrintable(boxes.texts().join(u'|'));
    // The old form is destroyed before the new one is made, so the values checked below can only
    // come from the file.
    f.reset();
    f = open();
    ASSERT_TRUE(f->ShowRecordAt(positionOf("SEB")));
    EXPECT_EQ(f->eLookupCorrespBankCode->text(), QStringLiteral("HABA"));
    EXPECT_EQ(f->sCorrespBankName->text(), QStringLiteral("Pirmasis bankas"));
    EXPECT_EQ(f->eLookupName->text(), QStringLiteral("Antrasis bankas"));
}

}  // namespace
