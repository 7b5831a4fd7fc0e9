#pragma once
// Writes one new GL transaction straight into the header and line files, as the ledger's
// runs do (year end, closing of income and expense): the journal counts it first, then the
// header is inserted and read back for its number, then the lines. Numbering follows the
// journal-entry rules, so an entry saved afterwards gets the next number. Must run inside
// the caller's record-manager transaction. UI thread only.
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <QString>
#include <cstdint>
#include <vector>

struct trans_detail_record_type;

namespace vx {

struct NewGlTransaction {
    code_type Journal{};
    int32_t Date = 0;
    char Status = 'N';        // of the header and of every line
    uint8_t Year = 0;         // open year (0..4) whose counter numbers it
    uint8_t Period = 0;       // 1-based period whose printed mark is cleared; 0: none
    char NewJournalKind = 'K';  // kind of a journal that does not exist yet
    QString Description;      // first description line, at most 65 characters kept
    QString StatusText;       // shown before "<header>.<line>" after each line
};

// Raises LastTrans[Year] of the journal (creating it with every period printed but
// Period) and gives the transaction's number.
int32_t RegisterJournalTransaction(TBtrieve& aGljl, const code_type& aJournal, uint8_t aYear, uint8_t aPeriod,
                                   char aNewKind);

// Registers, inserts the header and the lines (their HeaderNo and Status set here, No
// given by the file); returns the HeaderNo.
int32_t WriteGlTransaction(TBtrieve& aGljl, TBtrieve& aGlth, TBtrieve& aGltd, const NewGlTransaction& aTrans,
                           std::vector<trans_detail_record_type>& aLines, const RunHooks& aHooks);

}  // namespace vx
