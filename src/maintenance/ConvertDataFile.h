#pragma once
// The re-creation of the data files in the current format: every catalogued table of the
// company and the shared register of companies and rates (never the printer settings) is made
// anew from the program's own file and key specification under the name "vexaXXXX.NEW", the
// records of the old table are copied into it in physical order (each zero-filled or cut to the
// new record length, the variable tail kept), the old table is kept as "vexaXXXX.OLD" and the
// new one takes its name. A table that is not there is passed over.
//
// The whole run is one record-manager transaction over both stores: a failure anywhere leaves
// every table as it was and no ".NEW" behind (across a server and a store file each store is
// whole on its own). The copied count must equal the old table's before its renames. Both
// stores are taken for this program alone for the run; a table another window of this program
// holds open refuses the run with message 5 naming it. The settings file is closed for the run
// and loaded again at its end, however it ends. UI thread only.
#include "data/Vexa_Dat.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace vx {

// The kinds re-created, in db_type order.
const QList<db_type>& ConvertedKinds();

// What the run shows of each table it takes; any may be empty.
struct ConvertHooks {
    std::function<void(db_type, int32_t aRecords, uint8_t aVersion)> Opened;  // the old table
    std::function<void(db_type, int32_t aRecords)> CopyStarted;               // its records to copy
    std::function<void(db_type, int32_t aCopied)> Copied;                     // after each record
    std::function<void(db_type, uint8_t aVersion)> Converted;                 // the new table's version
    std::function<void()> CopyEnded;                                          // however the copy ended
};

struct ConvertRun {
    QString CompanyFolder;
    QString GeneralFolder;
    ConvertHooks Hooks;
};

// Runs the re-creation; answers the kinds re-created, in order. Raises with nothing changed.
QList<db_type> ConvertDataFiles(const ConvertRun& aRun);

}  // namespace vx
