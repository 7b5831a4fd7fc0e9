// SQLite's memory: small freed blocks kept for their next use. A statement allocates its
// cursors, its records and its registers' buffers as it runs and frees them all when it ends,
// about ten blocks a write; SQLite here is built without its own pool of small blocks, so each
// of them went to the C library and back, about a tenth of a posting's work.
#include "platform/btrieve/SqliteStore.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vx::btr {
namespace {

// Each block carries its usable size in front of it, as SQLite's own allocator does: SQLite
// asks for the size of a block, and a freed block goes back to its class by it.
constexpr size_t kHead = 8;
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;                // blocks up to 1 KiB
constexpr size_t kLargest = kClasses * kGrain;
constexpr int kKeptPerClass = 32;

struct FreeBlock {
    FreeBlock* next;
};

// One pool for the process, taken without waiting: a thread that finds it in use (the
// checkpoint thread meanwhile, a run beside the window) goes to the C library this once. A
// per-thread pool would cost a look-up of the thread's storage at every call from this
// library, about what it saves.
struct Pool {
    std::atomic<bool> busy{false};
    FreeBlock* first[kClasses] = {};
    int kept[kClasses] = {};

    bool enter() { return !busy.exchange(true, std::memory_order_acquire); }
    void leave() { busy.store(false, std::memory_order_release); }
};
Pool pool;

size_t rounded(size_t n) { return n <= kLargest ? (n + kGrain - 1) / kGrain * kGrain : (n + 7) & ~size_t(7); }

size_t& sizeOf(void* p) { return *reinterpret_cast<size_t*>(static_cast<char*>(p) - kHead); }

void* fresh(size_t size) {
    char* raw = static_cast<char*>(std::malloc(size + kHead));
    if (!raw) return nullptr;
    *reinterpret_cast<size_t*>(raw) = size;
    return raw + kHead;
}

void* take(int n) {
    if (n <= 0) return nullptr;
    const size_t size = rounded(size_t(n));
    if (size <= kLargest && pool.enter()) {
        const size_t c = size / kGrain - 1;
        FreeBlock* b = pool.first[c];
        if (b) {
            pool.first[c] = b->next;
            --pool.kept[c];
        }
        pool.leave();
        if (b) return b;
    }
    return fresh(size);
}

void give(void* p) {
    if (!p) return;
    const size_t size = sizeOf(p);
    if (size <= kLargest && pool.enter()) {
        const size_t c = size / kGrain - 1;
        const bool keep = pool.kept[c] < kKeptPerClass;
        if (keep) {
            auto* b = static_cast<FreeBlock*>(p);
            b->next = pool.first[c];
            pool.first[c] = b;
            ++pool.kept[c];
        }
        pool.leave();
        if (keep) return;
    }
    std::free(static_cast<char*>(p) - kHead);
}

int sizeOfBlock(void* p) { return p ? int(sizeOf(p)) : 0; }

void* resize(void* p, int n) {
    if (!p) return take(n);
    if (n <= 0) {
        give(p);
        return nullptr;
    }
    const size_t have = sizeOf(p);
    if (size_t(n) <= have) return p;
    void* grown = take(n);
    if (!grown) return nullptr;
    std::memcpy(grown, p, have);
    give(p);
    return grown;
}

int roundUp(int n) { return int(rounded(size_t(n))); }
int noInit(void*) { return SQLITE_OK; }
void noShutdown(void*) {}

}  // namespace

void configureSqlite() {
    static const bool configured = [] {
        // SQLite's count of its memory takes a global lock on every allocation, and nothing here
        // reads it.
        static const sqlite3_mem_methods methods{take, give, resize, sizeOfBlock, roundUp, noInit, noShutdown, nullptr};
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK &&
               sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    static_cast<void>(configured);
}

}  // namespace vx::btr
