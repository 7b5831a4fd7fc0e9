// The purges of sales invoices, of money documents, of debt cards and of accountable persons'
// cards killed outright in another program (the test program run again) at seeded moments and
// as their commit begins and ends: every document or line up to the date goes, or none, and a
// purge killed before its commit removes them all when started again.
#include "maintenance/DocumentPurge.h"
#include "maintenance/DrCrPurg.h"
#include "maintenance/MP_Purge.h"
#include "maintenance/OnAccPur.h"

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

TEST(DISABLED_PurgeKill, DebtCards)
{
    vxtest::StoreRunChild c({dbDCHD, dbDCLN, dbACCT});
    c.run([&c] {
        const vx::DrCrPurgeRange range{QStringLiteral("C0"), QStringLiteral("C9"), QStringLiteral("2410"), QStringLiteral("2410")};
        EXPECT_EQ(vx::purgeDrCrCards(c[dbDCHD], c[dbDCLN], c[dbACCT], range, {.ToDate = kPurgeTo}, vxtest::sayingHooks(), {})
                      .LinesDeleted,
                  2 * kDocuments);
    });
}

TEST(DISABLED_PurgeKill, AccountablePersons)
{
    vxtest::StoreRunChild c({dbOAHD, dbOALN});
    c.run([&c] {
        const vx::OnAccountPurgeRange range{QStringLiteral("2440"), QStringLiteral("2440"), QStringLiteral("A0"),
                                            QStringLiteral("A9")};
        EXPECT_EQ(vx::purgeOnAccountCards(c[dbOAHD], c[dbOALN], range, kPurgeTo, false, vxtest::sayingHooks(), {})
                      .LinesDeleted,
                  2 * kDocuments);
    });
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

// Buyers' debt cards whose sale and payment before the date net, with a sale after it.
void debtBooks(vxtest::RunCompany& aCompany)
{
    aCompany.addAccount({"2410", '1', "", 'D', 'T', "Pirkėjai"});
    vxtest::CustomerFiles debts(aCompany);
    for (int i = 0; i < kDocuments; ++i) {
        const std::string code = "C" + std::to_string(i);
        const std::int64_t sale = vxtest::RunCompany::money(100 + i), later = vxtest::RunCompany::money(50);
        debts.addLine('C', "2410", code.c_str(), 1, 20240110, sale, 0, {.Doc = "S1"});
        debts.addLine('C', "2410", code.c_str(), 2, 20240120, 0, sale, {.Doc = "K1"});
        debts.addLine('C', "2410", code.c_str(), 3, 20240405, later, 0, {.Doc = "S2"});
        debts.addCard('C', "2410", code.c_str(), "", later);
    }
}

// Accountable persons' cards whose advance and report before the date net, with an advance
// after it.
void onAccountBooks(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles files(aCompany);
    for (int i = 0; i < kDocuments; ++i) {
        const std::string code = "A" + std::to_string(i);
        const std::int64_t advance = vxtest::RunCompany::money(100 + i), later = vxtest::RunCompany::money(50);
        files.addOnAccLine({.Person = code.c_str(), .LineNo = 0, .Date = 20240110, .Amount = advance, .Doc = "K1"});
        files.addOnAccLine({.Person = code.c_str(), .LineNo = 1, .Date = 20240120, .Amount = -advance, .Doc = "A1"});
        files.addOnAccLine({.Person = code.c_str(), .LineNo = 2, .Date = 20240405, .Amount = later, .Doc = "K2"});
        files.addOnAccCard("2440", code.c_str(), code.c_str(), later);
    }
}

TEST(PurgeKill, AKilledPurgeRemovesEveryDocumentUpToTheDateOrNone)
{
    const struct {
        const char* Child;
        void (*Books)(vxtest::RunCompany&);
        uint32_t Seed;
    } cases[] = {{"PurgeKill.Invoices", invoiceBooks, 7182}, {"PurgeKill.MoneyDocuments", moneyBooks, 8182},
                 {"PurgeKill.DebtCards", debtBooks, 9282},
                 {"PurgeKill.AccountablePersons", onAccountBooks, 9382}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Child);
        vxtest::killStoreRun({.Child = c.Child, .Books = c.Books, .Seed = c.Seed});
    }
}

}  // namespace purge_kill_test
