/*
 * Wraps a file descriptor that is open and known to be a regular file for as long as the object
 * lives. The constructor does the checks, the reads move one shared file position forward, and
 * each failure ends in raise().
 */
#include "maintenance/ImportSource.h"

#include "data/MyErrors.h"
#include "data/SysUtils.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

ImportSource::ImportSource(const QString& aPath) : path_(aPath)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe.
    fd_ = ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        raise(errno);
    struct stat st{};
    if (::fstat(fd_, &st) != 0) {
        // close() may change errno, so the cause is kept first. The destructor does not run when a
        // constructor throws, hence the closing by hand.
        const int failure = errno;
        ::close(fd_);
        raise(failure);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        raise(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    }
    size_ = st.st_size;
}

ImportSource::~ImportSource() { ::close(fd_); }

void ImportSource::raise(int aErrno) const
{
    throw EVexadorException(ioResultOf(aErrno, path_), QDir::toNativeSeparators(path_));
}

qsizetype ImportSource::read(char* aBuffer, qsizetype aSize)
{
    for (;;) {
        const ssize_t n = ::read(fd_, aBuffer, std::size_t(aSize));
        if (n >= 0)
            return qsizetype(n);
        if (errno != EINTR)
            raise(errno);
    }
}

QByteArray ImportSource::readUpTo(qint64 aLimit)
{
    QByteArray out;
    char buffer[64 * 1024];
    while (out.size() <= aLimit) {
        // Asks for one byte past the limit: with a limit of 100, a longer file gives 101 bytes.
        const qsizetype n = read(buffer, qsizetype(std::min<qint64>(sizeof buffer, aLimit + 1 - out.size())));
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

}  // namespace vx
