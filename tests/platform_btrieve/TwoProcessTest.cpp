// Two programs on one store: a peer process (btrieve_peer) and this test.
// Isolation of uncommitted writes, bounded waits with busy statuses, conflicts,
// lost positions, and a peer killed in the middle of its transaction.
#include "BtrTestKit.h"
#include "StorePeer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

using namespace btrtest;

namespace {

std::string rec(const std::string& code, const std::string& text) {
    std::string r(32, '\0');
    r.replace(0, code.size(), code);
    r.replace(8, text.size(), text);
    return r;
}

class TwoProcesses : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.file("vexaPEER.DB");
    File f{3};
    void SetUp() override {
        ASSERT_EQ(f.create(path, createBuffer(32, {{{1, 8, MOD}}})), 0);
        ASSERT_EQ(f.open(path), 0);
    }
    int32_t count() {
        std::string st;
        EXPECT_EQ(f.stat(st), 0);
        return readLe32(st, 6);
    }
};

TEST_F(TwoProcesses, UncommittedWritesAreInvisibleAndWritersWaitThenAnswerBusy) {
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    ASSERT_EQ(peer.cmd("begin"), 0);
    ASSERT_EQ(peer.cmd("insert CHILD inside"), 0);

    std::string k = padKey("CHILD"), got;
    EXPECT_EQ(f.get(GET_EQUAL, 0, k, got), 4) << "another client's uncommitted insert";
    EXPECT_EQ(count(), 0);
    std::string r = rec("PARENT", "x");
    EXPECT_EQ(f.insert(r), 84) << "a write waits a bounded time, then answers busy";
    EXPECT_EQ(f.begin(), 85);
    EXPECT_EQ(f.end(), 39) << "the failed begin left no transaction";

    ASSERT_EQ(peer.cmd("end"), 0);
    k = padKey("CHILD");
    EXPECT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(count(), 1);
    r = rec("PARENT", "x");
    EXPECT_EQ(f.insert(r), 0) << "the store is free again";
}

TEST_F(TwoProcesses, KilledInTheMiddleOfATransactionLeavesNothing) {
    std::string r = rec("BEFORE", "kept");
    ASSERT_EQ(f.insert(r), 0);
    {
        Peer peer;
        ASSERT_EQ(peer.cmd("open " + path), 0);
        ASSERT_EQ(peer.cmd("begin"), 0);
        ASSERT_EQ(peer.cmd("insert LOST1 gone"), 0);
        ASSERT_EQ(peer.cmd("get BEFORE"), 0);
        ASSERT_EQ(peer.cmd("update changed"), 0);
        peer.kill();
    }
    ASSERT_EQ(f.close(), 0);
    File again(4);
    ASSERT_EQ(again.open(path), 0);
    std::string k = padKey("LOST1"), got;
    EXPECT_EQ(again.get(GET_EQUAL, 0, k, got), 4);
    k = padKey("BEFORE");
    ASSERT_EQ(again.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(got.substr(8, 4), "kept");
    std::string st;
    ASSERT_EQ(again.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 1);
    r = rec("AFTER", "y");
    EXPECT_EQ(again.insert(r), 0) << "the dead peer holds no lock";
}

TEST_F(TwoProcesses, ChangedSinceReadIsAConflict) {
    std::string r = rec("SHARED", "mine");
    ASSERT_EQ(f.insert(r), 0);
    std::string k = padKey("SHARED"), got;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);

    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    ASSERT_EQ(peer.cmd("get SHARED"), 0);
    ASSERT_EQ(peer.cmd("update theirs"), 0);

    EXPECT_EQ(f.update(rec("SHARED", "overwrite")), 80);
    EXPECT_EQ(f.remove(), 80);
    k = padKey("SHARED");
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(got.substr(8, 6), "theirs") << "the other user's change was kept";
    EXPECT_EQ(f.update(rec("SHARED", "reread")), 0) << "after a fresh read the update goes through";

    ASSERT_EQ(peer.cmd("delete"), 80) << "the peer's copy is stale now";
    ASSERT_EQ(peer.cmd("get SHARED"), 0);
    ASSERT_EQ(peer.cmd("delete"), 0);
    EXPECT_EQ(f.update(rec("SHARED", "again")), 80) << "deleted by the other user";
}

TEST_F(TwoProcesses, KeyOnlyNextAfterTheKeyWasDeletedElsewhereIsLostPosition) {
    for (const char* code : {"A", "B", "C"}) {
        std::string r = rec(code, "v");
        ASSERT_EQ(f.insert(r), 0);
    }
    std::string k = padKey("B");
    ASSERT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 0);

    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    ASSERT_EQ(peer.cmd("get B"), 0);
    ASSERT_EQ(peer.cmd("delete"), 0);

    EXPECT_EQ(f.getKeyOnly(GET_NEXT, 0, k), 82);
    EXPECT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 4) << "the key value is gone";
    k = padKey("A");
    ASSERT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 0);
    ASSERT_EQ(f.getKeyOnly(GET_NEXT, 0, k), 0);
    EXPECT_EQ(k.substr(0, 1), "C");
}

// The same at either end of the key, where no entry lies beyond the one taken away: the step
// still answers the lost position, not the end of the file.
TEST_F(TwoProcesses, KeyOnlyStepPastTheEndFromAKeyDeletedElsewhereIsLostPosition) {
    for (const char* code : {"A", "B", "C"}) {
        std::string r = rec(code, "v");
        ASSERT_EQ(f.insert(r), 0);
    }
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    struct Case {
        const char* code;
        uint16_t step;
    };
    for (const Case& c : {Case{"C", GET_NEXT}, Case{"A", GET_PREV}}) {
        SCOPED_TRACE(c.code);
        std::string k = padKey(c.code);
        ASSERT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 0);
        ASSERT_EQ(peer.cmd(std::string("get ") + c.code), 0);
        ASSERT_EQ(peer.cmd("delete"), 0);
        EXPECT_EQ(f.getKeyOnly(c.step, 0, k), 82);
    }
    std::string k = padKey("B");
    ASSERT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 0);
    EXPECT_EQ(f.getKeyOnly(GET_NEXT, 0, k), 9) << "the end of the file, where the entry stands";
}

// A walk's snapshot goes with the call that ends it: a keyed read after it sees what the other
// program committed meanwhile, and once the walk's file is closed nothing of the walk keeps the
// other program from deleting the file.
TEST_F(TwoProcesses, AnEndedWalkSeesTheOtherProgramsCommitsAndHoldsTheFileNoLonger) {
    for (const char* code : {"A", "B", "C"}) {
        std::string r = rec(code, "mine");
        ASSERT_EQ(f.insert(r), 0);
    }
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    std::string k, got;
    ASSERT_EQ(f.get(GET_FIRST, 0, k, got), 0);
    ASSERT_EQ(f.get(GET_NEXT, 0, k, got), 0);
    ASSERT_EQ(peer.cmd("get C"), 0);
    ASSERT_EQ(peer.cmd("update theirs"), 0);
    k = padKey("C");
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(got.substr(8, 6), "theirs");

    ASSERT_EQ(f.get(GET_FIRST, 0, k, got), 0);
    ASSERT_EQ(f.get(GET_NEXT, 0, k, got), 0);
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(peer.cmd("close"), 0);
    EXPECT_EQ(peer.cmd("drop " + path), 0) << "the closed walk holds the file no longer";
}

// A walk that stopped before it read anything leaves nothing behind for the write after it.
TEST_F(TwoProcesses, AWalkThatReadNothingLeavesTheNextWriteItsOwnTransaction) {
    std::string k, got;
    EXPECT_EQ(f.get(GET_NEXT, 0, k, got), 8) << "no position to go on from";
    std::string r = rec("AFTER", "written");
    EXPECT_EQ(f.insert(r), 0);
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    EXPECT_EQ(peer.cmd("get AFTER"), 0) << "committed";
}

// When a writer of the hammer began the insert of its record (stored at byte 8).
int64_t hammerInsertStart(const std::string& r) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | uint8_t(r[size_t(8 + i)]);
    return int64_t(v);
}

// Writers that keep one store busy take turns: none waits out the busy time-out while the
// others get through, and each gets a share of the writes. A writer may answer busy when the
// store is held up for all of them (the one holding it stalls on a loaded machine); then no
// other writer gets through meanwhile, but for the one insert each may have begun before the
// store was free again and finished after the busy answer. First, with the store held by
// another program's transaction, every writer waiting in turn behind it is answered busy while
// it still holds the store: a write's wait is bounded, whatever waits before it; and once the
// store is given back, the turns the busy writers gave up keep none of them out.
TEST_F(TwoProcesses, WritersThatKeepTheStoreBusyTakeTurns) {
    constexpr int kWriters = 8;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < kWriters; ++i) {
        peers.push_back(std::make_unique<Peer>());
        ASSERT_EQ(peers.back()->cmd("open " + path), 0);
    }
    {
        // Codes in small letters: the hammer's are its writers' capitals.
        Peer holder;
        ASSERT_EQ(holder.cmd("open " + path), 0);
        ASSERT_EQ(holder.cmd("begin"), 0);
        ASSERT_EQ(holder.cmd("insert held x"), 0);
        for (int i = 0; i < kWriters; ++i) peers[size_t(i)]->send("insert w" + std::to_string(i) + " waited");
        for (int i = 0; i < kWriters; ++i)
            EXPECT_EQ(std::atoi(peers[size_t(i)]->answer().c_str()), 84) << "writer " << i << " behind a held store";
        ASSERT_EQ(holder.cmd("end"), 0);
    }
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(peers[size_t(i)]->cmd("insert w" + std::to_string(i) + " after"), 0) << "writer " << i;
    const int32_t heldPhase = count();
    EXPECT_EQ(heldPhase, kWriters + 1);

    for (int i = 0; i < kWriters; ++i) peers[size_t(i)]->send("hammer " + std::string(1, char('A' + i)) + " 2000");
    struct BusyWait {
        int64_t from = 0, to = 0;
    };
    std::vector<std::vector<BusyWait>> waits(kWriters);
    long total = 0, fewest = LONG_MAX, most = 0, longestWait = 0, busyAnswers = 0;
    for (int i = 0; i < kWriters; ++i) {
        long inserted = -1, busy = -1, other = -1, longest = -1;
        std::istringstream answer(peers[size_t(i)]->answer());
        answer >> inserted >> busy >> other >> longest;
        for (BusyWait w; answer >> w.from >> w.to;) waits[size_t(i)].push_back(w);
        SCOPED_TRACE("writer " + std::to_string(i));
        EXPECT_GT(inserted, 0);
        EXPECT_EQ(long(waits[size_t(i)].size()), busy);
        EXPECT_EQ(other, 0);
        EXPECT_GE(longest, 0);
        total += inserted;
        fewest = std::min(fewest, inserted);
        most = std::max(most, inserted);
        longestWait = std::max(longestWait, longest);
        busyAnswers += busy;
    }
    EXPECT_EQ(count(), heldPhase + total);
    std::vector<std::pair<char, int64_t>> starts;
    std::string r;
    for (int16_t st = f.step(STEP_FIRST, r); st == 0; st = f.step(STEP_NEXT, r))
        if (r[0] >= 'A' && r[0] < 'A' + kWriters) starts.emplace_back(r[0], hammerInsertStart(r));
    ASSERT_EQ(long(starts.size()), total);
    for (int i = 0; i < kWriters; ++i)
        for (const BusyWait& w : waits[size_t(i)]) {
            const auto through = std::count_if(starts.begin(), starts.end(), [&](const auto& s) {
                return s.first != char('A' + i) && s.second >= w.from && s.second <= w.to;
            });
            EXPECT_LT(through, kWriters) << "writer " << i << " waited out the busy time-out while " << through
                                         << " inserts of the others begun meanwhile got through";
        }
    std::printf("%d writers, 2 s: %ld inserts, fewest %ld, most %ld, longest insert %ld ms, %ld busy\n", kWriters,
                total, fewest, most, longestWait, busyAnswers);
}

}  // namespace
