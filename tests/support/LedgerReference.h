#pragma once
// An outside reference for the ledger reports: the entries a RunCompany made, written as a
// plain-text journal for hledger, and hledger's per-account totals over a date range. The
// journal keeps the reports' rule: a cancelled entry never, a reversing entry only once
// posted, at the date posting gave it. Amounts are debit minus credit in money units
// (amount x 10000). Needs the hledger program (scripts/setup installs it).
#include "support/RunCompany.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace vxtest {

using AccountTotals = std::map<QByteArray, int64_t>;  // account code -> debit minus credit

// The journal text of aEntries, one transaction each in date order.
QString hledgerJournal(const std::vector<MadeEntry>& aEntries);
// Writes the journal of aEntries to aPath (UTF-8); throws std::runtime_error when it cannot.
void writeHledgerJournal(const std::vector<MadeEntry>& aEntries, const QString& aPath);
// `hledger balance` over the journal at aPath from aFrom to aTo (both integer dates, both
// included); accounts whose total is zero are left out. Throws std::runtime_error with
// hledger's own message when it fails or is missing.
AccountTotals hledgerBalance(const QString& aPath, int32_t aFrom, int32_t aTo);

}  // namespace vxtest
