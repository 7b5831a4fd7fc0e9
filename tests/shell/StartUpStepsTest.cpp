#include "shell/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QThread>

#include "data/MyErrors.h"
#include "support/MessageBoxRecorder.h"

TEST(StartUpSteps, FreshRootGetsItsFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/VEXADOR");
    ASSERT_TRUE(vx::layOutRoot(root));
    for (const char* folder : {"SYS", "GENERAL", "ARCHIVE", "SPOOL"})
        EXPECT_TRUE(QDir(root).exists(QLatin1String(folder))) << folder;
    EXPECT_TRUE(vx::layOutRoot(root));  // an existing root is left as it is
}

TEST(StartUpSteps, NoPrinterWarningOnlyWithoutPrinters)
{
    vxtest::MessageBoxRecorder boxes;
    vx::warnWhenNoPrinter({QStringLiteral("Kasos")});
    EXPECT_TRUE(boxes.shown().isEmpty());
    vx::warnWhenNoPrinter({});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("DĖMESIO: neinstaliuotas nei vienas printeris!")});
}

TEST(StartUpSteps, RealNoPrinterWarningDoesNotWait)
{
    vx::warnWhenNoPrinter({});
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QGuiApplication::applicationDisplayName() &&
            w->inherits("QMessageBox"))
            box = w;
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isModal());
    box->close();
}

TEST(StartUpSteps, CaptionGrowsWhileTheWorkerRuns)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("minutėlę..."));
    bool ranElsewhere = false;
    vx::runStartUpThread(window, [&] {
        ranElsewhere = QThread::currentThread() != QCoreApplication::instance()->thread();
        QThread::msleep(600);  // two caption steps at least
    });
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("minutėlę.....")));
    EXPECT_TRUE(StartUpError.isEmpty());
}

TEST(StartUpSteps, WorkerFailureLandsInStartUpError)
{
    vxtest::MessageBoxRecorder boxes;
    QWidget window;
    vx::runStartUpThread(window, [] { throw EVexadorException(1135); });
    EXPECT_EQ(StartUpError, EVexadorException(1135).message());
    EXPECT_TRUE(boxes.shown().isEmpty());
    vx::runStartUpThread(window, [] {});
    EXPECT_TRUE(StartUpError.isEmpty());
}
