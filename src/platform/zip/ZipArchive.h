#pragma once
// Zip archives, the one wrapper of libzip. A ZipWriter writes a new archive under a temporary
// name beside the target (platform/files/WholeFile.h) that takes the target's name only when
// the whole archive is written and closed: a failure, a cancel or a kill leaves nothing under
// the target's name, and an older file of that name as it was. Its entries are Deflate
// compressed and read from their files only while the archive is closed, a piece at a time, so
// an entry may be larger than memory. A ZipReader opens an archive read-only and refuses one
// that could reach outside itself (an entry with an absolute path, a ".." step or a link) or
// that it cannot read (encryption); it extracts an entry into a file, never beyond the size the
// entry declares, its check sum compared. No external archiver is run.
#include "platform/error/Error.h"
#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace vx::zip {

// What went wrong, for a caller that words it its own way (an .xlsx is "not a workbook").
enum class ZipFault { CannotOpen, NotZip, Outside, Link, Encrypted, TooLarge, Damaged, Write, Cancelled };

class EZipError : public Error {
public:
    EZipError(ZipFault aFault, const QString& aFile, const QString& aEntry, const QString& aMessage,
              const QString& aReason = {})
        : Error(aMessage), fault_(aFault), file_(aFile), entry_(aEntry), reason_(aReason)
    {
    }
    ZipFault fault() const { return fault_; }
    const QString& file() const { return file_; }
    const QString& entry() const { return entry_; }  // empty when no entry is at fault
    // Why, without the file's name (a write's "diske nebėra vietos"); the message when not given.
    const QString& reason() const { return reason_.isEmpty() ? message() : reason_; }

private:
    ZipFault fault_;
    QString file_;
    QString entry_;
    QString reason_;
};

enum class ZipEntryKind { File, Folder, Link };

struct ZipEntry {
    QString name;
    qint64 size = 0;  // as the archive declares it
    qint64 compressedSize = 0;
    ZipEntryKind kind = ZipEntryKind::File;
};

// Whether aPath is a zip archive whose local and central records agree, opened read-only.
bool isValidZip(const QString& aPath);

class ZipReader {
public:
    // Raises EZipError: the file cannot be opened, is no zip, or holds an entry that leaves
    // the archive, a link or an encrypted entry.
    explicit ZipReader(const QString& aPath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const QList<ZipEntry>& entries() const { return entries_; }
    // The entry's bytes; refused (TooLarge) when it holds more than aMaxBytes or more than it
    // declares, Damaged when its check sum differs.
    QByteArray read(int aIndex, qint64 aMaxBytes) const;
    // The entry as the file aTarget, whole or not at all, on the same terms.
    void extract(int aIndex, const QString& aTarget) const;
    // Reads the entry through, its size and check sum compared, keeping nothing.
    void verify(int aIndex) const;

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    QString path_;
    QList<ZipEntry> entries_;
};

class ZipWriter {
public:
    // Nothing is written until close.
    explicit ZipWriter(const QString& aPath);
    // Without a successful close nothing stands under the path, and no temporary file.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Deflate's level for the entries, 1 (fastest) to 9 (smallest); 0: the library's own (6).
    void setLevel(int aLevel) { level_ = aLevel; }
    // aSource is read at close; the entry takes its modification time.
    void addFile(const QString& aEntry, const QString& aSource);
    void addBytes(const QString& aEntry, const QByteArray& aBytes);
    // Writes the archive and gives it its name; raises EZipError (Write, or Cancelled when
    // aGoOn answered false), the target untouched. aGoOn is asked between pieces. aCheck, when
    // given, reads the whole archive under its temporary name before it takes its own; what it
    // raises leaves the target untouched too.
    void close(const std::function<bool()>& aGoOn = {},
               const std::function<void(const QString& aWritten)>& aCheck = {});

    const QString& path() const { return path_; }
    // The archive's name until it is closed.
    QString tempPath() const;

    // Tests only: the device each later archive is written through (one that fails).
    static void setOpenerForTests(const WholeFile::Opener& aOpen);

private:
    struct Pending;
    QString path_;
    std::unique_ptr<Pending> pending_;
    int level_ = 0;
};

}  // namespace vx::zip
