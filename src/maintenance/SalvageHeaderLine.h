#pragma once
// The salvage of a damaged pair of document header and line tables of a company kept in a
// folder's store file: every header still reachable is copied with the lines whose line key
// begins with its header key into tables made anew from the catalogue ("newXXXX"), each line
// with a new number; then the pair is swapped in one transaction, the former tables kept as
// "oldXXXX". The copy itself writes only the new tables, so a stop or a failure before the
// swap leaves the data tables as they were. Damage the walks meet (a record one access path
// cannot read, a registered count that differs from the records, a physical chain that loops)
// ends that walk as the engine's status does. UI thread only.
#include "data/Vexa_Dat.h"
#include "data/lBtrType.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TxBtrieve;

namespace vx {

// One pair of the salvage, with the word of its message 1020.
struct SalvagePair {
    QString Name;
    db_type Header;
    TKeyNumber HeaderKey;
    db_type Line;
    TKeyNumber LineKey;
};

// The nine pairs in the order a run takes them.
const QList<SalvagePair>& SalvagePairs();

// What a salvage shows and asks; any may be empty (no question then answers "Taip").
struct SalvageHooks {
    std::function<void(int aLine, const QString& aText)> Status;  // status lines 1 to 7
    std::function<void(int aMaximum)> ProgressStart;
    std::function<void()> ProgressStep;
    std::function<bool(const QString& aQuestion)> Confirm;
    std::function<void(const QString& aText)> Info;
    std::function<bool()> StopRequested;
};

enum class SalvageEnd { Empty, Declined, Stopped, Swapped };

struct SalvageCounts {
    int32_t RegisteredHeaders = 0, RegisteredLines = 0;
    int32_t HeadersRead = 0, LinesRead = 0;
    bool ReadError = false;
    int32_t Physical = 0, ByKey = 0;
    bool KeyOrder = false;
    int32_t HeadersWritten = 0, LinesWritten = 0;
    // The headers the copy left out: key text and reason.
    QStringList LeftOut;
};

// How a salvage's walk over a damaged table goes on after one record or key: to the next, ended
// as by a damaged record, or stopped by the user.
enum class SalvageStep { Next, Failed, Stopped };
enum class SalvageWalk { Whole, Failed, Stopped };

// One direction of a walk in physical order, from the first (last) record: aEach for each
// record in aFile's buffer. An engine error of a step fails the walk; aEach's are its own.
SalvageWalk salvageSteps(TxBtrieve& aFile, bool aForward, const std::function<SalvageStep()>& aEach);
// The physical count in one direction: aShow for each record read, once aPhysical counts it.
// False when the walk failed or read more than 16 times the aRegistered headers (a chain that
// comes round again would never end), aPhysical then 0.
bool salvageCountSteps(TxBtrieve& aFile, bool aForward, int32_t aRegistered, int32_t& aPhysical,
                       const std::function<void()>& aShow);
// The same along key aKey with key-only operations: aEach gets each key value.
SalvageWalk salvageKeys(TxBtrieve& aFile, TKeyNumber aKey, bool aForward,
                        const std::function<SalvageStep(const TKeyBuff& aValue)>& aEach);

// The catalogue's name of aDb's table with aPrefix ("vexa", "new", "old") in aFolder.
QString salvageTableName(const QString& aFolder, const char* aPrefix, db_type aDb);

// The table "newXXXX" of aDb in aFolder, made empty from the catalogue and opened; one left
// by an earlier run is dropped first (1157 naming it when it cannot be).
std::unique_ptr<TxBtrieve> CreateRebuildTarget(const QString& aFolder, db_type aDb);

// The new tables of the pair take the data tables' names and the data tables the old names,
// all in one transaction: a failure swaps neither (1157 for an old table that cannot be dropped).
void SwapRebuiltFile(const QString& aFolder, db_type aHeader, db_type aLine);

// The same for the tables of aDbs inside the transaction the caller holds on aFolder's store.
void swapRebuiltTables(const QString& aFolder, std::initializer_list<db_type> aDbs);

// One pair: the check, the question, the counts, the copy and the swap.
SalvageEnd SalvageHeaderLineFiles(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks,
                                  SalvageCounts& aCounts);

// The text of status line 7 after a pair was swapped.
QString salvageResult(const SalvageCounts& aCounts);

// " (66.67%)" of a result line, empty when the counts agree or nothing was registered.
QString salvagePercent(int32_t aWritten, int32_t aRegistered);

}  // namespace vx
