// The debt card form offscreen on the standard company's cards: what a save writes and
// keeps (order, balance, last date, line numbers), the key checks, the journal entries
// deleted after a save or a cancel, the failed writes that leave everything as it was,
// the refused password and the card that could not read all its lines.
#include "debts/DrCr_Dlg.h"
#include "debts/DrCrRows.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "debts/DebtCardFixture.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "support/BtrieveFault.h"
#include "support/BtrieveWrites.h"
#include "support/CustomerFiles.h"
#include "support/PackedField.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using vxtest::units;

using DebtCardForm = vxtest::DebtCardFixture;

// The form is found by the text of its name, so renaming the class or its registration breaks this
// lookup with no compile error; a null result means nothing is registered under that text.
TEST_F(DebtCardForm, IsRegisteredForItsAction) { EXPECT_NE(RegisteredDialog(QStringLiteral("TDrCrForm")), nullptr); }

// The lines' list and its heading tell what the marks after the documents stand for.
TEST_F(DebtCardForm, TheLinesListExplainsItsMarks)
{
    TDrCrForm* f = open();
    EXPECT_EQ(f->lbLines->toolTip(), vx::drcrLineMarksLegend());
    EXPECT_EQ(f->lvHeader->toolTip(), vx::drcrLineMarksLegend());
}

// Two saves of one card. SKOL starts with 100 and 50 taken and 120 returned, so 30 is owed; the
// first save adds a line and the second removes it again, which separates what the header
// recomputes from what it keeps.
TEST_F(DebtCardForm, SavedCardKeepsItsOrderBalanceAndLastDate)
{
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->EditStart();
    ASSERT_EQ(f->ldMode, ldEDIT);
    addLine(f, 20240305, units(30), 0, "SF-5");
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));

    // Read back after the save, so the checks compare what was written with what the form shows
    // once it has reloaded the card.
    const std::vector<drcr_line_record_type> lines = stored("2410", "SKOL");
    const char* order[] = {"SF-2", "SF-3", "MP-2", "SF-5"};
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Doc.Code.raw(), QByteArray(order[i]));
        // LineNo is the line's place in the stored order and counts from 0, so the four lines
        // carry 0 to 3. No is a separate number, matched below between the stored line and the
        // list's line at the same place.
        EXPECT_EQ(vxtest::fieldCopy(lines[i].LineNo), uint16_t(i));
        ASSERT_LT(int32_t(i), f->lnList->Count());
        EXPECT_EQ(vxtest::fieldCopy(f->lnList->At(int32_t(i))->Line.No), vxtest::fieldCopy(lines[i].No))
            << "the reload shows the stored order";
    }
    drcr_header_record_type h = card("2410", "SKOL");
    // Debits less credits: 100 + 50 - 120 + 30 = 60. Amounts are whole numbers of ten-thousandths,
    // so units(60) is 600000 and the comparison is exact.
    EXPECT_EQ(vxtest::fieldCopy(h.Balance), units(100 + 50 - 120 + 30));
    EXPECT_EQ(vxtest::fieldCopy(h.LastDate), 20240305);

    // The latest line goes: the balance follows, the last date does not move back.
    f->EditStart();
    // The test changes the list directly instead of going through the form's own commands, so it
    // raises ChangesPending itself. Removing 30 from 60 brings the balance back to 30.
    f->lnList->AtFree(indexOfDoc(f, "SF-5"));
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f));
    h = card("2410", "SKOL");
    EXPECT_EQ(vxtest::fieldCopy(h.Balance), units(30));
    EXPECT_EQ(vxtest::fieldCopy(h.LastDate), 20240305);
    EXPECT_EQ(stored("2410", "SKOL").size(), 3u);
    delete f;
}

// PIRK already has a card under 2410, so a second one fails on the pair of account and code. The
// refusal has to leave the form in ldADD, with the typed header still open for correction, and the
// number of records unchanged.
TEST_F(DebtCardForm, SecondCardOfTheSameKeyIsRefusedNamingAccountAndCode)
{
    const int32_t cards = file(dbDCHD).RecordCount();
    TDrCrForm* f = open();
    f->AddStart();
    ASSERT_EQ(f->ldMode, ldADD);
    f->elCode->setText(QStringLiteral("PIRK"));
    f->elCtrlAcct->setText(QStringLiteral("2410"));
    f->elAccount->setText(QStringLiteral("90"));
    f->ChangesPending = true;
    EXPECT_FALSE(saveOf(f));
    EXPECT_EQ(f->ldMode, ldADD);
    // Compared whole, including the two spaces before the last word, and as a list of one, so a
    // second message for the same refusal would fail too.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kontrolinė sąskaita:Kodas \"2410:PIRK\"  kartojasi.")});
    EXPECT_EQ(file(dbDCHD).RecordCount(), cards);
    delete f;
}

// Each case spoils one header field and leaves the others sound, so the single message expected
// can come from that field alone. A new message text or a changed order of checks shows up here
// under the case's name.
TEST_F(DebtCardForm, HeaderErrorsNameTheField)
{
    TDrCrForm* f = open();
    const struct {
        const char* name;
        const char* code;
        const char* ctrl;
        const char* counter;
        QString message;
    } cases[] = {
        {"no customer", "", "2410", "90", EVexadorException(1087, QStringLiteral("Kodas")).message()},
        {"unknown customer", "NIEKAS", "2410", "90",
         EVexadorException(1052, QStringLiteral("Kliento"), QStringLiteral("NIEKAS")).message()},
        {"no control account", "SAVAS", "", "90",
         EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")).message()},
        {"a summary control account", "SAVAS", "241", "90",
         EVexadorException(1093, QStringLiteral("\"241\""), QStringLiteral("Detalinė")).message()},
        {"unknown counter account", "SAVAS", "2410", "999",
         EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("999")).message()},
        // The counter account is named by its label on the form.
        {"no counter account", "SAVAS", "2410", "", EVexadorException(1087, QStringLiteral("vs.")).message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Each round starts its own new card and cancels it at the end; without the cancel the
        // next AddStart would meet a form that is still adding. The messages are cleared first, so
        // the list holds this round's refusal and nothing older.
        f->AddStart();
        f->elCode->setText(QString::fromLatin1(c.code));
        f->elCtrlAcct->setText(QString::fromLatin1(c.ctrl));
        f->elAccount->setText(QString::fromLatin1(c.counter));
        f->ChangesPending = true;
        EXPECT_FALSE(saveOf(f));
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        f->EditCancel();
    }
    delete f;
}

// A header that cannot be saved greys Save out only with its reason shown beside the
// header; a sound one clears it.
TEST_F(DebtCardForm, AHeaderThatCannotBeSavedSaysWhyBesideIt)
{
    TDrCrForm* f = open();
    // isVisible is true only for a widget whose window is shown too, so without this call the
    // label's visibility check would fail in each case that has a reason.
    f->show();
    f->AddStart();
    const QString sides = QStringLiteral("Turtas, Kiti debetai, Skolos ar Kiti kreditai");
    // All cases run in one edit, one after another, and no save is tried: the check has to follow
    // the typed text by itself. The sound case stands last, so the label must go from a reason
    // back to empty and Save from grey to enabled.
    const struct {
        const char* name;
        const char* code;
        const char* ctrl;
        const char* counter;
        QString reason;  // empty: sound
    } cases[] = {
        {"an income account as counter", "SAVAS", "2410", "5000",
         QStringLiteral("vs.: sąskaita 5000 turi būti detalinė ") + sides + QStringLiteral(" grupės sąskaita.")},
        {"both on the debtors' side", "SAVAS", "2410", "2710",
         QStringLiteral("vs. sąskaita turi būti priešingos pusės nei kontrolinė: Turtas ar Kiti debetai prieš Skolos ar "
                        "Kiti kreditai.")},
        {"unknown customer", "NIEKAS", "2410", "4430",
         EVexadorException(1052, QStringLiteral("Kliento"), QStringLiteral("NIEKAS")).message()},
        {"no counter account", "SAVAS", "2410", "", EVexadorException(1087, QStringLiteral("vs.")).message()},
        {"sound", "SAVAS", "2410", "4430", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f->elCode->setText(QString::fromLatin1(c.code));
        f->elCtrlAcct->setText(QString::fromLatin1(c.ctrl));
        f->elAccount->setText(QString::fromLatin1(c.counter));
        // Three things must agree: the text, the label's visibility and the Save button. An empty
        // reason stands for a sound header, so the same comparison serves both outcomes.
        EXPECT_EQ(f->lHeaderCheck->text(), c.reason);
        EXPECT_EQ(f->lHeaderCheck->isVisible(), !c.reason.isEmpty());
        EXPECT_EQ(f->Button(bbiSAVE)->isEnabled(), c.reason.isEmpty());
    }
    f->EditCancel();
    EXPECT_TRUE(f->lHeaderCheck->text().isEmpty());
    delete f;
}

// Opened again, the form shows a stored card rather than an empty one.
TEST_F(DebtCardForm, OpensOnTheFirstCard)
{
    TVexaBtrieve& cards = file(dbDCHD);
    // The expected card is found through the key that the constant names, passing over records of
    // other types until the first 'C'. The walk has to use the same order as the form, or the two
    // would disagree about which card comes first.
    cards.SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    drcr_header_record_type first{};
    for (bool ok = cards.FirstRecord(); ok; ok = cards.NextRecord()) {
        first = *static_cast<const drcr_header_record_type*>(cards.Data());
        if (first._Type == 'C')
            break;
    }
    // The loop can also end with no card found; first then holds the last record read, or zeros
    // from an empty file, and the test stops here instead of comparing with a wrong card.
    ASSERT_EQ(first._Type, 'C');
    TDrCrForm* f = open();
    EXPECT_EQ(f->elCode->text(), first.Code.text());
    EXPECT_EQ(f->elCtrlAcct->text(), first.CtrlAcct.text());
    EXPECT_EQ(f->lbLines->count(), int(stored(first.CtrlAcct.raw().constData(), first.Code.raw().constData()).size()));
    EXPECT_TRUE(f->Button(bbiEDIT)->isEnabled());
    delete f;
}

// Moving a card from 2410 to 2710 changes the key of the header and of its three lines. The lines
// must be rewritten where they are, three updates with no insert or delete, so that each keeps its
// No.
TEST_F(DebtCardForm, ChangedControlAccountMovesEveryLineInPlace)
{
    std::vector<int32_t> numbers;
    for (const drcr_line_record_type& l : stored("2410", "SKOL"))
        numbers.push_back(l.No);
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->EditStart();
    f->elCtrlAcct->setText(QStringLiteral("2710"));
    EXPECT_TRUE(f->ChangesPending);
    // Created after the edit has begun and just before the save, so the counts below belong to the
    // save and not to the reading of the card.
    vxtest::BtrieveWrites writes;
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(writes.updates(dbDCLN), 3);
    EXPECT_EQ(writes.inserts(dbDCLN), 0);
    EXPECT_EQ(writes.deletes(dbDCLN), 0);
    // cardAt gives 0 where no card has the key, so this pair of checks says that the card has left
    // the old account and stands under the new one.
    EXPECT_EQ(cardAt("2410", "SKOL"), 0);
    EXPECT_NE(cardAt("2710", "SKOL"), 0);
    EXPECT_TRUE(stored("2410", "SKOL").empty());
    std::vector<int32_t> moved;
    for (const drcr_line_record_type& l : stored("2710", "SKOL"))
        moved.push_back(l.No);
    EXPECT_EQ(moved, numbers);
    delete f;
}

TEST_F(DebtCardForm, LineTakingAnotherLinesEntryClearsTheOther)
{
    // The journal entry that PIRK's line SF-1 is linked to. The test gives the same number to
    // MP-1, and since two lines may not keep one entry, the save has to set the TransNo of SF-1 to
    // 0.
    const int32_t sale = entries()[2].HeaderNo;
    TDrCrForm* f = open();
    show(f, "2410", "PIRK");
    f->EditStart();
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f));  // the lines as the card keeps them
    f->EditStart();
    const int32_t payment = indexOfDoc(f, "MP-1");
    ASSERT_GE(payment, 0);
    f->lnList->At(payment)->Line.TransNo = sale;
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    for (const drcr_line_record_type& l : stored("2410", "PIRK")) {
        SCOPED_TRACE(l.Doc.Code.raw().toStdString());
        EXPECT_EQ(vxtest::fieldCopy(l.TransNo), l.Doc.Code.raw() == "MP-1" ? sale : 0);
    }
    delete f;
}

// The first save may still bring the lines into the form in which the card keeps them, so only the
// second one is counted. It changes nothing in the lines and must write none of them, while the
// header is updated once all the same.
TEST_F(DebtCardForm, UnchangedSaveWritesNoLine)
{
    TDrCrForm* f = open();
    show(f, "2410", "PIRK");
    f->EditStart();
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f));
    f->EditStart();
    f->ChangesPending = true;
    vxtest::BtrieveWrites writes;
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.all(dbDCLN), 0);
    EXPECT_EQ(writes.updates(dbDCHD), 1);
    delete f;
}

// Walks a write fault through the save: the first insert fails, then the second, and so on until a
// save meets no fault, and the same for updates and deletes. Whichever write fails, the files must
// match their copies taken before the save, which means the writes stand or fall together.
TEST_F(DebtCardForm, FailedWriteLeavesCardAndLinesAsTheyWere)
{
    for (const char* kind : {"insert", "update", "delete"}) {
        bool completed = false;
        int failures = 0;
        for (int n = 1; n < 12 && !completed; ++n) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(n));
            TDrCrForm* f = open();
            show(f, "2410", "SKOL");
            f->EditStart();
            // The three changes make the save use each kind of write: a raised amount for an
            // update, a line taken out for a delete and a new line for an insert. The amount grows
            // with n, so the first line differs from the stored one in each round.
            f->lnList->At(0)->Line.DB = f->lnList->At(0)->Line.DB + units(n);
            f->lnList->AtFree(f->lnList->Count() - 1);
            addLine(f, 20240310, units(7), 0, "SF-7");
            // Taken after the edits but before the save: the edits live in the form's memory, so
            // these copies still show the files as they were stored.
            const std::vector<QByteArray> cards = records(dbDCHD), lines = records(dbDCLN);
            try {
                // The text names the kind of write, which one of that kind is to fail, and the
                // error. The fault object lives for this one save, so the reads that compare the
                // files afterwards run without it.
                vxtest::BtrieveFault fault((std::string(kind) + ":" + std::to_string(n) + ":ioerr").c_str());
                completed = saveOf(f);
            } catch (const std::exception&) {
                ++failures;
                EXPECT_EQ(records(dbDCHD), cards);
                EXPECT_EQ(records(dbDCLN), lines);
                EXPECT_EQ(f->ldMode, ldEDIT) << "the edit stays for another try";
            }
            // A fresh form is opened for each round, because the edits of the failed one are still
            // in its list.
            delete f;
        }
        // A save must succeed within 11 rounds, which shows that n has passed the last write of
        // this kind. At least one failure is required as well; without that, a kind of write the
        // save does not use would pass unnoticed.
        EXPECT_TRUE(completed) << kind;
        EXPECT_GE(failures, 1) << kind;
    }
}

TEST_F(DebtCardForm, RemovedLinksEntryIsDeletedAfterTheSave)
{
    const int32_t entry = ownEntry(20240610);
    // A fourth line on the card, a credit of 10 linked to the new entry. Taking it out again must
    // leave the original three.
    debts.addLine('C', "2410", "SKOL", 3, 20240610, 0, units(10), {.TransNo = entry});
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->EditStart();
    const int32_t linked = [&] {
        for (int32_t i = 0; i < f->lnList->Count(); ++i)
            if (f->lnList->At(i)->Line.TransNo == entry)
                return i;
        return -1;
    }();
    ASSERT_GE(linked, 0);
    // The entry is put on the deleted list by hand, because freeing the line here does not pass
    // through the page's delete command. The save reads trnList to know which journal entries go
    // with the removed lines.
    f->trnList->Add(dctrDELETED, entry);
    f->lnList->AtFree(linked);
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f)) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(headerExists(entry));
    EXPECT_EQ(stored("2410", "SKOL").size(), 3u);
    delete f;
}

TEST_F(DebtCardForm, EntryThatCannotBeDeletedIsNamedAndTheCardStaysSaved)
{
    const int32_t entry = ownEntry(20240610);
    debts.addLine('C', "2410", "SKOL", 3, 20240610, 0, units(10), {.TransNo = entry});
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->EditStart();
    f->trnList->Add(dctrDELETED, entry);
    // The linked line has the latest date and so stands last in the list.
    f->lnList->AtFree(f->lnList->Count() - 1);
    f->ChangesPending = true;
    {
        // The first delete, of the card's line, succeeds; the second and later ones, for the
        // journal entry, fail. The save must still return true, because the card is already stored
        // when the entries are deleted, and the failure is reported in one message naming the
        // entry.
        vxtest::BtrieveFault fault("delete:2:ioerr:always");  // the card's own delete goes through
        EXPECT_TRUE(saveOf(f));
    }
    EXPECT_EQ(stored("2410", "SKOL").size(), 3u);
    EXPECT_TRUE(headerExists(entry));
    ASSERT_EQ(boxes.texts().size(), 1);
    // Only the start is compared, since the rest of the message is the text of the underlying
    // error.
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Nepavyko ištrinti bendrojo žurnalo įrašo Nr. %1: ").arg(entry)))
        << qPrintable(boxes.texts()[0]);
    delete f;
}

// One question, answered in three ways. Going back must keep the edit and the record of the new
// entry; the other two end the edit and differ in what becomes of the entry.
TEST_F(DebtCardForm, CancelAsksAboutTheEntriesMadeDuringTheEdit)
{
    const int32_t entry = ownEntry(20240610);
    const QString question = QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?");
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");

    f->EditStart();
    f->trnList->Add(dctrINSERTED, entry);
    boxes.queueAnswer(2);  // "Grįžti"
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldEDIT);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, question);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Patvirtinkite"));
    EXPECT_EQ(boxes.shown()[0].buttons, (QList<int>{1, 2, 3}));

    boxes.queueAnswer(3);  // "&Taip": the card is saved, the entry stays
    // The entry is not added again here: the question's first answer left it on trnList, so the
    // cancel asks a second time.
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_TRUE(headerExists(entry));

    f->EditStart();
    f->trnList->Add(dctrINSERTED, entry);
    boxes.queueAnswer(1);  // "&Ne": the edit is dropped with the entry it made
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_FALSE(headerExists(entry));
    delete f;
}

TEST_F(DebtCardForm, RefusedPasswordClosesTheFormUnopened)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwCREDITS, QStringLiteral("SKOL"));
    // With this state the password is asked for when the form first needs the debt files, and the
    // prompt below answers with an empty optional, which is a refusal.
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // A QPointer, because the form is expected to delete itself; it turns null when the object
    // goes, where a plain pointer would dangle.
    QPointer<TDrCrForm> f = new TDrCrForm(&main_);
    EXPECT_EQ(f->Btr(dbDCHD), nullptr);
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are not delivered by a plain sendPostedEvents outside an event loop, so
    // they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(boxes.texts().contains(EVexadorException(1025).message())) << qPrintable(boxes.texts().join(u'|'));
    // The prompt and the access state are global, so both are set again here for the tests that
    // follow in the same process.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwCREDITS] = kAskPasswordOnFirstUse;
}

// A line file whose key chain runs past its record count.
class CutCard : public TDrCrForm {
public:
    using TDrCrForm::TDrCrForm;

protected:
    // The form asks this method how many records the line file holds. SKOL has three lines, so
    // with an answer of 2 the reading stops after the second and reports the count.
    int32_t LineFileRecords() override { return 2; }
};

TEST_F(DebtCardForm, CardThatCouldNotReadAllItsLinesIsReadOnly)
{
    const QString message = vx::EDrCrLineCount(Kbl2String(file(dbDCLN).Name()), 2).message();
    TDrCrForm* f = open<CutCard>();
    // Opening already shows the first card and may report the same trouble there; the messages are
    // cleared so that the next check concerns SKOL alone.
    boxes.clear();
    show(f, "2410", "SKOL");
    EXPECT_EQ(boxes.texts(), QStringList{message});
    EXPECT_EQ(f->lnList->Count(), 2);
    EXPECT_FALSE(f->Button(bbiEDIT)->isEnabled());
    // Called directly, past the greyed button: the form itself must refuse, with a second message,
    // since an edit would start from two of the card's three lines. The file must still hold all
    // three afterwards.
    f->EditStart();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(stored("2410", "SKOL").size(), 3u);
    delete f;
}

// Both cards are shown in one form, so the captions have to change with each card and not just
// when the form is built. For a creditor's account the heading puts KR first.
TEST_F(DebtCardForm, CaptionsFollowTheSideOfTheCardsControlAccount)
{
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    EXPECT_EQ(f->lBalance->text(), QStringLiteral("Skola įmonei"));
    EXPECT_EQ(f->lvHeader->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("DB ---- grąžinta ---- KR"));
    show(f, "4430", "TIEK");
    EXPECT_EQ(f->lBalance->text(), QStringLiteral("Įmonės skola"));
    EXPECT_EQ(f->lvHeader->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("KR ---- grąžinta ---- DB"));
    delete f;
}

// The rows' columns stand under the header's sections, each whole inside its section, and are
// drawn apart rather than as one text with its separators.
TEST_F(DebtCardForm, RegressEachColumnOfALineFitsItsHeaderSection)
{
    TDrCrForm* f = open();
    f->show();
    show(f, "2410", "SKOL");
    ASSERT_GT(f->lbLines->count(), 0);
    const QFontMetrics fm(f->lbLines->font());
    for (int i = 0; i < f->lbLines->count(); ++i) {
        const QStringList cells = f->lbLines->item(i)->data(TDrCrForm::kLineCellsRole).toStringList();
        // The cells are the date, the document, its open mark, the amount, the discounts and the
        // notes. The size is asserted first because the lines below index into the list.
        ASSERT_EQ(cells.size(), 6) << i;
        // date, document with its open mark, amount, discounts; the notes take the rest
        const QString inSections[] = {cells[0], cells[1] + cells[2], cells[3], cells[4]};
        for (int s = 0; s < 4; ++s)
            EXPECT_LE(fm.horizontalAdvance(inSections[s]) + 4, f->lvHeader->sectionSize(s))
                << "row " << i << " section " << s << ": " << inSections[s].toStdString();
    }
    delete f;
}

TEST_F(DebtCardForm, ScreenOfOpenPartlyCoveredAndLinkedLines)
{
    const int32_t entry = ownEntry(20240610);
    // MP-2's credit of 120 settles SF-2's 100 and leaves 20 towards SF-3's 50; nothing is left for
    // SF-8's 40. That gives one line of each state, and SF-9 adds the linked one.
    debts.addLine('C', "2410", "SKOL", 3, 20240301, units(40), 0, {.DocKind = dbINVC, .Doc = "SF-8"});
    debts.addLine('C', "2410", "SKOL", 4, 20240610, units(10), 0, {.Doc = "SF-9", .TransNo = entry});
    TDrCrForm* f = open();
    show(f, "2410", "SKOL");
    f->resize(960, 420);
    f->show();
    QCoreApplication::processEvents();
    QStringList rows;
    for (int i = 0; i < f->lbLines->count(); ++i)
        rows << f->lbLines->item(i)->text();
    ASSERT_EQ(rows.size(), 5);
    // 1 + 10 + 1 + 20 = 32, the place of the open mark in the row's text. A change to the width of
    // a column before it moves this number.
    const int openAt = 1 + 10 + 1 + 20;  // the link mark, the date, a bar, the document
    EXPECT_EQ(rows[0][openAt], u'|') << "settled";
    EXPECT_EQ(rows[1][openAt], u'^') << "partly covered";
    EXPECT_EQ(rows[3][openAt], u'!') << "not covered";
    EXPECT_EQ(rows[4][0], u'>') << "linked";
    // The date column holds the whole date, its four-digit year too.
    const QFontMetrics fm(f->lbLines->font());
    // mid(1, 10) skips the link mark and takes the ten characters of the date; the section must
    // leave 10 pixels beyond them.
    EXPECT_GE(f->lvHeader->sectionSize(0), fm.horizontalAdvance(rows[0].mid(1, 10)) + 10) << qPrintable(rows[0]);
    vxtest::saveShot(*f, QStringLiteral("DrCrCard"));
    delete f;
}

}  // namespace
