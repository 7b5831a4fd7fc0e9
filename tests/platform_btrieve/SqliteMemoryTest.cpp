// SQLite's memory once the record manager has started it: the allocator that keeps freed small
// blocks hands each block to one owner at a time, keeps a block's bytes when it grows or
// shrinks, and holds up when several threads allocate and free, also each other's blocks.
#include "BtrTestKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace btrtest;

namespace {

// A block filled with bytes that name its owner and its length.
struct Block {
    unsigned char* p = nullptr;
    int size = 0;
    unsigned char mark = 0;
};

Block filledBlock(int size, unsigned char mark) {
    Block b{static_cast<unsigned char*>(sqlite3_malloc(size)), size, mark};
    if (b.p) std::memset(b.p, mark, size_t(size));
    return b;
}

bool blockIntact(const Block& b) {
    for (int i = 0; i < b.size; ++i)
        if (b.p[i] != b.mark) return false;
    return true;
}

// The engine opens its store first, so that its settings are those SQLite starts with (where
// nothing in the process started SQLite before).
class SqliteMemory : public ::testing::Test {
protected:
    TempFolder dir;
    void SetUp() override {
        File f(1);
        ASSERT_EQ(f.create(dir.file("vexaCUST.DB"), createBuffer(16, {{{1, 4, MOD, T_INTEGER}}})), 0);
        ASSERT_EQ(f.open(dir.file("vexaCUST.DB")), 0);
        std::string rec(16, 'a');
        ASSERT_EQ(f.insert(rec), 0);
        ASSERT_EQ(f.close(), 0);
    }
};

// A check of the allocator means something only where it serves SQLite, and SQLite takes an
// allocator only before it starts in a process: a case run before may have started it without
// the engine, and the checks below would then pass on the C library's allocator whatever the
// pool did. So each check runs in a process started anew (not forked from this one), in which
// the fixture's open is the first use of SQLite, and tells what it found by its exit code.
constexpr int kNotThePool = 100;

// The size SQLite gives a block of one byte: its own allocator rounds up to 8 bytes, the
// pool's classes go by 16.
int oneByteBlockSize() {
    void* p = sqlite3_malloc(1);
    const int size = p ? int(sqlite3_msize(p)) : 0;
    sqlite3_free(p);
    return size;
}

// `check` counts the faults it finds and writes each to stderr, shown where the case fails.
template <class Check>
void expectNoFaultWhereThePoolServes(Check check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(oneByteBlockSize() == 16 ? std::min(check(), kNotThePool - 1) : kNotThePool),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(SqliteMemory, TheRecordManagersAllocatorServesSqlite) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(oneByteBlockSize()), ::testing::ExitedWithCode(16), "");
}

int faultsWhenABlockGrowsOrShrinks() {
    // Within a class, into the next, past the largest kept class, and back.
    const int sizes[] = {1, 15, 16, 17, 200, 1023, 1024, 1025, 5000, 700, 3, 40000, 10};
    int faults = 0;
    Block b = filledBlock(sizes[0], 0x5a);
    if (!b.p) return 1;
    for (size_t i = 1; i < std::size(sizes); ++i) {
        const int kept = std::min(b.size, sizes[i]);
        b.p = static_cast<unsigned char*>(sqlite3_realloc(b.p, sizes[i]));
        if (!b.p) {
            std::fprintf(stderr, "no block of %d\n", sizes[i]);
            return faults + 1;
        }
        b.size = kept;
        if (!blockIntact(b)) {
            std::fprintf(stderr, "bytes lost from %d to %d\n", sizes[i - 1], sizes[i]);
            ++faults;
        }
        if (sqlite3_msize(b.p) < sqlite3_uint64(sizes[i])) {
            std::fprintf(stderr, "a block of %d is %llu long\n", sizes[i], (unsigned long long)sqlite3_msize(b.p));
            ++faults;
        }
        std::memset(b.p, b.mark, size_t(sizes[i]));
        b.size = sizes[i];
    }
    sqlite3_free(b.p);
    return faults;
}

TEST_F(SqliteMemory, ABlockKeepsItsBytesWhenItGrowsOrShrinks) {
    expectNoFaultWhereThePoolServes(faultsWhenABlockGrowsOrShrinks);
}

int faultsAcrossThreads() {
    // Each thread keeps blocks of its own mark, frees some itself and hands others over to be
    // freed by whoever takes them next: a block given to two owners at once, or reused while
    // still held, shows as another thread's bytes in it.
    constexpr int kThreads = 6, kRounds = 20000;
    std::mutex handedLock;
    std::vector<Block> handed;
    std::vector<int> spoiled(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) + 1);
            std::vector<Block> mine;
            const auto mark = static_cast<unsigned char>(t + 1);
            for (int round = 0; round < kRounds; ++round) {
                const int size = 1 + int(random() % 1500);
                mine.push_back(filledBlock(size, mark));
                if (!mine.back().p) {
                    ++spoiled[size_t(t)];
                    mine.pop_back();
                }
                if (mine.size() < 48) continue;
                const size_t at = random() % mine.size();
                Block b = mine[at];
                mine[at] = mine.back();
                mine.pop_back();
                if (!blockIntact(b)) ++spoiled[size_t(t)];
                if (random() % 3 == 0) {
                    std::lock_guard<std::mutex> hold(handedLock);
                    handed.push_back(b);
                    if (handed.size() > 32) {
                        Block other = handed.front();
                        handed.erase(handed.begin());
                        if (!blockIntact(other)) ++spoiled[size_t(t)];
                        sqlite3_free(other.p);
                    }
                } else {
                    sqlite3_free(b.p);
                }
            }
            for (const Block& b : mine) {
                if (!blockIntact(b)) ++spoiled[size_t(t)];
                sqlite3_free(b.p);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    int faults = 0;
    for (const Block& b : handed) {
        if (!blockIntact(b)) ++faults;
        sqlite3_free(b.p);
    }
    if (faults) std::fprintf(stderr, "%d handed blocks spoiled\n", faults);
    for (int t = 0; t < kThreads; ++t) {
        if (spoiled[size_t(t)]) std::fprintf(stderr, "thread %d: %d blocks spoiled\n", t, spoiled[size_t(t)]);
        faults += spoiled[size_t(t)];
    }
    return faults;
}

TEST_F(SqliteMemory, BlocksGoToOneOwnerAtATimeAcrossThreads) {
    expectNoFaultWhereThePoolServes(faultsAcrossThreads);
}

}  // namespace
