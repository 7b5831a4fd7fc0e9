#pragma once
// Closing of income and expense accounts: writes up to three unposted transactions dated on
// the closing date, in one record-manager transaction, that carry the balances of the
// income (group P) and expense (group d) detail accounts, posted and unposted up to the
// date, to the income and expense summary account, and the summary's balance on to the
// profit or loss account. The transactions are counted in their journal like any entry and
// are checked and posted by the user. CloseIncomeExpense works without the dialog;
// TCloseREAForm is its view. UI thread only.
#include "shell/Run.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vx {

struct CloseREAOptions {
    QByteArray Journal;         // 8-bit code; created with kind 'K' when missing
    QByteArray SummaryAccount;  // "Pajamų ir sąnaudų suvestinė", required
    QByteArray ProfitAccount;   // "Pelno (nuostolių) sąskaita", may be empty
    int32_t ToDate = 0;         // closing date, in an open year
};

struct CloseREAResult {
    RunOutcome Outcome = RunOutcome::Nothing;
    std::vector<int32_t> Headers;  // HeaderNo of each transaction written, in order
};

// Raises 1140 when account "D" has a balance, 1052 for a missing account or header, 1087
// for a date outside the open years or a missing journal, and record-manager failures;
// every failure and a stop leave nothing of the run.
CloseREAResult CloseIncomeExpense(const CloseREAOptions& aOptions, const RunHooks& aHooks = {});

}  // namespace vx
