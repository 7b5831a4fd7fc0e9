/*
 * Gives a debt line its sign from its kind and, for kind 'C', from the group of its control
 * account. Groups are read from the accounts file on first use and kept in known_ for later lines.
 */
#include "debts/DebtSides.h"

#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "debts/DrCrLines.h"
#include "ledger/LedgerRun.h"

namespace vx {

bool isDebitSide(char aGroup) { return aGroup == 'T' || aGroup == 'b' || aGroup == 'd'; }

char DebtAccountGroups::groupOf(const code_type& aAccount)
{
    const std::optional<char> group = groupIfAny(aAccount);
    if (!group)
        throw EVexadorException(1052, what_, aAccount.text());
    return *group;
}

std::optional<char> DebtAccountGroups::groupIfAny(const code_type& aAccount)
{
    const QByteArray code = aAccount.raw();
    if (auto it = known_.find(code); it != known_.end())
        return it->second;
    // Only a group that was found is remembered; a missing account is looked up again at each
    // call.
    if (code.isEmpty() || !findEqual(accounts_, keys::ACCT::Code, aAccount.Chars, sizeof aAccount.Chars))
        return std::nullopt;
    const char group = rec<account_record_type>(accounts_).Group;
    known_.emplace(code, group);
    return group;
}

int64_t DebtAccountGroups::signedAmount(const drcr_line_record_type& aLine)
{
    const int64_t net = drcrLineNet(aLine);
    switch (aLine._Type) {
    case 'C':
        // Only this kind needs the account, so only it can raise 1052. A net of 500 stays 500 for
        // group 'T' and becomes -500 for 'b'.
        return groupOf(aLine.CtrlAcct) == 'T' ? net : -net;
    case 'L':
        return net;
    case 'D':
        return -net;
    default:
        return 0;
    }
}

int64_t DebtAccountGroups::roundedSignedAmount(const drcr_line_record_type& aLine)
{
    return roundedToCents(signedAmount(aLine));
}

}  // namespace vx
