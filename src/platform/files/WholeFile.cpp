#include "platform/files/WholeFile.h"

#include "platform/files/OwnerOnly.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// A leftover of a writer gone, taken over, keeps the mode it was made with: what others may do
// with it goes (a file made now has none of it already).
void keepFromOthers(int aHandle)
{
    struct stat st {};
    if (::fstat(aHandle, &st) == 0 && (st.st_mode & S_IRWXO) != 0)
        ::fchmod(aHandle, st.st_mode & ~mode_t(S_IRWXO) & 07777);
}

}  // namespace

WholeFile::WholeFile(const QString& aPath, const Opener& aOpen)
    : path_(aPath),
      temp_(aPath + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".tmp")),
      open_(aOpen)
{
}

WholeFile::~WholeFile()
{
    if (!committed_ && file_) {
        file_->close();
        QFile::remove(temp_);
    }
    lock_.release();
}

bool WholeFile::open()
{
    // Twice: a remover of leftovers may take the name between the make and the lock.
    for (int attempt = 0; attempt < 2; ++attempt) {
        file_ = open_ ? open_(temp_) : std::make_unique<QFile>(temp_);
        errno = 0;
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerAndGroup))
            break;
        if (file_->handle() < 0)
            return true;  // a device of a test's own, no file to lock
        if (!lock_.take(file_->handle())) {
            // Another writer's file of that name: it stays theirs.
            file_.reset();
            error_ = EBUSY;
            return false;
        }
        // The device's own name: a test's opener may write elsewhere.
        if (lock_.names(file_->fileName())) {
            keepFromOthers(file_->handle());
            return true;
        }
        lock_.release();
        file_.reset();
    }
    error_ = errno;
    file_.reset();
    QFile::remove(temp_);
    return false;
}

QFile& WholeFile::device() { return *file_; }

bool WholeFile::fail()
{
    error_ = errno;
    file_->close();
    QFile::remove(temp_);
    file_.reset();
    lock_.release();
    return false;
}

bool WholeFile::commit()
{
    errno = 0;
    if (!file_->flush() || file_->error() != QFileDevice::NoError || ::fsync(file_->handle()) != 0)
        return fail();
    file_->close();
    if (file_->error() != QFileDevice::NoError)
        return fail();
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
        renameFailed_ = true;
        return fail();
    }
    committed_ = true;
    lock_.release();
    return true;
}

bool writeWholeFile(const QString& aPath, const QByteArray& aBytes, int* aError)
{
    WholeFile file(aPath);
    errno = 0;
    const bool written =
        file.open() && file.device().write(aBytes) == aBytes.size() && file.commit();
    if (!written && aError)
        *aError = file.error() != 0 ? file.error() : errno;
    return written;
}

bool copyWholeFile(const QString& aFrom, const QString& aTo, int* aError)
{
    constexpr qint64 kPiece = 1 << 20;
    QFile from(aFrom);
    WholeFile to(aTo);
    errno = 0;
    bool copied = from.open(QIODevice::ReadOnly) && to.open();
    while (copied && !from.atEnd()) {
        const QByteArray piece = from.read(kPiece);
        copied = from.error() == QFileDevice::NoError && to.device().write(piece) == piece.size();
    }
    copied = copied && to.commit();
    if (!copied && aError)
        *aError = to.error() != 0 ? to.error() : errno;
    return copied;
}

}  // namespace vx
