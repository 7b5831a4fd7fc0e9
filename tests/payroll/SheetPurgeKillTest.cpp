// The purge of pay sheets killed outright in another program (the test program run again) at
// seeded moments and as its commit begins and ends: every sheet up to the date goes with all
// its lines, or none, and a purge killed before its commit removes them all when started again.
#include "payroll/SheetPurge.h"

#include "data/DUtils.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Dat.h"
#include "support/PayrollFiles.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <QString>

namespace sheet_purge_kill_test {

// The pay sheets of 2024 and of January 2025, each of four lines.
void books(vxtest::RunCompany& aCompany)
{
    vxtest::PayrollFiles payroll(aCompany);
    for (int month = 1; month <= 13; ++month) {
        const std::int32_t date = month <= 12 ? IncIntDate(20240101 + month * 100 - 100, -1, 1, 0) : 20250131;
        payroll.addPaySheet(date);
        for (std::uint16_t i = 0; i < 4; ++i) {
            wage_payment_line_record_type l{};
            l.PeriodDate = date;
            l.LineNo = i;
            l.PersonCode.setRaw("P" + QByteArray::number(i));
            payroll.addPayLine(l);
        }
    }
}

TEST(DISABLED_SheetPurgeKill, Child)
{
    vxtest::StoreRunChild c({dbWPHD, dbWPLN});
    c.run([&c] {
        EXPECT_EQ(vx::purgeSheets({c[dbWPHD], c[dbWPLN], keys::WPLN::PeriodDateLineNo}, 20241231,
                                  QStringLiteral("Atlyginimų žiniaraštis"), vxtest::sayingHooks())
                      .Deleted,
                  12);
    });
}

TEST(SheetPurgeKill, AKilledPurgeRemovesEverySheetUpToTheDateWithItsLinesOrNone)
{
    vxtest::killStoreRun({.Child = "SheetPurgeKill.Child", .Books = books, .Seed = 13182});
}

}  // namespace sheet_purge_kill_test
