// The import of a delimited file of sales invoices killed outright in another program (the test
// program run again) at seeded moments and as its commit begins and ends: every invoice of the
// file is stored or none, and an import killed before its commit stores them all when started
// again.
#include "maintenance/FileImpRun.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Vexa_DB.h"
#include "support/FileBytes.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

namespace text_import_kill_test {

constexpr int kInvoices = 150;

// Beside the company's folder, in the installation.
QString importPath() { return CompanyFolder + QStringLiteral("../saskaitos.txt"); }

TEST(DISABLED_TextImportKill, Child)
{
    vxtest::StoreRunChild child;
    child.run([] {
        const vx::TextImportRequest request{.Path = importPath(), .Target = dbINVC, .Key = 1, .Quote = '@'};
        EXPECT_EQ(vx::importTextFile(request, vxtest::sayingHooks()).Inserted, kInvoices);
    });
}

// The file's invoices, numbered and dated, with an empty company to take them.
void books(vxtest::RunCompany&)
{
    QByteArray text;
    for (int i = 0; i < kInvoices; ++i)
        text += "I" + QByteArray::number(i) + "," + IntDate2Str(20240101 + i % 28).toUtf8() + "\n";
    ASSERT_TRUE(vxtest::writeFileBytes(importPath(), text));
}

TEST(TextImportKill, AKilledImportStoresEveryInvoiceOfTheFileOrNone)
{
    vxtest::killStoreRun({.Child = "TextImportKill.Child", .Books = books, .Seed = 14182});
}

}  // namespace text_import_kill_test
