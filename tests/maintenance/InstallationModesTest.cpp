// Everything the program makes from a fresh installation on is its owner's and their group's
// only, whatever the umask: the installation's folders as the start lays them out, the shipped
// templates, the system store, a company's folder and books as the register makes and opens them,
// its backup and restore, a copy of it into another company and the fault log.
#include "data/Acct_Dat.h"
#include "data/BtrFiles.h"
#include "data/FaultLog.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/OpfRegister.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/CompanyCopy.h"
#include "maintenance/RestoreArchive.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/WholeFile.h"
#include "shell/ProgramStart.h"
#include "shell/StartUp.h"
#include "support/FileModes.h"
#include "support/QtPrint.h"
#include "support/SettingsGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace installation_modes_test {

// The program's folders as the test found them, put back at its end.
class ProgramFolders {
public:
    ProgramFolders() : root_(ProgramRoot), company_(CompanyFolder) {}
    ~ProgramFolders()
    {
        vx::freeSettingsFile();
        vx::setProgramRoot(root_);
        CompanyFolder = company_;
    }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

private:
    QString root_, company_;
};

void addAccount(const char* aCode)
{
    TVexaBtrieve accounts(dbACCT);
    accounts.Open();
    account_record_type a{};
    a.Code.setRaw(aCode);
    std::memcpy(accounts.Data(), &a, sizeof a);
    accounts.InsertRecord();
    accounts.Close();
}

TEST(InstallationModes, WhatTheProgramMakesIsForItsOwnerAndGroupOnlyUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir base;
        const vxtest::Umask umask(mask);
        const ProgramFolders folders;
        const QString root = base.filePath(QStringLiteral("VEXADOR"));
        const vxtest::SettingsGuard settings;
        ASSERT_TRUE(vx::startProgram({.Arguments = {}, .Root = root}).Started);  // the folders and the templates
        const QStringList templates = QDir(GeneralFolder).entryList(QDir::Files);  // all the start laid there
        ASSERT_FALSE(templates.isEmpty());
        vx::createDescriptionFile();
        vx::openDescriptionFile();
        vx::closeDescriptionFile();

        vx::createCompanyFolder(root + QStringLiteral("/FIRMA/"), true);  // a new entry, as the register makes it
        CompanyFolder = root + QStringLiteral("/FIRMA/");
        LoadGnrlSettings();
        addAccount("2410");
        // The user's own side file, of the user's own mode: the restore and the copy make it anew.
        ASSERT_TRUE(vx::writeWholeFile(CompanyFolder + QStringLiteral("Pastabos.txt"), "archyvo"));
        vx::freeSettingsFile();

        const QString archive = ArchiveFolder + QStringLiteral("FIRMA.001");
        vx::WriteBackup({.Archive = archive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                         .GoOn = {}, .WhileWaiting = {}});
        addAccount("5000");
        vx::RestoreArchive({.Archive = archive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                            .Rates = false});
        vx::freeSettingsFile();
        const QString copy = root + QStringLiteral("/KOPIJA/");
        ASSERT_TRUE(vx::makeFolders(copy));
        vx::CompanyCopyRun all;
        all.From = CompanyFolder;
        all.To = copy;
        all.All = true;
        vx::CopyCompany(all);
        vx::logFault(QStringLiteral("bandymas"));
        LoadGnrlSettings();  // the store open: its log and lock stand beside it

        QStringList seen;
        EXPECT_EQ(vxtest::openToOthers(root, &seen), QStringList());
        vx::freeSettingsFile();
        vx::btrLetGoOfStore(CompanyFolder);
        vx::btrLetGoOfStore(copy);
        vx::btrLetGoOfStore(SysFolder);
        for (const char* made : {"SYS", "GENERAL", "ARCHIVE", "SPOOL", "SYS/vexador.sqlite", "SYS/vexador.LOC",
                                 "ARCHIVE/FIRMA.001", "FIRMA/vexador.sqlite",
                                 "FIRMA/vexador.sqlite-wal", "FIRMA/vexador.LOC", "FIRMA/Pastabos.txt",
                                 "KOPIJA/vexador.sqlite", "KOPIJA/Pastabos.txt", "vexador.log"})
            EXPECT_TRUE(seen.contains(QLatin1String(made))) << made << " is made and looked at";
        for (const QString& name : templates)
            EXPECT_TRUE(seen.contains(QStringLiteral("GENERAL/") + name)) << qPrintable(name);
    }
}

}  // namespace installation_modes_test
