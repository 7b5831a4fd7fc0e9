#pragma once
// A file that appears whole or not at all. Its bytes go to a temporary file beside the target,
// which is flushed to the disk and then takes the target's name in one rename; a WholeFile left
// without a successful commit (a failure, an exception, a stop) removes its temporary file, so
// an older file of that name stays as it was. Every writer of a file that the user or another
// program reads goes through it. Its writer holds the temporary file's lock (WriterLock.h) until
// it has its name or is gone, so a leftover is known by its lock. The file is its owner's and
// their group's only (OwnerOnly.h), whatever the umask. Not shared between threads.
#include "platform/files/WriterLock.h"

#include <QString>
#include <functional>
#include <memory>

class QByteArray;
class QFile;

namespace vx {

class WholeFile {
public:
    // Makes the device for the temporary path (a test gives one that fails); by default a QFile.
    using Opener = std::function<std::unique_ptr<QFile>(const QString& aTempPath)>;

    explicit WholeFile(const QString& aPath, const Opener& aOpen = {});
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False when the temporary file cannot be made.
    bool open();
    // The open temporary file.
    QFile& device();
    // True once the file stands whole under its name; false when the flush, the sync or the
    // rename failed, the temporary file then gone.
    bool commit();
    // The errno of the last failure, 0 when the device gave none.
    int error() const { return error_; }
    // The commit failed at the rename, every byte written: the target's name cannot be taken.
    bool renameFailed() const { return renameFailed_; }
    const QString& path() const { return path_; }
    // Where the bytes go until the commit: the target's name with the process and ".tmp".
    const QString& tempPath() const { return temp_; }

private:
    bool fail();

    QString path_;
    QString temp_;
    Opener open_;
    std::unique_ptr<QFile> file_;
    WriterLock lock_;
    bool committed_ = false;
    bool renameFailed_ = false;
    int error_ = 0;
};

// aBytes as the file aPath, whole or not at all; false when that failed (errno in *aError).
bool writeWholeFile(const QString& aPath, const QByteArray& aBytes, int* aError = nullptr);
// The file aFrom copied as the file aTo, read a piece at a time, whole or not at all and made as
// every WholeFile is; false when that failed (errno in *aError).
bool copyWholeFile(const QString& aFrom, const QString& aTo, int* aError = nullptr);

}  // namespace vx
