// A new month's pay sheet and advance sheet, the lines computed for every person and saved
// through the sheet's dialog, killed outright in another program (the test program run again)
// at seeded moments of the save: the sheet is stored with all its lines or not at all, and the
// save killed before it stood, done again, stores the whole sheet.
#include "payroll/Advance_Dlg.h"
#include "payroll/PayRoll_Dlg.h"

#include "data/GnrlLayout.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/Messages.h"
#include "support/MessageBoxRecorder.h"
#include "support/PayrollFiles.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace pay_sheet_kill_test {

constexpr int kPersons = 30;


// kPersons more persons paid by KOMP, each then given to aChange as stored (it is the file's
// current record).
void addPersons(vxtest::PayrollFiles& aPayroll, const std::function<void(person_record_type&)>& aChange)
{
    for (int i = 0; i < kPersons; ++i) {
        const std::string code = "N" + std::to_string(i);
        aPayroll.addPerson({code.c_str(), "Naujokas", {{"KOMP"}}});
        person_record_type p = aPayroll.person(code.c_str());
        aChange(p);
    }
}

// The pay sheet and the advance sheet of those months, both accrued.
void closedSheets(vxtest::PayrollFiles& aPayroll, std::int32_t aPaySheet, std::int32_t aAdvanceSheet)
{
    aPayroll.addPaySheet(aPaySheet);
    aPayroll.setLastSheetStatus(dbWPHD, 'I');
    aPayroll.addAdvanceSheet(aAdvanceSheet);
    aPayroll.setLastSheetStatus(dbAVHD, 'I');
}

// The standard month's payroll with more persons paid, May's sheet accrued and June's
// advance paid out: June's sheet is next.
void books(vxtest::RunCompany& aCompany)
{
    aCompany.addAccount({"6000", '1', "", 'D', 'd', "Darbo užmokestis"});
    vxtest::PayrollFiles payroll(aCompany);
    payroll.addStandardPayroll();
    addPersons(payroll, [](person_record_type&) {});
    aCompany.clearFile(dbWPHD);
    aCompany.clearFile(dbAVHD);
    closedSheets(payroll, 20240531, 20240615);
    aCompany.changeSettings("DEFAULT WAGES", [](QByteArray& r) { r[29] = char(31); });
}

// The dialog of a new sheet (a pay or an advance sheet) added, its lines computed for every
// person, and saved.
template <class Form>
void saveNewSheet()
{
    vxtest::StoreRunChild child;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    auto* f = new Form(&main);
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->ClickNavButton(bbiADD);
    ASSERT_EQ(f->ldMode, ldADD);
    child.run([&] {
        f->EditSave();
        EXPECT_EQ(f->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    });
}

TEST(DISABLED_PaySheetKill, Child) { saveNewSheet<TPayRollForm>(); }
TEST(DISABLED_PaySheetKill, Advances) { saveNewSheet<TAdvanceForm>(); }

// June's advances, a fixed amount to every person, May's advance sheet paid and May's pay
// sheet accrued.
void advanceBooks(vxtest::RunCompany& aCompany)
{
    aCompany.addStandardLedger();
    vxtest::PayrollFiles payroll(aCompany);
    payroll.addStandardPayroll();
    aCompany.clearFile(dbWPHD);
    aCompany.clearFile(dbAVHD);
    aCompany.clearFile(dbAVLN);
    closedSheets(payroll, 20240531, 20240515);
    addPersons(payroll, [&aCompany, i = 0](person_record_type& p) mutable {
        p.Advance._Type = wpAMOUNT;
        p.Advance.Amount = vxtest::RunCompany::money(100 + i++);
        std::memcpy(aCompany.file(dbPERS).Data(), &p, sizeof p);
        aCompany.file(dbPERS).UpdateRecord();
    });
    aCompany.changeSettings("DEFAULT WAGES", [](QByteArray& r) {
        r[vx::gnrl::WagesAdvanceDayAt] = char(20);
        r.replace(vx::gnrl::WagesJournalAt, 10, QByteArray("BENDR").leftJustified(10, '\0'));
        r.replace(vx::gnrl::WagesAdvanceAccountAt, 10, QByteArray("2410").leftJustified(10, '\0'));
        r.replace(vx::gnrl::WagesSalaryAccountAt, 10, QByteArray("4480").leftJustified(10, '\0'));
    });
}

TEST(PaySheetKill, AKilledSaveStoresTheSheetWithAllItsLinesOrNothing)
{
    const struct {
        const char* Child;
        void (*Books)(vxtest::RunCompany&);
        uint32_t Seed;
    } cases[] = {{"PaySheetKill.Child", books, 17182}, {"PaySheetKill.Advances", advanceBooks, 17282}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Child);
        vxtest::killStoreRun({.Child = c.Child, .Books = c.Books, .Seed = c.Seed, .Kills = 6, .SaysCommit = false});
    }
}

}  // namespace pay_sheet_kill_test
