/*
 * Carries a file's bytes from the thread that writes them to the thread that reads them back for a
 * check. The device writes to the file first and then gives the bytes, in pieces, to its callback;
 * the queue takes pieces and makes either side wait on one shared condition. Bytes still gathered
 * at the end must be fetched with takeRest() and queued before end().
 */
#include "taxreports/TaxCheckFeed.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vx {

namespace {

constexpr qsizetype kPiece = 256 * 1024;
constexpr qsizetype kQueued = 4 * 1024 * 1024;

}  // namespace

void TaxCheckFeed::push(QByteArray aBytes)
{
    // An empty piece alone in the queue would make read() return 0, which means the end.
    if (aBytes.isEmpty())
        return;
    std::unique_lock<std::mutex> held(lock_);
    // The limit is tested before the piece is added, so the queue may exceed it by one piece, and
    // a piece larger than the limit still gets in.
    changed_.wait(held, [this] { return aborted_ || queued_ < kQueued; });
    if (aborted_)
        return;
    queued_ += aBytes.size();
    pieces_.push_back(std::move(aBytes));
    changed_.notify_all();
}

void TaxCheckFeed::end()
{
    const std::lock_guard<std::mutex> held(lock_);
    ended_ = true;
    changed_.notify_all();
}

void TaxCheckFeed::abort()
{
    const std::lock_guard<std::mutex> held(lock_);
    aborted_ = true;
    pieces_.clear();
    queued_ = 0;
    changed_.notify_all();
}

int TaxCheckFeed::read(char* aInto, int aSize)
{
    std::unique_lock<std::mutex> held(lock_);
    // Waits for the first piece only, so a read may return less than aSize before the end.
    changed_.wait(held, [this] { return aborted_ || ended_ || !pieces_.empty(); });
    if (aborted_)
        return -1;
    int got = 0;
    while (got < aSize && !pieces_.empty()) {
        const QByteArray& first = pieces_.front();
        // With pieces of 3000 and 2000 bytes, a read of 4000 takes the first whole and 1000 of the
        // second; firstAt_ is then 1000 and queued_ 2000.
        const qsizetype n = std::min<qsizetype>(aSize - got, first.size() - firstAt_);
        std::memcpy(aInto + got, first.constData() + firstAt_, std::size_t(n));
        got += int(n);
        firstAt_ += n;
        if (firstAt_ == first.size()) {
            // A piece counts in full until its last byte is read; its size is needed before
            // pop_front() destroys it.
            queued_ -= first.size();
            pieces_.pop_front();
            firstAt_ = 0;
        }
    }
    taken_ += got;
    changed_.notify_all();
    return got;
}

std::int64_t TaxCheckFeed::taken() const
{
    const std::lock_guard<std::mutex> held(lock_);
    return taken_;
}

TaxFeedingDevice::TaxFeedingDevice(QIODevice& aFile, std::function<void(QByteArray)> aPiece)
    : file_(aFile), piece_(std::move(aPiece))
{
    gathered_.reserve(kPiece);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QByteArray TaxFeedingDevice::takeRest() { return std::exchange(gathered_, QByteArray()); }

bool TaxFeedingDevice::writePiece(QByteArray aBytes)
{
    if (aBytes.size() < kPiece)
        return write(aBytes) == aBytes.size();
    if (file_.write(aBytes) != aBytes.size()) {
        setErrorString(file_.errorString());
        return false;
    }
    // The smaller writes gathered earlier go on first, or the reader would get the bytes out of
    // the file's order.
    pass();
    piece_(std::move(aBytes));
    return true;
}

void TaxFeedingDevice::pass()
{
    if (gathered_.isEmpty())
        return;
    piece_(std::exchange(gathered_, QByteArray()));
    gathered_.reserve(kPiece);
}

qint64 TaxFeedingDevice::writeData(const char* aData, qint64 aSize)
{
    if (file_.write(aData, aSize) != aSize) {
        setErrorString(file_.errorString());
        return -1;
    }
    // A large write goes on as it is; small ones are gathered first.
    if (aSize >= kPiece) {
        pass();
        // Copied, because aData belongs to the caller and the piece may outlive this call.
        piece_(QByteArray(aData, aSize));
    } else {
        gathered_.append(aData, aSize);
        if (gathered_.size() >= kPiece)
            pass();
    }
    return aSize;
}

}  // namespace vx
