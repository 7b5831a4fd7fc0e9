// The series renumbering of sales invoices, one transaction an invoice, killed outright in
// another program (the test program run again) at seeded moments and just after an invoice:
// every invoice and its lines stand under one number, old or new, and the run started again
// renumbers the rest as the whole run does.
#include "sales/InvRenumRun.h"

#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace inv_renum_kill_test {

constexpr int kInvoices = 20;

TEST(DISABLED_InvRenumKill, Child)
{
    vxtest::StoreRunChild c({dbINVC, dbINLN, dbPDLN, dbDCLN, dbGLTH});
    c.run([&c] {
        const vx::InvoiceRenumberFiles files{c[dbINVC], c[dbINLN], c[dbPDLN], c[dbDCLN], c[dbGLTH]};
        vx::renumberInvoices(files, {QStringLiteral("AB"), 20240101, 20240131}, {}, vxtest::sayingHooks());
    });
}

// January's invoices numbered by digits alone, each of three lines.
void books(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles docs(aCompany);
    for (int i = 0; i < kInvoices; ++i) {
        const std::string code = std::to_string(100 + i);
        docs.addInvoice(code.c_str(), "PIRK", 20240105 + i, 0);
        docs.addInvoiceLines(code.c_str(), 3);
    }
}

// Every invoice stored with its three lines under its number, old or new.
void expectWholeInvoices(vxtest::RunCompany& aCompany)
{
    std::set<QByteArray> numbers;
    for (const QByteArray& r : aCompany.records(dbINVC))
        numbers.insert(reinterpret_cast<const invoice_header_record_type*>(r.constData())->InvCode.raw());
    EXPECT_EQ(numbers.size(), std::size_t(kInvoices));
    std::map<QByteArray, int> lines;
    for (const QByteArray& r : aCompany.records(dbINLN))
        ++lines[reinterpret_cast<const invoice_detail_record_type*>(r.constData())->InvCode.raw()];
    for (const QByteArray& n : numbers)
        EXPECT_EQ(lines[n], 3) << "invoice " << n.constData() << " without all its lines";
    EXPECT_EQ(lines.size(), numbers.size()) << "lines under a number no invoice has";
}

TEST(InvRenumKill, AKilledRenumberingLeavesEveryInvoiceWholeUnderOneNumber)
{
    vxtest::killStoreRun({.Child = "InvRenumKill.Child", .Books = books, .Seed = 20182, .Partial = expectWholeInvoices});
}

}  // namespace inv_renum_kill_test
