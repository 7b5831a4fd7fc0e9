#pragma once
// The exchange of a company's files for those a restore brings, as one step that a kill cannot
// split. Everything the restore brings is prepared beside the company, in a hidden work folder of
// its data folder (".restore-XXXXXX": the store file in "store", the other files in "files"); a
// mark written whole into that folder decides the restore. From then on the exchange only goes
// forward, each of its renames done or not yet, so that whoever finds a decided work folder (the
// next opening of the company, the next restore) completes it, and a work folder never decided
// is removed with nothing of the company changed. On a store file the company's old store file
// is kept aside by a rename as vexador.sqlite-dbo (its log beside it as vexador.sqlite-dbo-wal),
// never read, so that any damage of the old books cannot stop the restore; on a server folder the
// store is replaced in one transaction of the server. The archive's rates, waiting in the books as
// the marker table, are finished last. A work folder is only ever removed or completed by whoever
// holds the company's restore lock, which its writer holds for the work folder's whole life.
#include "platform/error/Error.h"

#include <QString>

#include <functional>

namespace vx {

// Another program is restoring (or salvaging) the company: its run is named, never its work folder.
class ERestoreRunning : public Error {
public:
    using Error::Error;
};

// The company's restore lock (the file restore.LOC of its data folder, platform/files/WriterLock.h):
// a restore or salvage holds it from before its work folder is made until the folder is gone or
// decided and its exchange over; whoever finishes what a killed run left holds it meanwhile.
// Taken again in the program that holds it, it nests. A folder where it cannot be made (missing,
// read-only) can hold no work folder either: nothing is held there.
class RestoreLock {
public:
    // Raises ERestoreRunning when another program holds it. aArchive and aCompany name the run
    // to the programs that meet it.
    explicit RestoreLock(const QString& aCompanyFolder, const QString& aArchive = {}, const QString& aCompany = {});
    ~RestoreLock();
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;

private:
    QString folder_;
    bool held_ = false;
};

// The name the old store file is kept under.
QString KeptStoreName();
// The marker table that holds the archive's rates until they replace the shared ones.
QString RatesMarkerName();

class RestoreWork {
public:
    // Makes the hidden work folder in aCompanyFolder under the company's restore lock; raises
    // ERestoreRunning when another program holds it, error 105 when the folder cannot be made.
    explicit RestoreWork(const QString& aCompanyFolder);
    // Removes the work folder unless it was decided.
    ~RestoreWork();
    RestoreWork(const RestoreWork&) = delete;
    RestoreWork& operator=(const RestoreWork&) = delete;

    QString storeFolder() const;  // with a trailing "/"
    QString filesFolder() const;  // likewise
    const QString& path() const { return path_; }

    // Writes the mark: from here the exchange is completed, by this run or the next opening.
    void decide();

private:
    RestoreLock lock_;
    QString path_;
    bool decided_ = false;
};

struct ExchangeRun {
    QString CompanyFolder;  // with a trailing "/"
    QString GeneralFolder;  // likewise
    QString Work;           // the decided work folder
    // The run that decided it: the settings are read again inside the server's transaction, so
    // that books whose settings cannot be read are refused with the old ones kept, and a failure
    // of the server's transaction undoes the decision. The next opening only completes.
    bool Undoable = false;
};

// Completes the decided exchange. The company's store must be held alone (ExclusiveStore) with no
// file of it open. Raises on a failure, the work folder then left to the next opening (or, for an
// undoable run whose transaction failed, removed with the old books standing).
void CompleteExchange(const ExchangeRun& aRun);

// The exchange a run killed earlier left in aCompanyFolder: a decided one is completed, a work
// folder never decided is removed. Reads nothing of the company's books. Raises ERestoreRunning
// while another program's run holds the company's restore lock: its work folder is its own.
void FinishInterruptedExchange(const QString& aCompanyFolder, const QString& aGeneralFolder);
// What a run killed earlier left in aCompanyFolder: a decided exchange is completed, a work folder
// never decided is removed, then the archive's rates that wait in the books replace the shared
// ones. For the opening of a company, before its settings are read, and for the next restore.
void FinishInterruptedRestore(const QString& aCompanyFolder, const QString& aGeneralFolder);

// Test hook: the program ends outright (SIGKILL) at the named step of a restore's exchange or a
// backup ("backup-written": the archive whole under its temporary name) when the
// environment variable VEXADOR_BTRIEVE_KILL names it, as the record manager's own steps do.
// "restore-extracted": the archive unpacked into the work folder, nothing decided.
void RestoreKillPoint(const char* aStep);
// Test seam: called at every step RestoreKillPoint names, before its kill; a test holds a run
// there. An empty function removes it.
void SetRestoreStepHook(std::function<void(const char* aStep)> aHook);

}  // namespace vx
