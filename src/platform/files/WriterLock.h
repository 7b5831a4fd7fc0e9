#pragma once
// The lock a writer holds on what it writes for as long as it writes: an exclusive flock, which
// the system lets go when the writer ends, however it ends, and which a file system shared by
// several computers keeps for all of them. A leftover whose lock can be taken has no writer left,
// here or on another computer; a process number proves nothing there. Not shared between threads.
#include <QString>

namespace vx {

class WriterLock {
public:
    WriterLock() = default;
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Takes the lock of the open file aFd (held through a duplicate of it, so that the file may
    // be closed first); false when another writer holds it or aFd is no file.
    bool take(int aFd);
    // Opens aPath, made when missing if aCreate, and takes its lock without waiting; false when
    // another writer holds it or the file cannot be opened (opened() tells the two apart). A lock
    // taken on a file whose name its holder removed meanwhile is taken again on the new file.
    bool take(const QString& aPath, bool aCreate);
    bool opened() const { return opened_; }
    bool held() const { return fd_ >= 0; }
    // The locked file's descriptor, -1 when none is held.
    int fd() const { return fd_; }
    // Whether aPath still names the locked file (a remover may have taken its name away).
    bool names(const QString& aPath) const;
    void release();
    // Removes the lock file aPath while still holding its lock, then lets go: whoever opened it
    // meanwhile finds the name gone once it has the lock (take), and takes a new one.
    void releaseAndRemove(const QString& aPath);

private:
    int fd_ = -1;
    bool opened_ = false;
};

// Removes the leftover aPath when its writer is proven gone: its lock taken, the name still the
// locked file's. False when a writer holds it or it is gone already.
bool removeAbandoned(const QString& aPath);

}  // namespace vx
