#pragma once
// The bytes of a tax file on their way to its schema check while it is being written: the
// writer's device passes every byte on to the file and into a bounded queue, from which the
// check's thread reads them in the file's order. The queue holds a few pieces at most, so a
// writer faster than the check waits for it and memory stays flat whatever the file's size.
// One writing thread, one reading thread.
#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vx {

class TaxCheckFeed {
public:
    // Queues a copy of the bytes; waits while the queue is full. Nothing once aborted.
    void push(QByteArray aBytes);
    // No more bytes come: the reader meets the end once it took the rest.
    void end();
    // The reader's next read fails and the writer waits no more (what it pushes is dropped): a
    // stopped write, or a reader that has ended.
    void abort();
    // Up to aSize bytes into aInto, waiting for them: 0 at the end, -1 once aborted.
    int read(char* aInto, int aSize);
    // The bytes the reader took so far.
    std::int64_t taken() const;

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<QByteArray> pieces_;
    qsizetype firstAt_ = 0;  // how much of the first piece was read
    qsizetype queued_ = 0;
    std::int64_t taken_ = 0;
    bool ended_ = false;
    bool aborted_ = false;
};

// A device in front of the file: each write goes to the file and, gathered into pieces, to
// aPiece. A write the file refuses fails here with the file's error.
class TaxFeedingDevice : public QIODevice {
public:
    TaxFeedingDevice(QIODevice& aFile, std::function<void(QByteArray)> aPiece);
    bool isSequential() const override { return true; }
    // What is gathered and not yet handed on.
    QByteArray takeRest();
    // Writes aBytes to the file and, when they are a piece's worth, hands the array itself on
    // rather than a copy of it. False when the file refuses them (the file's error is this
    // device's).
    bool writePiece(QByteArray aBytes);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* aData, qint64 aSize) override;

private:
    void pass();

    QIODevice& file_;
    std::function<void(QByteArray)> piece_;
    QByteArray gathered_;
};

}  // namespace vx
