#pragma once
// The monthly depreciation run: every asset's depreciation for the run period (the run
// date's month, or in quarterly mode its quarter, keyed by the quarter's last month x 100)
// computed by its formula or its fixed amounts and written into its line, and one collective
// journal proposal of the amounts on the assets' accounts. Contract:
//   - the lines are written in one transaction of the hooks' (the dialog's own), committed
//     before the run returns; an error anywhere (a missing formula, a formula error, a
//     record-manager error) aborts it: nothing is written and the error is raised;
//   - a stop asked between assets ends the loop there and commits what was written; the run
//     then answers no proposal;
//   - a line is inserted when missing and updated only when its amount differs, so a second
//     run over unchanged cards writes nothing;
//   - the proposal is built only, never shown: the caller opens the journal-entry form after
//     the commit, and the entry is linked to no card or line.
// No widgets; UI thread only (the formula cells, the loaded settings).
#include "data/FAss_Dat.h"
#include "ledger/GlLink.h"
#include "shell/Run.h"

#include <cstdint>
#include <optional>

class TxBtrieve;

namespace vx::fa {

struct RunRequest {
    int32_t RunDate = 0;  // the date typed
    bool Write = true;    // "Įrašyti į korteles"
    bool Post = true;     // "Užregistruoti ORŽ"
};

struct RunFiles {
    TxBtrieve& Cards;     // FAHD
    TxBtrieve& Lines;     // FALN
    TxBtrieve& Formulas;  // WDED
};

struct RunResult {
    bool LinesWritten = false;
    bool Stopped = false;
    std::optional<GlProposal> Proposal;  // when posting and not stopped
};

// The run period's line Month (a month, or the quarter's last month x 100) and last day.
uint16_t runLineMonth(int32_t aRunDate, bool aQuarterly);
int32_t runPeriodEnd(int32_t aRunDate, bool aQuarterly);

// The run date a new dialog offers: the last day of the working date's accounting period, or
// of the last period when the date has none or lies beyond the open years.
int32_t defaultRunDate(int32_t aWorkingDate);

// Whether the run passes over a card for aRunDate: before its acquisition or start, after
// its end (so also without an end date), without a start date, or not in use.
bool skippedByRun(const fixed_assets_header_record_type& aCard, int32_t aRunDate);

// The amount the run gives a card of fixed amounts for aRunDate: the card's amount as it
// stands, never negative; only a formula's amount is rounded to cents (the entry rounds each
// line's amount when it posts it).
int64_t fixedRunAmount(const fixed_assets_header_record_type& aCard, int32_t aRunDate);

RunResult runDepreciation(const RunRequest& aRequest, RunFiles aFiles, const RunHooks& aHooks);

}  // namespace vx::fa
