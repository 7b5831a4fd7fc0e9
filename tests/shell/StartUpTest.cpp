/*
 * Checks how start arguments become settings and how errors thrown during event handling reach the
 * user. Arguments are first parsed into a plain value, and a second step writes it to the globals
 * SpoolFolder and ExcelSwitch. The error tests run a callable through the catching wrapper and
 * read back the boxes the recorder collected. The last test scales a window together with its
 * font.
 */
#include "shell/GlobalHandler.h"
#include "shell/StartSwitches.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "data/Globals.h"
#include "data/MyErrors.h"
#include "support/MessageBoxRecorder.h"

TEST(StartSwitchesTest, CommandLineCases)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int scale;
        bool excel;
        // nullopt means no usable SPOOL switch, which lets applying leave the folder alone; a
        // complete value gains a trailing slash.
        std::optional<QString> spool;
    } cases[] = {
        {"nothing", {"/opt/VEXADOR/vexador"}, 100, false, std::nullopt},
        {"scale", {"vexador", "SCALE=125"}, 125, false, std::nullopt},
        {"scale not a number", {"vexador", "SCALE=abc"}, 100, false, std::nullopt},
        {"scale up to the first blank", {"vexador", "SCALE=90 EXCEL=YES"}, 90, true, std::nullopt},
        {"switch anywhere in an argument", {"vexador", "-xSCALE=110"}, 110, false, std::nullopt},
        {"excel", {"vexador", "EXCEL=YES"}, 100, true, std::nullopt},
        {"spool folder", {"vexador", "SPOOL=</tmp/Out>"}, 100, false, QStringLiteral("/tmp/Out/")},
        {"spool folder without closing >", {"vexador", "SPOOL=</tmp/Out"}, 100, false, std::nullopt},
        {"lower case is no switch", {"vexador", "scale=50", "excel=yes"}, 100, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::StartSwitches s = vx::readStartSwitches(c.arguments);
        EXPECT_EQ(s.iScale, c.scale);
        EXPECT_EQ(s.excel, c.excel);
        EXPECT_EQ(s.spoolFolder, c.spool);
    }
}

TEST(StartSwitchesTest, ApplyingKeepsTheSpoolFolderWithoutTheSwitch)
{
    // SpoolFolder is global to the program, so its value is put back at the end for later tests.
    const QString saved = SpoolFolder;
    SpoolFolder = QStringLiteral("/root/VEXADOR/SPOOL/");
    vx::applyStartSwitches(vx::readStartSwitches({"vexador", "EXCEL=YES"}));
    EXPECT_EQ(SpoolFolder, QStringLiteral("/root/VEXADOR/SPOOL/"));
    EXPECT_TRUE(ExcelSwitch);
    // ExcelSwitch follows each set of arguments, so it drops to false here, while a missing SPOOL
    // changes nothing.
    vx::applyStartSwitches(vx::readStartSwitches({"vexador", "SPOOL=</srv/spool/>"}));
    EXPECT_EQ(SpoolFolder, QStringLiteral("/srv/spool/"));
    EXPECT_FALSE(ExcelSwitch);
    SpoolFolder = saved;
}

namespace {
class ThrowingButton : public QPushButton {
protected:
    void mousePressEvent(QMouseEvent*) override { throw EVexadorException(1135); }
};
}  // namespace

TEST(GlobalHandlerTest, ExceptionInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    vxtest::MessageBoxRecorder boxes;
    ThrowingButton button;
    button.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the throw passes up through the lambda into notifyCatching,
    // which shows one box and returns false.
    EXPECT_FALSE(vx::notifyCatching([&] { return QCoreApplication::sendEvent(&button, &press); }));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("KLAIDA"));
    EXPECT_EQ(boxes.shown()[0].text, EVexadorException(1135).message());
    EXPECT_TRUE(vx::notifyCatching([] { return true; }));
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST(GlobalHandlerTest, ForeignExceptionsAreShownToo)
{
    vxtest::MessageBoxRecorder boxes;
    vx::notifyCatching([]() -> bool { throw std::runtime_error("disk full"); });
    // An int carries no message, so the fixed text is shown.
    vx::notifyCatching([]() -> bool { throw 7; });
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("disk full"), QStringLiteral("Nežinoma klaida.")}));
}

TEST(StartSwitchesTest, ScaleGrowsTheWindowAndItsFont)
{
    QWidget window;
    window.resize(400, 200);
    QFont font = window.font();
    // An explicit size makes the result independent of the default font: 8 pt at 125 % is 10 pt.
    font.setPointSize(8);
    window.setFont(font);
    vx::scaleWindow(window, 125);
    EXPECT_EQ(window.size(), QSize(500, 250));
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 10.0);
}
