// The period close with its deletion of posted entries and the year end over the standard
// company, each insert, update, delete and commit failing in turn until the run completes:
// after every failure the store (but for the files the run made empty) and the loaded periods
// are as the books were made.
#include "ledger/PClose.h"
#include "ledger/YearEnd.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Messages.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace ledger_run_fault_test {

struct LedgerRunFaultCase {
    const char* Name;
    std::function<void(vxtest::RunCompany&)> Books;
    std::function<vx::RunOutcome(vxtest::RunCompany&)> Run;
};

std::string storeNow(vxtest::RunCompany& aCompany)
{
    aCompany.closeFiles();
    return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false});
}

TEST(LedgerRunFaults, EveryFailedWriteLeavesTheStoreAndTheLoadedPeriodsAsTheyWere)
{
    const LedgerRunFaultCase cases[] = {
        {"period close",
         [](vxtest::RunCompany& c) { c.addStandardLedger(); },
         [](vxtest::RunCompany& c) {
             c.boxes.queueAnswer(vx::mrYes);  // "ORŽ įrašai bus ištrinti. Ar Jūs įsitikinęs?"
             return vx::ClosePeriods({3, true}).Outcome;
         }},
        {"year end",
         [](vxtest::RunCompany& c) {
             c.addStandardLedger();
             c.post(20241231);
             c.setPeriods(2, 12);
             c.savePeriods();
         },
         [](vxtest::RunCompany&) { return vx::CloseYear({"3985", "300"}).Outcome; }},
    };
    for (const LedgerRunFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<vxtest::RunCompany> company;
        std::string before;
        period_dates_record_type periods{};
        bool changed = true;
        const int failures = vxtest::faultLoop(
            {"insert", "update", "delete", "commit"},
            [&] {
                try {
                    EXPECT_EQ(c.Run(*company), vx::RunOutcome::Done);
                    return true;
                } catch (const vx::Error&) {
                    return false;
                }
            },
            [&] {
                const std::string now = vxtest::withoutMadeFiles(before, storeNow(*company));
                EXPECT_EQ(now, before);
                changed = now != before;
                EXPECT_EQ(std::memcmp(&periods, &PeriodDates, sizeof periods), 0) << "the loaded periods changed";
            },
            {.Prepare =
                 [&] {
                     if (changed) {
                         company.reset();
                         company = std::make_unique<vxtest::RunCompany>();
                         c.Books(*company);
                         before = storeNow(*company);
                         periods = PeriodDates;
                     }
                     changed = false;
                     company->boxes.clear();
                 },
             .Completed =
                 [&] {
                     changed = true;
                     EXPECT_NE(storeNow(*company), before);
                 }});
        EXPECT_GT(failures, 3);
    }
}

}  // namespace ledger_run_fault_test
