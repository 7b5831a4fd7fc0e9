// The ledger's closing runs killed outright in another program (the test program run again)
// at seeded moments and as their commit begins and ends: the period close with its deletion of
// posted entries, the closing of income and expense accounts and the year end each leave the
// standard company as it was or wholly closed, and a run killed before its commit runs to its
// end when started again.
#include "ledger/CloseREA.h"
#include "ledger/PClose.h"
#include "ledger/YearEnd.h"

#include "shell/Messages.h"
#include "support/KillRun.h"
#include "support/MessageBoxRecorder.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

namespace ledger_run_kill_test {

TEST(DISABLED_LedgerRunKill, PeriodClose)
{
    vxtest::StoreRunChild child;
    vxtest::MessageBoxRecorder boxes;
    boxes.queueAnswer(vx::mrYes);  // "ORŽ įrašai bus ištrinti. Ar Jūs įsitikinęs?"
    child.run([] { EXPECT_EQ(vx::ClosePeriods({3, true}, vxtest::sayingHooks()).Outcome, vx::RunOutcome::Done); });
}

TEST(DISABLED_LedgerRunKill, IncomeAndExpenseClosing)
{
    vxtest::StoreRunChild().run([] {
        EXPECT_EQ(vx::CloseIncomeExpense({"BENDR", "3985", "300", 20241231}, vxtest::sayingHooks()).Outcome,
                  vx::RunOutcome::Done);
    });
}

TEST(DISABLED_LedgerRunKill, YearEnd)
{
    vxtest::StoreRunChild().run(
        [] { EXPECT_EQ(vx::CloseYear({"3985", "300"}, vxtest::sayingHooks()).Outcome, vx::RunOutcome::Done); });
}

struct LedgerRunKillCase {
    const char* Child;
    std::function<void(vxtest::RunCompany&)> Books;
    uint32_t Seed;
};

TEST(LedgerRunKill, AKilledCloseLeavesTheBooksAsTheyWereOrWhollyClosed)
{
    const auto standard = [](vxtest::RunCompany& c) { c.addStandardLedger(); };
    const LedgerRunKillCase cases[] = {
        {"LedgerRunKill.PeriodClose", standard, 182},
        {"LedgerRunKill.IncomeAndExpenseClosing", standard, 1182},
        {"LedgerRunKill.YearEnd",
         [](vxtest::RunCompany& c) {
             c.addStandardLedger();
             c.post(20241231);
             c.setPeriods(2, 12);
             c.savePeriods();
         },
         2182},
    };
    for (const LedgerRunKillCase& c : cases) {
        SCOPED_TRACE(c.Child);
        vxtest::killStoreRun({.Child = c.Child, .Books = c.Books, .Seed = c.Seed});
    }
}

}  // namespace ledger_run_kill_test
