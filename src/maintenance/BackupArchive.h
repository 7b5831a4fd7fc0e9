#pragma once
// BackupArchive: a company's data folder saved as one numbered zip archive. Its name is the
// target folder as typed, the data folder's own name with "." made "_", "." and a three-digit
// suffix one past the highest of "001" … "999" found ("000" after "999"). It holds the entry
// vexador.sqlite, a snapshot of the company's store as committed when the run began (either kind
// of store) with the shared printer-settings and rate files copied in, and every other ordinary
// file of the data folder by its bare name: not its sub-folders, links, files whose extension is
// exactly ".LOC", the store's own files or the server description, which names this machine's
// server. Its base name is ArchiveBaseName (data/FolderList.h). Neither the company's store nor the shared one is changed; the archive stands under
// its name whole or not at all.
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

// The suffix that follows the archives aExists finds: "001" … "999", then "000".
QString NextBackupSuffix(const std::function<bool(const QString& aSuffix)>& aExists);
// The name of the next archive of aCompanyFolder in aFolder, joined as typed.
QString NextBackupName(const QString& aFolder, const QString& aCompanyFolder);
// The folder of the company's archives: "DEFAULT BACKUP"'s, else (also with no company open)
// the program's ARCHIVE folder.
QString DefaultArchiveFolder();
// The data folder's files that the archive carries under their own names, in the lister's order.
QStringList BackupFolderFiles(const QString& aCompanyFolder);

struct BackupRun {
    QString Archive;
    QString CompanyFolder;
    QString GeneralFolder;
    // Asked on the run's thread while the archive is written; false stops the run with nothing
    // written.
    std::function<bool()> GoOn;
    // Called on the caller's thread every few milliseconds until the run ends (a window lets
    // its events run).
    std::function<void()> WhileWaiting;
};

// Writes the archive on a thread of its own, a record-manager client of its own (another
// window's open transaction is neither joined nor seen), and waits for it; raises the system's
// errors (a store that cannot be read, a file of the folder, the archive's folder or disk), with
// nothing then under the archive's name. The store's snapshot is taken in a private temporary
// folder that goes with the run.
void WriteBackup(const BackupRun& aRun);

}  // namespace vx
