// Shared main of every test program: one QApplication (offscreen under CTest) so that
// widget tests and plain tests can live in one program.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Window places and other per-user settings go to a store of this run alone, so no
    // test reads what an earlier run or the user's own program left, nor writes into it.
    QTemporaryDir userSettings;
    if (!userSettings.isValid())
        return 2;
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, userSettings.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
