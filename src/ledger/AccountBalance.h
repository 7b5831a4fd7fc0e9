#pragma once
// The balance of one ledger account at a date: the opening balance, the posted movement of
// the periods before the date's period, the posted lines of the date's own period up to the
// date (a posted reversing entry on every day of the period whose amounts hold it), and the
// unposted normal entries dated up to the date. The result is on the
// account's normal side (credit for K N P l, debit for T b d); 0 for another group letter.
// UI thread only: it moves the cursors of the files it is given.
#include "data/Period_Dat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TBtrieve;

namespace vx {

struct BalanceFiles {
    TBtrieve* Accounts = nullptr;  // vexaACCT
    TBtrieve* Headers = nullptr;   // vexaGLTH
    TBtrieve* Lines = nullptr;     // vexaGLTD
};

// Sort images (GLJL key 1) of the first and last journal whose unposted entries count; the
// posted amounts count whatever their journal.
struct BalanceJournals {
    QByteArray From;
    QByteArray To;
};

// Called with the number of ledger lines read so far.
using BalanceProgress = std::function<void(int aLinesRead)>;

// nullopt when the chart has no account aCode. A line whose header is missing raises 1052.
std::optional<int64_t> accountBalanceAt(const BalanceFiles& aFiles, const period_dates_record_type& aPeriods,
                                        const QString& aCode, int32_t aDate, const BalanceProgress& aProgress = {},
                                        const BalanceJournals* aJournals = nullptr);

// Which side an account group keeps its balance on: 'C' credit, 'D' debit, 0 neither.
char normalSideOfGroup(char aGroup);

}  // namespace vx
