// A backup killed outright in another program (the test program run again), as its archive
// stands whole under its temporary name and at seeded moments of the whole run, on a store file
// and on a server folder, the company opened after each kill: the company's books, its files and
// the shared ones are as before, and the next backup leaves in the archive folder only archives,
// each of which the restore takes, and nothing of the killed one among the temporary files.
#include "maintenance/BackupArchive.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/RestoreArchive.h"
#include "maintenance/StoreSetups.h"
#include "platform/files/WriterLock.h"
#include "support/FileBytes.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>


namespace backup_kill_test {

QString archiveFolder(const QString& aCompanyFolder)
{
    return QDir(aCompanyFolder + QStringLiteral("..")).absolutePath() + QStringLiteral("/ARCHIVE/");
}

// The temporary files of both programs, apart from the other tests'.
QString tempFolder(const QString& aCompanyFolder)
{
    return QDir(aCompanyFolder + QStringLiteral("..")).absolutePath() + QStringLiteral("/TEMP");
}

QStringList tempEntries(const QString& aCompanyFolder)
{
    return QDir(tempFolder(aCompanyFolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// TMPDIR pointed at the installation's own folder while the object lives.
class OwnTemp {
public:
    OwnTemp() : old_(qgetenv("TMPDIR")) { qputenv("TMPDIR", tempFolder(CompanyFolder).toLocal8Bit()); }
    ~OwnTemp() { qputenv("TMPDIR", old_); }
    OwnTemp(const OwnTemp&) = delete;
    OwnTemp& operator=(const OwnTemp&) = delete;

private:
    QByteArray old_;
};

TEST(DISABLED_BackupKill, Child)
{
    vxtest::KillChild child;
    OwnTemp temp;
    vxtest::KillChild::say("begin");
    vx::WriteBackup({.Archive = vx::NextBackupName(archiveFolder(CompanyFolder), CompanyFolder),
                     .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
    vxtest::KillChild::say("end");
}

std::string everything()
{
    std::string out = vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}) +
                      vxtest::storeDump(GeneralFolder.toStdString(), {.Changed = false});
    for (const QString& name : QDir(CompanyFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!name.startsWith(QStringLiteral("vexador.")))
            out += name.toStdString() + "=" + vxtest::readFileBytes(CompanyFolder + name).toStdString() + "\n";
    return out;
}

struct Books {
    explicit Books(const vxtest::Stores& aStores) : company(vxtest::companyOn(aStores))
    {
        company->addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company->closeFiles();
        EXPECT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Pastabos.txt"), QByteArray(200000, 'A')));
        QDir().mkpath(archiveFolder(CompanyFolder));
        QDir().mkpath(tempFolder(CompanyFolder));
        before = everything();
        vxtest::letGoOfCompany();
    }

    QString root() const { return company->install.root(); }

    void expectWhole()
    {
        vxtest::openCompanyAfterKill();
        EXPECT_EQ(everything(), before) << "a killed backup changed the company";
        // The next run clears what the killed one left.
        const QString archives = archiveFolder(CompanyFolder);
        {
            OwnTemp temp;
            vx::WriteBackup({.Archive = vx::NextBackupName(archives, CompanyFolder), .CompanyFolder = CompanyFolder,
                             .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
        }
        EXPECT_TRUE(tempEntries(CompanyFolder).isEmpty())
            << "left among the temporary files: " << qPrintable(tempEntries(CompanyFolder).join(u' '));
        const QStringList left = QDir(archives).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^FIRMA\\.\\d{3}$")).match(name).hasMatch())
                << "left in the archive folder: " << qPrintable(name);
        const QList<vx::ArchiveRow> rows = vx::ListArchives(archives, QStringLiteral("FIRMA.*"));
        EXPECT_EQ(rows.size(), left.size());
        for (const vx::ArchiveRow& row : rows) {
            EXPECT_EQ(row.Kind, vx::ArchiveKind::Win) << qPrintable(row.FullName);
            EXPECT_NO_THROW(vx::VerifyArchive(row.FullName)) << qPrintable(row.FullName);
        }
        vx::freeSettingsFile();
        TBtrieve().Reset();
    }

    std::unique_ptr<vxtest::RunCompany> company;
    std::string before;
};

class BackupKill : public ::testing::TestWithParam<vxtest::Stores> {};

TEST_P(BackupKill, AKilledBackupChangesNothingAndTheNextLeavesOnlyArchives)
{
    {
        SCOPED_TRACE("backup-written");
        Books books(GetParam());
        vxtest::killAtReplaceStep("BackupKill.Child", books.company->install.root(), {"backup-written", false});
        // The snapshot of the killed backup is still there, its archive whole.
        EXPECT_EQ(tempEntries(CompanyFolder).size(), 1) << qPrintable(tempEntries(CompanyFolder).join(u' '));
        books.expectWhole();
    }
    vxtest::killAtSeededMoments<Books>("BackupKill.Child", GetParam(), 171, 6,
                                       [](Books& books) { books.expectWhole(); });
}

// A backup in progress on another computer that shares the archive folder: its archive under the
// temporary name of a process number this computer cannot run, its lock held. A backup here leaves
// it alone, and removes a leftover of that computer's whose lock no one holds.
TEST_P(BackupKill, RegressAnotherComputersBackupInProgressIsLeftAloneAndItsLeftoverRemoved)
{
    Books books(GetParam());
    vxtest::openCompanyAfterKill();
    const QString archives = archiveFolder(CompanyFolder);
    const QString process = QString::fromLatin1(vxtest::readFileBytes(QStringLiteral("/proc/sys/kernel/pid_max"))).trimmed();
    ASSERT_FALSE(process.isEmpty());
    const QString writing = archives + QStringLiteral("FIRMA.002.%1.tmp").arg(process);
    const QString left = archives + QStringLiteral("FIRMA.001.%1.tmp").arg(process);
    ASSERT_TRUE(vxtest::writeFileBytes(writing, "kito kompiuterio archyvas"));
    ASSERT_TRUE(vxtest::writeFileBytes(left, "nutrauktas"));
    vx::WriterLock otherComputer;
    ASSERT_TRUE(otherComputer.take(writing, false));
    {
        OwnTemp temp;
        vx::WriteBackup({.Archive = vx::NextBackupName(archives, CompanyFolder), .CompanyFolder = CompanyFolder,
                         .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
    }
    EXPECT_EQ(vxtest::readFileBytes(writing), "kito kompiuterio archyvas") << "a backup in progress removed";
    EXPECT_FALSE(QFileInfo::exists(left)) << "a leftover whose writer is gone stays";
    EXPECT_NO_THROW(vx::VerifyArchive(archives + QStringLiteral("FIRMA.001")));
    vx::freeSettingsFile();
    TBtrieve().Reset();
}

INSTANTIATE_TEST_SUITE_P(Stores, BackupKill, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace backup_kill_test
