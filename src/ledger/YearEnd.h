#pragma once
// Year end: closes the first open year once all its periods are posted and closed. The
// income and expense accounts are closed by posted transactions in journal "SU" dated on
// the year's last day, every balance becomes the new opening balance (the profit goes to
// the profit/loss account and its parents), period amounts, journal counters and printed
// flags move on by one year, the year's posted transactions go with their document links,
// and the period dates move one year on. One record-manager transaction; on failure the
// files and the loaded PeriodDates are as before. CloseYear works without the dialog;
// TYearEndForm is its view. UI thread only.
#include "shell/Run.h"

#include <QByteArray>
#include <cstdint>

class TBtrieve;

namespace vx {

struct YearEndOptions {
    QByteArray SummaryAccount;  // "Pajamų ir sąnaudų suvestinė", required (8-bit code)
    QByteArray ProfitAccount;   // "Pelno (nuostolių) sąskaita", may be empty
};

struct YearEndResult {
    RunOutcome Outcome = RunOutcome::Nothing;
    int32_t ClosingHeaders = 0;  // closing transactions written
    int32_t Deleted = 0;         // posted transactions of the closed year deleted
};

// Whether aCode names a detail account of group 'N' in the chart (aAcct: the open chart).
bool IsClosingAccount(TBtrieve& aAcct, const QByteArray& aCode);

// Raises 1087 without a summary account, 1052 for an account that may not close the year,
// 1140, 1114, 1113 and record-manager failures (after aborting). Asks "Neteisingas balanso
// likutis. Ištaisyti?" through ConfirmYesNo for an account whose balance disagrees with its
// opening balance and period amounts.
YearEndResult CloseYear(const YearEndOptions& aOptions, const RunHooks& aHooks = {});

// The end date of a period moved one year on: a February end on the 28th or 29th becomes
// the last day of February of the new year.
int32_t NextYearEndDate(int32_t aDate);

}  // namespace vx
