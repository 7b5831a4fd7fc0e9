// Every backup is one its restore takes: the fixture companies (a ledger, its debts and
// accountable persons, a payroll) with side files that compress in the archive as well as
// Deflate's fastest level, which the backup writes, can (about 180:1 to 229:1), on each kind of
// store, back up, change and come back to the same records and files. And the company's files
// and archives are for their owner and group only, whatever the umask.
#include "maintenance/BackupArchive.h"
#include "maintenance/RestoreArchive.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/StoreSetups.h"
#include "platform/zip/ZipArchive.h"
#include "support/CustomerFiles.h"
#include "support/FileBytes.h"
#include "support/FileModes.h"
#include "support/PayrollFiles.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace backup_round_trip_test {

std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

void backup(const QString& aArchive)
{
    vx::WriteBackup({.Archive = aArchive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                     .GoOn = {}, .WhileWaiting = {}});
}

// Side files of the data folder as they compress: one letter repeated, zeros, and a text, each
// with the ratio its entry reaches in the archive at least (about 224, 229 and 183 to 1).
const struct {
    const char* name;
    QByteArray bytes;
    int ratio;
} kSideFiles[] = {
    {"PASTABOS.TXT", QByteArray(200000, 'A'), 220},
    {"nuliai.bin", QByteArray(3 << 20, '\0'), 225},
    {"Sutartis.txt", QByteArray("Sutartis Nr. 1\n").repeated(20000), 180},
};

std::string sideFiles()
{
    std::string out;
    for (const auto& f : kSideFiles)
        out += std::string(f.name) + ":" + std::to_string(qHash(vxtest::readFileBytes(CompanyFolder + QLatin1String(f.name)))) + "\n";
    return out;
}

struct Fixture {
    const char* name;
    std::function<void(vxtest::RunCompany&)> make;
};

const Fixture kFixtures[] = {
    {"Ledger", [](vxtest::RunCompany& c) { c.addStandardLedger(); }},
    {"Debts",
     [](vxtest::RunCompany& c) {
         c.addStandardLedger();
         vxtest::CustomerFiles customers(c);
         customers.addStandardDebts();
         customers.addStandardOnAccount();
     }},
    {"Payroll", [](vxtest::RunCompany& c) { vxtest::PayrollFiles(c).addStandardPayroll(); }},
};

class BackupRoundTrip : public ::testing::TestWithParam<vxtest::Stores> {};

TEST_P(BackupRoundTrip, EveryFixtureCompanyComesBackFromItsBackupWithItsFiles)
{
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.name);
        std::unique_ptr<vxtest::RunCompany> company = vxtest::companyOn(GetParam());
        fixture.make(*company);
        for (const auto& f : kSideFiles)
            ASSERT_TRUE(vxtest::writeFileBytes(CompanyFolder + QLatin1String(f.name), f.bytes));
        company->closeFiles();
        const std::string books = dump(CompanyFolder), files = sideFiles();
        const QString archive = ArchiveFolder + QStringLiteral("FIRMA.001");
        backup(archive);
        {
            // Each side file's entry would be refused by a rule of how well an entry compresses
            // (100:1 of at least 1 KB): the restore below has none.
            const vx::zip::ZipReader zip(archive);
            int found = 0;
            for (const vx::zip::ZipEntry& e : zip.entries())
                for (const auto& f : kSideFiles)
                    if (e.name == QLatin1String(f.name)) {
                        SCOPED_TRACE(f.name);
                        ++found;
                        EXPECT_GE(e.size, qint64(f.ratio) * e.compressedSize);
                        EXPECT_GT(e.size, 100 * 1024);
                    }
            EXPECT_EQ(found, int(std::size(kSideFiles)));
        }

        company->addAccount({.Code = "6999", .Name = "Vėlesnė"});
        for (const auto& f : kSideFiles)
            ASSERT_TRUE(vxtest::writeFileBytes(CompanyFolder + QLatin1String(f.name), "vėliau"));
        company->closeFiles();
        ASSERT_NE(dump(CompanyFolder), books);
        vx::RestoreArchive({.Archive = archive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                            .Rates = false});
        EXPECT_EQ(dump(CompanyFolder), books);
        EXPECT_EQ(sideFiles(), files);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, BackupRoundTrip, vxtest::storeSetups(), vxtest::storeSetupName);

// A data folder the restore would refuse to bring back (two files whose names differ only in
// case, which the restore takes for one name twice): the backup, reading its archive back as the
// restore does, reports the refusal and leaves no archive.
TEST(BackupReadBack, AnArchiveTheRestoreWouldRefuseIsNeverLeftAsABackup)
{
    vxtest::RunCompany company;
    company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
    company.closeFiles();
    ASSERT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("sutartis.txt"), "a"));
    ASSERT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("SUTARTIS.TXT"), "b"));
    const QString archive = ArchiveFolder + QStringLiteral("FIRMA.001");
    try {
        backup(archive);
        ADD_FAILURE() << "a backup the restore refuses";
    } catch (const vx::EArchiveRefused& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kartojasi"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Archyvas %1 netinkamas").arg(archive))) << qPrintable(e.message());
    }
    EXPECT_EQ(QDir(ArchiveFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Which files of aFolder (and aMore) anyone besides owner and group may read or write.
QStringList openToOthers(const QString& aFolder, const QStringList& aMore = {})
{
    QStringList open;
    QStringList paths = aMore;
    for (const QString& name : QDir(aFolder).entryList(QDir::Files | QDir::Hidden))
        paths << aFolder + name;
    for (const QString& path : paths) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IRWXO) != 0)
            open << QFileInfo(path).fileName() + QStringLiteral(" %1").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    }
    return open;
}

TEST(BackupModes, TheCompanysFilesAndArchivesAreForOwnerAndGroupOnlyUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask);
        const vxtest::Umask umask(mask);
        vxtest::RunCompany company;
        company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        const QStringList storeFiles = {QStringLiteral("vexador.sqlite"), QStringLiteral("vexador.LOC"),
                                        QStringLiteral("vexador.sqlite-queue"), QStringLiteral("vexador.sqlite-wal")};
        for (const QString& name : storeFiles)
            EXPECT_TRUE(QFileInfo::exists(CompanyFolder + name)) << qPrintable(name) << " is made";
        ASSERT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Pastabos.txt"), "archyvo"));
        ::chmod(QFile::encodeName(CompanyFolder + QStringLiteral("Pastabos.txt")).constData(), 0600);
        const QString archive = ArchiveFolder + QStringLiteral("FIRMA.001");
        company.closeFiles();
        backup(archive);
        vx::RestoreArchive({.Archive = archive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                            .Rates = false});
        company.addAccount({.Code = "5000", .Name = "Pardavimai"});
        EXPECT_EQ(openToOthers(CompanyFolder, {archive}), QStringList());
    }
}

}  // namespace backup_round_trip_test
