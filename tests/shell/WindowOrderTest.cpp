// Which window a message box goes in front of: a box belongs to the window in front at
// that moment (the modal one if any); notices go with the main window and onto a modal
// window shown over it. A window opened from another comes in front of it with the focus,
// a box shown before the window system made it active stands over it, and when it goes the
// front goes back to the window it was opened from.
#include "shell/MyDlgs.h"
#include "shell/MyForms.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The real box (no answerer installed): who owns it, seen while it is open, then closed.
QWidget* ownerOfTheNextBox(const std::function<void()>& show)
{
    QPointer<QWidget> owner;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        owner = box->parentWidget();
        box->done(0);
    });
    show();
    EXPECT_TRUE(seen);
    return owner;
}

class WindowOrder : public ::testing::Test {
protected:
    void SetUp() override { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(WindowOrder, MessageBoxBelongsToTheModalWindowElseTheActiveOne)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    QDialog card(&main);
    card.show();
    QApplication::setActiveWindow(&card);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card, 60000));
    EXPECT_EQ(ownerOfTheNextBox([] { ShowError(QStringLiteral("Klaida")); }), &card);

    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    // The active window may still be the card: the modal one owns the box all the same.
    QApplication::setActiveWindow(&card);
    EXPECT_EQ(ownerOfTheNextBox([] { ShowInfo(QStringLiteral("Žinutė")); }), &modal);
}

TEST_F(WindowOrder, PrinterNoticeGoesWithTheMainWindowAndOntoAModalOne)
{
    auto* main = new QWidget;
    main->show();
    vx::warnWhenNoPrinter({}, main);
    QPointer<QMessageBox> notice = main->findChild<QMessageBox*>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    // It waits for no answer, yet a window the start opens after it does not hide it.
    EXPECT_TRUE(notice->isModal());
    auto* journal = new QWidget(main, Qt::Window);
    journal->show();
    EXPECT_EQ(QApplication::activeModalWidget(), notice.data());
    journal->hide();

    // A modal window shown over the main one takes the open notice along, in front of it,
    // and gives it back when it closes.
    auto* modal = new QDialog(main);
    vx::lendNoticesTo(main, modal);
    modal->show();
    EXPECT_EQ(notice->parentWidget(), modal);
    EXPECT_TRUE(notice->isVisible());
    modal->close();
    delete modal;
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->parentWidget(), main);
    EXPECT_TRUE(notice->isVisible());

    delete main;
    EXPECT_TRUE(notice.isNull());
}

namespace {

// A window of the program's own kind, opened from aOpener as a person's click opens it.
TOKForm* openedFrom(QWidget& aMain, const char* aName)
{
    auto* w = new TOKForm(&aMain, QString::fromLatin1(aName));
    w->setObjectName(QString::fromLatin1(aName));
    w->resize(300, 200);
    w->show();
    return w;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

}  // namespace

TEST_F(WindowOrder, AWindowOpenedFromAnotherIsInFrontUntilItGoesAndThenItsOpenerIs)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    TOKForm* sheet = openedFrom(main, "sheet");
    settle();
    ASSERT_EQ(QApplication::activeWindow(), sheet);

    // The entry opened from the sheet tells something at once, before the window system has
    // answered its activation: the box stands over the entry, not over the sheet behind it.
    TOKForm* entry = openedFrom(main, "entry");
    EXPECT_EQ(ownerOfTheNextBox([] { ShowInfo(QStringLiteral("Įrašykite sąskaitas.")); }), entry);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), entry);

    // Closed, the entry gives the front back to the sheet; a third window freed while it is
    // in front does the same.
    entry->close();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    TOKForm* card = openedFrom(main, "card");
    settle();
    ASSERT_EQ(QApplication::activeWindow(), card);
    delete card;
    settle();
    EXPECT_EQ(QApplication::activeWindow(), sheet);

    // A window that goes while another is in front leaves the front where it is.
    TOKForm* report = openedFrom(main, "report");
    settle();
    TOKForm* chart = openedFrom(main, "chart");
    settle();
    ASSERT_EQ(QApplication::activeWindow(), chart);
    report->close();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), chart);
    delete chart;
    delete report;
    delete entry;
    delete sheet;
}
