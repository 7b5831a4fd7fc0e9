#pragma once
// The delete of a period sheet through its dialog, failed at each of its writes in turn: the
// sheet is there (saved again when a delete went through) before each try, and after a failure
// the header and line files are as before.
#include "ledger/LedgerRun.h"
#include "shell/Lookup.h"
#include "shell/MessageHook.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace vxtest {

struct SheetDeletes {
    int Failures = 0;  // the tries a fault failed
    int Deletes = 0;   // the tries that went through
};

// aLinesGone: whether the sheet's lines are gone after a delete that answered.
inline SheetDeletes deleteSheetUnderFaults(RunCompany& aCompany, TLookupForm& aForm, db_type aHeaders,
                                           db_type aLines, TKeyNumber aPeriodKey, std::int32_t aPeriod,
                                           const std::function<bool()>& aLinesGone)
{
    std::vector<QByteArray> headers, lines;
    SheetDeletes d;
    d.Failures = faultLoop(
        {"delete", "commit"},
        [&] {
            aCompany.boxes.queueAnswer(vx::mrYes);
            try {
                aForm.Delete();
            } catch (const std::exception&) {
                return false;
            }
            return aLinesGone();
        },
        [&] {
            EXPECT_EQ(aCompany.records(aHeaders), headers);
            EXPECT_EQ(aCompany.records(aLines), lines);
        },
        {.Prepare =
             [&] {
                 if (vx::findEqual(aCompany.file(aHeaders), aPeriodKey, &aPeriod, sizeof aPeriod)) {
                     ASSERT_TRUE(aForm.ShowRecordAt(aCompany.file(aHeaders).Position()));
                 } else {
                     aForm.ClickNavButton(bbiADD);
                     aForm.ChangesPending = true;
                     aForm.EditSave();
                     ASSERT_EQ(aForm.ldMode, ldLOOKUP);
                 }
                 headers = aCompany.records(aHeaders);
                 lines = aCompany.records(aLines);
             },
         .Completed = [&] { ++d.Deletes; }});
    return d;
}

}  // namespace vxtest
