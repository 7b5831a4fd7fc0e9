// Shared main of every test program: one QApplication (offscreen under CTest) so that
// widget tests and plain tests can live in one program.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The temporary files of this run and of the programs it starts go to a folder of the run's own,
// removed at its exit, after the exit handlers (the test server's) that may still use it: what a
// killed child leaves there goes with it, and the shared temporary folder does not fill up from
// run to run (the backup and the folder lists read all of it).
QTemporaryDir* gRunTemp = nullptr;

void removeRunTemp() { delete gRunTemp; }

bool takeRunTemp()
{
    // What a failed test keeps for a person to look at (its pictures, support/Screenshots.h)
    // goes to the shared temporary folder, out of the run's own.
    if (!qputenv("VX_TEST_KEPT_DIR", QFile::encodeName(QDir::tempPath())))
        return false;
    gRunTemp = new QTemporaryDir();
    if (!gRunTemp->isValid())
        return false;
    std::atexit(removeRunTemp);
    return qputenv("TMPDIR", QFile::encodeName(gRunTemp->path()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!takeRunTemp())
        return 2;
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
