/*
 * Checks that a file written through vx::WholeFile appears under its name complete or not at all.
 * Each test has its own temporary folder, writes through the class or through writeWholeFile(),
 * then looks at the folder's listing. The listing is what catches a temporary file left behind,
 * which the bytes of the target alone would not show.
 */
#include "platform/files/WholeFile.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    QString path(const QString& aName) const { return dir_.filePath(aName); }
    // Folders are listed too, so the folder that stands at c.txt in the rename test is counted
    // along with any leftover file.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    QByteArray contents(const QString& aName) const
    {
        // A file that cannot be opened reads as "(none)", which keeps it apart from an empty file.
        QFile f(path(aName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    void put(const QString& aName, const QByteArray& aBytes) const
    {
        QFile f(path(aName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(aBytes), aBytes.size());
    }

    QTemporaryDir dir_;
};

TEST_F(WholeFileTest, ACommitReplacesTheOldFileWholeAndLeavesNothingElse)
{
    put(QStringLiteral("a.txt"), "old");
    vx::WholeFile file(path(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open());
    file.device().write("new ");
    EXPECT_EQ(contents(QStringLiteral("a.txt")), QByteArray("old")) << "nothing shows before the commit";
    file.device().write("bytes");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contents(QStringLiteral("a.txt")), QByteArray("new bytes"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("a.txt")});
}

TEST_F(WholeFileTest, WhatFailsOrEndsWithoutACommitLeavesTheOldFileOrNone)
{
    struct Case {
        const char* name;
        bool old;       // a file of the name stands before
        int failAt;     // 1: the disk is full from the first write; 0: no failure, and no commit either
    };
    for (const Case c : {Case{"a failed write over an old file", true, 1}, Case{"a failed write, no old file", false, 1},
                         Case{"no commit over an old file", true, 0}, Case{"no commit, no old file", false, 0}}) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the file a previous case left must go first.
        QFile::remove(path(QStringLiteral("b.txt")));
        if (c.old)
            put(QStringLiteral("b.txt"), "old");
        {
            // The second argument supplies the device, so a case can put /dev/full in place of the
            // temporary path: opening it works, writing to it fails for want of space.
            vx::WholeFile file(path(QStringLiteral("b.txt")), [&](const QString& aTemp) {
                // A full disk fails the write in the file device itself, as a real one does.
                return std::make_unique<QFile>(c.failAt != 0 ? QStringLiteral("/dev/full") : aTemp);
            });
            ASSERT_TRUE(file.open());
            file.device().write(QByteArray(100000, 'x'));
            if (c.failAt != 0) {
                EXPECT_FALSE(file.commit());
                EXPECT_FALSE(file.renameFailed());
            }
        }
        // The inner block has ended and the destructor has run, so an uncommitted temporary file
        // would show here.
        EXPECT_EQ(files(), c.old ? QStringList{QStringLiteral("b.txt")} : QStringList{});
        if (c.old) {
            EXPECT_EQ(contents(QStringLiteral("b.txt")), QByteArray("old"));
        }
    }
}

TEST_F(WholeFileTest, ANameThatCannotBeTakenIsARenameFailureAndLeavesNoTemporaryFile)
{
    // A file cannot be renamed over a folder, so the bytes are written and only the last step of
    // commit() fails.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c.txt/inside")));
    vx::WholeFile file(path(QStringLiteral("c.txt")));
    ASSERT_TRUE(file.open());
    file.device().write("bytes");
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.renameFailed());
    EXPECT_NE(file.error(), 0);
    EXPECT_EQ(files(), QStringList{QStringLiteral("c.txt")});
}

TEST_F(WholeFileTest, AFolderThatIsNotThereCannotBeOpened)
{
    int error = 0;
    EXPECT_FALSE(vx::writeWholeFile(path(QStringLiteral("missing/d.txt")), "bytes", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
