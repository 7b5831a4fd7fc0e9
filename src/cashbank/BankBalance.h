#pragma once
// The current balance of a bank's control account: the account's posted balance moved by
// the unposted lines of the normal entries (neither cancelled nor reversing), on the side
// of the account's group. Never stored. UI thread only: it moves the files' cursors.
#include <QString>
#include <cstdint>
#include <optional>

class TBtrieve;

namespace vx {

struct BankBalanceFiles {
    TBtrieve& Accounts;  // vexaACCT
    TBtrieve& Headers;   // vexaGLTH
    TBtrieve& Lines;     // vexaGLTD
};

// nullopt when the chart has no account aCode. A group without a side gives CurrentBal.
std::optional<int64_t> bankAccountBalance(const BankBalanceFiles& aFiles, const QString& aCode);

}  // namespace vx
