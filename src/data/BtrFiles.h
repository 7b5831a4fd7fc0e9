#pragma once
// Whole files of a folder's store, for the maintenance tools: whether a file is there, deleting,
// renaming within its folder, copying into any folder's store (replacing), and listing by mask.
// Each runs for the calling thread's client, inside its transaction when one runs. A failure
// raises EBtrieveException naming the file; a file that an open wrapper of this program holds
// raises message 5 ("Failas … neprieinamas.") and changes nothing.
#include "data/VxError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class TBtrieve;

namespace vx {

struct BtrFileInfo {
    QString name;  // as the store keeps it: lower case
    uint32_t recordLength = 0;
    int64_t records = 0;
    uint8_t version = 0;  // the format byte of the statistics
    QDateTime changed;    // the commit that last wrote it (UTC); invalid when not known
    int64_t bytes = 0;    // its stored record bytes
};

bool btrFileExists(const QString& aPath);
void btrDeleteFile(const QString& aPath);
void btrRenameFile(const QString& aFrom, const QString& aTo);
void btrCopyFile(const QString& aFrom, const QString& aTo);
// '*' any run, '?' one character, letters in either case; by name.
QList<BtrFileInfo> btrListFiles(const QString& aFolder, const QString& aMask = QStringLiteral("*"));

// A run on a whole store failed (a copy: its Lithuanian message says what and where, and that
// nothing was changed) or was refused (the store is another program's).
class StoreError : public Error {
public:
    StoreError(int32_t aStatus, const QString& aMessage) : Error(aMessage), status_(aStatus) {}
    int32_t status() const { return status_; }

private:
    int32_t status_;
};

// The whole store of aFolder (a store file or a server folder) as a new store file in the empty
// folder aTarget: the state committed when it began, whatever other programs write meanwhile;
// never a raw copy of a live file. Raises StoreError, leaving aTarget without files.
void btrSnapshot(const QString& aFolder, const QString& aTarget);

// The store aFolder names, equal for two folders exactly when they name one store (a folder
// written two ways, through a link, or two server folders of one schema); empty when there is
// no such folder or its server file cannot be read.
QString btrStoreIdentity(const QString& aFolder);

// Whether the store file aFile, come from outside, is one this program may take as a store:
// whole, of a readable layout, only the engine's own tables, every record of its file's length
// (read-only, defensive). False when refused or missing.
bool btrVerifyStore(const QString& aFile);

// Replaces the whole store of aFolder by the store file of aFrom (vexador.sqlite) in one
// transaction of the store: the old books or the new, never a mix. Raises StoreError with the
// engine's Lithuanian line, nothing changed.
void btrReplaceStore(const QString& aFolder, const QString& aFrom);

// Replaces the files of aFolder's store by those of the store file of aFrom (vexador.sqlite) inside
// the calling thread's running transaction (begun with a file of aFolder open), so that they
// commit with the rest of it: on one server, with the writes to its other folders in one commit.
// The store must be held alone (ExclusiveStore). Raises StoreError with the engine's line.
void btrReplaceFiles(const QString& aFolder, const QString& aFrom);

// Every client of this program lets go of aFolder's store, so that its store file may be moved as
// a file while the caller holds the store alone (ExclusiveStore). Raises EBtrieveException (88 a
// file of the folder is open, 37 a transaction holds it).
void btrLetGoOfStore(const QString& aFolder);

// Whether the two folders are schemas of one server reached as one: a transaction's writes to
// both commit as one.
bool btrOneServer(const QString& aFolder, const QString& aOther);

// A transaction of the calling thread's client that reaches aFolder's store (its file functions
// then run in it): the engine reaches a folder only outside a transaction, so one of its files is
// held open while it begins. Aborted unless committed.
class FolderTransaction {
public:
    explicit FolderTransaction(const QString& aFolder);
    ~FolderTransaction();
    FolderTransaction(const FolderTransaction&) = delete;
    FolderTransaction& operator=(const FolderTransaction&) = delete;

    // A failed commit is undone by the engine: the store stays as the transaction found it.
    void commit();
    void abort();

private:
    std::unique_ptr<TBtrieve> transaction_;
    bool running_ = false;
};

// The store of a company folder for this program alone while the object lives: refused with
// "Negalima: įmonės duomenis naudoja kita programa." (StoreError) while another program has it
// open; other programs' opens wait and are refused as busy until it is given back.
class ExclusiveStore {
public:
    explicit ExclusiveStore(const QString& aFolder);
    ~ExclusiveStore();
    ExclusiveStore(const ExclusiveStore&) = delete;
    ExclusiveStore& operator=(const ExclusiveStore&) = delete;

private:
    QByteArray folder_;
};

}  // namespace vx
