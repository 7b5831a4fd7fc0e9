// The tax-code and standard-transaction cards offscreen: what they show, the debit account
// that survives a save, a changed code, the picked accounts, line insert and the pop-up
// account editor of a template line; the search lists of both cards.
#include "ledger/Dedu_Dlg.h"
#include "ledger/Tran_Dlg.h"

#include "data/Dedu_Dat.h"
#include "data/Tran_Dat.h"
#include "ledger/AcctFixture.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

class CardsTest : public ::testing::Test {
protected:
    CardsTest()
    {
        fx_.addAccount({"4492", '3', "449", 'D', 'l', "Mokėtinas PVM"});
        posAsset_ = fx_.addAccount({"2710", '3', "27", 'D', 'T', "Bankas"});
        posLiability_ = 0;
        {
            TVexaBtrieve& acct = fx_.file(dbACCT);
            account_record_type a{};
            a.Code.setRaw("4493");
            a.Name.setText(QStringLiteral("Kitas PVM"));
            a.Level = '3';
            a.AccType = 'D';
            a.Group = 'l';
            // The position returned by the insert is kept because a picked account reaches the
            // card as a table and a record position, not as a code.
            posLiability_ = vxtest::AcctFixture::insert(acct, a);
        }
        TVexaBtrieve wded(dbWDED);
        wded.Open();
        deduction_record_type d{};
        d.Code.setRaw("PVM21");
        d.GroupCode.setRaw("PVM1");
        d.Account.setRaw("4492");
        d.Mode = 's';
        d.Formulas[0].setRaw("A0*21%");
        d.Formulas[2].setRaw("A1+A2");
        d.DebitAccount.setRaw("2710");
        vxtest::AcctFixture::insert(wded, d);
    }
    // The card finishes its start-up on a posted WM_AFTERCREATE event. No event loop runs here, so
    // that event is delivered by hand; without it the tests would look at a card that has not yet
    // loaded its first record.
    template <class F>
    F* open()
    {
        auto* f = new F(&main_);
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        return f;
    }
    // Reads through a table of its own, so a test sees what was stored and not what the card still
    // holds. The record is returned as a copy because Data() points into the local table. A code
    // that is not found gives a zeroed record, which then fails the caller's field comparison.
    deduction_record_type storedCode(const char* code)
    {
        TVexaBtrieve wded(dbWDED);
        wded.Open();
        wded.SetKeyNumber(keys::WDED::Code);
        for (bool ok = wded.FirstRecord(); ok; ok = wded.NextRecord()) {
            const auto& d = *static_cast<const deduction_record_type*>(wded.Data());
            if (d.Code.raw() == code)
                return d;
        }
        return {};
    }
    // The count tells a record that was rewritten from one that was added beside the old one.
    int wdedCount()
    {
        TVexaBtrieve wded(dbWDED);
        wded.Open();
        return wded.RecordCount();
    }

    // The list's header and rows, cells joined by " | ".
    static QStringList shown(const TLookupListView* aList)
    {
        // Entry 0 is the header, so row r of the list is entry r + 1. An empty cell still gets its
        // separators, which is why the expected texts contain " |  | " with two blanks.
        QStringList out;
        const QAbstractItemModel* m = aList->model();
        QStringList head;
        for (int c = 0; c < m->columnCount(); ++c)
            head << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        out << head.join(QStringLiteral(" | "));
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }

    vxtest::AcctFixture fx_;
    vxtest::MessageBoxRecorder boxes_;
    QWidget main_;
    int32_t posAsset_ = 0;
    int32_t posLiability_ = 0;
};

}  // namespace

TEST_F(CardsTest, BothCardsAreRegistered)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TDeduForm")), nullptr);
    EXPECT_NE(RegisteredDialog(QStringLiteral("TStdTransForm")), nullptr);
}

TEST_F(CardsTest, DeduCardShowsTheCodeAndKeepsTheDebitAccountThroughASave)
{
    auto* card = open<TDeduForm>();
    EXPECT_EQ(card->eLookupCode->text(), QStringLiteral("PVM21"));
    EXPECT_EQ(card->sCrAccount->text(), QStringLiteral("Mokėtinas PVM"));
    EXPECT_EQ(card->elLookupDbAcct->text(), QStringLiteral("2710"));
    EXPECT_EQ(card->sDbAccount->text(), QStringLiteral("Bankas"));
    // Button 0 belongs to the stored mode letter 's', the first in the order of modes.
    EXPECT_EQ(card->rgMode->checkedId(), 0);
    EXPECT_FALSE(card->veFormulas->item(15, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(card->veFormulas->item(14, 0)->flags() & Qt::ItemIsEditable);

    card->EditStart();
    ASSERT_EQ(card->ldMode, ldEDIT);
    card->eLookupName->setText(QStringLiteral("PVM 21 %"));
    // The flag is set by the test in place of a user's typing. After EditSave the mode tells the
    // outcome: ldLOOKUP means stored, ldEDIT or ldADD means refused with the card still open.
    card->ChangesPending = true;
    card->EditSave();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
    ASSERT_EQ(card->ldMode, ldLOOKUP);
    const deduction_record_type d = storedCode("PVM21");
    EXPECT_EQ(d.Name.text(), QStringLiteral("PVM 21 %"));
    EXPECT_EQ(d.DebitAccount.raw(), QByteArray("2710"));
    EXPECT_EQ(d.Formulas[2].raw(), QByteArray("A1+A2"));
    delete card;
}

// The check walks every formula row; a save that passes leaves the cursor where the user was,
// a refused one on the row refused.
TEST_F(CardsTest, RegressASaveKeepsTheFormulaCursorOnItsRow)
{
    auto* card = open<TDeduForm>();
    card->EditStart();
    ASSERT_EQ(card->ldMode, ldEDIT);
    // The cursor is put on a row that is neither the first nor the last, so that a check which
    // leaves it at either end is noticed.
    card->veFormulas->setCurrentCell(2, 0);
    card->eLookupName->setText(QStringLiteral("PVM 21 %"));
    card->ChangesPending = true;
    card->EditSave();
    ASSERT_EQ(card->ldMode, ldLOOKUP) << qPrintable(boxes_.texts().join('|'));
    EXPECT_EQ(card->veFormulas->currentRow(), 2);

    card->EditStart();
    card->veFormulas->setCurrentCell(0, 0);
    // The broken formula goes into row 4 while the cursor stands on row 0; finding the cursor on 4
    // afterwards shows that the refusal moved it there.
    card->veFormulas->item(4, 0)->setText(QStringLiteral("A0*("));
    card->ChangesPending = true;
    card->EditSave();
    EXPECT_EQ(card->ldMode, ldEDIT);
    EXPECT_EQ(card->veFormulas->currentRow(), 4);
    delete card;
}

// "21%" typed as a VAT code's formula was refused with a message naming A0*21%, but nothing
// on the form showed that form, and after the message the grid stood on row A16.
TEST_F(CardsTest, RegressAVatCodeShowsItsFormulaAndARefusalStaysOnLineA1)
{
    auto* card = open<TDeduForm>();
    card->show();
    const QString form = QStringLiteral("A1 eilutėje įrašykite formulę A0*21%.");
    // The wanted form is derived from the group: PVM1 gives A0*21% in the heading. The hint is the
    // closing sentence of the refusal message, so the user reads the same words before and after a
    // failed save.
    QTableWidgetItem* heading = card->veFormulas->horizontalHeaderItem(0);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("Formulė (A1: A0*21%)"));
    EXPECT_EQ(heading->toolTip(), form);
    EXPECT_EQ(card->veFormulas->item(0, 0)->toolTip(), form);
    QTest::mouseClick(card->Button(bbiEDIT), Qt::LeftButton);
    ASSERT_EQ(card->ldMode, ldEDIT);
    card->veFormulas->setCurrentCell(0, 0);
    // The number is right but the base A0 is missing, and that is enough for a refusal. Text set
    // on a grid item marks the card as changed by itself, so the flag is only checked here, not
    // set.
    card->veFormulas->item(0, 0)->setText(QStringLiteral("21%"));
    ASSERT_TRUE(card->ChangesPending);
    QTest::mouseClick(card->Button(bbiSAVE), Qt::LeftButton);
    EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Formulės A1 \"21%\" tarifas nelygus 21,0. A1 eilutėje įrašykite "
                                                          "formulę A0*21%.")});
    EXPECT_EQ(card->ldMode, ldEDIT);
    EXPECT_EQ(card->veFormulas->currentRow(), 0);
    // A refused save must not have touched the stored record.
    EXPECT_EQ(storedCode("PVM21").Formulas[0].raw(), QByteArray("A0*21%"));

    // A group of no VAT code wants no such line, and says nothing.
    card->eLookupGroup->setText(QStringLiteral("GPM"));
    EXPECT_EQ(heading->text(), QStringLiteral("Formulė"));
    EXPECT_TRUE(card->veFormulas->item(0, 0)->toolTip().isEmpty());
    // The unsaved edits are given up first, so the cancel has no pending change to deal with.
    card->ChangesPending = false;
    card->EditCancel();
    delete card;
}

TEST_F(CardsTest, ChangedCodeLeavesOneRecordUnderTheNewCode)
{
    auto* card = open<TDeduForm>();
    card->EditStart();
    card->eLookupCode->setText(QStringLiteral("PVM21B"));
    card->ChangesPending = true;
    card->EditSave();
    ASSERT_EQ(card->ldMode, ldLOOKUP);
    // Still one record: the edited one was stored under its new code, and no second record was
    // left under PVM21.
    EXPECT_EQ(wdedCount(), 1);
    EXPECT_EQ(storedCode("PVM21B").DebitAccount.raw(), QByteArray("2710"));

    // A copy must get a code of its own.
    card->CopyStart();
    ASSERT_EQ(card->ldMode, ldADD);
    EXPECT_EQ(card->eLookupCode->text(), QStringLiteral("PVM21B"));
    card->ChangesPending = true;
    card->EditSave();
    EXPECT_EQ(boxes_.texts(), QStringList({QStringLiteral("Kodas \"PVM21B\"  kartojasi.")}));
    EXPECT_EQ(card->ldMode, ldADD);
    card->eLookupCode->setText(QStringLiteral("PVM21C"));
    // The refusal left the card in ldADD with its values, so giving it a free code and saving
    // again is enough; the copy is not started anew.
    card->EditSave();
    EXPECT_EQ(wdedCount(), 2);
    delete card;
}

TEST_F(CardsTest, PickedAccountsFillOnlyTheEditTheySuit)
{
    auto* card = open<TDeduForm>();
    card->EditStart();
    // Active names the edit that asked for the account; the card uses it to decide where a pick
    // goes and which rule it must meet.
    card->Active = card->elLookupDbAcct;
    // The event lives on the stack and sendEvent does not take it over, so the same pick can be
    // sent twice: first refused for the debit edit, then accepted for the credit edit.
    TWindowMessage liability(WM_DBPICKED, dbACCT, posLiability_);
    QCoreApplication::sendEvent(card, &liability);
    EXPECT_EQ(card->elLookupDbAcct->text(), QStringLiteral("2710"));  // a liability is no debit account

    card->Active = card->elLookupCrAcct;
    QCoreApplication::sendEvent(card, &liability);
    EXPECT_EQ(card->elLookupCrAcct->text(), QStringLiteral("4493"));
    // The label beside the edit changes with the pick, so code and account name never show two
    // different accounts.
    EXPECT_EQ(card->sCrAccount->text(), QStringLiteral("Kitas PVM"));
    EXPECT_TRUE(card->ChangesPending);
    delete card;
}

TEST_F(CardsTest, LineInsertMovesTheRowsAndTheirReferences)
{
    auto* card = open<TDeduForm>();
    card->EditStart();
    card->veFormulas->setCurrentCell(1, 0);  // before row 2
    card->LineUp();
    const QStringList rows = card->FormulaRows();
    EXPECT_EQ(rows[0], QStringLiteral("A0*21%"));
    EXPECT_EQ(rows[1], QString());
    EXPECT_EQ(rows[3], QStringLiteral("A1+A3"));  // A2 moved to A3, A1 above stays
    EXPECT_TRUE(card->ChangesPending);
    // Deleting the same row undoes the insert: the line at index 3 returns to index 2 and its A3
    // becomes A2 again.
    card->veFormulas->setCurrentCell(1, 0);
    card->LineDelete();
    EXPECT_EQ(card->FormulaRows()[2], QStringLiteral("A1+A2"));
    delete card;
}

TEST_F(CardsTest, TemplateAccountChosenInThePopUpIsSavedWithoutLeavingIt)
{
    {
        TVexaBtrieve tran(dbTRAN);
        tran.Open();
        trans_record_type t{};
        t.Code.setRaw("PARD");
        // 'X' is neither 'D' nor 'K', so the grid shows a question mark for it instead of the
        // stored letter.
        t.Accounts[0].DrCr = 'X';
        vxtest::AcctFixture::insert(tran, t);
    }
    auto* card = open<TStdTransForm>();
    EXPECT_EQ(card->elCode->text(), QStringLiteral("PARD"));
    EXPECT_EQ(card->sgFormulas->item(0, 2)->text(), QStringLiteral("?"));
    EXPECT_EQ(card->sgFormulas->item(3, 0)->text(), QStringLiteral("A4"));
    card->EditStart();
    ASSERT_EQ(card->ldMode, ldEDIT);

    // Grid columns are line label, account, D/K letter and formula, from 0 to 3. Selecting a cell
    // in column 2 brings up the radio buttons, and button 1 writes 'K' into the cell.
    card->sgFormulasSelectCell(0, 2);
    ASSERT_TRUE(card->RadioGroup1->isVisibleTo(card));
    card->RadioButtons1->button(1)->click();
    EXPECT_EQ(card->sgFormulas->item(0, 2)->text(), QStringLiteral("K"));

    card->sgFormulas->item(0, 3)->setText(QStringLiteral("A0"));
    card->sgFormulasSelectCell(0, 1);
    ASSERT_TRUE(card->ButtonedEdit1->isVisibleTo(card));
    // The account is typed into the editor over the cell, and the save follows with that editor
    // still open. The save itself has to take the text over, or the line would be stored without
    // its account.
    card->ButtonedEdit1->setText(QStringLiteral("4492"));
    card->EditSave();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
    ASSERT_EQ(card->ldMode, ldLOOKUP);

    // Read back through a new table, to check the record as stored and not the card's grid.
    TVexaBtrieve tran(dbTRAN);
    tran.Open();
    tran.SetKeyNumber(keys::TRAN::Code);
    ASSERT_TRUE(tran.FirstRecord());
    const auto& t = *static_cast<const trans_record_type*>(tran.Data());
    EXPECT_EQ(t.Accounts[0].Account.raw(), QByteArray("4492"));
    EXPECT_EQ(t.Accounts[0].DrCr, 'K');
    EXPECT_EQ(t.Accounts[0].Formula.raw(), QByteArray("A0"));
    delete card;
}

// Each search edit lists the codes on its own key, its column first; a pick shows the code,
// Cancel keeps the one shown.
TEST_F(CardsTest, TheTaxCodeSearchListOnEachKey)
{
    {
        TVexaBtrieve wded(dbWDED);
        wded.Open();
        // A second code is needed for an order to show. It follows PVM21 on all three keys: by
        // code, by group, and by name, where PVM21 has an empty name and so sorts first.
        deduction_record_type d{};
        d.Code.setRaw("PVM9");
        d.GroupCode.setRaw("PVM2");
        d.Name.setText(QStringLiteral("Lengvatinis"));
        d.Account.setRaw("4493");
        d.Formulas[0].setRaw("A0*9%");
        vxtest::AcctFixture::insert(wded, d);
    }
    auto* card = open<TDeduForm>();
    card->resize(560, 560);
    card->show();
    ASSERT_EQ(card->eLookupCode->text(), QStringLiteral("PVM21"));
    // Each case names the edit, the text typed into it and the whole list expected. The text does
    // not filter: "PVM2" in the group edit still lists the row of group PVM1.
    const struct {
        TLookupEdit* edit;
        const char* start;
        QStringList rows;
    } cases[] = {
        {card->eLookupCode, "P",
         {"Kodas | Grupė | Pavadinimas | Sąskaita | Formulė", "PVM21 | PVM1 |  | 4492 | A0*21%",
          "PVM9 | PVM2 | Lengvatinis | 4493 | A0*9%"}},
        {card->eLookupGroup, "PVM2",
         {"Grupė | Kodas | Pavadinimas | Sąskaita | Formulė", "PVM1 | PVM21 |  | 4492 | A0*21%",
          "PVM2 | PVM9 | Lengvatinis | 4493 | A0*9%"}},
        {card->eLookupName, "L",
         {"Pavadinimas | Kodas | Grupė | Sąskaita | Formulė", " | PVM21 | PVM1 | 4492 | A0*21%",
          "Lengvatinis | PVM9 | PVM2 | 4493 | A0*9%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(c.edit->RightButton()->isVisible());
        c.edit->setText(QString::fromUtf8(c.start));
        c.edit->RightButton()->trigger();
        ASSERT_NE(card->LookupDedu, nullptr);
        EXPECT_EQ(shown(card->LookupDedu), c.rows);
        // While the list is open the Save button serves as the button that chooses a row, and its
        // hint says so.
        EXPECT_EQ(card->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
        // The typed text is only a search, so cancelling must bring back the code of the record
        // shown before; LookupDedu returning to null is how the card tells that no list is open.
        card->LookupDeduCancelClick();
        EXPECT_EQ(card->LookupDedu, nullptr);
        EXPECT_EQ(card->eLookupCode->text(), QStringLiteral("PVM21"));
    }
    card->eLookupGroup->setText(QStringLiteral("PVM2"));
    card->eLookupGroup->RightButton()->trigger();
    ASSERT_NE(card->LookupDedu, nullptr);
    // Row 1 counts data rows without the header; on the group key that is PVM2, so PVM9.
    card->LookupDedu->selectRow(1);
    card->LookupDeduDblClick();
    EXPECT_EQ(card->LookupDedu, nullptr);
    EXPECT_EQ(card->eLookupCode->text(), QStringLiteral("PVM9"));
    // The pick loads the whole record, with the account name and the formulas, and not just the
    // code.
    EXPECT_EQ(card->sCrAccount->text(), QStringLiteral("Kitas PVM"));
    EXPECT_EQ(card->FormulaRows()[0], QStringLiteral("A0*9%"));
    delete card;
}

// By code or by name, a row showing the first line's account, letter and formula.
TEST_F(CardsTest, TheStandardTransactionSearchListByCodeAndByName)
{
    {
        TVexaBtrieve tran(dbTRAN);
        tran.Open();
        trans_record_type t{};
        t.Code.setRaw("PARD");
        t.Name.setText(QStringLiteral("Pardavimas"));
        t.Accounts[0].Account.setRaw("2710");
        t.Accounts[0].DrCr = 'D';
        t.Accounts[0].Formula.setRaw("A0");
        vxtest::AcctFixture::insert(tran, t);
        // This record gets no D/K letter and no formula. Its zero letter is listed as a question
        // mark, its formula as an empty cell.
        trans_record_type u{};
        u.Code.setRaw("ALGA");
        u.Name.setText(QStringLiteral("Užmokestis"));
        u.Accounts[0].Account.setRaw("4492");
        vxtest::AcctFixture::insert(tran, u);
    }
    auto* card = open<TStdTransForm>();
    card->resize(460, 460);
    card->show();
    // The card opens on the first record by code, ALGA, though PARD was inserted before it.
    ASSERT_EQ(card->elCode->text(), QStringLiteral("ALGA"));
    // An emptied edit may open the list as well, and the cancel puts ALGA back into it.
    card->elCode->setText(QString());
    card->elCode->RightButton()->trigger();
    ASSERT_NE(card->LookupTrans, nullptr);
    EXPECT_EQ(shown(card->LookupTrans),
              (QStringList{"Kodas | Pavadinimas | Sąskaita | D/K | Formulė", "ALGA | Užmokestis | 4492 | ? | ",
                           "PARD | Pardavimas | 2710 | D | A0"}));
    card->LookupTransCancelClick();
    EXPECT_EQ(card->elCode->text(), QStringLiteral("ALGA"));

    card->elName->setText(QStringLiteral("P"));
    card->elName->RightButton()->trigger();
    ASSERT_NE(card->LookupTrans, nullptr);
    EXPECT_EQ(shown(card->LookupTrans),
              (QStringList{"Pavadinimas | Kodas | Sąskaita | D/K | Formulė", "Pardavimas | PARD | 2710 | D | A0",
                           "Užmokestis | ALGA | 4492 | ? | "}));
    // The two orders differ: by name row 0 is PARD, by code it would be ALGA. Getting PARD shows
    // that the row picked is the row displayed.
    card->LookupTrans->selectRow(0);
    card->LookupTransDblClick();
    EXPECT_EQ(card->LookupTrans, nullptr);
    EXPECT_EQ(card->elCode->text(), QStringLiteral("PARD"));
    EXPECT_EQ(card->sgFormulas->item(0, 1)->text(), QStringLiteral("2710"));
    delete card;
}

// A formula typed into a cell opened by one click: Save lights with the first key, and a
// Save clicked while the cell is still open stores the typed text (the button takes no focus,
// so the cell is not closed by it).
// The first formula line's editor shows the form its classifier group asks for, so that a
// rate is not typed as a bare number; a group of no rate and the other lines show none.
TEST_F(CardsTest, TheFirstFormulaLineShowsTheFormItsGroupAsks)
{
    // PVM1 appears with row 0 and row 1 to show that the hint depends on both the group and the
    // line.
    const struct {
        const char* group;
        int row;
        const char* form;
    } cases[] = {{"PVM1", 0, "A0*21%"}, {"PVM2", 0, "A0*9%"}, {"PVM5", 0, ""}, {"", 0, ""}, {"PVM1", 1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.row));
        auto* card = open<TDeduForm>();
        card->show();
        card->EditStart();
        card->eLookupGroup->setText(QString::fromLatin1(c.group));
        QTableWidget* grid = card->veFormulas;
        grid->setCurrentCell(c.row, 0);
        // editItem opens the editor as a click would, and the editor becomes a child of the grid's
        // viewport.
        grid->editItem(grid->item(c.row, 0));
        QLineEdit* editor = nullptr;  // the one over the row's cell
        // The viewport may hold more than one line edit, so the one wanted is found by being
        // visible and lying over the cell. Taking simply the first child could read the
        // placeholder of another row.
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->geometry().intersects(grid->visualItemRect(grid->item(c.row, 0))))
                editor = e;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->placeholderText(), QString::fromLatin1(c.form));
        // The group text was changed on a card opened for edit; the flag is cleared so that the
        // card goes away without an unsaved change.
        card->ChangesPending = false;
        delete card;
    }
}

TEST_F(CardsTest, RegressAFormulaTypedAfterOneClickLightsSaveAndIsSaved)
{
    // The same "A0*2" is tried on both rows: line A2 may hold it, while line A1 belongs to a PVM1
    // code and must keep the rate 21. The first case leaves its A2 in the database, so the second
    // card opens with it.
    const struct {
        int row;
        const char* refusal;  // none: saved
    } cases[] = {
        {1, nullptr},  // a row of its own: the click opens the cell
        {0, "Formulės A1 \"A0*2\" tarifas nelygus 21,0. A1 eilutėje įrašykite formulę A0*21%."},  // the row the cursor stands on: the key opens it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto* card = open<TDeduForm>();
        card->show();
        // The keys below go to the widget with the focus, which needs a window that is really on
        // the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card, 60000));
        card->EditStart();
        ASSERT_EQ(card->ldMode, ldEDIT);
        QTableWidget* grid = card->veFormulas;
        // visualItemRect is given in viewport coordinates, so the click must be sent to the
        // viewport and not to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(c.row, 0)).center());
        QApplication::processEvents();
        // Opening the cell editor moves the focus, and on row 0 it is the first key that opens it.
        // The focus widget is therefore asked for again before each key, with the events processed
        // in between.
        for (QChar ch : QStringLiteral("A0*2")) {  // each key to whatever holds the focus, as typed
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            QApplication::processEvents();
        }
        ASSERT_NE(card->Button(bbiSAVE), nullptr);
        // Checked before the editor is closed: typing alone must enable Save, without waiting for
        // the text to reach the grid item.
        EXPECT_TRUE(card->Button(bbiSAVE)->isEnabled());
        EXPECT_TRUE(card->ChangesPending);
        QTest::mouseClick(card->Button(bbiSAVE), Qt::LeftButton);
        QApplication::processEvents();
        // The text has reached the cell whether the save passed or was refused, so a refusal does
        // not lose what was typed.
        EXPECT_EQ(grid->item(c.row, 0)->text(), QStringLiteral("A0*2"));
        if (c.refusal) {
            EXPECT_EQ(boxes_.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(card->ldMode, ldEDIT);
        } else {
            EXPECT_TRUE(boxes_.texts().isEmpty()) << qPrintable(boxes_.texts().join('|'));
            EXPECT_EQ(card->ldMode, ldLOOKUP);
            EXPECT_EQ(storedCode("PVM21").Formulas[c.row].raw(), QByteArray("A0*2"));
        }
        // The recorder belongs to the fixture and lasts over both cases; cleared here, it holds
        // only the next case's messages.
        boxes_.clear();
        delete card;
    }
}
