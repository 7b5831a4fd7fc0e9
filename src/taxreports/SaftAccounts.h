#pragma once
// The GL accounts as the audit file sees them: which classifier entry an account stands
// for under the company's chart choice, which classifier codes are fixed assets or cash,
// and an account's opening and period amounts for the selection. UI thread only (the
// chart file, the company's periods).
#include "taxreports/SaftCollections.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;
struct account_record_type;

namespace vx::saft {

// How the company's accounts meet the classifier: by each account's SAFTAccount field
// ("Kitas"), or by the account codes themselves being the classifier's ("SAF-T").
enum class SaftChart : uint8_t { Other, Saft };

// The first three characters of aSaftCode name a fixed-asset class (111-115, 121-125, 127, 128).
bool IsFixedAssetAccount(const QString& aSaftCode);
// The first three characters of aSaftCode are 271 or 272.
bool IsCashOrBankAccount(const QString& aSaftCode);

// The 1-based SaftAccountList entry of account aCode read from aAccounts, -1 for a blank
// code. Under SaftChart::Saft an account whose code is not listed takes its nearest
// listed parent's. EVexadorException 1052 (no such account, parent or entry) or 1087 (no
// SAFTAccount under SaftChart::Other). Moves aAccounts' position and buffer.
int SaftAccountClass(TVexaBtrieve& aAccounts, SaftChart aChart, const QString& aCode);

// The account's item: its chart fields, OpeningAmount the year's opening and the postings of
// the periods before aFrom's, PeriodAmount the postings of the periods aFrom to aTo (dates
// yyyymmdd), and both as the opening and period pairs on the group's normal side.
account_balance_class_type FillAccountBalanceItem(const account_record_type& aAccount, std::int32_t aFrom,
                                                  std::int32_t aTo);

}  // namespace vx::saft
