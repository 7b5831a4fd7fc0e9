#pragma once
// The purge of one kind of payroll sheet (advance sheets or pay sheets) without widgets: every
// sheet whose period date is on or before a date, its lines first and its header last, in one
// transaction of the hooks. A data-file error undoes the whole kind; a stop asked between two
// sheets keeps the sheets deleted so far, each whole. Neither a sheet's status nor its journal
// link is looked at. UI thread only.
#include "data/lBtrType.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;

namespace vx {

struct RunHooks;

struct SheetPurgeFiles {
    TVexaBtrieve& Headers;  // vexaAVHD or vexaWPHD: PeriodDate first, key 1
    TVexaBtrieve& Lines;    // vexaAVLN or vexaWPLN: No, PeriodDate, LineNo first
    TKeyNumber LineKey;     // (PeriodDate, LineNo)
};

struct SheetPurgeResult {
    int Deleted = 0;       // sheets
    bool Stopped = false;  // the hooks asked to stop
};

// aTitle: the kind's status text while it runs.
SheetPurgeResult purgeSheets(const SheetPurgeFiles& aFiles, std::int32_t aToDate, const QString& aTitle,
                             const RunHooks& aHooks);

}  // namespace vx
