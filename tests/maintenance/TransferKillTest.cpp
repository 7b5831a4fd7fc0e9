// The document transfer runs killed outright in another program (the test program run again)
// at seeded moments and as their commit begins and ends: an export leaves the transfer set as
// it was or with every document written, an import the company without any of the set's
// documents or with all of them, and a run killed before its commit, started again, does the
// whole.
#include "maintenance/DocumentTransferRun.h"

#include "data/Globals.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/DocumentTransferFiles.h"
#include "maintenance/TransferRecords.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

namespace transfer_kill_test {

constexpr int kPurchases = 20;
const vx::TransferSelection kAll{20000101, 20991231, "", "ZZZZ", "", "ZZZZ"};
const vx::TransferSelection kNone{20230101, 20230131, "", "ZZZZ", "", "ZZZZ"};

// The transfer set's folder, in the installation beside the company.
QString setFolder() { return CompanyFolder + QStringLiteral("../perkelti/"); }

vx::TransferCompanyFiles purchases(vxtest::StoreRunChild& aChild)
{
    return {aChild[dbPCHD], aChild[dbPCLN], aChild[dbPDHD]};
}

TEST(DISABLED_TransferKill, Export)
{
    vxtest::StoreRunChild c({dbPCHD, dbPCLN, dbPDHD});
    c.run([&c] {
        vx::exportDocuments(vx::TransferKind::Purchase, purchases(c), setFolder(), QStringLiteral("merge"), true, kAll,
                            vxtest::sayingHooks());
    });
}

TEST(DISABLED_TransferKill, Import)
{
    vxtest::StoreRunChild c({dbPCHD, dbPCLN, dbPDHD});
    vx::DocumentTransferFiles set(vx::TransferKind::Purchase);
    set.openForRead(setFolder() + QStringLiteral("merge"));
    c.run([&] { vx::importDocuments(set, false, purchases(c), kAll, vxtest::sayingHooks()); });
}

// Purchases of three lines naming three products, and a transfer set made before, empty.
void exportBooks(vxtest::RunCompany& aCompany)
{
    for (int i = 0; i < kPurchases; ++i) {
        const std::string code = "A" + std::to_string(i);
        const auto h = vxtest::transferPurchase(code.c_str(), 20240101 + i);
        aCompany.insertRecord(dbPCHD, &h);
        for (uint16_t n = 1; n <= 3; ++n) {
            const auto l = vxtest::transferPurchaseLine(code.c_str(), n, n == 2 ? "P2" : n == 3 ? "P3" : "P1");
            aCompany.insertRecord(dbPCLN, &l);
        }
    }
    for (const auto& c : {vxtest::transferCard("P1", 2.0, 40), vxtest::transferCard("P2", 3.0, 50),
                          vxtest::transferCard("P3", 4.0, 60)})
        aCompany.insertRecord(dbPDHD, &c);
    ASSERT_TRUE(QDir().mkpath(setFolder()));
    vx::TransferCompanyFiles files{aCompany.file(dbPCHD), aCompany.file(dbPCLN), aCompany.file(dbPDHD)};
    vx::exportDocuments(vx::TransferKind::Purchase, files, setFolder(), QStringLiteral("merge"), true, kNone, {});
}

// The same purchases in the set, and a company without them.
void importBooks(vxtest::RunCompany& aCompany)
{
    exportBooks(aCompany);
    vx::TransferCompanyFiles files{aCompany.file(dbPCHD), aCompany.file(dbPCLN), aCompany.file(dbPDHD)};
    vx::exportDocuments(vx::TransferKind::Purchase, files, setFolder(), QStringLiteral("merge"), true, kAll, {});
    for (db_type db : {dbPCHD, dbPCLN, dbPDHD})
        aCompany.clearFile(db);
}

TEST(TransferKill, AKilledTransferWritesEveryDocumentOrNone)
{
    vxtest::killStoreRun({.Child = "TransferKill.Export", .Books = exportBooks, .Seed = 15182, .Folder = setFolder});
    vxtest::killStoreRun({.Child = "TransferKill.Import", .Books = importBooks, .Seed = 16182});
}

}  // namespace transfer_kill_test
