/*
 * Works out one account's current balance by finding the account, summing its unposted lines
 * through the account-and-status key, and adding the sums to the posted balance with the sign of
 * the account's side.
 */
#include "cashbank/BankBalance.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/AccountBalance.h"
#include "ledger/LedgerRun.h"

#include <cstring>

namespace vx {

std::optional<int64_t> bankAccountBalance(const BankBalanceFiles& aFiles, const QString& aCode)
{
    account_record_type wanted{};
    wanted.Code.setText(aCode.trimmed());
    TKeyBuff accountKey{};
    Record2Key(dbACCT, &wanted, keys::ACCT::Code, accountKey);
    if (wanted.Code.isEmpty() || !findEqual(aFiles.Accounts, keys::ACCT::Code, accountKey, sizeof wanted.Code.Chars))
        return std::nullopt;
    // A copy, because its code and group are still needed after the loop has read the other files.
    const account_record_type account = rec<account_record_type>(aFiles.Accounts);

    int64_t debit = 0;
    int64_t credit = 0;
    trans_detail_record_type probe{};
    probe.Account = account.Code;
    probe.Status = 'N';
    TKeyBuff key{};
    Record2Key(dbGLTD, &probe, keys::GLTD::AccountStatus, key);
    // Starts at the first line of this account with status N and reads on in key order, so the
    // first line of another account or status ends the scan.
    for (bool ok = findGreaterOrEqual(aFiles.Lines, keys::GLTD::AccountStatus, key, sizeof key); ok;
         ok = aFiles.Lines.NextRecord()) {
        const trans_detail_record_type line = rec<trans_detail_record_type>(aFiles.Lines);
        if (!sameCode(line.Account, account.Code) || line.Status != 'N')
            break;
        const int32_t headerNo = line.HeaderNo;
        if (!findEqual(aFiles.Headers, keys::GLTH::HeaderNo, &headerNo, sizeof headerNo))
            continue;
        if (rec<gl_trans_header_record_type>(aFiles.Headers).Mode != 'N')
            continue;
        debit += line.Bal.Debit;
        credit += line.Bal.Credit;
    }
    // With a posted balance of 1000, debits of 200 and credits of 50, a debit account gives 1150
    // and a credit account 850.
    switch (normalSideOfGroup(account.Group)) {
    case 'C': return account.CurrentBal - debit + credit;
    case 'D': return account.CurrentBal + debit - credit;
    default: return account.CurrentBal;
    }
}

}  // namespace vx
