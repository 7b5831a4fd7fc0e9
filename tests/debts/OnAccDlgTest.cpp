// The accountable-person card: the grid as shown (texts, running balance and its side,
// colours), the header and line checks with their messages, the save by difference
// counted in writes, the person-code change, the journal links, the cancel question, the
// all-or-nothing save and another station's delete of a line.
#include "debts/OnAccFixture.h"

#include "data/DUtils.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Gnrl_Dat.h"
#include "data/Passwords.h"
#include "platform_btrieve/StorePeer.h"
#include "shell/AccessGate.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/BtrieveWrites.h"
#include "support/PackedField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

namespace {

using vxtest::fieldCopy;
using vxtest::units;
using C = TOnAccForm;

// Adds to the fixture two readings of the screen: how a cell is painted and whether a button can
// be used. SetUp adds the standard ledger and accountable persons before each test, so the amounts
// expected below start from those cards.
class OnAccDlgTest : public vxtest::OnAccFixture {
protected:
    // The cell's alignment and brush as the grid paints them.
    static std::pair<TCellAlignment, QColor> look(TOnAccForm* f, int aCol, int aRow)
    {
        // caTopLeft is a start value that none of the tests expect, so a handler that leaves the
        // alignment alone fails the check. The handler takes the row before the column, the
        // reverse of look() and cell().
        TCellAlignment a = caTopLeft;
        QColor brush;
        QFont font;
        f->sgLines->OnGetCellColor(f->sgLines, aRow, aCol, 0, a, brush, font);
        return {a, brush};
    }
    // A button the form does not have reads as disabled, so EXPECT_FALSE passes for a missing
    // button as well as for a greyed one.
    bool enabled(TOnAccForm* f, TsbName b) { return f->Button(b) && f->Button(b)->isEnabled(); }
};

// JONAS holds +100, -30 and +50, so the balance column must run 100, 70, 120 and the card's
// balance box must equal the last of them.
TEST_F(OnAccDlgTest, ShowsTheLinesWithTheRunningBalanceOnItsSide)
{
    TOnAccForm* f = openOn("JONAS");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Atsiskaitymai su atskaitingais asmenimis"));
    EXPECT_EQ(f->elCode->text(), QStringLiteral("JONAS"));
    EXPECT_EQ(f->elCtrlAcct->text(), QStringLiteral("2440"));
    EXPECT_EQ(f->elName->text(), QStringLiteral("Jonas Jonaitis"));
    EXPECT_EQ(f->elBalance->text(), QStringLiteral("120,00"));
    ASSERT_EQ(f->sgLines->rowCount(), 3);
    // The texts stand in column index order because the loop below uses the column number as the
    // index here. The empty one is the returned amount: a positive line fills just the paid cell.
    const QStringList row0{QStringLiteral("1"), QString::number(entries().back().HeaderNo), IntDate2Str4(20240402),
                           QStringLiteral("KIO-1"), QStringLiteral("100,00"), QString(), QStringLiteral("100,00"),
                           QStringLiteral("Avansas")};
    for (int c = 0; c < C::colCount; ++c)
        EXPECT_EQ(cell(f, c, 0), row0[c]) << c;
    EXPECT_EQ(cell(f, C::colReturned, 1), QStringLiteral("30,00"));
    EXPECT_EQ(cell(f, C::colPaid, 1), QString());
    EXPECT_EQ(cell(f, C::colBalance, 1), QStringLiteral("70,00"));
    EXPECT_EQ(cell(f, C::colBalance, 2), QStringLiteral("120,00"));
    // The tag behind the number column is the stored line's key, while the cell shows its place in
    // the card, here 1.
    EXPECT_EQ(f->cellTag(C::colNo, 0).toInt(), stored("JONAS")[0].No);
    EXPECT_EQ(f->cellTag(C::colDoc, 1).toInt(), int(dbPCHD));
    // A line without a journal entry leaves the link tag as an invalid QVariant, not as a number
    // 0.
    EXPECT_EQ(f->cellTag(C::colTrans, 1).isValid(), false);
    EXPECT_TRUE(enabled(f, bbiEDIT));
    EXPECT_TRUE(enabled(f, bbiDELETE));
    EXPECT_TRUE(enabled(f, bbiADOBE));
    EXPECT_TRUE(enabled(f, bbiEXCEL));
    EXPECT_FALSE(enabled(f, bbiREG_GL));
    EXPECT_FALSE(enabled(f, bbiSAVE));

    // +50,00: the person owes, left; -50,00: the company owes, right. Both shown as 50,00.
    ASSERT_TRUE(f->ShowRecordAt(cardAt("PETRAS")));
    EXPECT_EQ(cell(f, C::colBalance, 0), QStringLiteral("50,00"));
    EXPECT_EQ(cell(f, C::colBalance, 1), QStringLiteral("50,00"));
    EXPECT_EQ(look(f, C::colBalance, 0).first, caMiddleLeft);
    EXPECT_EQ(look(f, C::colBalance, 1).first, caMiddleRight);
    EXPECT_EQ(look(f, C::colPaid, 0).first, caMiddleRight);
    EXPECT_EQ(look(f, C::colNotes, 0).first, caMiddleLeft);
    // The expected colour is read from the form's own palette, so the check holds under whichever
    // style the tests run.
    const QColor face = f->palette().color(QPalette::Button);
    for (int c : {C::colNo, C::colTrans, C::colBalance})
        EXPECT_EQ(look(f, c, 0).second, face) << c;
    EXPECT_EQ(look(f, C::colDate, 0).second, QColor(Qt::white));
    // The tint belongs to the selected line during an edit. Row 0 is checked as well, to show that
    // selecting row 1 leaves the other rows white.
    f->EditStart();
    f->SelectLine(1);
    EXPECT_EQ(look(f, C::colDate, 1).second, QColor(0xCF, 0xEF, 0xFF));
    EXPECT_EQ(look(f, C::colDate, 0).second, QColor(Qt::white));
    f->EditCancel();

    // A card without lines shows one empty row and offers no print-out.
    ASSERT_TRUE(f->ShowRecordAt(cardAt("ONA")));
    EXPECT_EQ(f->sgLines->rowCount(), 1);
    EXPECT_EQ(cell(f, C::colDate, 0), QString());
    EXPECT_FALSE(enabled(f, bbiADOBE));
    EXPECT_FALSE(enabled(f, bbiEXCEL));
    delete f;
}

// The link column has a fixed 8 pixels, and the other columns divide what is left in parts of 658.
// With a viewport of 808 the room is 800, which gives the document column 800 * 150 / 658 = 182
// and the notes 233. The tolerance of 1 allows for rounding.
TEST_F(OnAccDlgTest, ColumnsShareTheWidthAndTheLinkColumnKeepsItsEight)
{
    TOnAccForm* f = openOn("JONAS");
    f->show();
    for (int width : {820, 1400}) {
        f->resize(width, 400);
        // The resize has to reach the layout first, otherwise Size() and the room computed below
        // could work from the old viewport width.
        QApplication::processEvents();
        f->Size();
        EXPECT_EQ(f->sgLines->columnWidth(C::colTrans), 8);
        const int room = f->sgLines->viewport()->width() - 8;
        EXPECT_NEAR(f->sgLines->columnWidth(C::colDoc), room * 150 / 658, 1);
        EXPECT_NEAR(f->sgLines->columnWidth(C::colNotes), room * 192 / 658, 1);
    }
    EXPECT_GE(f->minimumWidth(), 800);
    EXPECT_GE(f->minimumHeight(), 220);
    delete f;
}

TEST_F(OnAccDlgTest, CardBrowserOnEachKeyAndThePersonPicker)
{
    TOnAccForm* f = openOn("JONAS");
    f->show();
    const QString code = QStringLiteral("Kodas"), ctrl = QStringLiteral("Kontrolinė"), debt = QStringLiteral("Skola"),
                  name = QStringLiteral("Pavardė, vardas");
    // One list for each key, 1 to 4: the column of the key being browsed comes first and the
    // others keep their relative order after it.
    const QStringList orders[] = {{ctrl, code, debt, name}, {code, ctrl, debt, name}, {debt, code, ctrl, name},
                                  {name, code, ctrl, debt}};
    for (int key = 1; key <= 4; ++key) {
        SCOPED_TRACE(key);
        f->sbLookupClick(key);
        ASSERT_TRUE(f->LookupOnAccount);
        TLookupListView* list = f->LookupOnAccount;
        QStringList captions;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            captions << list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(captions, orders[key - 1]);
        EXPECT_FALSE(f->sgLines->isVisible());
        // Cancelling clears LookupOnAccount and brings the grid back, so the list pointer must not
        // be used after this call.
        list->OnCancel(list);
        EXPECT_FALSE(f->LookupOnAccount);
        EXPECT_TRUE(f->sgLines->isVisible());
    }
    // A pick on the name key shows the picked card and browses on that key.
    f->elName->setText(QStringLiteral("Petras"));
    // The text in the name box tells the browser where to open: "Petras" leads to the card PETRAS.
    // The card shown until now was JONAS, so the code checked below can come from the pick alone.
    f->sbLookupClick(4);
    ASSERT_TRUE(f->LookupOnAccount);
    QApplication::processEvents();
    f->LookupOnAccountDblClick();
    EXPECT_EQ(f->elCode->text(), QStringLiteral("PETRAS"));
    // The pick also changes the key the card file is read by, so later browsing goes by name.
    EXPECT_EQ(f->ldBtr->KeyNumber().number(), 4);

    // While editing, the code's button picks an employee.
    f->EditStart();
    // Part of a code is enough for the picker: "ON" is completed to ONA, and the pick fills in
    // both the code and the name.
    f->elCode->setText(QStringLiteral("ON"));
    f->dbPersonClick();
    ASSERT_TRUE(f->LookupFromPerson);
    EXPECT_EQ(f->LookupFromPerson->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Padalinys"));
    QApplication::processEvents();
    f->LookupFromPersonDblClick();
    EXPECT_FALSE(f->LookupFromPerson);
    EXPECT_EQ(f->elCode->text(), QStringLiteral("ONA"));
    EXPECT_EQ(f->elName->text(), QStringLiteral("Ona Onaitė"));
    // The picked person counts as a change. Clearing the flag lets the cancel pass without the
    // question about discarding changes, for which no answer is queued here.
    f->ChangesPending = false;
    f->EditCancel();
    delete f;
}

// Setting the code text looks the person up at once: a known code fills the name and enables
// saving, an unknown one empties the name and disables it. The grid's single empty row is numbered
// 1 but must not be stored as a line.
TEST_F(OnAccDlgTest, NewCardWithoutLinesStoresBalanceZero)
{
    TOnAccForm* f = open();
    f->AddStart();
    EXPECT_EQ(cell(f, C::colNo, 0), QStringLiteral("1"));
    f->elCode->setText(QStringLiteral("LAISVAS"));  // typed: the person is looked up
    EXPECT_EQ(f->elName->text(), QStringLiteral("Laisvas Laisvūnas"));
    EXPECT_TRUE(enabled(f, bbiSAVE));
    f->elCode->setText(QStringLiteral("NERA"));
    EXPECT_EQ(f->elName->text(), QString());
    EXPECT_FALSE(enabled(f, bbiSAVE));
    f->elCode->setText(QStringLiteral("LAISVAS"));
    f->elCtrlAcct->setText(QStringLiteral("2440"));
    ASSERT_TRUE(saveOf(f));
    const on_account_header_record_type h = card("LAISVAS");
    EXPECT_EQ(h.ControlAcct.raw(), "2440");
    EXPECT_EQ(fieldCopy(h.Balance), 0);
    EXPECT_EQ(h.Name.text(), QStringLiteral("Laisvas Laisvūnas"));
    EXPECT_TRUE(stored("LAISVAS").empty());
    delete f;
}

// The two amount cells are one signed value, so typing into one empties the other. Paid 25
// followed by returned 10 gives -10, not 15.
TEST_F(OnAccDlgTest, ReturnedAmountIsStoredNegatedAndEmptiesThePaidCell)
{
    TOnAccForm* f = openOn("ONA", true);
    type(f, C::colDate, 0, IntDate2Str4(20240605));
    type(f, C::colPaid, 0, QStringLiteral("25,00"));
    EXPECT_EQ(f->elBalance->text(), QStringLiteral("25,00"));
    type(f, C::colReturned, 0, QStringLiteral("10,00"));
    EXPECT_EQ(cell(f, C::colPaid, 0), QString());
    EXPECT_EQ(cell(f, C::colBalance, 0), QStringLiteral("10,00"));
    // The cell shows the amount without its sign, and the tag keeps the signed value. An amount
    // has four decimals, so 10,00 is 100000 units and the tag is -100000.
    EXPECT_EQ(f->cellTag(C::colBalance, 0).toLongLong(), -units(10));
    // A line of nothing: both amount cells empty, stored as 0.
    f->sgLines->setRowCount(2);
    type(f, C::colDate, 1, IntDate2Str4(20240606));
    ASSERT_TRUE(saveOf(f));
    const std::vector<on_account_line_record_type> lines = stored("ONA");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fieldCopy(lines[0].Amount), -units(10));
    EXPECT_EQ(fieldCopy(lines[1].Amount), 0);
    EXPECT_EQ(fieldCopy(card("ONA").Balance), -units(10));
    EXPECT_EQ(cell(f, C::colPaid, 1), QString());
    EXPECT_EQ(cell(f, C::colReturned, 1), QString());
    delete f;
}

// The steps build on each other: every save leaves the form browsing, so EditStart is needed
// again, and writes.mark() starts the count afresh. The edit must compare each line with its
// stored state, since rewriting all lines would break the counts.
TEST_F(OnAccDlgTest, SaveWritesOnlyTheLinesThatChanged)
{
    TOnAccForm* f = openOn("JONAS", true);
    vxtest::BtrieveWrites writes;
    // Nothing has been typed, so the flag is set by hand to have the form treat the card as
    // changed.
    f->ChangesPending = true;
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.all(dbOALN), 0) << "nothing of the lines changed";

    f->EditStart();
    writes.mark();
    type(f, C::colNotes, 1, QStringLiteral("Kuras ir alyva"));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.updates(dbOALN), 1);
    EXPECT_EQ(writes.all(dbOALN), 1);
    EXPECT_EQ(stored("JONAS")[1].Notes.text(), QStringLiteral("Kuras ir alyva"));

    // The key is read before the deletion, because afterwards the place in the card belongs to
    // another line.
    const int32_t gone = stored("JONAS")[1].No;
    f->EditStart();
    writes.mark();
    f->SelectLine(1);
    f->DeleteLine();
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.deletes(dbOALN), 1);
    // The last line moved up one place: its LineNo is rewritten.
    EXPECT_EQ(writes.updates(dbOALN), 1);
    EXPECT_EQ(writes.inserts(dbOALN), 0);
    std::vector<on_account_line_record_type> lines = stored("JONAS");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines)
        EXPECT_NE(fieldCopy(l.No), gone);
    // With the -30 line gone, 100 + 50 are left, so the header must hold 150.
    EXPECT_EQ(fieldCopy(card("JONAS").Balance), units(150));

    // The first line dated after the other: both are renumbered and rewritten.
    f->EditStart();
    writes.mark();
    // The save orders lines by date: the line moved to April 25 goes behind the one of April 20.
    // Their LineNo values 0 and 1 change places, which makes two updates although one cell was
    // typed.
    type(f, C::colDate, 0, IntDate2Str4(20240425));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(writes.updates(dbOALN), 2);
    lines = stored("JONAS");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fieldCopy(lines[0].Date), 20240420);
    EXPECT_EQ(fieldCopy(lines[0].LineNo), 0);
    EXPECT_EQ(fieldCopy(lines[1].Date), 20240425);
    EXPECT_EQ(fieldCopy(lines[1].LineNo), 1);
    delete f;
}

// A journal entry can be linked from one line at a time. Saving a link on PETRAS must take it from
// JONAS's line, and a link to an entry that does not exist must be stored as 0.
TEST_F(OnAccDlgTest, JournalLinksOfAnotherLineAndOfGoneEntries)
{
    const int32_t entry = entries().back().HeaderNo;  // JONAS's first line holds it
    // PETRAS's second line names an entry that no longer exists.
    TVexaBtrieve& oaln = file(dbOALN);
    // The record is changed in the file's own buffer and written back in place. This happens
    // before the form opens, so that the form loads the dead link.
    for (bool ok = oaln.StepFirstRecord(); ok; ok = oaln.StepNextRecord()) {
        auto* l = static_cast<on_account_line_record_type*>(oaln.Data());
        if (l->PersonCode.raw() == "PETRAS" && l->LineNo == 1) {
            l->TransNo = 999999;
            oaln.UpdateRecord();
            break;
        }
    }
    TOnAccForm* f = openOn("PETRAS", true);
    // Loading does not check the link: the number still appears here and is dropped by the save.
    EXPECT_EQ(f->cellTag(C::colTrans, 1).toInt(), 999999);
    type(f, C::colNotes, 0, QStringLiteral("perimta"));
    // The tag carries the link and the cell text is just its display, so both are set, as a
    // registered entry would leave them.
    f->setCellTag(C::colTrans, 0, entry);
    f->sgLines->setCells(C::colTrans, 0, QString::number(entry));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(fieldCopy(stored("PETRAS")[0].TransNo), entry);
    EXPECT_EQ(fieldCopy(stored("PETRAS")[1].TransNo), 0);
    EXPECT_EQ(fieldCopy(stored("JONAS")[0].TransNo), 0) << "the other line gave up its link";
    delete f;
}

TEST_F(OnAccDlgTest, PersonCodeInUseIsRefusedAndAFreeOneMovesTheCard)
{
    TOnAccForm* f = openOn("JONAS", true);
    // Raw copies of both files let the refusal be checked byte by byte, including the other
    // persons' records.
    const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
    f->elCode->setText(QStringLiteral("PETRAS"));
    EXPECT_FALSE(saveOf(f));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), EVexadorException(1094, QStringLiteral("Kodas \"PETRAS\""), QString()).message());
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("  kartojasi")));
    EXPECT_EQ(records(dbOAHD), cards);
    EXPECT_EQ(records(dbOALN), lines);

    // The refused save left the form in edit mode, so another code can be typed straight away.
    f->elCode->setText(QStringLiteral("LAISVAS"));
    ASSERT_TRUE(saveOf(f));
    EXPECT_EQ(cardAt("JONAS"), 0);
    const on_account_header_record_type moved = card("LAISVAS");
    EXPECT_EQ(moved.ControlAcct.raw(), "2440");
    EXPECT_EQ(fieldCopy(moved.Balance), units(120));
    EXPECT_EQ(fieldCopy(moved.LastDate), 20240402) << "the card keeps its document's date";
    EXPECT_EQ(stored("LAISVAS").size(), 3u);
    EXPECT_TRUE(stored("JONAS").empty());
    // The number of cards is unchanged, so the existing card was moved to the new code and no
    // second one was left behind. Its lines follow it, as the checks above show.
    EXPECT_EQ(records(dbOAHD).size(), cards.size());
    delete f;
}

TEST_F(OnAccDlgTest, BadInputIsRefusedWithItsMessageAndWritesNothing)
{
    setPeriods(2, 3);  // January to March 2024 closed
    savePeriods();
    // What names the case in a failure report, Type makes the one wrong entry on a freshly opened
    // JONAS card, and Message is the text expected. The texts are built from the message number
    // and its arguments, so a change of wording does not touch the table.
    struct Case {
        const char* What;
        std::function<void(TOnAccForm*)> Type;
        QString Message;
    };
    // This date lies just after the last open day, December 31, 2025, which the message must name.
    const QString date = IntDate2Str4(20260105);
    const Case cases[] = {
        {"no code", [](TOnAccForm* f) { f->elCode->clear(); }, EVexadorException(1087, QStringLiteral("Kodas")).message()},
        {"no employee", [](TOnAccForm* f) { f->elCode->setText(QStringLiteral("NERA")); },
         EVexadorException(1052, QStringLiteral("darbuotojo"), QStringLiteral("NERA")).message()},
        {"no account", [](TOnAccForm* f) { f->elCtrlAcct->clear(); },
         EVexadorException(1087, QStringLiteral("Kontrolinė sąskaita")).message()},
        {"unknown account", [](TOnAccForm* f) { f->elCtrlAcct->setText(QStringLiteral("2999")); },
         EVexadorException(1052, QStringLiteral("sąskaitos"), QStringLiteral("2999")).message()},
        {"summary account", [](TOnAccForm* f) { f->elCtrlAcct->setText(QStringLiteral("24")); },
         EVexadorException(1093, QStringLiteral("\"24\""), QStringLiteral("Detalinė")).message()},
        {"bad date", [](TOnAccForm* f) { type(f, C::colDate, 1, QStringLiteral("2024.13.45")); },
         EVexadorException(1037, QStringLiteral("2024.13.45"), Kbl2String(vx::dateSettings().datePicture)).message()},
        {"after the open periods", [date](TOnAccForm* f) { type(f, C::colDate, 1, date); },
         EVexadorException(1105, date, IntDate2Str4(20251231)).message()},
        {"bad amount", [](TOnAccForm* f) { type(f, C::colPaid, 2, QStringLiteral("12x")); },
         EVexadorException(1086, QStringLiteral("12x")).message()},
        {"amount without a date", [](TOnAccForm* f) {
             // JONAS has three lines, so row index 3 is a new fourth row. An amount there without
             // a date is refused, while the same row left wholly empty is skipped, as the end of
             // this test shows.
             f->sgLines->setRowCount(4);
             type(f, C::colPaid, 3, QStringLiteral("5,00"));
         },
         EVexadorException(1087, QStringLiteral("Data")).message()},
    };
    // One copy taken before the loop serves all the cases, because a refused save must leave both
    // files as they were.
    const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TOnAccForm* f = openOn("JONAS", true);
        boxes.clear();
        c.Type(f);
        f->ChangesPending = true;
        EXPECT_FALSE(saveOf(f));
        // Exactly one box: the check stops at the first error and does not report it twice.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts().front(), c.Message);
        EXPECT_EQ(f->ldMode, ldEDIT);
        EXPECT_EQ(records(dbOAHD), cards);
        EXPECT_EQ(records(dbOALN), lines);
        delete f;
    }

    // A date in a closed period and a wholly empty row are taken without a word.
    TOnAccForm* f = openOn("JONAS", true);
    boxes.clear();
    type(f, C::colDate, 0, IntDate2Str4(20240210));
    f->sgLines->setRowCount(4);
    EXPECT_TRUE(saveOf(f));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(fieldCopy(stored("JONAS")[0].Date), 20240210);
    EXPECT_EQ(stored("JONAS").size(), 3u);
    delete f;
}

TEST_F(OnAccDlgTest, CancelAfterADroppedLinkAsksTheThreeButtonQuestion)
{
    const QString question = QStringLiteral("Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?");
    TOnAccForm* f = openOn("JONAS", true);
    f->SelectLine(0);
    f->DeleteLine();
    // The deleted row was linked to a journal entry, and its link is noted in trnList. A non-empty
    // list is what makes the cancel ask about the journal before anything else.
    EXPECT_EQ(f->trnList->Count(), 1);
    boxes.clear();
    boxes.queueAnswer(2);  // "Grįžti"
    f->EditCancel();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().front().text, question);
    EXPECT_EQ(boxes.shown().front().caption, QStringLiteral("Patvirtinkite"));
    EXPECT_EQ(boxes.shown().front().buttons, (QList<int>{1, 2, 3}));
    EXPECT_EQ(f->ldMode, ldEDIT);
    // Going back keeps the edit as it stood: two rows remain and the deleted one does not return.
    EXPECT_EQ(f->sgLines->rowCount(), 2);

    boxes.queueAnswer(3);  // "&Taip": saved without the row
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(stored("JONAS").size(), 2u);

    // "&Ne": the edit is cancelled, the card as stored.
    f->EditStart();
    f->SelectLine(0);
    // The linked line went with the save above, so the remaining rows have no link. A made-up
    // number gives this deletion something to note.
    f->setCellTag(C::colTrans, 0, 77);
    f->DeleteLine();
    boxes.clear();
    // Two questions follow each other and the answers are used in this order: first the journal
    // question, then the one about discarding the changes.
    boxes.queueAnswer(1);
    boxes.queueAnswer(vx::mrYes);  // discard the changes
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_EQ(f->sgLines->rowCount(), 2);
    EXPECT_EQ(stored("JONAS").size(), 2u);
    EXPECT_EQ(f->trnList->Count(), 0);
    delete f;
}

// An entry registered during an edit that is then cancelled would be left in the journal with no
// line behind it. The cancel therefore has to delete it along with the typed row.
TEST_F(OnAccDlgTest, CancelledEditDeletesTheEntryItRegistered)
{
    addJournal({"ATSKJ"});
    // The entry balances, 5 in debit against 5 in credit, and its date and amount match the row
    // typed below.
    const int32_t entry = addEntry({"ATSKJ", 20240612, {{"2440", 5, 0}, {"2711", 0, 5}}});
    TOnAccForm* f = openOn("ONA", true);
    // What the journal link leaves behind: the row linked and the entry noted.
    type(f, C::colDate, 0, IntDate2Str4(20240612));
    type(f, C::colPaid, 0, QStringLiteral("5,00"));
    f->setCellTag(C::colTrans, 0, entry);
    f->trnList->Add(entry);
    boxes.queueAnswer(1);          // "&Ne"
    boxes.queueAnswer(vx::mrYes);  // discard the changes
    f->EditCancel();
    EXPECT_EQ(f->ldMode, ldLOOKUP);
    EXPECT_FALSE(headerExists(entry));
    EXPECT_TRUE(stored("ONA").empty());
    delete f;
}

TEST_F(OnAccDlgTest, FailedSaveLeavesCardAndLinesAsTheyWere)
{
    // One save that updates, deletes and inserts lines and rewrites the header.
    const auto edit = [](TOnAccForm* f) {
        // Result by date: +100 with the new note, -20 on April 15 in place of the deleted -30,
        // then +50. The balance is therefore 100 - 20 + 50 = 130. The new row is typed last and
        // has to be sorted into the middle.
        type(f, C::colNotes, 0, QStringLiteral("pakeista"));
        f->SelectLine(1);
        f->DeleteLine();
        f->sgLines->setRowCount(3);
        type(f, C::colDate, 2, IntDate2Str4(20240415));
        type(f, C::colReturned, 2, QStringLiteral("20,00"));
    };
    for (const char* kind : {"update", "delete", "insert", "commit"}) {
        bool completed = false;
        int failures = 0;
        // Run n makes the n-th operation of this kind fail. n grows until the save needs fewer
        // such operations and goes through, so each one has been made to fail once. The limit of
        // 12 stops a save that would never complete.
        for (int n = 1; n < 12 && !completed; ++n) {
            SCOPED_TRACE(std::string(kind) + ":" + std::to_string(n));
            TOnAccForm* f = openOn("JONAS", true);
            edit(f);
            // The edit so far has touched just the grid, so these copies still show the stored
            // state that a failed save has to restore.
            const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
            try {
                // The object lives inside the try block: it is gone before the catch block runs,
                // so the files are read back there without an injected error.
                vxtest::BtrieveFault fault((std::string(kind) + ":" + std::to_string(n) + ":ioerr").c_str());
                completed = saveOf(f);
            } catch (const std::exception&) {
                ++failures;
                EXPECT_EQ(records(dbOAHD), cards);
                EXPECT_EQ(records(dbOALN), lines);
                EXPECT_EQ(f->ldMode, ldEDIT);
            }
            if (completed) {
                const std::vector<on_account_line_record_type> saved = stored("JONAS");
                ASSERT_EQ(saved.size(), 3u);
                EXPECT_EQ(saved[0].Notes.text(), QStringLiteral("pakeista"));
                EXPECT_EQ(fieldCopy(saved[1].Amount), -units(20));
                EXPECT_EQ(fieldCopy(card("JONAS").Balance), units(130));
                // Back as it was for the next kind.
                clearFile(dbOAHD);
                clearFile(dbOALN);
                people.addOnAccCard("2440", "JONAS", "Jonas Jonaitis", units(120), 20240402);
                people.addOnAccLine({"JONAS", 0, 20240402, units(100), dbMPTH, "KIO-1", entries().back().HeaderNo, "Avansas"});
                people.addOnAccLine({"JONAS", 1, 20240410, -units(30), dbPCHD, "P-7", 0, "Kuras"});
                people.addOnAccLine({"JONAS", 2, 20240420, units(50), dbMPTH, "KIO-2"});
            }
            delete f;
        }
        EXPECT_TRUE(completed) << kind;
        // Without at least one failure the kind was never exercised, and the completed save would
        // prove nothing about rollback.
        EXPECT_GE(failures, 1) << kind;
    }
}

TEST_F(OnAccDlgTest, LineDeletedByAnotherProgramIsAConflictAndNotWrittenAgain)
{
    TOnAccForm* f = openOn("JONAS", true);
    const int32_t no = stored("JONAS")[1].No;
    ASSERT_GT(no, 0);
    // char(no) sends the key as a single raw byte. From 9 on come control characters such as tab
    // and line feed, which a text command cannot carry reliably.
    ASSERT_LT(no, 9) << "the peer takes the key as one byte of text";
    type(f, C::colNotes, 1, QStringLiteral("mano pastaba"));
    {
        btrtest::Peer peer;  // another program on the company's store
        ASSERT_EQ(peer.cmd("open " + vx::dataFilePath(dbOALN).toStdString()), 0);
        const int got = peer.cmd(std::string("get ") + char(no));
        // Btrieve status 22 means the data buffer is too short for the record. The position is set
        // all the same, which the delete below relies on.
        EXPECT_TRUE(got == 0 || got == 22) << got;  // its buffer is shorter than the line
        ASSERT_EQ(peer.cmd("delete"), 0);
    }
    // The copies are taken after the other program's delete, so they hold four lines: two of JONAS
    // and two of PETRAS. The refused save must not add the missing line again.
    const std::vector<QByteArray> cards = records(dbOAHD), lines = records(dbOALN);
    ASSERT_EQ(lines.size(), 4u);
    boxes.clear();
    EXPECT_FALSE(saveOf(f));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("pakeitė kitas vartotojas")));
    EXPECT_EQ(records(dbOAHD), cards);
    EXPECT_EQ(records(dbOALN), lines);
    EXPECT_EQ(f->ldMode, ldEDIT);
    // The form drops the typed note and reads the card again with its two remaining lines, staying
    // in edit mode with nothing pending. The user goes on from the current state.
    EXPECT_EQ(f->sgLines->rowCount(), 2) << "the card is read again";
    EXPECT_FALSE(f->ChangesPending);
    delete f;
}

TEST_F(OnAccDlgTest, RefusedPersonnelPasswordClosesTheCard)
{
    vx::PasswordTable(DbAccessPasswords, kDbAccessTypeCount).setPassword(dbpwPERSONNEL, QStringLiteral("DARB"));
    DbAccessState[dbpwPERSONNEL] = kAskPasswordOnFirstUse;
    // An empty optional stands for a prompt the user cancelled, which is different from a wrong
    // password being typed.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    // The form may delete itself while its events run. QPointer then turns null, so the checks
    // below do not touch a dead object, and deleting null at the end is harmless.
    QPointer<TOnAccForm> f = new TOnAccForm(&main_);
    QCoreApplication::sendPostedEvents(f, 0);
    // Deferred deletes are not carried out by ordinary event processing outside an event loop, so
    // they are requested by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(!f || !f->isVisible());
    EXPECT_TRUE(!f || !f->ldBtr) << "no file was opened";
    delete f.data();
    // The prompt and the access state are global and outlive this test, so both are put back for
    // the tests that follow.
    vx::setPasswordPrompt({});
    DbAccessState[dbpwPERSONNEL] = kAskPasswordOnFirstUse;
}

TEST_F(OnAccDlgTest, GridKeysCalculatorAndRowCommands)
{
    TOnAccForm* f = openOn("PETRAS", true);
    f->show();
    f->sgLines->setFocus();
    f->sgLines->setCurrentCell(0, C::colReturned);
    // The event goes straight to the grid and is handled before sendEvent returns, so the checks
    // can follow at once and do not depend on which window is active.
    auto press = [f](int aKey, Qt::KeyboardModifiers aMods) {
        QKeyEvent e(QEvent::KeyPress, aKey, aMods);
        QApplication::sendEvent(f->sgLines, &e);
    };
    press(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(f->sgLines->currentColumn(), int(C::colDate));
    EXPECT_TRUE(f->DateTimePicker1->isVisible()) << "the date is edited in its picker";
    f->sgLines->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f->sgLines->currentColumn(), int(C::colReturned));
    EXPECT_EQ(f->sgLines->currentRow(), 0);
    EXPECT_FALSE(f->DateTimePicker1->isVisible());

    // Shift+F2 on an amount: the calculator's result replaces it.
    f->sgLines->setCurrentCell(0, C::colPaid);
    // Stands in for the calculator dialog: it is given the cell's amount, 50, and true accepts the
    // new value. The first line becomes 62,50 and the second, -100, brings the balance to -37,50,
    // shown without its sign.
    f->calculator = [](double& v) {
        EXPECT_DOUBLE_EQ(v, 50.0);
        v = 62.5;
        return true;
    };
    f->sgLines->setFocus();
    press(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(cell(f, C::colPaid, 0), QStringLiteral("62,50"));
    EXPECT_EQ(cell(f, C::colBalance, 1), QStringLiteral("37,50"));
    EXPECT_TRUE(f->ChangesPending);

    // The picker writes its date into the cell when it is left.
    f->sgLines->setCurrentCell(1, C::colDate);
    ASSERT_TRUE(f->DateTimePicker1->isVisible());
    f->DateTimePicker1->SetDate(QDate(2024, 5, 7));
    // SetDate changes just the picker. Moving to another cell is what writes the date into the
    // grid.
    f->sgLines->setCurrentCell(1, C::colDoc);
    EXPECT_EQ(cell(f, C::colDate, 1), IntDate2Str4(20240507));

    // Rows: one after the selected, one before it; deleting a linked row notes the link.
    f->SelectLine(0);
    f->InsertLineDown();
    EXPECT_EQ(f->sgLines->rowCount(), 3);
    EXPECT_EQ(cell(f, C::colDoc, 1), QString());
    EXPECT_EQ(cell(f, C::colDoc, 2), QStringLiteral("P-8"));
    // Inserting before row 0 pushes KIO-3 to row 1, the earlier blank to row 2 and P-8 to row 3,
    // which is why row 3 is the one deleted next.
    f->SelectLine(0);
    f->InsertLineUp();
    EXPECT_EQ(f->sgLines->rowCount(), 4);
    EXPECT_EQ(cell(f, C::colDoc, 1), QStringLiteral("KIO-3"));
    f->SelectLine(3);
    f->setCellTag(C::colTrans, 3, 12);
    f->DeleteLine();
    EXPECT_EQ(f->sgLines->rowCount(), 3);
    EXPECT_EQ(f->trnList->Count(), 1);
    EXPECT_EQ(f->elBalance->text(), QStringLiteral("62,50"));
    ASSERT_TRUE(saveOf(f));
    ASSERT_EQ(stored("PETRAS").size(), 1u);
    // Of the three rows left two are blank and are not stored. 62,50 is units(62) plus 5000, half
    // of the 10000 units in 1,00.
    EXPECT_EQ(fieldCopy(stored("PETRAS")[0].Amount), units(62) + 5000);
    delete f;
}

}  // namespace
