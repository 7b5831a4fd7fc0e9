/*
 * Checks two scoped test helpers: vx::currentDate() follows the fixed clock only while that object
 * lives, and the temporary installation's folders exist on disk only until its object is
 * destroyed.
 */
#include "data/SystemClock.h"
#include "support/FixedClock.h"
#include "support/TempInstall.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(SystemClock, FixedClockPinsAndReleases)
{
    const QDate pinned(2014, 12, 31);
    {
        vxtest::FixedClock clock(pinned);
        EXPECT_EQ(vx::currentDate(), pinned);
        clock.set(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
        EXPECT_EQ(vx::currentDate(), QDate(2015, 1, 1));
    }
    EXPECT_NE(vx::currentDate(), pinned);  // back on the real clock
}

TEST(TempInstall, HasTheFoldersAndRemovesThem)
{
    // Declared outside the block because the path is still needed once the installation object
    // that supplied it is gone.
    QString root;
    {
        vxtest::TempInstall install(QStringLiteral("UAB1"));
        root = install.root();
        for (const QString& folder : {install.sys(), install.general(), install.archive(), install.spool(),
                                      install.company()})
            EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
        EXPECT_TRUE(install.company().endsWith(QStringLiteral("/UAB1")));
    }
    EXPECT_FALSE(QDir(root).exists());
}
