// The folder lister: which names a mask takes, and the attributes the tools decide by.
#include "data/FolderList.h"

#include "data/DUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A mask must cover the whole name, and case is ignored for Lithuanian letters too. "*.*" also
// takes a name without a dot, but "vexaPRNT.*" needs one. A question mark stands for exactly one
// character, brackets stand for themselves, and a star takes a leading dot.
TEST(FolderList, MasksMatchAsTheShellsDo)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"vexaPRNT.DB", "vexaprnt.*", true},  {"vexaPRNT", "vexaPRNT.*", false},
        {"vexaPRNT", "*.*", true},            {"FIRMA.001", "firma.???", true},
        {"FIRMA.0001", "FIRMA.???", false},   {"FIRMA_2024.001", "FIRMA.*", false},
        {"a.b.c", "*.c", true},               {"Ąžuolas.txt", "ąŽUOLAS.TXT", true},
        {"[x].txt", "[x].*", true},           {"x.txt", "[x].*", false},
        {".hidden", "*", true},               {"abc", "a?c", true},
        {"ac", "a?c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(FolderList, EveryEntryWithItsDateSizeAndAttributes)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    for (const auto& [name, size] : {std::pair{"b.txt", 3000}, {".hidden", 5}, {"A.DB", 10}, {"ro.txt", 1}}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("ro.txt"), QFileDevice::ReadOwner));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("b.txt"), folder + QStringLiteral("link.txt")));
    // Opening a pipe for reading waits until somebody writes to it, so the lister has to learn its
    // kind without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("pipe")).constData(), 0600), 0);

    const QList<TFolderEntry> all = ListFolder(folder);
    QStringList names;
    for (const TFolderEntry& e : all)
        names << e.Name;
    // Compared as an ordered list: the files were created in another order, so this pins the
    // sorting by name and the absence of "." and "..".
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.DB"), QStringLiteral("b.txt"),
                                  QStringLiteral("link.txt"), QStringLiteral("pipe"), QStringLiteral("ro.txt"),
                                  QStringLiteral("sub")}));
    // An unknown name gives an empty entry, whose flags could satisfy an EXPECT_FALSE; the list of
    // names checked above rules that out.
    const auto entry = [&](const char* name) {
        for (const TFolderEntry& e : all)
            if (e.Name == QLatin1String(name))
                return e;
        return TFolderEntry{};
    };
    EXPECT_EQ(entry("b.txt").Size, 3000);
    EXPECT_EQ(entry("b.txt").Date, DateTime2IntDate(QDateTime::currentDateTime()));
    // This is the narrower test of the two: a hidden file is still ordinary but no longer archive
    // only, and a read-only file fails it as well.
    EXPECT_TRUE(entry("b.txt").ArchiveOnly());
    EXPECT_TRUE(entry(".hidden").Hidden);
    EXPECT_TRUE(entry(".hidden").Ordinary());
    EXPECT_FALSE(entry(".hidden").ArchiveOnly());
    EXPECT_TRUE(entry("sub").Folder);
    EXPECT_FALSE(entry("sub").Ordinary());
    // The target is a plain file in the same folder, yet the entry is judged as a link and not by
    // what it points to.
    EXPECT_TRUE(entry("link.txt").Link);
    EXPECT_FALSE(entry("link.txt").Ordinary()) << "nothing outside the folder is read through a link";
    EXPECT_FALSE(entry("pipe").Ordinary()) << "no read is left waiting on a pipe";
    EXPECT_FALSE(entry("pipe").Folder);
    for (const TFolderEntry& e : all)
        EXPECT_FALSE(e.System) << qPrintable(e.Name);
    // The superuser may write every file: the mode alone makes no file read-only for it.
    if (::geteuid() != 0) {
        EXPECT_TRUE(entry("ro.txt").ReadOnly);
        EXPECT_FALSE(entry("ro.txt").ArchiveOnly());
    }
    EXPECT_FALSE(entry("b.txt").ReadOnly);

    // Finds A.DB, so the listing applies masks without regard to case.
    EXPECT_EQ(ListFolder(folder, QStringLiteral("*.db")).size(), 1);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListFolder(folder + QStringLiteral("nėra/")).isEmpty());
}

}  // namespace
