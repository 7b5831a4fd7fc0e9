#pragma once
// A file whose N-th write fails as a full disk does, for the all-or-nothing checks of a
// writer that goes through a vx::WholeFile opener (the zip kit's archives).
#include <QFile>

#include <cerrno>

namespace vxtest {

class FailingFile : public QFile {
public:
    // aWrites counts the writes of every file the test makes.
    FailingFile(const QString& aPath, int aFailAt, int* aWrites) : QFile(aPath), failAt_(aFailAt), writes_(aWrites) {}

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        if (++*writes_ == failAt_) {
            errno = ENOSPC;
            return -1;
        }
        return QFile::writeData(data, len);
    }

private:
    int failAt_;
    int* writes_;
};

}  // namespace vxtest
