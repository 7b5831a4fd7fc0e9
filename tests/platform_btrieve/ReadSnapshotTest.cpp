// A client's held read snapshot: every read between its begin and end sees one state of the
// store, whatever other clients commit meanwhile; a write of its own ends it and is seen. The
// store file is mapped for the reads while a snapshot is held, and only then.
#include "BtrTestKit.h"
#include "support/MappedFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace btrtest;

namespace {

constexpr uint16_t kSnapshotLen = 16;
constexpr uint16_t BEGIN_SNAPSHOT = 70, END_SNAPSHOT = 71;

// A record: its number (the unique key) and a value.
std::string snapshotRow(int32_t number, int32_t value) {
    std::string r(kSnapshotLen, '\0');
    r.replace(0, 4, le32(number));
    r.replace(4, 4, le32(value));
    return r;
}

class ReadSnapshot : public ::testing::Test {
protected:
    TempFolder dir;
    File reader{1};  // the run
    File writer{2};  // another user of the same books

    void SetUp() override {
        ASSERT_EQ(reader.create(dir.file("vexaSNAP.DB"), createBuffer(kSnapshotLen, {{{1, 4, MOD | EXT, T_INTEGER}}})), 0);
        ASSERT_EQ(reader.open(dir.file("vexaSNAP.DB")), 0);
        ASSERT_EQ(writer.open(dir.file("vexaSNAP.DB")), 0);
        for (int32_t n = 1; n <= 5; ++n) {
            std::string r = snapshotRow(n, 100 * n);
            ASSERT_EQ(reader.insert(r), 0);
        }
    }

    // The value of record n as the reader reads it now; -1 when it finds none.
    int32_t valueOf(int32_t n) {
        std::string k = padKey(le32(n)), rec;
        const int16_t st = reader.get(GET_EQUAL, 0, k, rec);
        if (st == 4) return -1;
        EXPECT_EQ(st, 0);
        return st == 0 ? readLe32(rec, 4) : -2;
    }

    int32_t records() {
        std::string st;
        EXPECT_EQ(reader.stat(st), 0);
        return readLe32(st, 6);
    }

    // Another client changes record 1, adds record 6 and removes record 5, each committed.
    void otherClientWrites() {
        std::string k = padKey(le32(1)), rec;
        ASSERT_EQ(writer.get(GET_EQUAL, 0, k, rec), 0);
        ASSERT_EQ(writer.update(snapshotRow(1, 111)), 0);
        std::string added = snapshotRow(6, 600);
        ASSERT_EQ(writer.insert(added), 0);
        k = padKey(le32(5));
        ASSERT_EQ(writer.get(GET_EQUAL, 0, k, rec), 0);
        ASSERT_EQ(writer.remove(), 0);
    }
};

TEST_F(ReadSnapshot, ReadsOfARunSeeOneStateWhileAnotherClientCommits) {
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 100);
    otherClientWrites();
    // Longer than a plain walk's snapshot lives: a held one has no time limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(valueOf(1), 100) << "a change committed after the run began";
    EXPECT_EQ(valueOf(6), -1) << "a record added after the run began";
    EXPECT_EQ(valueOf(5), 500) << "a record removed after the run began";
    EXPECT_EQ(records(), 5);
    std::string k, rec, numbers;
    for (int16_t st = reader.get(GET_FIRST, 0, k, rec); st == 0; st = reader.get(GET_NEXT, 0, k, rec))
        numbers += char('0' + readLe32(rec, 0));
    EXPECT_EQ(numbers, "12345");

    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 111);
    EXPECT_EQ(valueOf(6), 600);
    EXPECT_EQ(valueOf(5), -1);
    EXPECT_EQ(records(), 5);
    EXPECT_EQ(reader.txn(END_SNAPSHOT), 39) << "an end without a begin";
}

// A walk reads ahead of where it stands. Another client's commit between two of its steps is
// seen by the steps after it, unless the run holds a snapshot; with records or key-only alike.
TEST_F(ReadSnapshot, AWalkSeesAnotherClientsCommitBetweenItsStepsUnlessItHoldsASnapshot) {
    struct Case {
        bool held, keyOnly;
        const char* numbers;
    };
    for (const Case& c : {Case{false, false, "12346"}, Case{false, true, "12346"}, Case{true, false, "12345"},
                          Case{true, true, "12345"}}) {
        SCOPED_TRACE(std::string(c.held ? "held" : "plain") + (c.keyOnly ? ", key-only" : ", records"));
        if (c.held) {
            ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
        }
        std::string k, rec, numbers;
        auto step = [&](uint16_t op) {
            return c.keyOnly ? reader.getKeyOnly(op, 0, k) : reader.get(op, 0, k, rec);
        };
        int16_t st = step(GET_FIRST);
        for (int n = 0; st == 0; ++n, st = step(GET_NEXT)) {
            numbers += char('0' + readLe32(k, 0));
            if (n == 1) otherClientWrites();  // the walk has read the records after 2 ahead
        }
        EXPECT_EQ(st, 9);
        EXPECT_EQ(numbers, c.numbers);
        if (c.held) {
            ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
        }
        // Back as it was: record 5 again, 6 gone.
        k = padKey(le32(6));
        ASSERT_EQ(writer.get(GET_EQUAL, 0, k, rec), 0);
        ASSERT_EQ(writer.remove(), 0);
        std::string five = snapshotRow(5, 500);
        ASSERT_EQ(writer.insert(five), 0);
    }
}

TEST_F(ReadSnapshot, SnapshotsNestAndTheOuterEndReleasesThem) {
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 100);
    otherClientWrites();
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 100) << "the outer snapshot still holds";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 111);
}

TEST_F(ReadSnapshot, AWriteOfTheRunEndsTheSnapshotAndTheReadsAfterItSeeTheStore) {
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(2), 200);
    otherClientWrites();
    std::string k = padKey(le32(2)), rec;
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, rec), 0);
    ASSERT_EQ(reader.update(snapshotRow(2, 222)), 0) << "the record read in the snapshot is still the store's";
    EXPECT_EQ(valueOf(2), 222);
    EXPECT_EQ(valueOf(1), 111) << "after its own write the run reads the store as it is";
    // A transaction inside the snapshot commits as any other.
    ASSERT_EQ(reader.begin(), 0);
    std::string r = snapshotRow(7, 700);
    ASSERT_EQ(reader.insert(r), 0);
    ASSERT_EQ(reader.end(), 0);
    EXPECT_EQ(valueOf(7), 700);
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(records(), 6);
}

TEST_F(ReadSnapshot, AChangeOfARecordReadInTheSnapshotIsAConflict) {
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    std::string k = padKey(le32(1)), rec;
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, rec), 0);
    otherClientWrites();
    EXPECT_EQ(reader.update(snapshotRow(1, 199)), 80) << "the other client's change is not written over";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 111);
}

using vxtest::mapsFile;

// The other client adds records aFrom to aTo, one commit each: enough log that it is written
// back into the store file, where a snapshot reads it through the map.
void addOneByOne(File& aWriter, int32_t aFrom, int32_t aTo) {
    for (int32_t n = aFrom; n <= aTo; ++n) {
        std::string r = snapshotRow(n, 100 * n);
        ASSERT_EQ(aWriter.insert(r), 0);
    }
}

TEST_F(ReadSnapshot, TheStoreIsMappedWhileTheOuterSnapshotHoldsOnly) {
    addOneByOne(writer, 6, 600);
    ASSERT_EQ(vxbtrieve_settle(), 0);
    const std::string store = dir.file("vexador.sqlite");
    EXPECT_EQ(valueOf(1), 100);
    EXPECT_FALSE(mapsFile(store)) << "reads outside a snapshot";
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 100);
    EXPECT_TRUE(mapsFile(store));
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(2), 200);
    EXPECT_TRUE(mapsFile(store)) << "an inner end";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    EXPECT_FALSE(mapsFile(store)) << "the map went with the snapshot";
    EXPECT_EQ(valueOf(3), 300);
    EXPECT_FALSE(mapsFile(store));
}

// The other client's commits, written into the store file once the snapshot ends, take it far
// past the size it had when it was mapped.
TEST_F(ReadSnapshot, AStoreThatGrewAfterASnapshotIsReadWholeInTheNext) {
    addOneByOne(writer, 6, 300);
    ASSERT_EQ(vxbtrieve_settle(), 0);
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(records(), 300);
    addOneByOne(writer, 301, 3000);
    EXPECT_EQ(valueOf(3000), -1);
    EXPECT_EQ(valueOf(300), 30000);
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    ASSERT_EQ(vxbtrieve_settle(), 0);
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    std::string k, rec;
    int32_t n = 0;
    for (int16_t st = reader.get(GET_FIRST, 0, k, rec); st == 0; st = reader.get(GET_NEXT, 0, k, rec)) {
        ++n;
        ASSERT_EQ(readLe32(rec, 0), n);
        ASSERT_EQ(readLe32(rec, 4), 100 * n);
    }
    EXPECT_EQ(n, 3000);
    EXPECT_EQ(mapsFile(dir.file("vexador.sqlite")), !onServer()) << "a server store has no file here";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
}

}  // namespace

// A run that reads each page once holds a pass: its snapshots read without the map (whose
// pages would stay with the program until the snapshot ends), and read the same books.
TEST_F(ReadSnapshot, ASnapshotInsideAOnePassReadsWithoutTheMap) {
    constexpr uint16_t BEGIN_PASS = 73, END_PASS = 74;
    addOneByOne(writer, 6, 600);
    ASSERT_EQ(vxbtrieve_settle(), 0);
    const std::string store = dir.file("vexador.sqlite");
    EXPECT_EQ(reader.txn(END_PASS), 39) << "no pass was begun";
    ASSERT_EQ(reader.txn(BEGIN_PASS), 0);
    ASSERT_EQ(reader.txn(BEGIN_PASS), 0);
    ASSERT_EQ(reader.txn(END_PASS), 0);
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(1), 100);
    EXPECT_EQ(valueOf(600), 60000);
    EXPECT_EQ(records(), 600);
    EXPECT_FALSE(mapsFile(store)) << "an inner end left the pass open";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
    ASSERT_EQ(reader.txn(END_PASS), 0);
    ASSERT_EQ(reader.txn(BEGIN_SNAPSHOT), 0);
    EXPECT_EQ(valueOf(2), 200);
    EXPECT_EQ(mapsFile(store), !onServer()) << "after the pass, a snapshot maps the store again";
    ASSERT_EQ(reader.txn(END_SNAPSHOT), 0);
}
