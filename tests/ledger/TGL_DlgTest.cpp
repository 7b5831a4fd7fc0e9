// The journal-entry form driven offscreen over a fixture company: what it shows, the grid
// typing, the calculator, the account picker, the journal browser, saving and deleting.
#include "ledger/TGL_Dlg.h"

#include "data/DUtils.h"
#include "data/MP_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "ledger/Accounts.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerFixture.h"
#include "ledger/MsgDlg.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/mmDropDownPanel.h"
#include "support/BtrieveFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/LookupText.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "support/PackedField.h"

#include <QApplication>
#include <functional>
#include <vector>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QHeaderView>
#include "support/PostedWork.h"
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using vxtest::LedgerCompany;

// Each test gets its own company, message box recorder and shown form. The destructor deletes the
// form first, while the window that owns it and the company it reads are still there. Deleting a
// child also takes it off its parent's list, so main does not delete it again.
class TGLFormTest : public ::testing::Test {
protected:
    TGLFormTest()
    {
        main.resize(800, 600);
        form = new TGLForm(&main);
        form->show();
    }
    ~TGLFormTest() override { delete form; }

    // Walks the chart of accounts from its first record and compares raw codes, so the account
    // file's current record moves as a side effect. The result is the record position that a
    // WM_DBPICKED message carries, or 0 when no account has the code.
    int32_t accountPosition(const char* code)
    {
        TVexaBtrieve* f = company.file(dbACCT);
        for (bool ok = f->FirstRecord(); ok; ok = f->NextRecord())
            if (static_cast<account_record_type*>(f->Data())->Code.raw() == code)
                return f->Position();
        return 0;
    }
    // Types into a grid cell through its editor, key by key.
    void type(int col, int row, const QString& text)
    {
        // The ASSERT checks in this helper end only the helper, not the calling test, so a cell
        // that refuses the keyboard shows up as a failure here and the test then runs on.
        form->sgTrans->setFocus();
        form->sgTrans->setCurrentCell(row, col);
        // Making a cell current can land on another column, as the name column does in the first
        // test below, so the column is checked before anything is typed.
        ASSERT_EQ(form->sgTrans->currentColumn(), col);
        form->sgTrans->editItem(form->sgTrans->item(row, col));
        auto* editor = form->sgTrans->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Closing the editor this way does not commit its text. Whatever the tests later read from
        // the cell was put there by the keystrokes themselves.
        form->sgTrans->closePersistentEditor(form->sgTrans->item(row, col));
        // Qt destroys a closed editor only later, from the event loop. Deleting it now keeps the
        // findChild of the next call from returning this old editor instead of the new one.
        delete editor;
    }

    // Members are destroyed from the last to the first, so the company outlives both the recorder
    // and the window. Keep it declared first.
    LedgerCompany company;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    TGLForm* form = nullptr;
};

TEST_F(TGLFormTest, NewEntryTypedSavedAndShown)
{
    // The journal's last number in its first year is 4, so the entry started next is offered
    // number 5.
    company.addJournal({"BENDR", 'B', {4}});
    form->AddStart();
    EXPECT_EQ(form->ldMode, ldADD);
    EXPECT_EQ(form->eJournal->text(), QStringLiteral("BENDR"));
    EXPECT_EQ(form->lNumber->text(), QStringLiteral("5"));
    EXPECT_FALSE(form->sgTransSelectCell(TGLForm::colDebit, 0));  // row 0 amounts need an account
    EXPECT_FALSE(form->sgTransSelectCell(TGLForm::colName, 1));
    form->sgTrans->setCurrentCell(1, TGLForm::colAccount);
    // The name column is never a resting place here: the move goes on in the direction it came
    // from, so from the account it ends on the debit, and from the debit on the account.
    form->sgTrans->setCurrentCell(1, TGLForm::colName);  // what Tab does
    EXPECT_EQ(form->sgTrans->currentColumn(), TGLForm::colDebit);
    form->sgTrans->setCurrentCell(1, TGLForm::colName);  // Shift+Tab
    EXPECT_EQ(form->sgTrans->currentColumn(), TGLForm::colAccount);
    // An amount cell that cannot be entered yet has the button colour as its background. Row 0
    // still has no account at this point.
    EXPECT_EQ(form->sgTrans->item(0, TGLForm::colDebit)->background().color(),
              QApplication::palette().color(QPalette::Button));
    type(TGLForm::colAccount, 0, QStringLiteral("2710"));
    EXPECT_EQ(form->Cell(TGLForm::colName, 0), QStringLiteral("Sąskaita 2710"));
    // A typed dot becomes the decimal comma.
    type(TGLForm::colDebit, 0, QStringLiteral("12.5"));
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QStringLiteral("12,5"));
    // Letters are dropped and so is a third decimal: 1, 2, the comma, 3 and 4 stay, while a, b and
    // 5 go, which leaves 12,34.
    type(TGLForm::colDebit, 0, QStringLiteral("1a2b,345"));
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QStringLiteral("12,34"));
    // The minus sign is dropped as well, so only the 5 remains.
    type(TGLForm::colDebit, 0, QStringLiteral("5-"));
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QStringLiteral("5"));
    type(TGLForm::colDebit, 0, QStringLiteral("100"));
    type(TGLForm::colAccount, 1, QStringLiteral("5000"));
    // With 100 on the debit side and 30 on the credit side, the form proposes the missing 70,00 in
    // the next row.
    type(TGLForm::colCredit, 1, QStringLiteral("30"));
    // The balancing proposal and the totals follow every keystroke.
    EXPECT_EQ(form->Cell(TGLForm::colCredit, 2), QStringLiteral("70,00"));
    // The proposed row has no account yet and is not counted, so the credit total stays at 30,00.
    // Once 6000 is typed there the same 70,00 counts and the total becomes 100,00.
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 2), QString());
    EXPECT_EQ(form->lTotalDebit->text(), QStringLiteral("100,00"));
    EXPECT_EQ(form->lTotalCredit->text(), QStringLiteral("30,00"));
    type(TGLForm::colAccount, 2, QStringLiteral("6000"));
    EXPECT_EQ(form->Cell(TGLForm::colCredit, 2), QStringLiteral("70,00"));
    EXPECT_EQ(form->lTotalCredit->text(), QStringLiteral("100,00"));
    // A credit typed over a debit empties the debit.
    type(TGLForm::colCredit, 0, QStringLiteral("1"));
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QString());
    // Typing the debit again empties the credit of 1 in turn, which brings row 0 back to 100 and
    // the entry back into balance for the save.
    type(TGLForm::colDebit, 0, QStringLiteral("100"));
    EXPECT_EQ(form->Cell(TGLForm::colCredit, 0), QString());

    // The save must raise no message, leave add mode and store the three lines. It also moves the
    // journal's last number for the first year from 4 to 5.
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(form->lNumber->text(), QStringLiteral("5"));
    EXPECT_EQ(form->eHeaderNo->text(), QString::number(form->CurGlTh().HeaderNo));
    EXPECT_EQ(company.lines().size(), 3u);
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 5);
}

// The line grid names its columns, so that the debit one is seen, not guessed.
TEST_F(TGLFormTest, TheLineGridNamesItsColumns)
{
    QStringList headings;
    // A column without a header item of its own gives a null pointer. It is read as an empty
    // heading, so the comparison below fails with a readable list instead of a crash.
    for (int c = 0; c < TGLForm::ColumnCount; ++c)
        headings << (form->sgTrans->horizontalHeaderItem(c) ? form->sgTrans->horizontalHeaderItem(c)->text() : QString());
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Sąskaita"), QStringLiteral("Pavadinimas"), QStringLiteral("Debetas"),
                                     QStringLiteral("Kreditas")}));
    // The header items exist even when the header is hidden, so the texts alone would not prove
    // that the user sees them.
    EXPECT_FALSE(form->sgTrans->horizontalHeader()->isHidden());
}

TEST_F(TGLFormTest, ValidationErrorFocusesItsCell)
{
    // Both sides come to 100, so the entry is in balance and the summary account 27 in row 1 is
    // what the save refuses. The current cell moves to that account, the form stays in add mode
    // and no header is stored.
    form->AddStart();
    form->eJournal->setText(QStringLiteral("BENDR"));
    // sgTransSetEditText hands the form a cell's text directly, without opening an editor. Tests
    // that are not about typing fill the grid this way.
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
    form->sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("100"));
    form->sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("27"));
    form->sgTransSetEditText(TGLForm::colCredit, 1, QStringLiteral("100"));
    form->EditSave();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sąskaita \"27\" ne Detalinė.")});
    EXPECT_EQ(form->ldMode, ldADD);
    EXPECT_EQ(form->ldError, 1093);
    EXPECT_EQ(form->sgTrans->currentRow(), 1);
    EXPECT_EQ(form->sgTrans->currentColumn(), TGLForm::colAccount);
    EXPECT_TRUE(company.headers().empty());
}

TEST_F(TGLFormTest, CalculatorWritesItsResultIntoTheAmountCell)
{
    form->AddStart();
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
    form->sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("12,5"));
    form->sgTrans->setFocus();
    form->sgTrans->setCurrentCell(0, TGLForm::colDebit);
    // The key click that opens the calculator does not return until its modal window closes. The
    // closing key is therefore queued beforehand, and the zero timer fires inside the calculator's
    // own event loop.
    QTimer::singleShot(0, [] {
        QWidget* calc = QApplication::activeModalWidget();
        ASSERT_NE(calc, nullptr);
        QTest::keyClick(calc, Qt::Key_F10);
    });
    QTest::keyClick(form->sgTrans, Qt::Key_F2, Qt::ShiftModifier);
    // The cell held 12,5 before. The second decimal shows that the calculator wrote its result
    // back rather than leaving the old text in place.
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 0), QStringLiteral("12,50"));
    EXPECT_TRUE(form->ChangesPending);
}

TEST_F(TGLFormTest, PickerTakesDetailAccountsOnly)
{
    form->AddStart();
    form->sgTrans->setFocus();
    form->sgTrans->setCurrentCell(1, TGLForm::colAccount);
    ASSERT_TRUE(form->sbAccount->isEnabled());
    // A picked record reaches the form as a message with the file number and the record position.
    // Account 27 is a summary account, so the cell must stay empty.
    TWindowMessage summary(WM_DBPICKED, dbACCT, accountPosition("27"));
    QCoreApplication::sendEvent(form, &summary);
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QString());
    // The position is that of a valid detail account and only the file number is wrong, so the
    // refusal can rest on nothing but the file.
    TWindowMessage otherFile(WM_DBPICKED, dbCUST, accountPosition("2710"));
    QCoreApplication::sendEvent(form, &otherFile);
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QString());
    TWindowMessage detail(WM_DBPICKED, dbACCT, accountPosition("2710"));
    QCoreApplication::sendEvent(form, &detail);
    // The accepted pick fills the account and, from the same record, the name beside it.
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QStringLiteral("2710"));
    EXPECT_EQ(form->Cell(TGLForm::colName, 1), QStringLiteral("Sąskaita 2710"));
    EXPECT_TRUE(form->sbAccount->isEnabled());
}

TEST_F(TGLFormTest, AccountButtonOpensTheChartOnTheCell)
{
    form->AddStart();
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("27"));
    form->sgTrans->setFocus();
    form->sgTrans->setCurrentCell(0, TGLForm::colAccount);
    form->sbAccount->click();
    // The chart opens as a direct child of the main window, not of the form, which is why it is
    // looked for there.
    const auto charts = main.findChildren<TAcctForm*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(charts.size(), 1);
    // The chart belongs to main and would otherwise outlive the form, which the fixture deletes
    // before main goes.
    qDeleteAll(charts);
}

TEST_F(TGLFormTest, JournalBrowserLeavesOutSystemJournals)
{
    // Of the three journals the one of kind S is left out, so the list holds AAA in row 0 and ZZZ
    // in row 1.
    company.addJournal({"AAA", 'B', {3}});
    company.addJournal({"SYS", 'S', {9}});
    company.addJournal({"ZZZ", 'K', {7, 2}});
    form->AddStart();
    form->sbDbJournalClick();
    ASSERT_TRUE(form->Lookup);
    QApplication::processEvents();
    ASSERT_EQ(form->Lookup->RecList().size(), 2u);
    form->Lookup->selectRow(1);
    ASSERT_TRUE(form->Lookup->OnDblClick);
    // Calling the handler stands for a double-click on the selected row.
    form->Lookup->OnDblClick(form->Lookup);
    EXPECT_EQ(form->eJournal->text(), QStringLiteral("ZZZ"));
    // The last number of ZZZ in the first year is 7, so picking it renumbers the entry to 8. The 2
    // of the second year plays no part. The kind button follows the picked journal too.
    EXPECT_EQ(form->lNumber->text(), QStringLiteral("8"));
    EXPECT_TRUE(form->rgKind[2]->isChecked());
}

// The kind letter's and the years' columns keep their short headings; each heading's hint
// says what its column holds.
TEST_F(TGLFormTest, TheJournalListsHeadingsSayWhatTheirColumnsHold)
{
    company.addJournal({"ZZZ", 'K', {7, 2}});
    form->AddStart();
    form->eJournal->RightButton()->trigger();
    ASSERT_TRUE(form->Lookup);
    // Where a heading has a hint, the helper gives the heading and the hint joined by a bar. The
    // journal column has no hint, so its heading stands alone.
    EXPECT_EQ(vxtest::lookupHeadings(form->Lookup),
              (QStringList{QStringLiteral("Žurnalas"),
                           QStringLiteral("@ | Žurnalo rūšis: B – bendrasis, K – koregavimų, S – sisteminis"),
                           QStringLiteral("2024 | Paskutinio 2024 m. įrašo numeris žurnale"),
                           QStringLiteral("2025 | Paskutinio 2025 m. įrašo numeris žurnale")}));
    // Column 2 is the one for 2024 and shows the first of the two last numbers, 7.
    EXPECT_EQ(vxtest::chosenCell(form->Lookup, 2), QStringLiteral("7"));
}

// A typed code of no journal yet is told at once to make that journal with the save; a
// code of a journal takes the words away.
TEST_F(TGLFormTest, ACodeOfNoJournalYetSaysTheSaveMakesIt)
{
    company.addJournal({"BENDR", 'B', {4}});
    form->AddStart();
    form->eJournal->setFocus();
    form->eJournal->selectAll();
    // The code is typed key by key because the note has to follow the typing itself, with no need
    // to leave the field.
    QTest::keyClicks(form->eJournal, QStringLiteral("NAUJ"));
    EXPECT_EQ(form->Note(), QStringLiteral("Žurnalo „NAUJ“ dar nėra: išsaugojus įrašą jis bus sukurtas (rūšį "
                                           "pasirinkite žemiau)."));
    form->eJournal->selectAll();
    // Every shorter beginning of BENDR is a code of no journal, so the note may go only when the
    // last letter completes a known code.
    QTest::keyClicks(form->eJournal, QStringLiteral("BENDR"));
    EXPECT_TRUE(form->Note().isEmpty());
}

// The journal field's list kept the keyboard: text typed into the entry's text after a click
// there showed only after Esc, and a second click on the field's arrow left the list open.
TEST_F(TGLFormTest, RegressTheJournalListLetsGoOfTheKeyboardAndASecondClickClosesIt)
{
    company.addJournal({"BENDR", 'B', {4}});
    form->show();
    // Keyboard focus exists only in an active window, so without this the hasFocus checks below
    // would fail whatever the form does.
    QApplication::setActiveWindow(form);
    form->Button(bbiADD)->click();
    form->eJournal->RightButton()->trigger();
    ASSERT_TRUE(form->Lookup && form->Lookup->isVisible());
    ASSERT_TRUE(form->Lookup->hasFocus());
    // A text area takes its mouse events on the viewport, so the click is aimed there and not at
    // the widget around it.
    QTest::mouseClick(form->mDescription->viewport(), Qt::LeftButton);
    // Closing the list is partly posted work, so it is run before the check. The list pointer may
    // be null afterwards, which is why each check tests the pointer before asking for visibility.
    vxtest::handlePostedWork();
    EXPECT_FALSE(form->Lookup && form->Lookup->isVisible());
    EXPECT_TRUE(form->mDescription->hasFocus());
    QTest::keyClicks(form->mDescription, QStringLiteral("Pirkimas"));
    EXPECT_EQ(form->mDescription->toPlainText(), QStringLiteral("Pirkimas"));
    // Closing the list must not cancel the entry: the form is still adding.
    EXPECT_EQ(form->ldMode, ldADD);

    form->eJournal->RightButton()->trigger();
    ASSERT_TRUE(form->Lookup && form->Lookup->isVisible());
    form->eJournal->RightButton()->trigger();  // the second click on the arrow
    vxtest::handlePostedWork();
    EXPECT_FALSE(form->Lookup && form->Lookup->isVisible());
    EXPECT_EQ(form->ldMode, ldADD);
    // The text typed before the list was opened again must have survived its closing.
    EXPECT_EQ(form->mDescription->toPlainText(), QStringLiteral("Pirkimas"));
    // With the flag cleared there are no unsaved changes for the cancel to ask about.
    form->ChangesPending = false;
    form->EditCancel();
}

// The note of a journal to be made stayed on after the save that made it.
TEST_F(TGLFormTest, RegressTheNoteOfANewJournalGoesWithTheSaveThatMakesIt)
{
    company.addJournal({"BENDR", 'B', {4}});
    form->AddStart();
    form->eJournal->setFocus();
    form->eJournal->selectAll();
    QTest::keyClicks(form->eJournal, QStringLiteral("BZ"));
    // The note must be there before the save, or its absence afterwards would prove nothing.
    ASSERT_EQ(form->Note(), TGLForm::NewJournalNotice(QStringLiteral("BZ")));
    type(TGLForm::colAccount, 0, QStringLiteral("2710"));
    type(TGLForm::colDebit, 0, QStringLiteral("100"));
    type(TGLForm::colAccount, 1, QStringLiteral("5000"));
    type(TGLForm::colCredit, 1, QStringLiteral("100"));
    form->Button(bbiSAVE)->click();
    ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    // The journal read back shows that the save made it. The note has to go for that reason and
    // not because the entry was dropped.
    EXPECT_EQ(company.journal("BZ").Code.text(), QStringLiteral("BZ"));
    EXPECT_TRUE(form->Note().isEmpty()) << form->Note().toStdString();
    EXPECT_FALSE(form->StatusBar1->isVisible());
    // A new entry in that journal says nothing either: the journal is there now.
    form->Button(bbiADD)->click();
    form->eJournal->setFocus();
    form->eJournal->selectAll();
    QTest::keyClicks(form->eJournal, QStringLiteral("BZ"));
    EXPECT_TRUE(form->Note().isEmpty()) << form->Note().toStdString();
    form->ChangesPending = false;
    form->EditCancel();
}

// The longest note of the form (a new journal of a ten-letter code) stands whole beside the
// buttons, clear of the buttons and the fields.
TEST_F(TGLFormTest, TheLongestNoteStandsWholeBesideTheButtons)
{
    form->AddStart();
    form->eJournal->setFocus();
    form->eJournal->selectAll();
    // W is among the widest letters, so ten of them give the longest text for the note to fit in.
    QTest::keyClicks(form->eJournal, QStringLiteral("WWWWWWWWWW"));
    QApplication::processEvents();
    const QString note = form->Note();
    ASSERT_EQ(note, TGLForm::NewJournalNotice(QStringLiteral("WWWWWWWWWW")));
    auto* label = form->StatusBar1->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The label breaks the note with line feeds. Joined again with blanks, its lines must give the
    // whole note, so nothing was cut or shortened.
    EXPECT_EQ(label->text().split(u'\n').join(u' '), note) << label->text().toStdString();
    // The label lies inside the status bar, so its position is mapped to the form before it is
    // compared with the form's other children.
    const QRect noteArea(label->mapTo(form, QPoint(0, 0)), label->size());
    const QFontMetrics metrics = label->fontMetrics();
    // The label needs room for each of its lines: with two line feeds in the text, for example, it
    // must be at least three line spacings high.
    EXPECT_GE(noteArea.height(), int(label->text().count(u'\n') + 1) * metrics.lineSpacing());
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Only visible direct children of the form are compared, because their positions are
        // already in the form's coordinates. The label and the widgets that contain it overlap by
        // nature and are passed over, as are separate windows.
        if (!w->isVisibleTo(form) || w == label || w->isAncestorOf(label) || label->isAncestorOf(w) ||
            w->isWindow() || qobject_cast<QWidget*>(w->parent()) != form)
            continue;
        EXPECT_FALSE(QRect(w->pos(), w->size()).intersects(noteArea)) << w->objectName().toStdString();
    }
    EXPECT_TRUE(form->rect().contains(noteArea));
}

// A code of its field's full length (journal, property), of the widest letters, stands whole: none of it
// scrolled out of sight or under the field's button, and the field overlaps none of its neighbours.
TEST_F(TGLFormTest, AFullLengthCodeStandsWholeInTheJournalAndPropertyFields)
{
    form->AddStart();
    for (TLookupEdit* edit : {form->eJournal, form->eProprty}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QString codes[] = {QStringLiteral("WWWWWWWWWW"), QStringLiteral("MMMMMMMMMM"),
                                 QStringLiteral("ŠŠŠŠŠŠŠŠŠŠ"), QStringLiteral("ŽŪŲĄČĘĖĮŠW")};
        for (const QString& code : codes) {
            SCOPED_TRACE(code.toStdString());
            edit->setFocus();
            edit->selectAll();
            // Key by key, Lithuanian letters too (which the key table of the test library lacks).
            for (const QChar letter : code) {
                // The event carries the letter as its text and no real key code, which is enough
                // for a line edit to insert it.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
                QApplication::sendEvent(edit, &press);
            }
            QApplication::processEvents();
            ASSERT_EQ(edit->text(), code);
            // The caret at the end scrolls the text only when it does not fit; the field scrolls
            // when it paints.
            edit->end(false);
            edit->repaint();
            // The caret is measured at the end of the text and then at its start, each time after
            // a repaint, in the field's own coordinates.
            const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            edit->home(false);
            edit->repaint();
            const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            // If the text fits, the two caret positions lie as far apart as the text is wide, give
            // or take a pixel of rounding. If the field had to scroll, the distance would shrink
            // to the visible width: a text of 120 in a space of 100 would give about 100.
            EXPECT_NEAR(end - start, edit->fontMetrics().horizontalAdvance(code), 1);
            int buttons = 0;
            for (const QToolButton* b : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
                if (!b->isVisibleTo(edit))
                    continue;
                ++buttons;
                // The text must end left of the button, since a button drawn over the field would
                // hide letters that the width check counts as shown.
                EXPECT_LT(end, b->x());
            }
            // Exactly one visible button has to be found. With none, the loop would have compared
            // nothing and still passed.
            EXPECT_EQ(buttons, 1);
        }
        QWidget* box = edit->parentWidget();
        // The field must lie wholly inside its parent and touch none of its visible siblings, so
        // it cannot gain room for the code by growing over them.
        EXPECT_TRUE(box->rect().contains(edit->geometry()));
        for (const QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == edit || !w->isVisibleTo(box))
                continue;
            EXPECT_FALSE(w->geometry().intersects(edit->geometry())) << w->objectName().toStdString();
        }
    }
}

// The journal list of an entry being written opens only when asked (F5 or the field's button),
// never by entering the field; while open it stands above the lines, which stay in view, and
// the status line tells how a new journal is made. Esc gives the field back.
TEST_F(TGLFormTest, TheJournalListOpensOnRequestAboveTheLinesItLeavesInView)
{
    // The form is made small on purpose, since the list and the lines compete for height here.
    form->resize(760, 560);
    form->AddStart();
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
    form->sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("100"));
    const QString hint = QStringLiteral("Naujas kodas – naujas žurnalas");
    struct Ask {
        const char* name;
        std::function<void(TGLForm&)> open;
    };
    const std::vector<Ask> asks{
        {"F5", [](TGLForm& f) { QTest::keyClick(f.eJournal, Qt::Key_F5); }},
        {"button", [](TGLForm& f) { f.eJournal->RightButton()->trigger(); }},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.name);
        form->activateWindow();
        // The focus arrives as if by Tab, and the events are handled before the check, so an
        // opening that was merely posted would be caught as well.
        form->eJournal->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_FALSE(form->Lookup) << "entering the field opened the list";
        ask.open(*form);
        ASSERT_TRUE(form->Lookup);
        QApplication::processEvents();
        EXPECT_TRUE(form->Lookup->isVisible());
        EXPECT_TRUE(form->sgTrans->isVisible());
        const QRect list = form->Lookup->geometry();
        const QRect grid = form->sgTrans->geometry();
        EXPECT_FALSE(list.intersects(grid));
        // Not overlapping the list is not enough, as a grid squeezed to nothing would pass that
        // too. More than three row heights must remain.
        EXPECT_GT(grid.height(), 3 * form->sgTrans->rowHeight(0)) << "the lines squeezed out of view";
        EXPECT_EQ(form->Note(), hint);
        QTest::keyClick(form->Lookup, Qt::Key_Escape);
        QApplication::processEvents();
        // Esc closes the list alone: the hint goes, while the entry stays in add mode with its
        // lines as typed.
        EXPECT_FALSE(form->Lookup);
        EXPECT_NE(form->Note(), hint);
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(form->Cell(TGLForm::colAccount, 0), QStringLiteral("2710"));
    }
}

TEST_F(TGLFormTest, LeavingTheJournalBrowserKeepsTheTypedEntry)
{
    company.addJournal({"BENDR", 'B', {4}});
    struct Way {
        const char* name;
        std::function<void(TGLForm&)> leave;
    };
    const std::vector<Way> ways{
        {"Esc", [](TGLForm& f) { QTest::keyClick(f.Lookup, Qt::Key_Escape); }},
        {"Cancel button", [](TGLForm& f) { f.Button(bbiCANCEL)->click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        form->AddStart();
        // The journal is left empty so that the entry is incomplete while the browser is open.
        // Leaving the browser without a pick must neither complain about that nor lose the lines.
        form->eJournal->clear();
        form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
        form->sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("100"));
        form->sgTransSetEditText(TGLForm::colAccount, 1, QStringLiteral("5000"));
        form->eJournal->RightButton()->trigger();
        ASSERT_TRUE(form->Lookup);
        QApplication::processEvents();
        // The list must hold the keyboard first, otherwise the Esc sent to it would not show what
        // a user's Esc does.
        ASSERT_TRUE(form->Lookup->hasFocus());
        way.leave(*form);
        QApplication::processEvents();
        EXPECT_FALSE(form->Lookup);
        EXPECT_TRUE(form->sgTrans->isVisible());
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(form->Cell(TGLForm::colAccount, 0), QStringLiteral("2710"));
        EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QStringLiteral("5000"));
        EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
        // With the list gone, the Cancel button must have its ordinary hint back.
        EXPECT_EQ(form->Button(bbiCANCEL)->toolTip(), TLookupForm::ButtonHint(bbiCANCEL));

        // Leaving the entry itself asks first; "Grįžti" keeps it.
        boxes.queueAnswer(vx::mrCancel);
        form->sgTrans->setFocus();
        // With the list closed, the same key now applies to the entry. The one question that comes
        // up is answered with Cancel, so the form stays in add mode with its lines.
        QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(boxes.texts(), QStringList{form->windowTitle() + QStringLiteral(": Pakeitimai bus neišsaugoti")});
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QStringLiteral("5000"));
        // Answered with Yes, the question lets the entry go and the form returns to lookup mode.
        boxes.queueAnswer(vx::mrYes);
        form->Button(bbiCANCEL)->click();
        EXPECT_EQ(form->ldMode, ldLOOKUP);
        // The recorder is emptied so that the next way of leaving starts with no messages, as its
        // first check expects.
        boxes.clear();
    }
    EXPECT_TRUE(company.headers().empty());
}

TEST_F(TGLFormTest, EntryRefusedForItsEmptyJournalSavesOnceTheJournalIsPicked)
{
    company.addJournal({"BENDR", 'B', {4}});
    form->AddStart();
    form->eJournal->clear();
    // The field was cleared by code and not by typing, so the change handler is run by hand to let
    // the form take note of the empty journal.
    form->eJournalChange();
    // The three lines start below an empty first row, as a user who clicked there types them.
    type(TGLForm::colAccount, 1, QStringLiteral("2710"));
    type(TGLForm::colDebit, 1, QStringLiteral("100"));
    type(TGLForm::colAccount, 2, QStringLiteral("5000"));
    type(TGLForm::colCredit, 2, QStringLiteral("30"));
    type(TGLForm::colAccount, 3, QStringLiteral("6000"));
    type(TGLForm::colCredit, 3, QStringLiteral("70"));
    // The credits of 30 and 70 match the debit of 100, so the empty journal is what stands in the
    // way of the save.
    ASSERT_EQ(form->lTotalCredit->text(), QStringLiteral("100,00"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("<Žurnalas> laukas turi būti užpildytas.")});
    EXPECT_EQ(form->ldMode, ldADD);
    boxes.clear();

    form->eJournal->RightButton()->trigger();
    ASSERT_TRUE(form->Lookup);
    QApplication::processEvents();
    ASSERT_EQ(form->Lookup->RecList().size(), 1u);
    QTest::keyClick(form->Lookup, Qt::Key_Return);  // Enter picks, as a double-click does
    QApplication::processEvents();
    ASSERT_EQ(form->eJournal->text(), QStringLiteral("BENDR"));
    // Nothing is typed again between the refusal and this save: picking the journal has to be
    // enough to make the same lines storable.
    form->Button(bbiSAVE)->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(company.lines().size(), 3u);
    // The number goes from 4 to 5, so the refused save did not use one up.
    EXPECT_EQ(vxtest::fieldCopy(company.journal("BENDR").LastTrans[0]), 5);
}

TEST_F(TGLFormTest, DateOutsideTheOpenPeriodsTurnsPinkAndStopsTheSave)
{
    // The right to use any date is withdrawn, since it would otherwise let the finished month
    // through.
    DefaultAuthorize[vx::gnrl::AnyDateAt] = 'N';
    PeriodDates.YearPeriods[0][0].Status = 'P';  // January 2024 finished
    form->AddStart();
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
    form->dtDate->SetDate(QDate(2024, 1, 20));
    // The date is set by code, so the handler is run by hand. 20 January falls in the finished
    // period and disables Save, while 20 February falls in an open one and enables it again.
    form->dtDateChange();
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    form->dtDate->SetDate(QDate(2024, 2, 20));
    form->dtDateChange();
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
}

TEST_F(TGLFormTest, NotePutInFrontOfTheDescription)
{
    TVexaBtrieve* notes = company.file(dbMSG);
    auto& m = *static_cast<message_record_type*>(notes->Data());
    // The record is built in the file's shared buffer, which may still hold an earlier record, so
    // it is zeroed before the few fields that matter are set.
    std::memset(&m, 0, sizeof m);
    m.Code.setRaw("PVM");
    m.Warning = 'N';
    m.Description[0].setText(QStringLiteral("Pagal PVM sąskaitą"));
    notes->InsertRecord();
    form->AddStart();
    form->mDescription->setPlainText(QStringLiteral("Prekės"));
    form->sbDescrClick();
    ASSERT_TRUE(form->Lookup);
    QApplication::processEvents();
    ASSERT_EQ(form->Lookup->RecList().size(), 1u);
    form->Lookup->selectRow(0);
    form->Lookup->OnDblClick(form->Lookup);
    // The picked note goes first, then a line break, then the text that was there. The entry then
    // counts as changed.
    EXPECT_EQ(form->mDescription->toPlainText(), QStringLiteral("Pagal PVM sąskaitą\nPrekės"));
    EXPECT_TRUE(form->ChangesPending);
}

TEST_F(TGLFormTest, DeleteAsksAndTellsTheOtherForms)
{
    // The entry is made inside a lambda so that the object that wrote it is gone before the form
    // starts. Only its reference is kept, to check that the form shows this very entry.
    const int32_t ref = [&] {
        vx::GlEntry entry(company.files->fileOf());
        entry.StartAdd();
        auto in = vxtest::twoLines("BENDR", 20240110);
        entry.Save(in);
        return entry.DataRef;
    }();
    // The line of a cash receipt order that holds the entry.
    TVexaBtrieve* orders = company.file(dbMPTH);
    auto& order = *static_cast<mp_trans_header_record_type*>(orders->Data());
    std::memset(&order, 0, sizeof order);
    order.OrderType = 'R';
    order.Code.setRaw("KP-1");
    order.TransNo = 1;
    orders->InsertRecord();

    // Stands for another open form: a window under the same main window that counts the change
    // messages whose low byte names the entry file. It passes each event on, so its normal
    // handling is unchanged.
    struct Listener : QWidget {
        explicit Listener(QWidget* owner) : QWidget(owner, Qt::Window) {}
        int changed = 0;
        bool event(QEvent* e) override
        {
            if (int(e->type()) == WM_DBCHANGED && (static_cast<TWindowMessage*>(e)->WParam & 0xFF) == dbGLTH)
                ++changed;
            return QWidget::event(e);
        }
    } listener(&main);

    form->FirstItem();
    ASSERT_EQ(form->ldDataRef, ref);
    // The first deletion is agreed to and the link question is then refused. Both questions must
    // come up, the entry must remain and no other form may be told.
    boxes.queueAnswer(vx::mrYes);
    boxes.queueAnswer(vx::mrNo);  // the link question
    form->Delete();
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(company.headers().size(), 1u);
    EXPECT_EQ(listener.changed, 0);

    boxes.clear();
    boxes.queueAnswer(vx::mrYes);
    boxes.queueAnswer(vx::mrYes);
    form->Delete();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1],
              QStringLiteral("Negalima: 1 įrašas susietas su kasos pajamų orderiu KP-1 . Ar jūs įsitikinęs ?"));
    // With both questions answered Yes the entry goes and the listener hears of it exactly once.
    EXPECT_TRUE(company.headers().empty());
    EXPECT_EQ(listener.changed, 1);
    // Reading the record again refills the buffer that order refers to, so the next check sees the
    // stored value and not the 1 set above. The order line itself stays and only its link is set
    // to 0.
    ASSERT_TRUE(orders->FirstRecord());
    EXPECT_EQ(vxtest::fieldCopy(order.TransNo), 0);
    // The deleted entry was the only one, so the form has no record left to stand on.
    EXPECT_EQ(form->ldBtr->ldPosition, ldpEMPTY);
}

TEST_F(TGLFormTest, TransactionBrowserOrdersItsColumnsByTheKey)
{
    vx::GlEntry entry(company.files->fileOf());
    // The later date is stored first, as header 1, and the earlier one as header 2. Date order and
    // entry order therefore differ, and the row the browser shows first tells which of them it
    // follows.
    for (int32_t date : {20240320, 20240110}) {
        entry.StartAdd();
        auto in = vxtest::twoLines("BENDR", date);
        entry.Save(in);
    }
    form->FirstItem();
    // The search starts at 1 January 2024, before both entries, so both are listed.
    form->LookupStart(keys::GLTH::TransDate, IntDate2Str(20240101));
    ASSERT_TRUE(form->Lookup);
    QApplication::processEvents();
    EXPECT_EQ(form->Lookup->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Data"));
    EXPECT_EQ(form->Lookup->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("#"));
    ASSERT_EQ(form->Lookup->RecList().size(), 2u);
    EXPECT_EQ(form->Lookup->model()->index(0, 0).data().toString(), IntDate2Str(20240110));
    form->Lookup->selectRow(0);
    form->Lookup->OnDblClick(form->Lookup);
    EXPECT_EQ(vxtest::fieldCopy(form->CurGlTh().TransDate), 20240110);
    // The picked row is dated 10 January and is header 2, which proves that the rows came in date
    // order.
    EXPECT_EQ(form->eHeaderNo->text(), QStringLiteral("2"));
    EXPECT_FALSE(form->Lookup);
}

TEST_F(TGLFormTest, PostedEntryIsNotEdited)
{
    vx::GlEntry entry(company.files->fileOf());
    entry.StartAdd();
    auto in = vxtest::twoLines("BENDR", 20240110);
    entry.Save(in);
    // The status is set on the record the save left current and written straight to the file,
    // without going through the form.
    entry.CurGlTh.Status = 'I';
    company.file(dbGLTH)->UpdateRecord();
    form->FirstItem();
    EXPECT_EQ(form->lStatus->text(), QStringLiteral("UŽFIKSUOTAS"));
    EXPECT_FALSE(form->Button(bbiEDIT)->isEnabled());
    // The disabled button is not the only guard: called directly, EditStart must also refuse, with
    // a message, and stay in lookup mode.
    form->EditStart();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Užfiksuoto įrašo koreguoti nebegalima.")});
}

// Each stored line as account, debit and credit, in line-number order.
std::vector<std::tuple<QByteArray, int64_t, int64_t>> linesOf(const LedgerCompany& company, int32_t headerNo)
{
    // The amounts come out as whole ten-thousandths: 100 typed in the grid is 1000000 here, and 7
    // is 70000.
    std::vector<std::tuple<QByteArray, int64_t, int64_t>> out;
    for (const trans_detail_record_type& td : company.lines())
        if (td.HeaderNo == headerNo)
            out.emplace_back(td.Account.raw(), vxtest::fieldCopy(td.Bal.Debit), vxtest::fieldCopy(td.Bal.Credit));
    return out;
}

TEST_F(TGLFormTest, SaveRetriedAfterAFailedCommitStoresTheShownLines)
{
    vx::GlEntry other(company.files->fileOf());
    other.StartAdd();
    // The entry starts with four lines: 2710 and 5000 with 100 each, then 4430 with a debit of 50
    // and 6000 with a credit of 50.
    vx::GlEntryInput four = vxtest::twoLines("BENDR", 20240110);
    four.Rows.push_back({QStringLiteral("4430"), QStringLiteral("50"), {}});
    four.Rows.push_back({QStringLiteral("6000"), {}, QStringLiteral("50")});
    other.Save(four);
    const int32_t headerNo = other.CurGlTh.HeaderNo;

    form->FirstItem();
    form->EditStart();
    ASSERT_EQ(form->ldMode, ldEDIT);
    // A stored line emptied, a new line after the last.
    form->sgTransSetEditText(TGLForm::colAccount, 2, {});
    form->sgTransSetEditText(TGLForm::colDebit, 2, {});
    // The new line puts back the debit of 50 that went with 4430, so the entry is still balanced
    // at 150 on each side and the failure below comes from the commit alone.
    form->sgTransSetEditText(TGLForm::colAccount, 4, QStringLiteral("271A"));
    form->sgTransSetEditText(TGLForm::colDebit, 4, QStringLiteral("50"));
    {
        // The fault lasts only for this block, so the second save below runs without it.
        vxtest::BtrieveFault fault("commit:1:ioerr");
        EXPECT_ANY_THROW(form->EditSave());
    }
    ASSERT_EQ(form->ldMode, ldEDIT);
    // The failed commit must leave the four stored lines as they were, with the form still in edit
    // mode and ready to save again.
    ASSERT_EQ(linesOf(company, headerNo).size(), 4u);
    // Another program's entry takes the line numbers the failed save had used.
    other.StartAdd();
    auto two = vxtest::twoLines("BENDR", 20240110, QStringLiteral("7"));
    other.Save(two);
    const int32_t otherNo = other.CurGlTh.HeaderNo;

    // The retry must not reuse line numbers remembered from the failed attempt, since those now
    // belong to the other entry.
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    using L = std::tuple<QByteArray, int64_t, int64_t>;
    // The emptied 4430 is gone and 271A stands last, after 6000, in the order the grid shows.
    EXPECT_EQ(linesOf(company, headerNo), (std::vector<L>{{"2710", 1000000, 0},
                                                          {"5000", 0, 1000000},
                                                          {"6000", 0, 500000},
                                                          {"271A", 500000, 0}}));
    // The other entry must keep its two lines of 7 untouched by the retry.
    EXPECT_EQ(linesOf(company, otherNo), (std::vector<L>{{"2710", 70000, 0}, {"5000", 0, 70000}}));
}

// Rows left empty between lines are no lines: the lines are stored in the order shown.
TEST_F(TGLFormTest, EmptyRowsBetweenLinesAreSkipped)
{
    using L = std::tuple<QByteArray, int64_t, int64_t>;
    form->AddStart();
    form->eJournal->setText(QStringLiteral("BENDR"));
    form->sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
    form->sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("100"));
    form->sgTransSetEditText(TGLForm::colAccount, 2, QStringLiteral("5000"));
    form->sgTransSetEditText(TGLForm::colCredit, 2, QStringLiteral("100"));
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    ASSERT_EQ(form->ldMode, ldLOOKUP);
    const int32_t headerNo = form->CurGlTh().HeaderNo;
    EXPECT_EQ(linesOf(company, headerNo), (std::vector<L>{{"2710", 1000000, 0}, {"5000", 0, 1000000}}));

    // In edit mode: a line beyond a gap, and a gap made by emptying a stored line.
    form->EditStart();
    ASSERT_EQ(form->ldMode, ldEDIT);
    // After the save the lines are shown closed up: 5000 was typed in row 2 and now stands in row
    // 1.
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 1), QStringLiteral("5000"));
    form->sgTransSetEditText(TGLForm::colAccount, 0, {});
    form->sgTransSetEditText(TGLForm::colDebit, 0, {});
    form->sgTransSetEditText(TGLForm::colAccount, 3, QStringLiteral("6000"));
    form->sgTransSetEditText(TGLForm::colDebit, 3, QStringLiteral("40"));
    // The debits of 40 and 60 in rows 3 and 5 replace the emptied debit of 100, so the entry still
    // balances against the credit on 5000.
    form->sgTransSetEditText(TGLForm::colAccount, 5, QStringLiteral("4430"));
    form->sgTransSetEditText(TGLForm::colDebit, 5, QStringLiteral("60"));
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(linesOf(company, headerNo),
              (std::vector<L>{{"5000", 0, 1000000}, {"6000", 400000, 0}, {"4430", 600000, 0}}));
    // The rows 1, 3 and 5 have closed up to 0, 1 and 2, so 4430 is now found in row 2.
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 2), QStringLiteral("4430"));
}

// One form filled entry after entry, as a batch run fills it: each fill shows, colours and
// saves its own lines only, whatever a longer entry or the user left in the rows below.
TEST_F(TGLFormTest, EachFillLeavesNothingOfTheEntryBefore)
{
    using L = std::tuple<QByteArray, int64_t, int64_t>;
    // Proposal amounts are in ten-thousandths, as in the stored lines: 1000000 is 100,00 in the
    // grid.
    const auto proposal = [](std::vector<vx::GlProposalLine> aLines) {
        vx::GlProposal p;
        p.Journal = QStringLiteral("BENDR");
        p.TransDate = 20240310;
        p.Description = QStringLiteral("Paketas");
        p.Lines = std::move(aLines);
        return p;
    };
    // A cell with default brushes has no colour of its own. One coloured cell among the account,
    // debit and credit is enough for the row not to be plain.
    const auto plain = [this](int aRow) {
        for (int c : {TGLForm::colAccount, TGLForm::colDebit, TGLForm::colCredit}) {
            const QTableWidgetItem* item = form->sgTrans->item(aRow, c);
            if (item->background() != QBrush() || item->foreground() != QBrush())
                return false;
        }
        return true;
    };
    // A summary account in the last row is coloured; the user types far below.
    vx::FillProposal(*form, proposal({{QStringLiteral("2710"), 1000000, 0},
                                      {QStringLiteral("5000"), 0, 600000},
                                      {QStringLiteral("6000"), 0, 400000},
                                      {QStringLiteral("27"), 0, 0}}));
    ASSERT_EQ(form->Cell(TGLForm::colAccount, 3), QStringLiteral("27"));
    // The colour must be there before the next fill, or the later check that it is gone would pass
    // for nothing.
    EXPECT_FALSE(plain(3));
    type(TGLForm::colAccount, 120, QStringLiteral("4430"));
    type(TGLForm::colDebit, 120, QStringLiteral("9"));
    ASSERT_EQ(form->Cell(TGLForm::colDebit, 120), QStringLiteral("9"));
    EXPECT_FALSE(plain(120));  // the row being edited

    vx::FillProposal(*form, proposal({{QStringLiteral("2710"), 70000, 0}, {QStringLiteral("5000"), 0, 70000}}));
    // The check runs to the last row the grid allows, so it covers both the coloured row 3 and row
    // 120, where the user typed.
    for (int r = 2; r < kGlMaxLines; ++r) {
        SCOPED_TRACE(r);
        for (int c = 0; c < TGLForm::ColumnCount; ++c)
            EXPECT_EQ(form->Cell(c, r), QString()) << c;
        EXPECT_TRUE(plain(r));
    }
    // Only the two new lines may count. A leftover in the rows below, such as the 9 in row 120,
    // would show in this total.
    EXPECT_EQ(form->lTotalDebit->text(), QStringLiteral("7,00"));
    form->EditSave();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    ASSERT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(linesOf(company, form->CurGlTh().HeaderNo), (std::vector<L>{{"2710", 70000, 0}, {"5000", 0, 70000}}));

    // Cleared and filled again, the entry shown before leaves nothing either.
    form->Clear();
    vx::FillProposal(*form, proposal({{QStringLiteral("6000"), 30000, 0}, {QStringLiteral("5000"), 0, 30000}}));
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 0), QStringLiteral("6000"));
    EXPECT_EQ(form->Cell(TGLForm::colAccount, 2), QString());
    EXPECT_EQ(form->Cell(TGLForm::colDebit, 120), QString());
}

TEST(TGLFormTotals, SecondRowForLitasBefore2016)
{
    // This test does without the fixture because a form reads its settings when it is made, so the
    // currency and the periods must be in place before that. The company is declared first and so
    // outlives both forms.
    LedgerCompany company;
    Currencies = QByteArray(18 + 28 * 13, '\0');
    vx::setCountedTextAt(Currencies, vx::gnrl::CurrencyEntryAt, 3, "LTL");
    PeriodDates = vxtest::monthlyPeriods(2015, 1);
    // The date is put inside the 2015 periods, before the change of currency year.
    company.clock->set(QDateTime(QDate(2015, 3, 15), QTime(12, 0)));
    {
        TGLForm form(nullptr);
        EXPECT_TRUE(form.lteFlag);
        EXPECT_EQ(form.lTotalLTE->text(), QStringLiteral("EUR"));
        form.AddStart();
        form.sgTransSetEditText(TGLForm::colAccount, 0, QStringLiteral("2710"));
        form.sgTransSetEditText(TGLForm::colDebit, 0, QStringLiteral("345,28"));
        // At the fixed rate of 3,4528 litas to the euro, 345,28 / 3,4528 gives 100,00. The euro
        // sign is taken off so that only the number is compared.
        EXPECT_EQ(form.lTotalDebitLTE->text().remove(EuroSign), QStringLiteral("100,00"));
    }
    PeriodDates = vxtest::monthlyPeriods(2016, 1);
    // The clock still stands in March 2015 and only the periods have moved to 2016, so it is the
    // periods that turn the second totals row off.
    TGLForm later(nullptr);
    EXPECT_FALSE(later.lteFlag);
    EXPECT_TRUE(later.lTotalLTE->isHidden());
}

}  // namespace
