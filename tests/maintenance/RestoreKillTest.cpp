// A restore killed outright in another program (the test program run again), at each step of the
// exchange and at seeded moments of the whole run, on a store file, on a server folder beside a
// shared store file and with both on one server, the company opened after each kill as the
// program opens it: the company's books, its other files and the shared rates are then the old
// ones or the archive's, all of one time, never a mix; nothing of the killed run stays in the
// folder; the old store file kept aside holds the old books whole.
#include "maintenance/RestoreArchive.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Rate_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/StoreSetups.h"
#include "support/FileBytes.h"
#include "support/KillRun.h"
#include "support/PeerProgram.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <span>
#include <string>

namespace restore_kill_test {

QString archiveOf(const QString& aCompanyFolder)
{
    return QDir(aCompanyFolder + QStringLiteral("..")).absolutePath() + QStringLiteral("/ARCHIVE/FIRMA.001");
}

TEST(DISABLED_RestoreKill, Child)
{
    vxtest::KillChild child;
    vxtest::KillChild::say("begin");
    vx::RestoreArchive({.Archive = archiveOf(CompanyFolder), .CompanyFolder = CompanyFolder,
                        .GeneralFolder = GeneralFolder, .Rates = true});
    vxtest::KillChild::say("end");
}

// The child's restore held once the archive is unpacked into its work folder, nothing decided,
// until the parent sends a line.
TEST(DISABLED_RestoreKill, HeldChild)
{
    vxtest::KillChild child;
    vx::SetRestoreStepHook([](const char* aStep) {
        if (std::strcmp(aStep, "restore-extracted") != 0)
            return;
        vxtest::KillChild::say("held");
        std::string go;
        std::getline(std::cin, go);
    });
    vxtest::KillChild::say("begin");
    vx::RestoreArchive({.Archive = archiveOf(CompanyFolder), .CompanyFolder = CompanyFolder,
                        .GeneralFolder = GeneralFolder, .Rates = true});
    vx::SetRestoreStepHook({});
    vxtest::KillChild::say("end");
}

std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

currency_rates_record_type usdRate(int32_t aDate)
{
    currency_rates_record_type rate{};
    rate.Date = aDate;
    rate.Origin[0].Picture.setRaw("USD");
    rate.Origin[0].Rate2015 = 1.08f;
    return rate;
}

// The company's files besides its store, by name with their content.
std::string sideFiles(const QString& aFolder)
{
    std::string out;
    for (const QString& name : {QStringLiteral("Pastabos.txt"), QStringLiteral("Sutartis.txt")})
        out += name.toStdString() + "=" + vxtest::readFileBytes(aFolder + name, "(nėra)").toStdString() + "\n";
    return out;
}

struct Time {
    std::string books, files, shared;
};

// A company with an archive and later books, let go by this program for the child.
struct Books {
    explicit Books(const vxtest::Stores& aStores)
        : company(vxtest::CompanySetup{.OnServer = aStores.companyOnServer}), server(aStores.companyOnServer)
    {
        if (aStores.sharedOnServer) {
            const vxtest::PgServer& pg = vxtest::PgServer::instance();
            pg.makeServerFolder(company.install.general().toStdString(), pg.freshSchema());
        }
        company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company.insert(dbRATE, usdRate(20240102));
        company.closeFiles();
        EXPECT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Pastabos.txt"), "archyvo"));
        EXPECT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Sutartis.txt"), "archyvo sutartis"));
        QDir().mkpath(QFileInfo(archiveOf(CompanyFolder)).path());
        vx::WriteBackup({.Archive = archiveOf(CompanyFolder), .CompanyFolder = CompanyFolder,
                         .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
        archived = now();
        for (const char* code : {"5000", "5001", "5002"})
            company.addAccount({.Code = code, .Name = "Pardavimai"});
        company.insert(dbRATE, usdRate(20240301));
        company.closeFiles();
        EXPECT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Pastabos.txt"), "vėlesnės"));
        EXPECT_TRUE(vxtest::writeFileBytes(CompanyFolder + QStringLiteral("Sutartis.txt"), "vėlesnė sutartis"));
        changed = now();
        vxtest::letGoOfCompany();
    }

    QString root() const { return company.install.root(); }

    static Time now() { return {dump(CompanyFolder), sideFiles(CompanyFolder), dump(GeneralFolder)}; }

    // The company opened after the kill, as the program opens it; true when it is the archive's.
    bool expectWhole()
    {
        vxtest::openCompanyAfterKill();
        EXPECT_FALSE(vx::RatesRestorePending(CompanyFolder)) << "the opening finishes the rates";
        const Time t = now();
        const bool restored = t.books == archived.books;
        EXPECT_TRUE(restored || t.books == changed.books) << "a mix of the old books and the archive's";
        const Time& expected = restored ? archived : changed;
        EXPECT_EQ(t.files, expected.files) << "the folder's files from another time than its books";
        EXPECT_EQ(t.shared, expected.shared) << "the shared rates from another time than the books";
        const QStringList left = QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")},
                                                               QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, QStringList()) << "a killed run's work folder stayed";
        if (restored && !server)
            expectKeptOldBooks();
        vx::freeSettingsFile();
        TBtrieve().Reset();
        return restored;
    }

    // The old store file kept aside, with its log, opens as the old books.
    void expectKeptOldBooks() const
    {
        QTemporaryDir copy;
        const QString kept = CompanyFolder + QStringLiteral("vexador.sqlite-dbo");
        ASSERT_TRUE(QFile::copy(kept, copy.filePath(QStringLiteral("vexador.sqlite"))));
        if (QFileInfo::exists(kept + QStringLiteral("-wal"))) {
            ASSERT_TRUE(QFile::copy(kept + QStringLiteral("-wal"), copy.filePath(QStringLiteral("vexador.sqlite-wal"))));
        }
        EXPECT_EQ(dump(copy.path()), changed.books) << "the kept store file is not the old books";
    }

    vxtest::RunCompany company;
    bool server;
    Time archived, changed;
};

// Every step of the exchange, for each kind of company store; a kill before "restore-decided"
// leaves the old books, any later one the archive's once the company is opened.
constexpr vxtest::ReplaceStep kStoreFileSteps[] = {{"restore-decided", true},     {"restore-store-aside", true},
                                                   {"restore-store-in", true},    {"restore-file", true},
                                                   {"restore-rates", true}};
constexpr vxtest::ReplaceStep kServerSteps[] = {{"restore-decided", true}, {"replace-dropped", true},
                                                {"replace-copied", true},  {"restore-commit", true},
                                                {"restore-committed", true}, {"restore-file", true}};

class RestoreKill : public ::testing::TestWithParam<vxtest::Stores> {};

TEST_P(RestoreKill, AKilledRestoreLeavesTheOldFolderOrTheArchivesWholeOnceTheCompanyOpens)
{
    const vxtest::Stores stores = GetParam();
    const bool twoCommits = !(stores.companyOnServer && stores.sharedOnServer);
    std::vector<vxtest::ReplaceStep> steps(std::begin(kServerSteps), std::end(kServerSteps));
    if (!stores.companyOnServer)
        steps.assign(std::begin(kStoreFileSteps), std::end(kStoreFileSteps));
    else if (twoCommits)
        steps.push_back({"restore-rates", true});
    for (const vxtest::ReplaceStep& step : steps) {
        SCOPED_TRACE(step.Name);
        Books books(stores);
        vxtest::killAtReplaceStep("RestoreKill.Child", books.company.install.root(), step);
        EXPECT_EQ(books.expectWhole(), step.Committed);
    }

    vxtest::killAtSeededMoments<Books>("RestoreKill.Child", stores, 142, 6,
                                       [](Books& books) { EXPECT_TRUE(books.expectWhole()); });
}

// A second program opens the company while the first restores it: it is told that the company is
// being restored, naming the archive and the company, never the first one's work folder, which it
// leaves alone; the restore then completes and the company opens as the archive's books.
TEST_P(RestoreKill, RegressASecondProgramOpeningDuringARestoreIsToldAndTheRestoreCompletes)
{
    Books books(GetParam());
    const QString company =
        Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax)).trimmed();
    ASSERT_FALSE(company.isEmpty());
    const auto workFolders = [] {
        return QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const std::unique_ptr<vxtest::PeerProgram> child = vxtest::startChild("RestoreKill.HeldChild", books.root());
    child->until("held");
    const QStringList running = workFolders();
    ASSERT_EQ(running.size(), 1);
    try {
        vxtest::openCompanyAfterKill();
        ADD_FAILURE() << "opened during the restore";
    } catch (const vx::ERestoreRunning& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(archiveOf(CompanyFolder)))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("„%1“").arg(company))) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains(QStringLiteral(".restore-"))) << qPrintable(e.message());
    }
    EXPECT_EQ(workFolders(), running) << "the running restore's work folder touched";
    // The store let go, as a program that was refused keeps nothing of the company open.
    vxtest::letGoOfCompany();
    child->send("go");
    child->until("end");
    EXPECT_TRUE(books.expectWhole()) << "the restore did not complete";
}

INSTANTIATE_TEST_SUITE_P(Stores, RestoreKill, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace restore_kill_test
