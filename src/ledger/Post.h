#pragma once
// Posting: the unposted ledger transactions from the first period after the last closed one
// up to an end date are added into their accounts' period amounts and current balances,
// rolled up to every summary account above them, and marked posted ('I'), all in one
// record-manager transaction. Nothing of a run stays when it fails or is stopped. Only the
// first open year is posted: a later date is refused (1138). PostTransactions works without
// the dialog; TPostForm is its view. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "shell/Run.h"

#include <cstdint>

#pragma pack(push, 1)
// The working item of one account: its chart fields and its posted amounts of absolute
// periods 1 to 12 of the first open year.
struct [[gnu::packed]] account_balance_sheet_record_type {
    code_type Code;
    char Level;
    code_type Parent;
    char AccType;
    char Group;
    int64_t Amounts[12];
};
#pragma pack(pop)

// The run's items, ordered by account code in the chart's collation.
class TABalCollection : public TSortedCollection<account_balance_sheet_record_type> {
public:
    TABalCollection() : TSortedCollection(500, 500) {}
    int32_t Compare(const account_balance_sheet_record_type* const& Key1,
                    const account_balance_sheet_record_type* const& Key2) const override;
    // The item of a code, nullptr when there is none.
    account_balance_sheet_record_type* Find(const code_type& aCode) const;
};

namespace vx {

struct PostOptions {
    int32_t EndDate = 0;       // any day of the last period to post
    bool StopReversing = true; // "Nutraukti atvirkštines operacijas": re-date reversing entries
};

struct PostResult {
    RunOutcome Outcome = RunOutcome::Nothing;
    int32_t StartDate = 0;     // first day posted
    int32_t EndDate = 0;       // last day posted (the end of the end date's period)
    int32_t Headers = 0;       // transactions posted
};

// The run over the open company's ledger files and the loaded PeriodDates. Raises the
// run's numbered errors (1110 answered No, 1112, 1143, 1052, 1138, 1104) and record-manager
// failures after aborting; asks the unprinted-journal question (1110) through ConfirmYesNo.
PostResult PostTransactions(const PostOptions& aOptions, const RunHooks& aHooks = {});

// Compares two account codes as the chart's key orders them (collating sequence "vexaLIE2").
int compareAccountCodes(const code_type& a, const code_type& b);

}  // namespace vx
