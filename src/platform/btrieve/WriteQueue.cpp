// Turns of the writers of one store across processes (inv. 10): a ticket queue in a small
// shared file beside the store. SQLite's own lock is what keeps writes apart; the queue
// only decides who asks for it next, so that a writer that has just committed cannot take
// the lock again before those already waiting for it.
#include "platform/btrieve/BtrInternal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

namespace vx::btr {
namespace {

// A turn not passed on for this long is skipped: its writer died, gave up waiting, or
// holds a long transaction (the next writer then waits on SQLite's lock as before).
constexpr auto kStall = std::chrono::milliseconds(50);

struct Tickets {
    std::atomic<uint32_t> next;     // the ticket the next writer takes
    std::atomic<uint32_t> serving;  // the ticket whose turn it is
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the tickets are shared between processes");

// Polls a few times a millisecond, at random offsets so that waiters do not beat in step.
void pause()
{
    thread_local std::minstd_rand random{std::random_device{}()};
    std::this_thread::sleep_for(std::chrono::microseconds(30 + random() % 90));
}

}  // namespace

WriteQueue::WriteQueue(const std::string& storeFile)
{
    const int fd = ::open((storeFile + "-queue").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0)
        return;  // no queue (a folder that cannot hold it): writers meet at SQLite's lock alone
    if (::ftruncate(fd, sizeof(Tickets)) == 0) {
        void* p = ::mmap(nullptr, sizeof(Tickets), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED)
            tickets_ = p;
    }
    ::close(fd);
}

WriteQueue::~WriteQueue()
{
    pass();
    if (tickets_)
        ::munmap(tickets_, sizeof(Tickets));
}

bool WriteQueue::take(std::chrono::steady_clock::time_point deadline)
{
    if (!tickets_ || holding_)
        return true;
    auto& t = *static_cast<Tickets*>(tickets_);
    ticket_ = t.next.fetch_add(1);
    uint32_t seen = t.serving.load();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        uint32_t serving = t.serving.load();
        if (int32_t(ticket_ - serving) <= 0) {  // this turn, or one skipped past it
            holding_ = true;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (serving != seen) {
            seen = serving;
            since = now;
        } else if (now - since > kStall) {
            t.serving.compare_exchange_strong(serving, serving + 1);
            since = now;
        }
        if (now > deadline)
            return false;  // the ticket is skipped when its turn comes
        pause();
    }
}

void WriteQueue::pass()
{
    if (!holding_)
        return;
    holding_ = false;
    uint32_t mine = ticket_;
    static_cast<Tickets*>(tickets_)->serving.compare_exchange_strong(mine, ticket_ + 1);
}

}  // namespace vx::btr
