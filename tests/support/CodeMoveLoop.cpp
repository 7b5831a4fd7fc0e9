/*
 * Drives a card through three code moves under injected write faults. Prepare types the next code
 * and takes a snapshot, the attempt saves, and the failure check compares the file with that
 * snapshot.
 */
#include "support/CodeMoveLoop.h"

#include "data/lBtrErr.h"
#include "shell/Lookup.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

namespace vxtest {

int codeMoveFaultLoop(RunCompany& aCompany, const CodeMoveRun& aRun, const QString& aBase)
{
    TLookupForm& f = aRun.Form;
    int moves = 0;
    QString code;
    std::vector<QByteArray> before;
    // From the base "A" the codes run A, A1, A2, A3.
    const auto codeOf = [&aBase](int aMove) { return aMove == 0 ? aBase : aBase + QString::number(aMove); };
    const int failures = faultLoop(
        {"delete", "insert", "commit"},
        [&] {
            bool completed = false;
            try {
                f.ChangesPending = true;
                f.EditSave();
                completed = f.ldMode == ldLOOKUP;
            } catch (const std::exception&) {
            }
            // Checked after clean and failed saves alike: the tolerance for a changed key must not
            // outlast the save.
            EXPECT_FALSE(f.Btr(aRun.File)->IsamIgnore.Tolerates(vxbtr::kModifiableKey));
            return completed;
        },
        [&] {
            EXPECT_EQ(aCompany.records(aRun.File), before);
            EXPECT_EQ(f.ldMode, ldEDIT);
        },
        {.Prepare =
             [&] {
                 // After a failure the form is still editing, so only a completed move needs
                 // EditStart; the same code is typed again because moves has not grown.
                 if (f.ldMode == ldLOOKUP)
                     f.EditStart();
                 code = codeOf(moves + 1);
                 aRun.TypeCode(code);
                 before = aCompany.records(aRun.File);
             },
         .Completed =
             [&] {
                 ++moves;
                 aRun.Moved(codeOf(moves - 1), code);
             },
         .Limit = 3});
    EXPECT_EQ(moves, 3);
    EXPECT_GE(failures, 3) << "the delete, the insert and the commit of a move";
    return failures;
}

}  // namespace vxtest
