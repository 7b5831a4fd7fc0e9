#pragma once
// CompanyCopy: one company's books into another company's folder, the whole folder ("Viską")
// or chosen data sets, all or nothing on the target. The source is only read: its store is
// taken as a snapshot into a private folder, and the balances are cleared and the links to
// journal entries cut in the snapshot. "Viską" then replaces the target's store by the snapshot
// in one transaction of the store (the open company's settings are loaded again, the source's
// now) and copies the source folder's other files; a data-set copy replaces the chosen tables
// of the target in one transaction of the target's store. Folder and server companies copy
// either way. UI thread only (the open company's settings).
#include "data/Vexa_Dat.h"
#include "data/VxError.h"
#include "data/lBtrType.h"

#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace vx {

// One check box of the dialog: its files in catalogue order.
struct CopyDataSet {
    const char* Box;      // the check box's object name
    const char* Caption;  // UTF-8
    std::vector<db_type> Files;
};
// The 21 data sets in the dialog's order.
std::span<const CopyDataSet> copyDataSets();

// A file whose records point at journal entries, and the key whose field holds the entry's
// number; in the order the links are cut.
struct CopyLink {
    db_type File;
    TKeyNumber Key;
};
std::span<const CopyLink> copyLinks();

// Whether two folders hold one store (one folder written two ways, through a link, or two
// server folders naming one schema). A folder that is not there holds none.
bool sameStore(const QString& aFolder, const QString& aOther);

struct CompanyCopyRun {
    QString From;  // data folders, each with its trailing separator
    QString To;
    bool All = false;     // "Viską": the whole folder
    db_set_type Files;    // without All: the chosen data sets' files
    bool ClearBalances = false;  // the copied accounts' balances zeroed
    bool CutLinks = false;       // the copied documents' links to journal entries cut
    std::function<void(const QString&)> Status{};
    // The balance step: its record count first, then once per account; false from Step is a
    // close request, which stops the run with nothing changed.
    std::function<void(int aAccounts)> BalancesStart{};
    std::function<bool()> Step{};
    std::function<void()> BalancesEnd{};
};

// Both folders hold one store: nothing would be copied but the target's own books.
class ECopyRefused : public Error {
public:
    using Error::Error;
};

// A run stopped by a close request; nothing was changed.
class ECopyStopped : public Error {
public:
    ECopyStopped() : Error(QStringLiteral("Kopijavimas nutrauktas: niekas nepakeista.")) {}
};

// A data file the copy replaces, with its records in the source and in the target now.
struct CopyCount {
    db_type Db;
    int32_t Source = 0;
    int32_t Target = 0;  // what the target loses
};
// The files of aRun's data sets (of every set with "Viską") that either folder holds, in the
// sets' order; read only.
std::vector<CopyCount> copyCounts(const CompanyCopyRun& aRun);

// Copies as aRun says. Every failure raises with the target as it was, except one copying the
// other files of the folder after "Viską": it names the file, and the books stay copied.
void CopyCompany(const CompanyCopyRun& aRun);

}  // namespace vx
