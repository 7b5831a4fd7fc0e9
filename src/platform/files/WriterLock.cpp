/*
 * Holds an exclusive flock through a descriptor of its own and lets it go by closing that
 * descriptor. Because a lock belongs to the opened file and not to its name, the code compares the
 * two before it relies on a path or removes it.
 */
#include "platform/files/WriterLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

WriterLock::~WriterLock() { release(); }

bool WriterLock::take(int aFd)
{
    release();
    opened_ = false;
    if (aFd < 0)
        return false;
    // The duplicate shares one lock with aFd, so the lock lasts until both are closed; release()
    // alone does not end it while aFd is open.
    const int fd = ::fcntl(aFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    opened_ = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool WriterLock::take(const QString& aPath, bool aCreate)
{
    release();
    const QByteArray path = QFile::encodeName(aPath);
    for (;;) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (aCreate ? O_CREAT : 0), 0660);
        if (fd < 0)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);  // a lock needs no right to write
        opened_ = fd >= 0;
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        // The old holder may unlink the file between our open and our flock, leaving us a lock on
        // a nameless file that the next writer would never meet. Without aCreate the caller must
        // check names() itself, as removeAbandoned does.
        if (!aCreate || names(aPath))
            return true;
        release();  // its holder removed it as it let go
    }
}

bool WriterLock::names(const QString& aPath) const
{
    struct stat locked {}, named {};
    // Device and inode together identify a file, so a new file under the same name does not match.
    return fd_ >= 0 && ::fstat(fd_, &locked) == 0 && ::stat(QFile::encodeName(aPath).constData(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

void WriterLock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void WriterLock::releaseAndRemove(const QString& aPath)
{
    // The unlink comes before the release; afterwards the name could already belong to another
    // writer's file.
    if (names(aPath))
        ::unlink(QFile::encodeName(aPath).constData());
    release();
}

bool removeAbandoned(const QString& aPath)
{
    WriterLock lock;
    if (!lock.take(aPath, false) || !lock.names(aPath))
        return false;
    return ::unlink(QFile::encodeName(aPath).constData()) == 0;
}

}  // namespace vx
