// A new month's pay sheet, its lines computed for every person and saved through its dialog,
// killed outright in another program (the test program run again) at seeded moments of the
// save: the sheet is stored with all its lines or not at all, and the save killed before it
// stood, done again, stores the whole sheet.
#include "payroll/PayRoll_Dlg.h"

#include "data/Vexa_DB.h"
#include "shell/Messages.h"
#include "support/MessageBoxRecorder.h"
#include "support/PayrollFiles.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>

namespace pay_sheet_kill_test {

constexpr int kPersons = 30;

TEST(DISABLED_PaySheetKill, Child)
{
    vxtest::StoreRunChild child;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    auto* f = new TPayRollForm(&main);
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    child.run([&] {
        f->EditSave();
        EXPECT_EQ(f->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    });
}

// The standard month's payroll with more persons paid, May's sheet accrued and June's
// advance paid out: June's sheet is next.
void books(vxtest::RunCompany& aCompany)
{
    aCompany.addAccount({"6000", '1', "", 'D', 'd', "Darbo užmokestis"});
    vxtest::PayrollFiles payroll(aCompany);
    payroll.addStandardPayroll();
    for (int i = 0; i < kPersons; ++i) {
        const std::string code = "N" + std::to_string(i);
        payroll.addPerson({code.c_str(), "Naujokas", {{"KOMP"}}});
    }
    aCompany.clearFile(dbWPHD);
    aCompany.clearFile(dbAVHD);
    payroll.addPaySheet(20240531);
    payroll.setLastSheetStatus(dbWPHD, 'I');
    payroll.addAdvanceSheet(20240615);
    payroll.setLastSheetStatus(dbAVHD, 'I');
    aCompany.changeSettings("DEFAULT WAGES", [](QByteArray& r) { r[29] = char(31); });
}

TEST(PaySheetKill, AKilledSaveStoresTheSheetWithAllItsLinesOrNothing)
{
    vxtest::killStoreRun({.Child = "PaySheetKill.Child", .Books = books, .Seed = 17182, .Kills = 6, .SaysCommit = false});
}

}  // namespace pay_sheet_kill_test
