// Folders and files the platform's helpers make are their owner's and their group's only under
// any umask: the folders of a path made level by level, a file written whole or copied (a stricter
// umask still takes its share), or written over a leftover temporary file open to everyone.
#include "platform/files/OwnerOnly.h"
#include "platform/files/WholeFile.h"

#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(OwnerOnly, FoldersAndFilesAreForTheOwnerAndTheGroupUnderAnyUmask)
{
    const struct {
        mode_t mask;
        int folder, file;  // the modes they get
    } cases[] = {{0, 0770, 0660}, {022, 0750, 0640}, {077, 0700, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        QTemporaryDir dir;
        const vxtest::Umask umask(c.mask);
        const QString deep = dir.filePath(QStringLiteral("VEXADOR/ARCHIVE/2024"));
        ASSERT_TRUE(vx::makeFolders(deep));
        EXPECT_TRUE(vx::makeFolders(deep)) << "a folder that stands is a folder made";
        const QString whole = deep + QStringLiteral("/FIRMA.001"), copy = deep + QStringLiteral("/FIRMA.002");
        ASSERT_TRUE(vx::writeWholeFile(whole, "archyvas"));
        ASSERT_TRUE(vx::copyWholeFile(whole, copy));
        // A leftover under the temporary name (a killed writer's) gives the file no mode of its own.
        const QString kept = deep + QStringLiteral("/Sutartis.txt");
        const QString leftover = vx::WholeFile(kept).tempPath();
        ASSERT_TRUE(vx::writeWholeFile(leftover, "liko"));
        ASSERT_EQ(::chmod(QFile::encodeName(leftover).constData(), 0666), 0);
        ASSERT_TRUE(vx::writeWholeFile(kept, "sutartis"));
        for (const char* folder : {"VEXADOR", "VEXADOR/ARCHIVE", "VEXADOR/ARCHIVE/2024"})
            EXPECT_EQ(vxtest::modeOf(dir.filePath(QLatin1String(folder))), c.folder) << folder;
        for (const QString& file : {whole, copy})
            EXPECT_EQ(vxtest::modeOf(file), c.file) << qPrintable(file);
        EXPECT_EQ(vxtest::modeOf(kept), 0660) << "the leftover's mode, without what others could do";
        QFile read(copy);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArray("archyvas"));
    }
}

TEST(OwnerOnly, AFolderThatStandsIsLeftAsItIsAndAFileInTheWayIsNoFolder)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("BENDRAS"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
    EXPECT_TRUE(vx::makeFolders(shared));
    EXPECT_EQ(vxtest::modeOf(shared), 0775) << "the user's own folder keeps its mode";
    ASSERT_TRUE(vx::writeWholeFile(dir.filePath(QStringLiteral("FAILAS")), "x"));
    EXPECT_FALSE(vx::makeFolders(dir.filePath(QStringLiteral("FAILAS"))));
    EXPECT_FALSE(vx::makeFolders(dir.filePath(QStringLiteral("FAILAS/VIDUJE"))));
    EXPECT_FALSE(vx::makeFolders(QString()));
}

}  // namespace
