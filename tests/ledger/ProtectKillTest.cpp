// The locking of primary documents, one transaction per file, killed outright in another
// program (the test program run again) at seeded moments and as a file's commit begins and
// ends, and failing at each of its writes in turn: every file is as it was or wholly locked,
// and a run killed or failed, started again, locks the rest.
#include "ledger/Protect.h"

#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/WayB_Dat.h"
#include "support/FaultLoop.h"
#include "support/MessageBoxRecorder.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace protect_kill_test {

constexpr int kEach = 12;

vx::ProtectOptions allToMarch()
{
    vx::ProtectOptions o;
    o.ToDate = 20240331;
    o.All = true;
    return o;
}

TEST(DISABLED_ProtectKill, Child)
{
    vxtest::StoreRunChild child;
    vxtest::MessageBoxRecorder boxes;
    // Started again after a kill, it may find nothing left to lock.
    child.run([] { vx::ProtectDocuments(allToMarch(), vxtest::sayingHooks()); });
}

// Money orders of three kinds, sales and purchase invoices and waybills over March and April.
void books(vxtest::RunCompany& aCompany)
{
    for (int i = 0; i < kEach; ++i) {
        const int32_t date = 20240301 + (i % 2) * 100 + i;
        const QByteArray code = QByteArray::number(i);
        mp_trans_header_record_type m{};
        m.OrderType = "RBC"[i % 3];
        m.Code.setRaw("K" + code);
        m.Date = date;
        m.Status = 'N';
        aCompany.insert(dbMPTH, m);
        invoice_header_record_type inv{};
        inv.InvCode.setRaw("S" + code);
        inv.Date = date;
        inv.Mode = 'N';
        aCompany.insert(dbINVC, inv);
        purchase_header_record_type p{};
        p.PrchCode.setRaw("P" + code);
        p.Date = date;
        p.Mode = 'N';
        aCompany.insert(dbPCHD, p);
        way_bill_header_record_type w{};
        w.Date = date;
        w.Status = 'N';
        aCompany.insert(dbWAYB, w);
    }
}

TEST(ProtectKill, AKilledRunLeavesEveryFileAsItWasOrWhollyLocked)
{
    vxtest::killStoreRun({.Child = "ProtectKill.Child", .Books = books, .Seed = 12182, .FileByFile = true});
}

std::string storeNow(vxtest::RunCompany& aCompany)
{
    aCompany.closeFiles();
    return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false});
}

TEST(ProtectFaults, EveryFailedWriteLeavesEachFileAsItWasOrWhollyLockedAndARunAgainLocksTheRest)
{
    std::string whole;
    {
        vxtest::RunCompany company;
        books(company);
        ASSERT_EQ(vx::ProtectDocuments(allToMarch()).Outcome, vx::RunOutcome::Done);
        whole = storeNow(company);
    }
    std::unique_ptr<vxtest::RunCompany> company;
    std::string before;
    const int failures = vxtest::faultLoop(
        {"update", "commit"},
        [&] {
            try {
                EXPECT_EQ(vx::ProtectDocuments(allToMarch()).Outcome, vx::RunOutcome::Done);
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] {
            const std::string now = vxtest::withoutMadeFiles(before, storeNow(*company));
            EXPECT_EQ(vxtest::filesHalfDone(before, now, whole), "") << "files left half done";
            EXPECT_EQ(vx::ProtectDocuments(allToMarch()).Outcome, vx::RunOutcome::Done);
            EXPECT_EQ(storeNow(*company), whole) << "the run started again";
        },
        {.Prepare =
             [&] {
                 company.reset();
                 company = std::make_unique<vxtest::RunCompany>();
                 books(*company);
                 before = storeNow(*company);
             },
         .Completed = [&] { EXPECT_EQ(storeNow(*company), whole); }});
    EXPECT_GT(failures, kEach);
}

}  // namespace protect_kill_test
