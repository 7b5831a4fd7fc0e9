#pragma once
// Record of the chart of accounts (vexaACCT).  A packed byte image of 640 bytes; its
// amounts are money (amount x 10000) kept net on the account's normal side.
#include "data/Fld_Dat.h"

namespace vx {
// Items of the chart's field description read as text.
enum AccountItem : uint8_t { acctCode = 1, acctName = 2 };
}  // namespace vx

#pragma pack(push, 1)

struct [[gnu::packed]] account_record_type {
    code_type Code;            // upper case (key 1, unique)
    name_type Name;
    char Level;                // '1' (top) to '9'
    code_type Parent;          // summary account above; blank at the top level
    char AccType;              // 'D' detail, 'm' summary; only summary accounts have sub-accounts
    char Group;                // T, N, l, P, d, b or K
    char Reconcilable;         // 'N' when created
    code_type SAFTAccount;     // SAF-T standard account; blank for summary accounts
    int64_t BalanceYTD;
    int64_t BegBal;            // opening balance of the year
    int64_t BegBalLY;          // opening balance of the previous year
    int64_t CurrentBal;        // balance of the posted entries
    int64_t ThisPerLY;
    int64_t ThisPeriod;
    int64_t TotalLY;
    uint8_t Pad[16];
    union [[gnu::packed]] {
        // Posted net movement of each absolute period 1 to 60: period p at index p - 1.
        int64_t PeriodAmounts[60];
        uint8_t oPeriodAmounts[480];
    };
};

#pragma pack(pop)
