/*
 * Drives the date edit as a user would, by focus, mouse, keys and calendar clicks, and checks the
 * date held, the text shown and the number of change notifications. The fixture puts a TDemoDate
 * on a form next to a plain line edit, and moving the focus to that other edit is what ends an
 * entry. Cases set a starting date through the TDemoDate, act on the picker that GetControl
 * returns and read the outcome from both. The display format is a global that the fixture sets for
 * each case and restores afterwards.
 */
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "data/DUtils.h"
#include "data/Globals.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"

namespace {

class DateEdit : public ::testing::Test {
protected:
    DateEdit()
    {
        // LocaleDateFormat outlives the case, so the old value is kept for the destructor. A case
        // may therefore set another format without restoring it itself.
        saved_ = LocaleDateFormat;
        LocaleDateFormat = QStringLiteral("yyyy.MM.dd");
        other = new QLineEdit(&form);
        other->move(10, 60);
        auto* placeholder = new QLabel(&form);
        // The position and Tag given here are what PickerTakesThePlaceholdersPlace expects to find
        // on the picker.
        placeholder->setGeometry(10, 20, 90, 30);
        placeholder->setProperty("Tag", 2);
        date = new TDemoDate(placeholder);
        date->setOnChange([this](QObject*) { ++changes; });
        form.show();
        // Qt gives a widget the keyboard focus only in the active window, so without this the
        // waits in focus() could run out.
        QApplication::setActiveWindow(&form);
        // Starting on the other edit makes the first move to the picker a real entry.
        other->setFocus();
    }
    ~DateEdit() override { LocaleDateFormat = saved_; }

    // Waits until the focus has really arrived. It does not suit leaving a date that will be
    // refused: the focus goes back to the picker there, so those cases call setFocus themselves.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }, 60000));
    }

    QWidget form;
    TDemoDate* date;
    QLineEdit* other;
    int changes = 0;
    QString saved_;
};

}  // namespace

TEST_F(DateEdit, PickerTakesThePlaceholdersPlace)
{
    TMyDateTimePicker* picker = date->GetControl();
    // Left, top and width come from the placeholder, but the height is the picker's own 21, not
    // the label's 30.
    EXPECT_EQ(picker->geometry(), QRect(10, 20, 90, 21));
    EXPECT_EQ(picker->property("Tag").toInt(), 2);
    EXPECT_FALSE(date->isVisible());
}

// An empty date shows no day, not even while it is edited: a day appearing on entry looked
// like the field's value and was dropped on leaving. The form to type stands in its place,
// and the calendar still opens on today.
TEST_F(DateEdit, EmptyDateShowsItsFormAndNoDayWhileEdited)
{
    // Pins today to 5 March 2024, the day the calendar must open on while the date is empty.
    vxtest::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    date->setDate(QDate());
    TMyDateTimePicker* picker = date->GetControl();
    EXPECT_TRUE(picker->displayText().isEmpty());
    EXPECT_EQ(picker->placeholderText(), QStringLiteral("mmmm.mm.dd"));
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() / 3, picker->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(picker->hasFocus());
    EXPECT_TRUE(picker->displayText().isEmpty());
    picker->DropDown();
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2024, 3, 5));
    // Hidden without a pick, so the date is still empty when the typing starts.
    picker->calendar()->hide();
    QTest::keyClicks(picker, QStringLiteral("2024.03.07"));
    // Read while the picker still has the focus: a complete date counts at once, without leaving
    // the field.
    EXPECT_EQ(date->Date(), QDate(2024, 3, 7));
    focus(other);
    EXPECT_EQ(picker->displayText(), QStringLiteral("2024.03.07"));
    // Ten keystrokes and the leaving together make one change, not one for each key.
    EXPECT_EQ(changes, 1);

    date->setDate(QDate());
    // Passing through an empty edit must neither fill in a day nor raise another change.
    focus(picker);
    focus(other);
    EXPECT_TRUE(picker->displayText().isEmpty());
    EXPECT_FALSE(date->Date().isValid());
    EXPECT_EQ(changes, 1);
}

TEST_F(DateEdit, DateIsShownByTheLocaleFormat)
{
    date->setDate(QDate(2024, 1, 5));
    EXPECT_EQ(date->GetControl()->text(), QStringLiteral("2024.01.05"));
    focus(date->GetControl());
    focus(other);
    EXPECT_EQ(date->GetControl()->text(), QStringLiteral("2024.01.05"));
    EXPECT_EQ(changes, 0);
}

TEST_F(DateEdit, DeleteClearsTheDate)
{
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    focus(picker);
    // Press and release are sent apart because the date is cleared on the release; after the press
    // alone it must still be there.
    QTest::keyPress(picker, Qt::Key_Delete);
    EXPECT_TRUE(date->Date().isValid());
    QTest::keyRelease(picker, Qt::Key_Delete);
    EXPECT_FALSE(date->Date().isValid());
    EXPECT_TRUE(picker->text().trimmed().isEmpty());
    EXPECT_EQ(changes, 1);
}

TEST_F(DateEdit, DropDownAndFocusNeverRaiseOnChangeButAPickDoes)
{
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    focus(picker);
    picker->DropDown();
    EXPECT_TRUE(picker->calendar()->isVisible());
    // Setting the date from code, taking the focus and opening the calendar all leave the count at
    // zero.
    EXPECT_EQ(changes, 0);
    // Emitting the calendar's signal stands in for the user's click on a day.
    emit picker->calendar()->clicked(QDate(2024, 2, 29));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(date->Date(), QDate(2024, 2, 29));
    EXPECT_EQ(picker->text(), QStringLiteral("2024.02.29"));
}

TEST_F(DateEdit, TypingADateChangesIt)
{
    TMyDateTimePicker* picker = date->GetControl();
    focus(picker);
    picker->selectAll();
    QTest::keyClicks(picker, QStringLiteral("2023.12.31"));
    EXPECT_EQ(date->Date(), QDate(2023, 12, 31));
    EXPECT_EQ(changes, 1);
}

TEST_F(DateEdit, TypedDateIsReadInThePictureAndTheYearFirstForms)
{
    LocaleDateFormat = QStringLiteral("dd/MM/yyyy");
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    // The typed form need not follow the dd/MM/yyyy picture: year-first forms with dashes, dots or
    // no separators are read too, and blanks around the date are ignored. Whatever was typed, the
    // text is rewritten in the picture on leaving.
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"2026-03-15", QDate(2026, 3, 15)}, {"2026.03.16", QDate(2026, 3, 16)},
        {"20260317", QDate(2026, 3, 17)},   {"18/03/2026", QDate(2026, 3, 18)},
        {" 2026-03-19 ", QDate(2026, 3, 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        focus(picker);
        picker->selectAll();
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        focus(other);
        EXPECT_EQ(date->Date(), c.date);
        EXPECT_EQ(picker->text(), c.date.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // The days run from 15 to 19, so each case differs from the one before and adds exactly one
    // change.
    EXPECT_EQ(changes, 5);
}

// Whatever the desktop's locale, a date is read by the company's picture: a two-digit year
// goes through its century window, and a month-first date of another country is refused.
TEST_F(DateEdit, TwoDigitYearsTakeTheCenturyWindowAndForeignOrdersAreRefused)
{
    // With a window of 80, two-digit years below 80 fall in the 2000s and the rest in the 1900s:
    // 79 gives 2079, 80 gives 1980. The source is global and must be reset at the end of the test.
    vx::setDateSettingsSource([] { return vx::DateSettings{"YY.MM.DD", 80}; });
    vxtest::MessageBoxRecorder boxes;
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    const struct {
        const char* typed;
        QDate date;  // null: refused
    } cases[] = {
        {"26.12.17", QDate(2026, 12, 17)}, {"79.12.31", QDate(2079, 12, 31)}, {"80.01.01", QDate(1980, 1, 1)},
        {"2026.12.17", QDate(2026, 12, 17)}, {"12/17/26", QDate()},       {"12/17/2026", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        focus(picker);
        picker->selectAll();
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        other->setFocus(Qt::TabFocusReason);
        // Lets the check made on leaving, and any message it raises, finish before the results are
        // read.
        QApplication::processEvents();
        if (c.date.isValid()) {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(date->Date(), c.date);
            EXPECT_EQ(picker->text(), c.date.toString(QStringLiteral("yyyy.MM.dd")));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Neteisinga data (formatas yyyy.MM.dd): %1.")
                                                     .arg(QLatin1String(c.typed))});
            // Replaces the refused text with the date still held, so that the next case does not
            // start from an unreadable entry.
            picker->setText(date->Date().toString(QStringLiteral("yyyy.MM.dd")));
        }
    }
    vx::setDateSettingsSource({});
}

// The calendar speaks Lithuanian and starts its weeks on Monday.
TEST_F(DateEdit, TheCalendarShowsLithuanianNames)
{
    date->setDate(QDate(2026, 12, 17));
    TMyDateTimePicker* picker = date->GetControl();
    picker->DropDown();
    QCalendarWidget* c = picker->calendar();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->locale().language(), QLocale::Lithuanian);
    // The standalone form is the month's name as a heading, not the form it takes inside a full
    // date.
    EXPECT_EQ(c->locale().standaloneMonthName(12), QStringLiteral("gruodis"));
    EXPECT_EQ(c->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(c->selectedDate(), QDate(2026, 12, 17));
    c->hide();
}

// Entering the edit selects the whole date, so that typing replaces it.
TEST_F(DateEdit, TypingAfterAClickReplacesTheDate)
{
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    QApplication::setActiveWindow(&form);
    // A mouse click is used on purpose: a line edit selects its text by itself on Tab, but a click
    // normally only places the cursor. Without the selection the typed digits would be inserted
    // into 2024.01.05.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() / 3, picker->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(picker->hasFocus());
    QTest::keyClicks(picker, QStringLiteral("2023.12.31"));
    EXPECT_EQ(picker->text(), QStringLiteral("2023.12.31"));
    EXPECT_EQ(date->Date(), QDate(2023, 12, 31));
}

TEST_F(DateEdit, UnreadableDateIsSaidAndKeepsTheFocus)
{
    vxtest::MessageBoxRecorder boxes;
    date->setDate(QDate(2024, 1, 5));
    TMyDateTimePicker* picker = date->GetControl();
    // One month out of range, one month written as a word and one date without its day.
    for (const char* typed : {"2026-13-40", "15 Dec 2026", "2026-3"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        focus(picker);
        picker->selectAll();
        QTest::keyClicks(picker, QString::fromLatin1(typed));
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Neteisinga data (formatas yyyy.MM.dd): %1.").arg(QLatin1String(typed))});
        // The refused text stays in the focused edit for correction, while the date keeps its last
        // good value and no change is raised.
        EXPECT_TRUE(picker->hasFocus());
        EXPECT_EQ(picker->text(), QLatin1String(typed));
        EXPECT_EQ(date->Date(), QDate(2024, 1, 5));
    }
    EXPECT_EQ(changes, 0);
}

TEST_F(DateEdit, ErrorColourStrikesTheDateThrough)
{
    date->setColor(kDateErrorColor);
    EXPECT_TRUE(date->GetControl()->font().strikeOut());
    EXPECT_EQ(date->Color(), kDateErrorColor);
    // The mask drops the alpha byte, which rgb() sets to FF for an opaque colour.
    EXPECT_EQ(kDateErrorColor.rgb() & 0xFFFFFF, 0xFAE0E0u);
    date->setColor(Qt::white);
    EXPECT_FALSE(date->GetControl()->font().strikeOut());
}

TEST(DemoDateWithoutPicker, ReadsGiveNothing)
{
    // With no placeholder there is no picker to hold a value, so the date set next is lost and
    // every read gives an invalid date.
    TDemoDate date(nullptr);
    date.setDate(QDate(2024, 1, 1));
    EXPECT_FALSE(date.Date().isValid());
    EXPECT_FALSE(date.MinDate().isValid());
    EXPECT_FALSE(date.MaxDate().isValid());
    EXPECT_EQ(date.GetControl(), nullptr);
}
