#pragma once
// The salvage of a damaged pair of document header and line tables of a company: the check and
// the counts walk the tables as the engine lets them; then every record the store can still read
// is read by its address, past damaged pages, and each readable header is copied with the
// readable lines whose line key begins with its key, each line with a new number, into a fresh
// store made of the company's other tables (SalvageStore), which then takes the place of the
// company's store file, the former one kept aside whole. A stop or a failure before that leaves
// the company as it was. UI thread only.
#include "data/Vexa_Dat.h"
#include "data/lBtrType.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

    // The hooks called where given: no status or note shown, no bar, "Taip", no stop otherwise.
    void status(int aLine, const QString& aText) const;
    void info(const QString& aText) const;
    bool confirm(const QString& aQuestion) const;
    void startProgress(int aMaximum) const;
    void step() const;
    bool stopAsked() const;
};

enum class SalvageEnd { Empty, Declined, Stopped, Swapped };

// The records a read by address could not read (their page damaged), never more than the
// table's registered records it did not read, and the highest address it tried.
struct SalvageDamage {
    int32_t Addresses = 0;
    int32_t Highest = 0;
};

struct SalvageCounts {
    int32_t RegisteredHeaders = 0, RegisteredLines = 0;
    int32_t HeadersRead = 0, LinesRead = 0;  // by the check's walk
    bool ReadError = false;
    int32_t Physical = 0, ByKey = 0;
    bool KeyOrder = false;
    // What the store could still read, each record by its address, and what of it was kept.
    int32_t HeadersReadable = 0, LinesReadable = 0;
    SalvageDamage HeaderDamage, LineDamage;
    int32_t HeadersWritten = 0, LinesWritten = 0;
    int32_t LinesWithoutHeader = 0;  // readable, left out: no readable header of theirs
    // The headers the copy left out: key text and reason.
    QStringList LeftOut;
    QString KeptStore;  // the former store file kept aside; empty on a server
};

// One record read by its address.
struct SalvageRecord {
    int32_t Address = 0;
    QByteArray Record;
};

// Every record of aFile the store can still read, in address order: each address up to the
// highest one that a physical walk from either end reached, and aRegistered more past it (a
// table whose last page is damaged), read on its own, so that a damaged page costs only its own
// records where a walk ends there. Addresses that answer a damaged page are counted in aDamage,
// up to the registered records not read: past the table's end a damaged last page answers too.
std::vector<SalvageRecord> salvageReadable(TxBtrieve& aFile, int32_t aRegistered, SalvageDamage& aDamage);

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
// The table at aPath opened for a salvage's reads, record by record.
std::unique_ptr<TxBtrieve> salvageOpenTable(const QString& aPath);

// One pair: the check, the question, the counts, the copy and the exchange.
SalvageEnd SalvageHeaderLineFiles(const QString& aFolder, const SalvagePair& aPair, const SalvageHooks& aHooks,
                                  SalvageCounts& aCounts);

// The text of status line 7 after a pair was swapped.
QString salvageResult(const SalvageCounts& aCounts);
// What the store could read and what the salvage kept and lost, and where the former store
// file is, for the box after a pair was swapped.
QString salvageReport(const SalvageCounts& aCounts);

// One table's figures in such a report.
struct SalvageTally {
    int32_t Registered = 0, Readable = 0, Written = 0, Damaged = 0;
};
// aLeftOut: readable lines the salvage did not keep, with the reason's words.
QString salvageReportOf(const SalvageTally& aHeaders, const SalvageTally& aLines, int32_t aLeftOut,
                        const QString& aLeftOutWhy, const QString& aKeptStore);

// " (66.67%)" of a result line, empty when the counts agree or nothing was registered.
QString salvagePercent(int32_t aWritten, int32_t aRegistered);

}  // namespace vx
