#pragma once
// The first steps of every audit-file run: the Header that describes the file, the software,
// the reporting company and the selection, the check that every accountable-person card
// names a current-asset account, and the chart's trade debtors' ("2410") and trade
// creditors' ("4430") accounts, which later sections name for parties without a card of
// their own. A failed check raises EVexadorException; the run then ends. UI thread only.
#include "taxreports/SaftRun.h"

#include <QString>
#include <QStringList>

namespace vx {
struct RunHooks;
}

namespace vx::saft {

class SaftXml;

// What the dialog chose that the Header names.
struct SaftHeaderChoice {
    bool Divided = false;        // one data type per file ("pagal duomenų pobūdį" = "Taip")
    SaftDataType Type = dtGL;    // that type
    QString NumberOfParts = QStringLiteral("1");  // as typed
    QString PartNumber = QStringLiteral("1");
};

// The finance manager's name as the Header's first and last names; of three words the first
// is dropped. 1087 for a name of one word or none, naming the company setting that holds it.
struct SaftPersonName {
    QString First;
    QString Last;
};
SaftPersonName SaftFinanceManagerName(const QString& aName);

// Every missing set-up item that one of the checks above would stop the run at, each in the
// message the run gives for it, found by reading alone: the reporting company's card and its
// items, each accountable-person card, both trade accounts, every account the books use that the
// chart choice cannot classify. Empty when none is missing. Shows what it checks and its passes
// on aHooks and raises vx::RunStopped at the first step after a stop was asked.
QStringList SaftMissingItems(SaftRun& aRun, const vx::RunHooks& aHooks);

// The Header: own company from "DEFAULT INVOICE" (else "DEFAULT PURCHASE"), its card, the
// finance manager, the selection. Keeps the own company code and the creation time in aRun.
void WriteSaftHeader(SaftRun& aRun, const SaftHeaderChoice& aChoice, SaftXml& aXml);

// Every accountable-person card's control account exists and is of group 'T'; 1052 naming
// the person and the account otherwise. Shows each person on the hooks' status.
void CheckSaftAccountablePersons(SaftRun& aRun, const vx::RunHooks& aHooks);

// The accounts classed "2410" and "4430" into aRun (the last of each found before both are
// known); 1052 when the chart holds none of either. Nothing to read when the missing-items
// check on aRun found both.
void FindSaftTradeAccounts(SaftRun& aRun);

}  // namespace vx::saft
