#pragma once
// Whole files of a folder's store, for the maintenance tools: whether a file is there, deleting,
// renaming within its folder, copying into any folder's store (replacing), and listing by mask.
// Each runs for the calling thread's client, inside its transaction when one runs. A failure
// raises EBtrieveException naming the file; a file that an open wrapper of this program holds
// raises message 5 ("Failas … neprieinamas.") and changes nothing.
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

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

}  // namespace vx
