#pragma once
// The salvage of the general ledger of a company kept in a folder's store file: the entry
// headers, their lines and the journals checked against each other (repeated numbers, line
// and journal counts, the journals' counters), then either the journals alone rewritten or
// every entry whose debits equal its credits copied, its header numbered anew or kept, and on a
// clean ledger every journal renumbered by date from 1 per open year. A damaged ledger is read
// record by record by address, past its damaged pages. The copy writes only a fresh store
// (SalvageStore) made of the company's other tables; the documents' links are moved there
// through the map of old to new header numbers, and that store then takes the place of the
// company's store file, the former one kept aside whole. A stop or a failure before that leaves
// the ledger and every document as they were. UI thread only.
#include "maintenance/SalvageHeaderLine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace vx {

// The open year an entry of aDate counts in: 0 for the day before the first open year begins
// (the opening entries), else PeriodYearIndex (0 to 4, 255 outside the open years).
uint8_t GlYearIndex(int32_t aDate);

// What the ledger's salvage asks beyond a pair's questions; an empty one answers as the
// window's default would ("Ne", "Bendrasis").
struct GlSalvageHooks : SalvageHooks {
    // "Palikti senus ORŽ įrašų numerius": true keeps the header numbers; none when the window
    // was closed without its button.
    std::function<std::optional<bool>()> KeepNumbers;
    // The kind of a journal the entries use and the journal table lacks: 'B' or 'K'; none
    // abandons the journals' repair.
    std::function<std::optional<char>(const QString& aCode)> JournalKind;
};

enum class GlCopyMode { ByDate, KeyOrder, Direct, Physical };

enum class GlSalvageEnd {
    Empty,              // no entry header: 1020
    Duplicates,         // a clean check found repeated numbers: nothing written
    Declined,           // a question answered "Ne" or its window closed
    JournalsRewritten,  // the journal table alone rewritten and swapped
    Abandoned,          // a missing journal's kind not given: nothing swapped
    Stopped,            // a close asked during the copy: nothing swapped
    Swapped,            // the three tables salvaged and swapped, the links rewritten
};

struct GlSalvageCounts {
    int32_t RegisteredHeaders = 0, RegisteredLines = 0, RegisteredJournals = 0;
    int32_t HeadersRead = 0, LinesRead = 0, JournalsRead = 0;
    bool ReadError = false;
    bool Duplicates = false;
    bool JournalDifference = false;
    int32_t Physical = 0, ByKey = 0, Direct = 0;
    GlCopyMode Mode = GlCopyMode::Physical;
    bool KeptNumbers = false;
    // What the store could still read of a damaged ledger, each record by its address.
    int32_t HeadersReadable = 0, LinesReadable = 0;
    SalvageDamage HeaderDamage, LineDamage;
    int32_t TransWritten = 0, LinesWritten = 0, JournalsWritten = 0;
    // The entries the copy left out (journal, number, date, reason) and the documents whose
    // link to an entry was cut.
    QStringList LeftOut;
    QStringList LinksCut;
    QString KeptStore;  // the former store file kept aside; empty on a server
};

GlSalvageEnd SalvageGeneralLedger(const QString& aFolder, const GlSalvageHooks& aHooks, GlSalvageCounts& aCounts);

// The text of status line 7 after the three tables were swapped.
QString glSalvageResult(const GlSalvageCounts& aCounts);
// What the store could read of a damaged ledger and what the salvage kept, and where the former
// store file is; the lines of entries left out are counted as not kept.
QString glSalvageReport(const GlSalvageCounts& aCounts);

}  // namespace vx
