#pragma once
// A file from outside that an import reads: opened for reading without waiting on it, and
// only when it is a regular file, so that neither a pipe nor a device can hold the window.
// Every failure raises the numbered input-output message of the operating system's answer
// with the file's name (EVexadorException, ioResultOf). UI thread or any one thread.
#include <QByteArray>
#include <QString>

namespace vx {

class ImportSource {
public:
    explicit ImportSource(const QString& aPath);
    ~ImportSource();
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

    qint64 size() const { return size_; }
    // The next bytes into aBuffer; 0 at the end of the file.
    qsizetype read(char* aBuffer, qsizetype aSize);
    // The rest of the file, at most aLimit + 1 bytes (so that a caller sees it is longer).
    QByteArray readUpTo(qint64 aLimit);

private:
    [[noreturn]] void raise(int aErrno) const;

    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace vx
