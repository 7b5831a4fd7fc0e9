// June's pay sheet, accrued, registered in the journal (Ctrl+F10) by the test program run
// again, its proposed entry saved as it stands and the program killed outright at seeded
// moments of the save: the entry is stored with all its lines, the journal's counter moved and
// the sheet linked to it, or none of them, and a save killed before it stood, done again,
// stores the whole.
#include "PaySheetJournalBooks.h"

#include "ledger/TGL_Dlg.h"
#include "support/StoreRunKill.h"
#include "support/WhenWaiting.h"

#include <QToolButton>

namespace pay_gl_kill_test {

void books(vxtest::RunCompany& aCompany)
{
    vxtest::PayrollFiles payroll(aCompany);
    vxtest::paySheetJournalBooks(aCompany, payroll);
    const vxtest::MessageBoxRecorder boxes;
    QWidget main;
    vxtest::accruedJune(main, boxes);
}

TEST(DISABLED_PayGlKill, Child)
{
    vxtest::StoreRunChild child;
    vxtest::MessageBoxRecorder boxes;
    QWidget main;
    auto* f = new TPayRollForm(&main);
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->show();
    ASSERT_EQ(f->Cur<wage_payment_header_record_type>(dbWPHD)->PeriodDate, 20240630);
    vxtest::whenWaiting<TGLForm>(main, *f, [&](TGLForm& g) {
        child.run([&] {
            g.Button(bbiSAVE)->click();
            f->RereadPosition();
            EXPECT_NE(f->Cur<wage_payment_header_record_type>(dbWPHD)->TransNo, 0)
                << boxes.texts().join(u'|').toStdString();
        });
    });
    f->CtrlF10Click();
}

TEST(PayGlKill, AKilledSaveStoresTheEntryWithItsLinesAndTheSheetsLinkOrNothing)
{
    vxtest::killStoreRun({.Child = "PayGlKill.Child", .Books = books, .Seed = 18282, .Kills = 6, .SaysCommit = false});
}

}  // namespace pay_gl_kill_test
