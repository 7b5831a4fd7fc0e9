#pragma once
// The books of the pay sheet's journal entry tests: the standard ledger and payroll with May's
// pay sheet and June's advance sheet accrued, every deduction on one payable account and the
// entry's journal, advance and salary accounts set, so that June's proposal saves as it is.
#include "payroll/PayRoll_Dlg.h"

#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Vexa_DB.h"
#include "shell/Messages.h"
#include "support/MessageBoxRecorder.h"
#include "support/PayrollFiles.h"
#include "support/RunCompany.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vxtest {

inline void paySheetJournalBooks(RunCompany& aCompany, PayrollFiles& aPayroll)
{
    aCompany.addStandardLedger();
    aPayroll.addStandardPayroll();
    aCompany.clearFile(dbWPHD);
    aCompany.clearFile(dbAVHD);
    aPayroll.addPaySheet(20240531);
    aPayroll.setLastSheetStatus(dbWPHD, 'I');
    aPayroll.addAdvanceSheet(20240615);
    aPayroll.setLastSheetStatus(dbAVHD, 'I');
    TVexaBtrieve& wded = aCompany.file(dbWDED);
    for (bool ok = wded.StepFirstRecord(); ok; ok = wded.StepNextRecord()) {
        static_cast<deduction_record_type*>(wded.Data())->Account.setRaw("4430");
        wded.UpdateRecord();
    }
    aCompany.changeSettings("DEFAULT WAGES", [](QByteArray& r) {
        r.replace(vx::gnrl::WagesJournalAt, 10, QByteArray("BENDR").leftJustified(10, '\0'));
        r.replace(vx::gnrl::WagesAdvanceAccountAt, 10, QByteArray("2410").leftJustified(10, '\0'));
        r.replace(vx::gnrl::WagesSalaryAccountAt, 10, QByteArray("4480").leftJustified(10, '\0'));
        r[vx::gnrl::WagesPayDayAt] = char(31);
    });
}

// June's sheet made, saved and accrued through the dialog, which is left showing it.
inline TPayRollForm* accruedJune(QWidget& aMain, const MessageBoxRecorder& aBoxes)
{
    auto* f = new TPayRollForm(&aMain);
    QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
    f->show();
    f->ClickNavButton(bbiADD);
    f->ClickNavButton(bbiSAVE);
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(aBoxes.texts().join(u'|'));
    EXPECT_FALSE(f->Button(bbiREG_GL)->isEnabled()) << "a prepared sheet has no entry yet";
    f->ClickNavButton(bbiEDIT);
    f->rgStatus->button(1)->click();
    f->ClickNavButton(bbiSAVE);
    EXPECT_EQ(f->ldMode, ldLOOKUP) << qPrintable(aBoxes.texts().join(u'|'));
    return f;
}

}  // namespace vxtest
