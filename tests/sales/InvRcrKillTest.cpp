// The copying of recurring invoices killed outright in another program (the test program run
// again) at seeded moments and as a copy's commit begins and ends: every copy stored is whole,
// with all its source's lines, and no line is left of a copy not stored.
#include "sales/InvRcrRun.h"

#include "data/Inv_Dat.h"
#include "data/Vexa_DB.h"
#include "support/CustomerFiles.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace inv_rcr_kill_test {

constexpr int kSources = 20;
constexpr int32_t kIssue = 20240215;
constexpr uint16_t kLines = 3;

TEST(DISABLED_InvRcrKill, Child)
{
    vxtest::StoreRunChild c({dbINVC, dbINLN});
    c.run([&c] {
        const vx::InvoiceCopySpec spec{QStringLiteral("NUOMA"), 20240101, 20240131, kIssue};
        EXPECT_EQ(vx::copyRecurringInvoices(c[dbINVC], c[dbINLN], spec, vxtest::sayingHooks()).Count, kSources);
    });
}

// January's invoices with the note NUOMA, each of three lines.
void books(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles docs(aCompany);
    for (int i = 0; i < kSources; ++i) {
        const QByteArray code = "R" + QByteArray::number(i);
        invoice_header_record_type h{};
        h.InvCode.setRaw(code);
        h.Date = 20240102 + i;
        std::memcpy(h.AddCodes + 10, "NUOMA", 5);
        aCompany.insert(dbINVC, h);
        docs.addInvoiceLines(code.constData(), kLines);
    }
}

void expectWholeCopies(vxtest::RunCompany& aCompany)
{
    std::map<QByteArray, int> lines;
    for (const QByteArray& r : aCompany.records(dbINLN))
        ++lines[reinterpret_cast<const invoice_detail_record_type*>(r.constData())->InvCode.raw()];
    int copies = 0;
    for (const QByteArray& r : aCompany.records(dbINVC)) {
        const auto* h = reinterpret_cast<const invoice_header_record_type*>(r.constData());
        copies += h->Date == kIssue;
        EXPECT_EQ(lines[h->InvCode.raw()], kLines) << "an invoice without all its lines: " << h->InvCode.raw().constData();
        lines.erase(h->InvCode.raw());
    }
    EXPECT_TRUE(lines.empty()) << "lines of no invoice: " << lines.begin()->first.constData();
    EXPECT_LE(copies, kSources);
}

// A kill leaves the copies made before it, as the run leaves them after a failure: started
// again, the run would copy those invoices a second time, so it is not taken up again here.
TEST(InvRcrKill, AKilledRunLeavesEveryCopyWholeOrAbsent)
{
    vxtest::killStoreRun(
        {.Child = "InvRcrKill.Child", .Books = books, .Seed = 10182, .Partial = expectWholeCopies, .Resumable = false});
}

}  // namespace inv_rcr_kill_test
