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
}

bool WholeFile::open()
{
    file_ = open_ ? open_(temp_) : std::make_unique<QFile>(temp_);
    errno = 0;
    if (file_->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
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
