// A restore killed outright in another program (the test program run again), at each step of
// the store's replacement and at seeded moments of the whole run, on a store file, on a server
// folder beside a shared store file and with both on one server (one commit, no marker): the
// company is then the old books or the archive's whole, never a mix or an empty company, no log
// with content stays beside a store file, and the shared rates are the old ones or the
// archive's as a whole.
#include "maintenance/RestoreArchive.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Rate_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/StoreSetups.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <thread>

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

std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

currency_rates_record_type usdRate(int32_t aDate)
{
    currency_rates_record_type rate{};
    rate.Date = aDate;
    rate.Origin[0].Picture.setRaw("USD");
    rate.Origin[0].Rate2015 = 1.08f;
    return rate;
}

// A company with an archive and later books, let go by this program for the child.
struct Books {
    explicit Books(const vxtest::Stores& aStores)
        : company(vxtest::CompanySetup{.OnServer = aStores.companyOnServer}),
          oneServer(aStores.companyOnServer && aStores.sharedOnServer)
    {
        if (aStores.sharedOnServer) {
            const vxtest::PgServer& server = vxtest::PgServer::instance();
            server.makeServerFolder(company.install.general().toStdString(), server.freshSchema());
        }
        company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company.insert(dbRATE, usdRate(20240102));
        company.closeFiles();
        QDir().mkpath(QFileInfo(archiveOf(CompanyFolder)).path());
        vx::WriteBackup({.Archive = archiveOf(CompanyFolder), .CompanyFolder = CompanyFolder,
                         .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
        archived = dump(CompanyFolder);
        archivedShared = dump(GeneralFolder);
        for (const char* code : {"5000", "5001", "5002"})
            company.addAccount({.Code = code, .Name = "Pardavimai"});
        company.insert(dbRATE, usdRate(20240301));
        company.closeFiles();
        changed = dump(CompanyFolder);
        changedShared = dump(GeneralFolder);
        vx::freeSettingsFile();
        TBtrieve().Reset();
        // The engine lets go of a store a moment after its last file closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // What a kill may leave; true when the company is the archive's.
    bool expectWhole()
    {
        const std::string now = dump(CompanyFolder);
        const bool restored =
            now == archived || (vx::RatesRestorePending(CompanyFolder) && withoutMarker() == archived);
        EXPECT_TRUE(restored || now == changed) << "a mix of the old books and the archive's";
        const QFileInfo log(CompanyFolder + QStringLiteral("vexador.sqlite-wal"));
        EXPECT_TRUE(!log.exists() || log.size() == 0) << "a log with content beside the store";
        const std::string shared = dump(GeneralFolder);
        EXPECT_TRUE(shared == archivedShared || shared == changedShared) << "the shared rates mixed";
        if (oneServer) {
            // One commit: the books and the shared rates come together, and no marker stays.
            EXPECT_FALSE(vx::RatesRestorePending(CompanyFolder));
            EXPECT_EQ(shared == archivedShared, restored) << "the books and the shared rates apart";
        }
        return restored;
    }

    // The company's books without the rates' marker.
    std::string withoutMarker() const
    {
        QTemporaryDir copy;
        vx::btrSnapshot(CompanyFolder, copy.path());
        vx::btrDeleteFile(copy.filePath(QStringLiteral("vexarate.rst")));
        return dump(copy.path());
    }

    vxtest::RunCompany company;
    bool oneServer;
    std::string archived, changed, archivedShared, changedShared;
};

// The steps of the books' replacement inside the one transaction of company and shared folder on
// one server; its commit is the transaction's, met by the seeded kills.
constexpr vxtest::ReplaceStep kInTransactionSteps[] = {{"replace-dropped", false}, {"replace-copied", false}};

class RestoreKill : public ::testing::TestWithParam<vxtest::Stores> {};

TEST_P(RestoreKill, AKilledRestoreLeavesTheOldBooksOrTheArchivesWhole)
{
    const bool oneServer = GetParam().companyOnServer && GetParam().sharedOnServer;
    for (const vxtest::ReplaceStep& step :
         oneServer ? std::span<const vxtest::ReplaceStep>(kInTransactionSteps) : std::span(vxtest::kReplaceSteps)) {
        SCOPED_TRACE(step.Name);
        Books books(GetParam());
        vxtest::killAtReplaceStep("RestoreKill.Child", books.company.install.root(), step);
        EXPECT_EQ(books.expectWhole(), step.Committed);
        // After the company's commit the archive's rates wait in it; the next opening applies them.
        EXPECT_EQ(vx::RatesRestorePending(CompanyFolder), step.Committed);
        if (step.Committed) {
            EXPECT_EQ(dump(GeneralFolder), books.changedShared);
            vx::FinishRatesRestore(CompanyFolder, GeneralFolder);
            EXPECT_EQ(dump(GeneralFolder), books.archivedShared);
            EXPECT_FALSE(vx::RatesRestorePending(CompanyFolder));
        }
    }

    std::chrono::microseconds runTime{0};
    {
        Books books(GetParam());
        const vxtest::KillTrial whole = vxtest::runAndKill("RestoreKill.Child", books.company.install.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        EXPECT_TRUE(books.expectWhole());
        EXPECT_EQ(dump(GeneralFolder), books.archivedShared);
    }
    std::mt19937 random(142);
    for (int i = 0; i < 4; ++i) {
        const auto delay = std::chrono::microseconds(random() % uint64_t(runTime.count() + 1));
        SCOPED_TRACE(delay.count());
        Books books(GetParam());
        vxtest::runAndKill("RestoreKill.Child", books.company.install.root(), {.After = "begin", .Delay = delay});
        books.expectWhole();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RestoreKill, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace restore_kill_test
