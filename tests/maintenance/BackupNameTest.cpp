// The archive's name: the data folder's own name with "." made "_", and the suffix one past the
// highest of "001" … "999" in the target folder as typed.
#include "maintenance/BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Existing archives are made as empty files in a folder that is new for each case, so one case's
// suffixes cannot raise the next one's number. After 999 the name wraps to 000 even where a 000
// already stands, so the returned name may belong to an existing file.
TEST(BackupName, TheSuffixFollowsTheHighestArchiveAndZeroFollows999)
{
    struct Case {
        const char* name;
        QStringList existing;
        const char* next;
    } cases[] = {
        {"no archive", {}, "001"},
        {"001 and 005", {QStringLiteral("001"), QStringLiteral("005")}, "006"},
        {"999", {QStringLiteral("999")}, "000"},
        {"999 and an older 000", {QStringLiteral("999"), QStringLiteral("000")}, "000"},
        {"000 alone is not looked for", {QStringLiteral("000")}, "001"},
        {"998 and 001", {QStringLiteral("001"), QStringLiteral("998")}, "999"},
        {"another company's and other endings",
         {QStringLiteral("007x"), QStringLiteral("0007"), QStringLiteral("7")}, "001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        for (const QString& suffix : c.existing) {
            QFile f(folder + QStringLiteral("FIRMA.") + suffix);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Counted by mistake, this file of another base name would turn the expected 001 into 010.
        QFile other(folder + QStringLiteral("KITA.009"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        EXPECT_EQ(vx::NextBackupName(folder, QStringLiteral("/duomenys/FIRMA/")),
                  folder + QStringLiteral("FIRMA.") + QLatin1String(c.next));
    }
}

TEST(BackupName, TheBaseNameAndAFolderTypedWithoutASeparator)
{
    QTemporaryDir dir;
    // Only the last folder of the path gives the base name. Its dot becomes "_", leaving the
    // suffix's dot as the only one in the archive's name.
    EXPECT_EQ(vx::NextBackupName(dir.path() + u'/', QStringLiteral("/duomenys/FIRMA.2024/")),
              dir.path() + QStringLiteral("/FIRMA_2024.001"));
    // Backslashes part the folders too, and more than one dot is replaced.
    EXPECT_EQ(vx::NextBackupName(dir.path() + u'/', QStringLiteral("C:\\DATA\\UAB.Alfa.Beta\\")),
              dir.path() + QStringLiteral("/UAB_Alfa_Beta.001"));
    // "ARCH" typed without its separator: the archive lies beside it, its name run on.
    EXPECT_EQ(vx::NextBackupName(dir.path() + QStringLiteral("/ARCH"), QStringLiteral("/duomenys/FIRMA/")),
              dir.path() + QStringLiteral("/ARCHFIRMA.001"));
    // The search must use the same run-on prefix as the result: with ARCHFIRMA.001 present the
    // next is 002.
    QFile older(dir.path() + QStringLiteral("/ARCHFIRMA.001"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    EXPECT_EQ(vx::NextBackupName(dir.path() + QStringLiteral("/ARCH"), QStringLiteral("/duomenys/FIRMA/")),
              dir.path() + QStringLiteral("/ARCHFIRMA.002"));
}

}  // namespace
