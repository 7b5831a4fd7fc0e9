// Which window a message box goes in front of: a box belongs to the window in front at
// that moment (the modal one if any); notices go with the main window and onto a modal
// window shown over it.
#include "shell/MyDlgs.h"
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
