#pragma once
// The journal check: every general-ledger journal with the number of entries that use it, its
// stored last numbers per open year beside the largest numbers its entries carry, and the
// repair of the ticked journals: a journal with entries gets the largest numbers as its
// counters, one without entries is deleted after its own question. The questions are all asked
// before anything is written, then the whole repair is one transaction of the caller's.
#include "data/Fld_Dat.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TVexaBtrieve;

namespace vx {

struct JournalCheckRow {
    code_type Code{};
    std::array<int32_t, 5> Stored{};  // LastTrans of open years 0..4
    char Kind = ' ';
    int32_t Entries = 0;              // every entry of the journal, dated in the open years or not
    std::array<int32_t, 5> Max{};     // the largest TransNo per open year, 0 when none

    QString CodeText() const;
    QString PerYear() const;   // "12 = 7+5+0+0+0"
    QString MaxText() const;   // "7+5+0+0+0"
    // Whether the row may be ticked: a journal with entries whose counters differ from the
    // largest numbers, or one without entries that is not a system journal.
    bool MayTick() const;
    // Ticked when the list is made.
    bool TickedAtFirst() const { return Entries == 0 && Kind != 'S'; }
};

// The rows in code order, from one pass over the journals and one over the entry headers.
std::vector<JournalCheckRow> JournalCheckRows(TVexaBtrieve& aJournals, TVexaBtrieve& aHeaders,
                                              const std::function<void()>& aStep = {});

// What a repair did to a row.
enum class JournalRepair { None, Corrected, Deleted };

// The question of a journal's deletion, in the tool's words.
QString journalDeletionQuestion(const JournalCheckRow& aRow);

// Repairs the rows ticked (aTicked[i] for aRows[i]) inside the transaction the caller holds; a
// deletion is done only when aConfirm, asked before for each, said yes (aDelete[i]). A journal
// that is gone is passed over. Answers what was done to each row.
std::vector<JournalRepair> RepairJournals(TVexaBtrieve& aJournals, const std::vector<JournalCheckRow>& aRows,
                                          const std::vector<bool>& aTicked, const std::vector<bool>& aDelete);

}  // namespace vx
