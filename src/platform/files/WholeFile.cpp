#include "platform/files/WholeFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace vx {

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
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate))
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
        if (lock_.names(file_->fileName()))
            return true;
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

}  // namespace vx
