// The repair of journals' counters and the deletion of unused journals killed outright in
// another program (the test program run again) at seeded moments and as its commit begins and
// ends: every ticked journal is repaired or none, and a repair killed before its commit,
// started again, repairs them all.
#include "maintenance/JournalCheck.h"

#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace journal_repair_kill_test {

constexpr int kJournals = 20;

TEST(DISABLED_JournalRepairKill, Child)
{
    vxtest::StoreRunChild c({dbGLJL, dbGLTH});
    c.run([&c] {
        const std::vector<vx::JournalCheckRow> rows = vx::JournalCheckRows(c[dbGLJL], c[dbGLTH]);
        std::vector<bool> ticked, remove;
        for (const vx::JournalCheckRow& r : rows) {
            ticked.push_back(r.MayTick());
            remove.push_back(r.Entries == 0);  // each deletion answered yes
        }
        vxtest::SayingTransaction transaction(c[dbGLJL]);
        vx::RepairJournals(c[dbGLJL], rows, ticked, remove);
        transaction.Commit();
    });
}

// Journals whose counters lag behind their entries, and every other one without entries.
void books(vxtest::RunCompany& aCompany)
{
    for (int i = 0; i < kJournals; ++i) {
        const std::string code = "Z" + std::to_string(i);
        aCompany.addJournal({code.c_str()});
        if (i % 2 == 0)
            continue;
        aCompany.addTransaction(code.c_str(), 20240110 + i, {{"100", 1, 0}, {"50", 0, 1}});
        gl_journal_record_type j = aCompany.journal(code.c_str());
        j.LastTrans[0] = 0;
        aCompany.putJournal(j);
    }
}

TEST(JournalRepairKill, AKilledRepairMendsEveryTickedJournalOrNone)
{
    vxtest::killStoreRun({.Child = "JournalRepairKill.Child", .Books = books, .Seed = 19182});
}

}  // namespace journal_repair_kill_test
