// The record-dialog base driven offscreen over a real notes file (main file, key 1: the
// code) and a customers file (the file of a tag-2 lookup edit).
#include "shell/Lookup.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/lBtrErr.h"
#include "shell/Comps.h"
#include "shell/FieldLimit.h"
#include "shell/LookupListView.h"
#include "shell/mmDropDownPanel.h"
#include "shell/MessageHook.h"
#include "support/MessageBoxRecorder.h"
#include "support/CompanyFolders.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QMenu>
#include <QStatusBar>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Sixteen buttons, which give a panel 8 + 31 * 16 = 504 pixels wide. Button() returns null for a
// button outside the set, so tests that press keys or call nav() rely on this fuller one.
const sb_set_type kLookupButtons{bbiFIRST, bbiPREV, bbiLOOKUP, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiREG_GL,
                           bbiDR_CR, bbiON_ACC, bbiDELETE, bbiNEXT, bbiLAST, bbiPRINT, bbiCANCEL, _bbiEXIT};

// A small concrete dialog with one control per tag: code has tag 1, customer tag 2, kept tag 3,
// and note has none. Its overrides fill the code field or count what the base calls, so the tests
// can follow the base from outside.
class TNotesDialog : public TLookupForm {
public:
    explicit TNotesDialog(sb_set_type buttons = kLookupButtons) : TLookupForm(nullptr, QStringLiteral("TestNotes"), buttons)
    {
        setWindowTitle(QStringLiteral("Pastabos"));
        resize(400, 200);
        code = new QLineEdit(this);
        vx::setControlTag(code, 1);
        note = new QLineEdit(this);
        note->move(0, 30);
        customer = new TLookupEdit(this);
        customer->move(0, 60);
        vx::setControlTag(customer, 2);
        customer->LeftButton()->setProperty("ImageIndex", 0);
        connect(customer->LeftButton(), &QAction::triggered, this, [this] { ++searches; });  // shown only when answered
        kept = new QLineEdit(this);
        kept->move(0, 90);
        vx::setControlTag(kept, 3);
        // Comes after the controls are made and tagged, because the base takes stock of its
        // controls here. Controls created later need AssignAllEvents(), as TFilledDialog does.
        ControlsBuilt();
        // Btr() gives null for a file that is not open, so ldBtr and the customer's fBtr can be
        // set only after this call.
        OpenBtrs({dbMSG, dbCUST});
        ldBtr = Btr(dbMSG);
        customer->fBtr = Btr(dbCUST);
        // The loop variable is captured by value, since the handler runs long after the loop. The
        // null check lets the dialog be built with a smaller button set.
        for (TsbName b : {bbiREG_GL, bbiDR_CR, bbiON_ACC, bbiPRINT})
            if (Button(b))
                connect(Button(b), &QToolButton::clicked, this, [this, b] { clicked.push_back(b); });
    }

    // Copies only the code from the record buffer, so code->text() tells a test which record was
    // last shown, while note and kept hold whatever was put in them.
    void SetData() override
    {
        const auto* rec = Cur<message_record_type>(dbMSG);
        code->setText(Kbl2String(rec->Code.raw()));
    }
    // Judges the record in the file's buffer and not the code field, because a candidate is tested
    // before it is shown. With no filter set, each record is accepted.
    bool Accept() override { return !filter || filter(Kbl2String(Cur<message_record_type>(dbMSG)->Code.raw())); }
    // Counts before handing on to the base, so the call is noted whatever the base then does with
    // it.
    void EditSave() override
    {
        ++saves;
        TLookupForm::EditSave();
    }
    // Replaces the base's copying by a count, so a copy started here carries over nothing through
    // this hook.
    void DefaultCopyData() override { ++copies; }

    QLineEdit* code;
    QLineEdit* note;
    TLookupEdit* customer;
    int searches = 0;  // presses of the customer search button
    QLineEdit* kept;
    std::function<bool(const QString&)> filter;
    // Presses of the four buttons connected in the constructor, in the order they came; other
    // buttons leave no trace here.
    std::vector<TsbName> clicked;
    int saves = 0;
    int copies = 0;
};

class LookupTest : public ::testing::Test {
protected:
    // Inserts through the file's own data buffer and does not touch the dialog's controls or
    // ldDataRef, so tests call FirstItem() or LastItem() afterwards to stand on a record.
    static void fill(TxBtrieve* file, std::initializer_list<const char*> codes)
    {
        for (const char* c : codes) {
            auto* rec = static_cast<message_record_type*>(file->Data());
            // Wipes what the previous record or read left in the shared buffer, so fields not set
            // below are zero.
            std::memset(rec, 0, sizeof *rec);
            rec->Code.setRaw(QByteArray(c));
            // A non-zero value, so a cleared record buffer can be told from a filled one.
            rec->Warning = 'N';
            file->InsertRecord();
        }
    }
    // The enabled state of the navigation buttons First, Prev, Next, Last, Lookup, Edit, Delete.
    static std::vector<bool> nav(const TLookupForm& d)
    {
        // Each button is dereferenced without a check, so the dialog must have been built with
        // these seven in its set. The order here is the order of the expected vectors in the
        // tests.
        std::vector<bool> out;
        for (TsbName b : {bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiLOOKUP, bbiEDIT, bbiDELETE})
            out.push_back(d.Button(b)->isEnabled());
        return out;
    }

    // Members are built in this order and destroyed in reverse: folders_ is constructed from
    // install_, so install_ must stay declared before it.
    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    // Records the text of each message box and gives the queued answers, so a test must queue an
    // answer before the call that asks.
    vxtest::MessageBoxRecorder boxes_;

private:
};

QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

// A key pressed where the dialog's focus is.
void press(TLookupForm& d, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Sends the key to the control that has the focus inside the dialog, from where an unused key
    // travels up to the form. With no focused control the form gets it directly.
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, key, mods);
}

}  // namespace

TEST_F(LookupTest, PanelHoldsTheChosenButtonsInOrderWithTheirHints)
{
    TNotesDialog d({bbiFIRST, bbiADD, bbiCANCEL, _bbiEXIT});
    ASSERT_NE(d.NavPanel, nullptr);
    // Buttons are 28 wide and stand 31 apart, starting at x = 4. Four of them make the panel 8 +
    // 124 = 132 wide, and the last begins at 4 + 93 = 97.
    EXPECT_EQ(d.NavPanel->width(), 8 + 31 * 4);
    EXPECT_EQ(d.NavPanel->height(), 40);
    EXPECT_EQ(d.Button(bbiNEXT), nullptr);
    EXPECT_EQ(d.Button(bbiFIRST)->geometry(), QRect(4, 4, 28, 28));
    EXPECT_EQ(d.Button(_bbiEXIT)->x(), 4 + 31 * 3);
    EXPECT_EQ(d.Button(bbiADD)->toolTip(), QStringLiteral("Naujas"));
    EXPECT_EQ(d.Button(bbiCANCEL)->toolTip(), QStringLiteral("Neišsaugoti"));
    // No mode has been set yet: the navigation buttons start disabled, while Exit can be used from
    // the beginning.
    EXPECT_FALSE(d.Button(bbiFIRST)->isEnabled());
    EXPECT_TRUE(d.Button(_bbiEXIT)->isEnabled());
    EXPECT_EQ(TLookupForm::ButtonImage(bbiPRCHK), 30);
}

TEST_F(LookupTest, EveryButtonShowsItsPictureAndAGreyOneWhenDisabled)
{
    sb_set_type all;
    // One bit for each button, numbered by its TsbName value. The 64-bit shift is defined only
    // while TsbName_count is at most 64.
    for (int i = 0; i < TsbName_count; ++i)
        all.Bits |= std::uint64_t(1) << i;
    TNotesDialog d(all);
    for (int i = 0; i < TsbName_count; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = d.Button(TsbName(i))->icon();
        const QImage normal = icon.pixmap(QSize(25, 25), QIcon::Normal).toImage();
        const QImage grey = icon.pixmap(QSize(25, 25), QIcon::Disabled).toImage();
        ASSERT_FALSE(normal.isNull());
        // drawn and coloured need one matching pixel, so they start false; greyed must hold for
        // the whole picture, so it starts true and a single coloured pixel turns it off.
        bool drawn = false, coloured = false, greyed = true;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                const QRgb n = normal.pixel(x, y), g = grey.pixel(x, y);
                drawn = drawn || qAlpha(n) > 0;
                coloured = coloured || (qAlpha(n) > 0 && (qRed(n) != qGreen(n) || qGreen(n) != qBlue(n)));
                // Fully transparent pixels are passed over, as their colour values are not seen.
                // Grey means equal red, green and blue.
                greyed = greyed && (qAlpha(g) == 0 || (qRed(g) == qGreen(g) && qGreen(g) == qBlue(g)));
            }
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(coloured);
        EXPECT_TRUE(greyed);
    }
}

TEST_F(LookupTest, EmptyFileBlinksAddUntilTheFirstRecord)
{
    TNotesDialog d;
    EXPECT_EQ(d.ldBtr->ldPosition, ldpEMPTY);
    // With no record to stand on, FirstItem() reports failure instead of throwing.
    EXPECT_FALSE(d.FirstItem());
    d.SetMode(ldLOOKUP);
    EXPECT_EQ(nav(d), std::vector<bool>(7, false));
    EXPECT_TRUE(d.Button(bbiADD)->isEnabled());
    EXPECT_FALSE(d.Button(bbiCOPY)->isEnabled());
    EXPECT_TRUE(d.AddBlinking());
    // One blink step is made by hand, so the test need not wait for the timer. The step is visible
    // as a flipped autoRaise.
    const bool raised = d.Button(bbiADD)->autoRaise();
    d.BlinkAddButton();
    EXPECT_NE(d.Button(bbiADD)->autoRaise(), raised);

    fill(d.ldBtr, {"A1"});
    // Inserting a record does not by itself bring the dialog out of the empty state here:
    // FirstItem() finds the record, and the SetMode() after it stops the blinking.
    EXPECT_TRUE(d.FirstItem());
    d.SetMode(ldLOOKUP);
    // A single record is both first and last, and after FirstItem() the position reads ldpFIRST.
    EXPECT_EQ(d.ldBtr->ldPosition, ldpFIRST);
    EXPECT_FALSE(d.AddBlinking());
    EXPECT_EQ(d.code->text(), QStringLiteral("A1"));
}

TEST_F(LookupTest, BlinkTimerBelongsToTheNewestDialog)
{
    TNotesDialog first;
    TNotesDialog second;
    // Both dialogs stand over an empty file and would blink, but second was constructed later and
    // has taken over the timer, so first stays still.
    first.SetMode(ldLOOKUP);
    EXPECT_FALSE(first.AddBlinking());
    second.SetMode(ldLOOKUP);
    EXPECT_TRUE(second.AddBlinking());
}

TEST_F(LookupTest, ButtonsFollowTheCursorState)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2", "A3"});
    // Set by hand to a file with records but no current one. The walking buttons and Lookup are
    // on, since they can find a record; Edit and Delete are off, since they would have nothing to
    // work on.
    d.ldBtr->ldPosition = ldpNONE;
    d.SetNavButtons();
    EXPECT_EQ(nav(d), (std::vector<bool>{true, true, true, true, true, false, false}));
    d.SetMode(ldLOOKUP);  // Edit and Delete stay off without a position
    EXPECT_FALSE(d.Button(bbiEDIT)->isEnabled());

    ASSERT_TRUE(d.FirstItem());
    d.SetMode(ldLOOKUP);
    EXPECT_EQ(d.ldBtr->ldPosition, ldpFIRST);
    EXPECT_EQ(nav(d), (std::vector<bool>{false, false, true, true, true, true, true}));

    // A2 lies between A1 and A3, so it is possible to go both ways and all seven buttons are on.
    ASSERT_TRUE(d.NextItem());
    EXPECT_EQ(d.ldBtr->ldPosition, ldpMIDDLE);
    EXPECT_EQ(d.code->text(), QStringLiteral("A2"));
    EXPECT_EQ(nav(d), (std::vector<bool>(7, true)));

    d.LastItem();
    EXPECT_EQ(d.ldBtr->ldPosition, ldpLAST);
    EXPECT_EQ(d.code->text(), QStringLiteral("A3"));
    EXPECT_EQ(nav(d), (std::vector<bool>{true, true, false, false, true, true, true}));

    // Past the end: the dialog stays on the last record.
    const int32_t ref = d.ldDataRef;
    // Goes back to A2 and forward to A3 again, so the end is now met by stepping and not by
    // LastItem().
    ASSERT_TRUE(d.PrevItem());
    ASSERT_TRUE(d.NextItem());
    EXPECT_FALSE(d.NextItem());
    EXPECT_EQ(d.ldBtr->ldPosition, ldpLAST);
    EXPECT_EQ(d.ldDataRef, ref);
    // The step past the end has tried to read another record, so the buffer is checked as well as
    // ldDataRef: both must still stand for A3, or a later edit would work on the wrong data.
    EXPECT_EQ(Kbl2String(d.Cur<message_record_type>(dbMSG)->Code.raw()), QStringLiteral("A3"));

    ASSERT_TRUE(d.FirstItem());
    // The same rule at the other end: stepping back from A1 fails and leaves A1 in the buffer.
    EXPECT_FALSE(d.PrevItem());
    EXPECT_EQ(d.ldBtr->ldPosition, ldpFIRST);
    EXPECT_EQ(Kbl2String(d.Cur<message_record_type>(dbMSG)->Code.raw()), QStringLiteral("A1"));
}

TEST_F(LookupTest, FilterThatRejectsEverythingKeepsTheShownRecord)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2", "A3"});
    ASSERT_TRUE(d.FirstItem());
    ASSERT_TRUE(d.NextItem());
    const int32_t ref = d.ldDataRef;
    // Set while A2 is shown, so the dialog now stands on a record that its own filter would turn
    // down.
    d.filter = [](const QString&) { return false; };

    // The walk rejects A1, A2 and A3 and runs out of file. The screen, ldDataRef and, as checked
    // below, the buffer must all come back to A2.
    EXPECT_FALSE(d.FirstItem());
    EXPECT_EQ(d.code->text(), QStringLiteral("A2"));
    EXPECT_EQ(d.ldDataRef, ref);
    // The position tells where the search ended, at the end of the file, and not where A2 lies.
    EXPECT_EQ(d.ldBtr->ldPosition, ldpLAST);
    EXPECT_FALSE(d.NextItem());
    EXPECT_EQ(Kbl2String(d.Cur<message_record_type>(dbMSG)->Code.raw()), QStringLiteral("A2"));
    EXPECT_EQ(d.ldDataRef, ref);

    d.filter = [](const QString& c) { return c == QStringLiteral("A3"); };
    EXPECT_TRUE(d.FirstItem());
    EXPECT_EQ(d.code->text(), QStringLiteral("A3"));
    // A1 and A2 are skipped on the way, so the position reads ldpMIDDLE and not ldpFIRST, although
    // A3 is the first record accepted.
    EXPECT_EQ(d.ldBtr->ldPosition, ldpMIDDLE);
}

TEST_F(LookupTest, LostPositionRestartsTheWalkAtTheFirstAcceptedRecord)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2", "A3"});
    d.LastItem();
    ASSERT_EQ(d.code->text(), QStringLiteral("A3"));
    // A reopened file has no position in the engine, while the dialog still has one.
    d.ldBtr->Close();
    d.ldBtr->Open();
    // Puts back the dialog's belief that it stands inside the file, so NextItem() tries to step
    // and meets the missing engine position.
    d.ldBtr->ldPosition = ldpMIDDLE;
    d.filter = [](const QString& c) { return c != QStringLiteral("A1"); };
    // Nothing follows A3, so a true step would fail. The walk begins again from the start instead:
    // A1 is rejected by the filter and A2 is shown.
    EXPECT_TRUE(d.NextItem());
    EXPECT_EQ(d.code->text(), QStringLiteral("A2"));
}

TEST_F(LookupTest, TagsEnableAndColourTheControlsByMode)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1"});
    const QColor window = QApplication::palette().color(QPalette::Base);
    struct Case {
        ld_mode_type mode;
        bool dataEnabled, searchedEnabled, searchButtonVisible;
        QColor keyColour, searchedColour;
    };
    // Browsing colours the fields tagged 1 and 3, which the user may search by. Editing and adding
    // give them the plain colour and colour the tag-2 field instead, whose search button then
    // appears.
    for (const Case& c : {Case{ldLOOKUP, false, false, false, vx::kKeyFieldColor, window},
                          Case{ldEDIT, true, true, true, window, vx::kKeyFieldColor},
                          Case{ldADD, true, true, true, window, vx::kKeyFieldColor}}) {
        SCOPED_TRACE(int(c.mode));
        d.SetMode(c.mode);
        EXPECT_EQ(d.ldMode, c.mode);
        EXPECT_EQ(d.note->isEnabled(), c.dataEnabled);
        // The tag-1 field stays enabled in each mode, while the untagged note can be used only in
        // editing and adding.
        EXPECT_TRUE(d.code->isEnabled());
        EXPECT_EQ(base(d.code), c.keyColour);
        EXPECT_EQ(base(d.kept), c.keyColour);
        EXPECT_EQ(d.customer->isEnabled(), c.searchedEnabled);
        EXPECT_EQ(base(d.customer), c.searchedColour);
        EXPECT_EQ(d.customer->LeftButton()->isVisible(), c.searchButtonVisible);
        EXPECT_FALSE(d.customer->LeftButton()->isEnabled());  // the customers file is empty
        EXPECT_EQ(d.Button(bbiCANCEL)->isEnabled(), c.mode != ldLOOKUP);
        // Entering a mode is no change, so Save stays off until the user alters something.
        EXPECT_FALSE(d.Button(bbiSAVE)->isEnabled());
    }
    EXPECT_TRUE(d.customer->toolTip().endsWith(QStringLiteral("(") + vx::searchButtonHint() + QStringLiteral(")")));

    d.code->setText(QStringLiteral("X"));
    d.note->setText(QStringLiteral("Y"));
    d.kept->setText(QStringLiteral("Z"));
    // Empties the code and the untagged note, and clears the record buffer too. The tag-3 field
    // keeps its text.
    d.Clear();
    EXPECT_TRUE(d.code->text().isEmpty());
    EXPECT_TRUE(d.note->text().isEmpty());
    EXPECT_EQ(d.kept->text(), QStringLiteral("Z"));
    EXPECT_EQ(d.Cur<message_record_type>(dbMSG)->Warning, '\0');
}

TEST_F(LookupTest, KeyboardMapInBrowsingMode)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2", "A3", "A4"});
    // The dialog is shown here so that its controls can take the focus and the keys act as they
    // would for a user.
    d.show();
    d.FirstItem();
    d.SetMode(ldLOOKUP);
    d.code->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* shown;
    };
    // Each case goes on from the record the one before it left: from A1 to A2, with Ctrl to the
    // last, A4, back to A3, and with Ctrl to the first, A1.
    for (const Case& c : {Case{Qt::Key_PageDown, Qt::NoModifier, "A2"}, Case{Qt::Key_PageDown, Qt::ControlModifier, "A4"},
                          Case{Qt::Key_PageUp, Qt::NoModifier, "A3"}, Case{Qt::Key_PageUp, Qt::ControlModifier, "A1"}}) {
        press(d, c.key, c.mods);
        EXPECT_EQ(d.code->text(), QString::fromLatin1(c.shown));
    }

    // The keys work by clicking their buttons, and a disabled button takes no click, so nothing is
    // recorded yet.
    press(d, Qt::Key_F2);
    press(d, Qt::Key_F10, Qt::ControlModifier);
    press(d, Qt::Key_F9, Qt::ControlModifier);
    press(d, Qt::Key_F9, Qt::AltModifier);
    // These buttons are enabled by the dialogs that use them.
    EXPECT_TRUE(d.clicked.empty());
    for (TsbName b : {bbiPRINT, bbiREG_GL, bbiDR_CR, bbiON_ACC})
        d.Button(b)->setEnabled(true);
    press(d, Qt::Key_F2, Qt::ShiftModifier);
    press(d, Qt::Key_F10, Qt::ControlModifier);
    press(d, Qt::Key_F9, Qt::ControlModifier);
    press(d, Qt::Key_F9, Qt::AltModifier);
    // The list follows the order of the key presses above, which also shows that each key reached
    // its own button.
    EXPECT_EQ(d.clicked, (std::vector<TsbName>{bbiPRINT, bbiREG_GL, bbiDR_CR, bbiON_ACC}));

    d.Button(bbiSAVE)->setEnabled(true);  // a browser's "Pasirinkti"
    press(d, Qt::Key_Return);
    EXPECT_EQ(d.saves, 1);
    // Turned off again so that the presses below meet the usual browsing state.
    d.Button(bbiSAVE)->setEnabled(false);

    // F10 alone starts editing, while with Ctrl it stood for bbiREG_GL above.
    press(d, Qt::Key_F10);
    EXPECT_EQ(d.ldMode, ldEDIT);
    // Escape leaves the edit and not the dialog, and asks nothing because no field was changed.
    press(d, Qt::Key_Escape);
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    EXPECT_TRUE(d.isVisible());

    press(d, Qt::Key_F6);
    EXPECT_EQ(d.ldMode, ldADD);
    press(d, Qt::Key_Escape);
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    // Stands on a record again after the cancelled add, since copying needs one: over an empty
    // file the Copy button is off.
    d.FirstItem();
    d.SetMode(ldLOOKUP);
    press(d, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(d.ldMode, ldADD);
    EXPECT_EQ(d.copies, 1);
}

// A key that clicks a button stops at the form: left to travel up from the focused control
// it would reach the form again after the click had moved the focus, and click once more.
TEST_F(LookupTest, AKeyThatClicksAButtonDoesNotReachTheParent)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2"});
    d.show();
    // An event filter on the form sees an event before the form handles it. Returning false lets
    // the form go on as usual, so watching does not alter the result.
    struct Recorder : QObject {
        int key = 0, keys = 0;  // the modifiers' own presses travel on
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Counts presses of the case's own key only; a Shift, Ctrl or Alt press is also sent
            // and may well reach the form.
            keys += e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key;
            return false;
        }
    } reached;
    d.installEventFilter(&reached);  // the form is the focused control's parent
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TsbName button;
    };
    for (const Case& c : {Case{Qt::Key_F6, Qt::NoModifier, bbiADD}, Case{Qt::Key_F6, Qt::ShiftModifier, bbiCOPY},
                          Case{Qt::Key_F9, Qt::ControlModifier, bbiDR_CR},
                          Case{Qt::Key_F9, Qt::AltModifier, bbiON_ACC}, Case{Qt::Key_Return, Qt::NoModifier, bbiSAVE}}) {
        SCOPED_TRACE(int(c.button));
        // The case before may have left the dialog adding, so it is brought back to browsing
        // first. Nothing was typed, so no question is asked.
        if (d.ldMode != ldLOOKUP)
            d.ClickNavButton(bbiCANCEL);
        d.FirstItem();
        d.SetMode(ldLOOKUP);
        // Some of these buttons are off while browsing, and a key for a disabled button would
        // click nothing. This must follow SetMode(), which sets the buttons anew.
        d.Button(c.button)->setEnabled(true);
        d.code->setFocus();
        reached.key = c.key;
        reached.keys = 0;
        press(d, c.key, c.mods);
        EXPECT_EQ(reached.keys, 0);
    }
    ASSERT_EQ(d.ldMode, ldLOOKUP);
    // A key handled twice would show up here as a repeated entry, or as a count of two in copies
    // or saves.
    EXPECT_EQ(d.clicked, (std::vector<TsbName>{bbiDR_CR, bbiON_ACC}));
    EXPECT_EQ(d.copies, 1);
    EXPECT_EQ(d.saves, 1);
}

TEST_F(LookupTest, KeyboardMapInEditMode)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2"});
    d.show();
    d.FirstItem();
    d.SetMode(ldLOOKUP);
    d.EditStart();
    // Starting an edit puts the focus on the code field; the test then moves to note, which is an
    // ordinary data field.
    ASSERT_EQ(d.focusWidget(), d.code);
    d.note->setFocus();
    // While editing, PageDown must not leave the record and F6 must not start a new one, or the
    // unsaved input would be lost.
    press(d, Qt::Key_PageDown);
    EXPECT_EQ(d.code->text(), QStringLiteral("A1"));
    press(d, Qt::Key_F6);
    EXPECT_EQ(d.ldMode, ldEDIT);

    // Real key presses, because the form tells a user's typing from text set by the program.
    QTest::keyClicks(d.focusWidget(), QStringLiteral("x"));
    EXPECT_TRUE(d.ChangesPending);
    EXPECT_TRUE(d.Button(bbiSAVE)->isEnabled());
    // Return is a move to the next field here, from note to customer, and saves nothing. Saving
    // takes Ctrl+Return.
    press(d, Qt::Key_Return);
    EXPECT_EQ(d.saves, 0);
    EXPECT_EQ(d.focusWidget(), d.customer);
    press(d, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(d.saves, 1);
}

TEST_F(LookupTest, CancelAnsweredGoBackKeepsTheEdit)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1"});
    d.FirstItem();
    d.EditStart();
    d.note->setText(QStringLiteral("x"));
    // setText() clears the modified flag and does not count as typing, so the flag is set after it
    // and AnyEditChanged() is called by hand to stand in for a user's change.
    d.note->setModified(true);
    d.AnyEditChanged(d.note);
    // Queued before EditCancel(), since the question is asked and answered inside that call.
    boxes_.queueAnswer(vx::mrCancel);
    d.EditCancel();
    ASSERT_EQ(boxes_.texts(), QStringList{QStringLiteral("Pastabos: Pakeitimai bus neišsaugoti")});
    EXPECT_EQ(d.ldMode, ldEDIT);
    EXPECT_TRUE(d.ChangesPending);
    EXPECT_TRUE(d.Button(bbiSAVE)->isEnabled());

    // Yes agrees to drop the changes: the dialog goes back to browsing and shows the stored record
    // again.
    boxes_.queueAnswer(vx::mrYes);
    d.EditCancel();
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    EXPECT_FALSE(d.ChangesPending);
    EXPECT_EQ(d.code->text(), QStringLiteral("A1"));
}

// A dialog whose SetData fills a combo box and a memo without blocking their signals.
class TFilledDialog : public TNotesDialog {
public:
    // The base constructor has already run ControlsBuilt() by the time kind and memo are created,
    // so they would go unwatched without the AssignAllEvents() at the end.
    TFilledDialog()
    {
        kind = new QComboBox(this);
        kind->addItems({QStringLiteral("Ne"), QStringLiteral("Taip")});
        kind->move(0, 120);
        memo = new QPlainTextEdit(this);
        memo->move(0, 150);
        // Controls added after the base saw its controls get the same change tracking.
        AssignAllEvents();
    }
    void SetData() override
    {
        TNotesDialog::SetData();
        // A1 gives index 1 and a memo of two lines, other codes index 0 and an empty memo. Showing
        // A1 therefore really changes both controls and makes them send their change signals.
        const bool first = code->text() == QStringLiteral("A1");
        kind->setCurrentIndex(first ? 1 : 0);
        memo->setPlainText(first ? QStringLiteral("Pirmoji\npastaba") : QString());
    }
    QComboBox* kind;
    QPlainTextEdit* memo;
};

TEST_F(LookupTest, OnlyTheUsersChangesOfAComboAndAMemoArePending)
{
    TFilledDialog d;
    fill(d.ldBtr, {"A1", "B2"});
    d.show();
    d.FirstItem();
    d.EditStart();
    ASSERT_EQ(d.ldMode, ldEDIT);
    EXPECT_EQ(d.kind->currentIndex(), 1);
    // The fill moved the combo from 0 to 1 and set the memo's text, and neither may pass for the
    // user's work. Otherwise a plain cancel would ask about changes nobody made.
    EXPECT_FALSE(d.ChangesPending);
    EXPECT_FALSE(d.Button(bbiSAVE)->isEnabled());
    d.EditCancel();
    EXPECT_TRUE(boxes_.texts().isEmpty()) << boxes_.texts().join(u'|').toStdString();
    EXPECT_EQ(d.ldMode, ldLOOKUP);

    struct Case {
        const char* name;
        std::function<void(TFilledDialog&)> change;
    };
    const Case cases[] = {
        {"combo chosen by key", [](TFilledDialog& f) { QTest::keyClick(f.kind, Qt::Key_Up); }},
        {"memo typed into", [](TFilledDialog& f) { QTest::keyClicks(f.memo, QStringLiteral("x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.EditStart();
        ASSERT_FALSE(d.ChangesPending);
        c.change(d);
        EXPECT_TRUE(d.ChangesPending);
        EXPECT_TRUE(d.Button(bbiSAVE)->isEnabled());
        boxes_.queueAnswer(vx::mrYes);
        d.EditCancel();
        EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Pastabos: Pakeitimai bus neišsaugoti")});
        // The recorder keeps its texts from one case to the next, so it is emptied for the next
        // comparison.
        boxes_.clear();
        // The cancel's refill counts as nothing either.
        EXPECT_FALSE(d.ChangesPending);
        // Index 1 again shows that the cancel has refilled the control from the record, after the
        // first case had moved it to 0.
        EXPECT_EQ(d.kind->currentIndex(), 1);
    }
}

TEST_F(LookupTest, CloseQueryAsksAboutChangesAndTransactions)
{
    struct Case {
        bool transaction, pending;
        std::vector<int> answers;
        QStringList texts;
        bool mayClose;
    };
    const QString discard = QStringLiteral("Pastabos: Pakeitimai bus neišsaugoti");
    const QString wait = QStringLiteral("VYKSTA DUOMENŲ PAKEITIMAI! Ar galite palaukti?");
    const QString sure = QStringLiteral("Ar Jūs įsitikinęs?");
    // A running transaction is asked about first, and then the question on unsaved changes is not
    // put at all. Yes to waiting keeps the dialog open; No leads to a second question, and only
    // Yes to that lets it close.
    const Case cases[] = {
        {false, false, {}, {}, true},
        {false, true, {vx::mrCancel}, {discard}, false},
        {false, true, {vx::mrYes}, {discard}, true},
        {true, true, {vx::mrYes}, {wait}, false},
        {true, true, {vx::mrNo, vx::mrNo}, {wait, sure}, false},
        {true, true, {vx::mrNo, vx::mrYes}, {wait, sure}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(QLatin1Char('|')).toStdString());
        TNotesDialog d;
        d.ChangesPending = c.pending;
        if (c.transaction) {
            // The engine's transaction and the form's own flag are set together, so the form's
            // view agrees with the file.
            d.ldBtr->BeginTransaction();
            d.inTransaction = true;
        }
        boxes_.clear();
        for (int a : c.answers)
            boxes_.queueAnswer(a);
        EXPECT_EQ(d.FormCloseQuery(), c.mayClose);
        EXPECT_EQ(boxes_.texts(), c.texts);
        // Pending changes are dropped only when closing is allowed; after a refusal they must
        // still be there to save.
        EXPECT_EQ(d.ChangesPending, c.pending && !c.mayClose);
        if (c.transaction && c.mayClose) {
            EXPECT_FALSE(d.inTransaction);
            EXPECT_THROW(d.ldBtr->EndTransaction(), EBtrieveException);  // nothing left to end
        } else if (c.transaction) {
            // The dialog was kept open with its transaction running, so the test ends it before
            // the dialog is destroyed.
            d.ldBtr->EndTransaction();
        }
    }
}

TEST_F(LookupTest, FailedOpeningClosesWhatWasOpened)
{
    TNotesDialog d;
    // With no general folder the next opening fails, while the files opened by the constructor are
    // still in use.
    GeneralFolder.clear();
    EXPECT_THROW(d.OpenBtrs({dbRATE}), EVexadorException);
    // The failure closes the files opened earlier too, not just the one asked for. ldBtr pointed
    // at one of them and must become null, or it would be left pointing at a closed file.
    EXPECT_EQ(d.Btr(dbMSG), nullptr);
    EXPECT_EQ(d.Btr(dbRATE), nullptr);
    EXPECT_TRUE(d.UsedBtrs().empty());
    EXPECT_EQ(d.ldBtr, nullptr);
}

TEST_F(LookupTest, NarrowFormIsWidenedToItsPanel)
{
    TNotesDialog d;
    d.resize(50, 200);
    // Called directly because Qt holds back the resize event of a widget that is not shown yet.
    d.Size();
    // For the sixteen buttons this is 504 + 8 = 512, in place of the 50 asked for. The panel, 40
    // high, lies along the bottom edge.
    EXPECT_EQ(d.width(), d.NavPanel->width() + 8);
    EXPECT_EQ(d.NavPanel->y(), d.height() - 40);
}

TEST_F(LookupTest, RefusedReadPasswordClosesTheCompanyAndNoDialogIsMade)
{
    // The password table and the access states are global and outlive the test, so they are put
    // back at the end.
    const QByteArray savedPasswords = AccessPasswords;
    vx::PasswordTable(AccessPasswords, 8).setPassword(pwREAD, QStringLiteral("SKAITYK"));
    // An empty optional stands for a prompt the user has cancelled.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    AccessState[pwREAD] = 2;
    // Filled with a visible value first, so that the zeros found afterwards can only come from the
    // closing of the company.
    std::memset(&CurrentCompanyCode, 'A', sizeof CurrentCompanyCode);
    // The refusal comes out of the constructor, so no dialog object exists and no destructor of
    // TNotesDialog runs.
    EXPECT_THROW(TNotesDialog d, EVexadorException);
    EXPECT_TRUE(CompanyFolder.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&CurrentCompanyCode), sizeof CurrentCompanyCode),
              QByteArray(sizeof CurrentCompanyCode, '\0'));
    // The state set to 2 above has become 1: the refusal is remembered.
    EXPECT_EQ(AccessState[pwREAD], 1);
    vx::setPasswordPrompt({});
    AccessPasswords = savedPasswords;
    AccessState[pwREAD] = 2;
}

TEST_F(LookupTest, RecordBrowserBorrowsThePanelAndGivesItBack)
{
    TNotesDialog d;
    fill(d.ldBtr, {"A1", "A2"});
    d.FirstItem();
    d.SetMode(ldLOOKUP);
    auto* list = new TLookupListView(&d);
    list->setObjectName(QStringLiteral("llv"));
    EXPECT_THROW(d.SetLookupButtons(list), vx::AssertionFailure);  // a list must say how it is left

    int chosen = 0;
    int cancelled = 0;
    list->OnDblClick = [&](TLookupListView*) { ++chosen; };
    list->OnCancel = [&](TLookupListView*) { ++cancelled; };
    d.show();
    // Lets the showing settle, so that the size read next is the one the dialog must return to.
    QCoreApplication::processEvents();
    const QSize size = d.size();
    const bool editEnabled = d.Button(bbiEDIT)->isEnabled();
    // Must come before SetLookupButtons(); afterwards the panel already carries the list's hints
    // and states, and those would be saved as the dialog's own.
    d.SaveButtonsAndSize();
    d.SetLookupButtons(list);
    EXPECT_EQ(d.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    EXPECT_EQ(d.Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
    EXPECT_EQ(d.Button(bbiPREV)->toolTip(), QStringLiteral("Prieš"));
    EXPECT_FALSE(d.Button(bbiEDIT)->isEnabled());
    EXPECT_TRUE(d.Button(_bbiEXIT)->isEnabled());
    // While the panel is lent, Return and Escape end in the list's two handlers. saves staying 0
    // shows that the dialog's own Save was not run as well.
    list->setFocus();
    press(d, Qt::Key_Return);  // Enter in browsing mode chooses the highlighted record
    press(d, Qt::Key_Escape);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(d.saves, 0);

    // Widens the form as a browser with many columns might, so that restoring has a size to undo.
    d.resize(size.width() + 100, size.height());
    QCoreApplication::processEvents();
    d.RestoreButtonsAndSize();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.size(), size);
    EXPECT_EQ(d.Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
    EXPECT_EQ(d.Button(bbiCANCEL)->toolTip(), QStringLiteral("Neišsaugoti"));
    EXPECT_EQ(d.Button(bbiEDIT)->isEnabled(), editEnabled);
    // The buttons must be tied to the dialog again and not just look so: Edit starts an edit,
    // Escape cancels it, and the list's handler is not called a second time.
    d.Button(bbiEDIT)->click();
    EXPECT_EQ(d.ldMode, ldEDIT);
    press(d, Qt::Key_Escape);  // the base's Cancel again
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(LookupTest, DateEditKeepsItsTagAndFocusGoesToItsPicker)
{
    TNotesDialog d;
    QWidget placeholder(&d);
    // Tagged before the date edit is made from it, because the new control takes its tag from the
    // placeholder.
    vx::setControlTag(&placeholder, 1);
    auto* date = new TDemoDate(&placeholder);
    EXPECT_EQ(vx::controlTag(date->GetControl()), 1);
    d.SetMode(ldLOOKUP);
    EXPECT_EQ(date->GetControl()->Color(), vx::kKeyFieldColor);  // tag 1: colour A while browsing
    d.show();
    // The date edit is a wrapper, so the focus has to land on the inner control from GetControl().
    EXPECT_TRUE(d.SetFocusedControl(date));
    EXPECT_EQ(d.focusWidget(), date->GetControl());
    d.note->setEnabled(false);
    // A disabled control cannot take the focus, and the caller learns this from the result.
    EXPECT_FALSE(d.SetFocusedControl(d.note));
}

TEST_F(LookupTest, DataAreaPasswordDecidesWhetherTheBuildIsFinished)
{
    struct TDocDialog : TNotesDialog {
        int built = 0;
        void CreateForm() override { ++built; }
    };
    const QByteArray saved = DbAccessPasswords;
    vx::PasswordTable(DbAccessPasswords, 6).setPassword(dbpwDOCUMENTS, QStringLiteral("DOK"));
    // Holds a single answer, differing from the password set above only in letter case, and it is
    // accepted. Once it is used up the prompt acts as if cancelled, which is how the second dialog
    // below is refused.
    std::deque<std::optional<QString>> answers{QStringLiteral("dok")};
    vx::setPasswordPrompt([&](const QString&, QWidget*) {
        std::optional<QString> a = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    });
    {
        TDocDialog d;
        d.PostAfterCreate(dbpwDOCUMENTS);
        EXPECT_EQ(d.built, 0);  // posted, not yet run
        // Delivers what is posted to this dialog only, in place of running the event loop.
        QCoreApplication::sendPostedEvents(&d);
        EXPECT_EQ(d.built, 1);
    }
    DbAccessState[dbpwDOCUMENTS] = 2;  // the company is opened again: asked afresh
    {
        TDocDialog d;
        EXPECT_THROW(d.PostAfterCreate(dbpwDOCUMENTS), EVexadorException);
        // A refusal throws before the build is posted, so delivering the events builds nothing.
        QCoreApplication::sendPostedEvents(&d);
        EXPECT_EQ(d.built, 0);
    }
    vx::setPasswordPrompt({});
    DbAccessPasswords = saved;
    DbAccessState[dbpwDOCUMENTS] = 2;
}

TEST_F(LookupTest, ShownBuiltTheDialogIsReadyWhateverElseIsQueued)
{
    struct TBuiltDialog : TNotesDialog {
        // The refused dialog queues its own closing in place of the build, so both kinds have one
        // posted step waiting when ShowBuilt() is called.
        explicit TBuiltDialog(bool refused)
        {
            if (refused)
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            else
                PostAfterCreate();
        }
        int built = 0;
        void CreateForm() override { ++built; }
    };
    // Another window's posted step, queued first, that fails: it waits for the event loop
    // and neither stops the dialog's build nor runs inside the caller's set-up.
    struct TFailingStep : QObject {
        int runs = 0;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            ++runs;
            throw EVexadorException(1025);
        }
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        // Its event stays queued for the whole pass. QObject's destructor removes events still
        // posted to it, so the failing step does not carry over into the next pass.
        TFailingStep earlier;
        QCoreApplication::postEvent(&earlier, new QEvent(QEvent::User));
        // Becomes null if the dialog is deleted, so the check after ShowBuilt() shows that closing
        // did not destroy it and the caller may still use it.
        QPointer<TBuiltDialog> d = new TBuiltDialog(refused);
        EXPECT_NO_THROW(d->ShowBuilt());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->built, refused ? 0 : 1);
        EXPECT_EQ(d->isVisible(), !refused);  // a refused dialog has closed before the caller goes on
        EXPECT_EQ(earlier.runs, 0);
        delete d.data();
    }
}

// A proposed value is typed over, whether the field is entered by a click or by Tab; a
// value set while the field has the focus is left as it is.
TEST_F(LookupTest, AFilledFieldEnteredByClickOrTabIsTypedOver)
{
    TNotesDialog d;
    d.show();
    // Offscreen there is no window manager to activate the form, and hasFocus() below is true only
    // in the active window.
    QApplication::setActiveWindow(&d);
    d.code->setText(QStringLiteral("BZ"));
    // Clicks near the right edge, beyond the text, where a plain click would put the cursor at the
    // end and the typing would give "BZKA".
    QTest::mouseClick(d.code, Qt::LeftButton, {}, QPoint(d.code->width() - 4, d.code->height() / 2));
    // Events are processed before typing, so that work left for after the click is done by then.
    QApplication::processEvents();
    QTest::keyClicks(d.code, QStringLiteral("KA"));
    EXPECT_EQ(d.code->text(), QStringLiteral("KA"));

    d.note->setText(QStringLiteral("2026.12.01"));
    d.code->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d.code, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(d.note->hasFocus());
    QTest::keyClicks(d.note, QStringLiteral("2026.12.25"));
    EXPECT_EQ(d.note->text(), QStringLiteral("2026.12.25"));

    // Focus a program gives (after a save, a search) moves no text.
    d.kept->setText(QStringLiteral("A"));
    d.kept->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(d.kept, QStringLiteral("B"));
    // setText() leaves the cursor at the end, and with nothing selected the typed B follows the A.
    EXPECT_EQ(d.kept->text(), QStringLiteral("AB"));
}

// "Vadybininkas" typed into a field of ten went in as "Vadybinink", and a pasted
// "Vyr. vadybininkas" as "Vyr. vadyb", with the limit only in a passing hint: the status
// line names the field as it turns characters away, and a paste that would not fit is
// refused whole by the keys, the menu and the middle button, naming the field.
TEST_F(LookupTest, RegressAFieldTurningCharactersAwayNamesItselfAndRefusesAPasteThatDoesNotFit)
{
    // A form with labels in a layout, as the messages take the field's name from the label beside
    // it. It opens no files.
    struct TPostDialog : TLookupForm {
        TPostDialog() : TLookupForm(nullptr, QStringLiteral("TestPost"), kLookupButtons)
        {
            auto* fields = new QWidget(this);
            fields->setGeometry(0, 0, 300, 80);
            auto* form = new QFormLayout(fields);
            post = new QLineEdit;
            post->setMaxLength(10);
            form->addRow(QStringLiteral("Pareigos"), post);
            notes = new QLineEdit;
            form->addRow(QStringLiteral("Pastabos"), notes);
            ControlsBuilt();
        }
        QLineEdit* post;
        QLineEdit* notes;
    } d;
    d.resize(400, 200);
    d.show();
    // The form's own note, set first so that the test can see it covered by the limit notice and
    // brought back later.
    d.ShowNote(QStringLiteral("Pirma pastaba"));
    QApplication::setActiveWindow(&d);
    d.post->setFocus();
    // Twelve letters against a limit of ten: the last two are turned away, which is when the field
    // names itself in the status line.
    QTest::keyClicks(d.post, QStringLiteral("Vadybininkas"));
    EXPECT_EQ(d.post->text(), QStringLiteral("Vadybinink"));
    const QString note = QStringLiteral("Laukas „Pareigos“ talpina iki 10 ženklų; kas netelpa, neįrašoma.");
    EXPECT_EQ(d.Note(), note);
    EXPECT_TRUE(d.StatusBar1->isVisible());
    d.notes->setFocus();  // the field left: the form's own note is back
    EXPECT_EQ(d.Note(), QStringLiteral("Pirma pastaba"));

    // The count is what the field would hold after the paste: 17 characters into an empty field.
    const QString refused = QStringLiteral(
        "Laukas „Pareigos“ talpina iki 10 ženklų, o su įklijuojamu tekstu jame būtų 17 ženklų: tekstas neįklijuotas.");
    d.post->setFocus();
    d.post->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Vyr. vadybininkas"));
    QTest::keyClick(d.post, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes_.texts(), QStringList{refused});
    // The field stays empty and does not keep the first ten characters, which is what a plain line
    // edit would do.
    EXPECT_EQ(d.post->text(), QString());

    boxes_.clear();
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(2, 2), d.post->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(d.post, &menuAsked);
    QMenu* menu = nullptr;
    // The menu is open without blocking, so it is looked up among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    ASSERT_TRUE(menu);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())  // the item with the paste keys beside it
        if (a->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = a;
    ASSERT_TRUE(paste);
    paste->trigger();
    menu->close();
    EXPECT_EQ(boxes_.texts(), QStringList{refused});
    EXPECT_EQ(d.post->text(), QString());

    // Not every platform has a selection clipboard for the middle button, so this part runs only
    // where there is one.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        boxes_.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("Vyr. vadybininkas"), QClipboard::Selection);
        QTest::mouseClick(d.post, Qt::MiddleButton);
        EXPECT_EQ(boxes_.texts(), QStringList{refused});
        EXPECT_EQ(d.post->text(), QString());
    }

    // What fits is pasted as it stands, in place of the selection, and says nothing.
    boxes_.clear();
    d.post->setText(QStringLiteral("Vyr. X"));
    // Selects the X, the last of six characters. The five pasted letters replace it: 6 - 1 + 5 =
    // 10, exactly the limit, so the selection must be taken off before comparing.
    d.post->setSelection(5, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("vadyb"));
    QTest::keyClick(d.post, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(boxes_.texts().isEmpty());
    EXPECT_EQ(d.post->text(), QStringLiteral("Vyr. vadyb"));
    EXPECT_EQ(vx::fieldCaption(d.post), QStringLiteral("Pareigos"));
    // The typing left changes pending, which closing would ask about; the test drops them before
    // the form goes.
    d.ChangesPending = false;
}

// A field shorter than what may be typed shows its limit, and tells it when it turns
// characters away.
TEST_F(LookupTest, AShortFieldShowsItsLimitAndTellsWhenItTurnsCharactersAway)
{
    struct TShortDialog : TLookupForm {
        TShortDialog() : TLookupForm(nullptr, QStringLiteral("TestShort"), kLookupButtons)
        {
            code = new QLineEdit(this);
            code->setMaxLength(3);
            // Set before ControlsBuilt(), which adds the limit as a second line and keeps the
            // field's own hint above it.
            code->setToolTip(QStringLiteral("Draudėjo kodas"));
            free = new QLineEdit(this);
            free->move(0, 30);
            ControlsBuilt();
        }
        QLineEdit* code;
        QLineEdit* free;
    } d;
    d.show();
    EXPECT_EQ(d.code->toolTip(),
              QStringLiteral("Draudėjo kodas\nLaukas talpina iki 3 ženklų; kas netelpa, neįrašoma."));
    // A field with no limit of its own gets no hint.
    EXPECT_TRUE(d.free->toolTip().isEmpty());
    d.code->setFocus();
    QTest::keyClicks(d.code, QStringLiteral("1234567"));
    EXPECT_EQ(d.code->text(), QStringLiteral("123"));
    // While typing, the notice appears alone, without the field's own hint that its resting
    // tooltip has.
    EXPECT_EQ(QToolTip::text(), TLookupForm::LengthLimitNotice(3));
    // The Lithuanian noun follows the number: 21 takes the singular "ženklo", where 3 and 10 take
    // "ženklų".
    EXPECT_EQ(TLookupForm::LengthLimitNotice(21), QStringLiteral("Laukas talpina iki 21 ženklo; kas netelpa, neįrašoma."));
    d.ChangesPending = false;
}
