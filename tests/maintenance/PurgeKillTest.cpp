// The purges of sales invoices and of money documents killed outright in another program (the
// test program run again) at seeded moments and as their commit begins and ends: every
// document up to the date goes with its lines, or none, and a purge killed before its commit
// removes them all when started again.
#include "maintenance/DocumentPurge.h"
#include "maintenance/MP_Purge.h"

#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "support/CustomerFiles.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <string>

namespace purge_kill_test {

constexpr int kDocuments = 30;
constexpr std::int32_t kPurgeTo = 20240331;

std::int32_t documentDate(int i) { return 20240101 + (i % 6) * 100 + i % 28; }

TEST(DISABLED_PurgeKill, Invoices)
{
    vxtest::StoreRunChild c({dbINVC, dbINLN});
    c.run([&c] {
        EXPECT_GT(vx::purgeDocuments(vx::salesInvoicePurge(), c[dbINVC], c[dbINLN], kPurgeTo, vxtest::sayingHooks()).Deleted, 0);
    });
}

TEST(DISABLED_PurgeKill, MoneyDocuments)
{
    vxtest::StoreRunChild c({dbMPTH});
    c.run([&c] { EXPECT_GT(vx::purgeMoneyDocuments(c[dbMPTH], {'A'}, kPurgeTo, vxtest::sayingHooks()).at(0).Deleted, 0); });
}

// Invoices of three lines over the first half of 2024.
void invoiceBooks(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles docs(aCompany);
    for (int i = 0; i < kDocuments; ++i) {
        const std::string code = "S" + std::to_string(i);
        docs.addInvoice(code.c_str(), "", documentDate(i), 0);
        docs.addInvoiceLines(code.c_str(), 3);
    }
}

// Receipt and payment orders over the first half of 2024.
void moneyBooks(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles docs(aCompany);
    for (int i = 0; i < kDocuments; ++i) {
        const std::string code = "K" + std::to_string(i);
        docs.addMoneyDocument({.OrderType = i % 2 ? 'R' : 'D', .Code = code.c_str(), .Date = documentDate(i), .Amount = 10000 * (i + 1)});
    }
}

TEST(PurgeKill, AKilledPurgeRemovesEveryDocumentUpToTheDateOrNone)
{
    const struct {
        const char* Child;
        void (*Books)(vxtest::RunCompany&);
        uint32_t Seed;
    } cases[] = {{"PurgeKill.Invoices", invoiceBooks, 7182}, {"PurgeKill.MoneyDocuments", moneyBooks, 8182}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Child);
        vxtest::killStoreRun({.Child = c.Child, .Books = c.Books, .Seed = c.Seed});
    }
}

}  // namespace purge_kill_test
