#pragma once
// The all-or-nothing check of a card's save that moves its record to another code, where the
// code is a key that cannot change in place (the save deletes and inserts in one
// transaction): each kind of write of the move fails at its N-th call, N = 1, 2, … (see
// FaultLoop), and after every failure the file is as before and the card still edits; each
// clean run moves the record on to the next code. For the card tests of any area.
#include "data/Vexa_Dat.h"

#include <QString>
#include <functional>

class TLookupForm;

namespace vxtest {

class RunCompany;

struct CodeMoveRun {
    TLookupForm& Form;  // showing the record to move, browsing or editing
    db_type File;       // its main file
    std::function<void(const QString& aCode)> TypeCode;                   // the user types the new code
    std::function<void(const QString& aOld, const QString& aNew)> Moved;  // checks after a clean run
};

// Moves the record once per kind of write (delete, insert, commit) to the codes aBase + "1",
// aBase + "2", … after the first, which it starts from; answers the failed runs.
int codeMoveFaultLoop(RunCompany& aCompany, const CodeMoveRun& aRun, const QString& aBase);

}  // namespace vxtest
