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
// the marker table, are finished last.
#include <QString>

namespace vx {

// The name the old store file is kept under.
QString KeptStoreName();
// The marker table that holds the archive's rates until they replace the shared ones.
QString RatesMarkerName();

class RestoreWork {
public:
    // Makes the hidden work folder in aCompanyFolder; raises error 105 when it cannot.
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
// folder never decided is removed. Reads nothing of the company's books.
void FinishInterruptedExchange(const QString& aCompanyFolder, const QString& aGeneralFolder);
// What a run killed earlier left in aCompanyFolder: a decided exchange is completed, a work folder
// never decided is removed, then the archive's rates that wait in the books replace the shared
// ones. For the opening of a company, before its settings are read, and for the next restore.
void FinishInterruptedRestore(const QString& aCompanyFolder, const QString& aGeneralFolder);

// Test hook: the program ends outright (SIGKILL) at the named step of a restore's exchange or a
// backup ("backup-written": the archive whole under its temporary name) when the
// environment variable VEXADOR_BTRIEVE_KILL names it, as the record manager's own steps do.
void RestoreKillPoint(const char* aStep);

}  // namespace vx
