// A file's change stamp: equal between two reads of one client only when no commit of anyone
// and no write of that client changed the file between them; read in the client's
// transaction and held snapshot as its other reads are.
#include "BtrTestKit.h"
#include "StorePeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace btrtest;

namespace {

// Checks operation 72, which fills 24 bytes with a stamp of an open file's state. The fixture
// gives two clients a handle on one file of three records, and client 2 a second handle on a
// neighbouring file. The tests take a stamp, cause a read, write, commit, abort or snapshot, and
// compare the next stamp with the earlier one as a whole string, without interpreting its bytes.
// Where another program is needed, a Peer is steered by text commands.
constexpr uint16_t kStampOp = 72;
constexpr uint16_t kHoldSnapshot = 70, kEndSnapshot = 71;

// Replaces as many bytes as it writes, so the row stays 32 bytes long while the code fits 8 bytes
// and the text 24. "elsewhere", for example, fills offsets 8 to 16 and zeros follow.
std::string stampRow(const std::string& code, const std::string& text) {
    std::string r(32, '\0');
    r.replace(0, code.size(), code);
    r.replace(8, text.size(), text);
    return r;
}

// The folder is declared first because both paths are built from it, and it is destroyed last,
// after the handles. The writer and the other file's handle share client 2, so a transaction begun
// on one takes in the writes of the other.
class ChangeStamp : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.file("vexaSTMP.DB");
    std::string otherPath = dir.file("vexaSTMO.DB");
    File reader{1};
    File writer{2};  // another user of the same books
    File otherFile{2};

    void SetUp() override {
        // Position 1 counts from 1, so the key is bytes 0 to 7, where stampRow puts the code. DUP
        // is not set, so the tests insert codes that are not in the file yet.
        const std::string spec = createBuffer(32, {{{1, 8, MOD}}});
        ASSERT_EQ(reader.create(path, spec), 0);
        ASSERT_EQ(reader.create(otherPath, spec), 0);
        ASSERT_EQ(reader.open(path), 0);
        ASSERT_EQ(writer.open(path), 0);
        ASSERT_EQ(otherFile.open(otherPath), 0);
        for (const char* code : {"A", "B", "C"}) {
            std::string r = stampRow(code, "first");
            ASSERT_EQ(reader.insert(r), 0);
        }
    }

    // The length goes in as the room offered and comes back as the bytes filled, hence the second
    // check. The checks are EXPECT because an ASSERT cannot stand in a function that returns a
    // value.
    static std::string stampOf(File& f) {
        std::string out(24, '\0');
        uint32_t len = 24;
        std::string key(255, '\0');
        EXPECT_EQ(f.call(kStampOp, out.data(), len, key.data(), 0), 0);
        EXPECT_EQ(len, 24u);
        return out;
    }
    std::string stamp() { return stampOf(reader); }

    // The get comes first because the update acts on the handle's current record. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void writeAs(File& f, const std::string& code, const std::string& text) {
        std::string k = padKey(code), rec;
        ASSERT_EQ(f.get(GET_EQUAL, 0, k, rec), 0);
        ASSERT_EQ(f.update(stampRow(code, text)), 0);
    }
};

TEST_F(ChangeStamp, EveryCommitThatWritesTheFileMovesItAndNothingElseDoes) {
    const std::string start = stamp();
    EXPECT_EQ(stamp(), start);
    std::string k = padKey("A"), rec;
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, rec), 0);
    EXPECT_EQ(stamp(), start) << "a read";
    std::string other = stampRow("Z", "elsewhere");
    ASSERT_EQ(otherFile.insert(other), 0);
    EXPECT_EQ(stamp(), start) << "another file's commit";
    ASSERT_EQ(writer.begin(), 0);
    writeAs(writer, "A", "undone");
    ASSERT_EQ(writer.abort(), 0);
    EXPECT_EQ(stamp(), start) << "an aborted transaction";

    struct Write {
        const char* What;
        std::function<void()> Run;
    };
    // The writes run in this order on one file without a reset: the delete needs the D that the
    // insert before it added.
    const std::vector<Write> writes = {
        {"an update outside a transaction", [&] { writeAs(writer, "B", "second"); }},
        {"an insert outside a transaction", [&] {
             std::string r = stampRow("D", "new");
             ASSERT_EQ(writer.insert(r), 0);
         }},
        {"a delete outside a transaction", [&] {
             std::string key = padKey("D"), row;
             ASSERT_EQ(writer.get(GET_EQUAL, 0, key, row), 0);
             ASSERT_EQ(writer.remove(), 0);
         }},
        {"a committed transaction", [&] {
             ASSERT_EQ(writer.begin(), 0);
             writeAs(writer, "C", "third");
             ASSERT_EQ(writer.end(), 0);
         }},
        {"a write with another file's in one transaction", [&] {
             ASSERT_EQ(writer.begin(), 0);
             std::string z = stampRow("Y", "there");
             // Goes through the other handle of client 2, so it belongs to the transaction begun
             // on the writer.
             ASSERT_EQ(otherFile.insert(z), 0);
             writeAs(writer, "A", "fourth");
             ASSERT_EQ(writer.end(), 0);
         }},
        {"the reader's own update", [&] { writeAs(reader, "B", "fifth"); }},
        {"the reader's own write through another position", [&] {
             // Has the reader's client number but its own position block. It is gone again before
             // the next stamp is read.
             File second{1};
             ASSERT_EQ(second.open(path), 0);
             writeAs(second, "C", "sixth");
         }},
    };
    // Comparing with the stamp just before would miss a return to an older one. Deleting D, for
    // example, leaves the same records as before its insert, yet the stamp must be new.
    std::set<std::string> seen{start};
    for (const Write& w : writes) {
        SCOPED_TRACE(w.What);
        const std::string before = stamp();
        w.Run();
        const std::string after = stamp();
        EXPECT_NE(after, before);
        EXPECT_TRUE(seen.insert(after).second) << "a stamp given before";
        EXPECT_EQ(stamp(), after);
    }
}

// Commits within one millisecond are told apart: the stamp is no clock reading alone.
TEST_F(ChangeStamp, CommitsInQuickSuccessionEachGiveANewStamp) {
    std::set<std::string> seen{stamp()};
    for (int i = 0; i < 200; ++i) {
        // The text differs on each round, so no update writes back what the record already holds.
        writeAs(writer, "A", "n" + std::to_string(i));
        ASSERT_TRUE(seen.insert(stamp()).second) << "after commit " << i;
    }
}

TEST_F(ChangeStamp, InsideTheReadersTransactionItsOwnWritesMoveItAtOnce) {
    const std::string outside = stamp();
    ASSERT_EQ(reader.begin(), 0);
    EXPECT_EQ(stamp(), outside) << "a begin alone";
    std::string other = stampRow("Z", "elsewhere");
    // Opened as client 1, so its insert falls inside the reader's open transaction although it
    // uses another handle.
    File ownOther{1};
    ASSERT_EQ(ownOther.open(otherPath), 0);
    ASSERT_EQ(ownOther.insert(other), 0);
    EXPECT_EQ(stamp(), outside) << "its write of another file";
    writeAs(reader, "A", "mine");
    const std::string written = stamp();
    EXPECT_NE(written, outside) << "its write, not committed yet";
    ASSERT_EQ(reader.end(), 0);
    // Compared with the stamp from before the transaction, not with the one read inside it:
    // whether the commit moves the stamp once more is left open.
    EXPECT_NE(stamp(), outside);
}

TEST_F(ChangeStamp, AHeldSnapshotReadsItAsItReadsTheRecords) {
    ASSERT_EQ(reader.txn(kHoldSnapshot), 0);
    const std::string held = stamp();
    writeAs(writer, "A", "meanwhile");
    EXPECT_EQ(stamp(), held) << "a commit after the snapshot began";
    std::string k = padKey("A"), rec;
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, rec), 0);
    // The record still reads as it was before the writer's commit, so the stamp and the records
    // show the same moment.
    EXPECT_EQ(rec, stampRow("A", "first"));
    ASSERT_EQ(reader.txn(kEndSnapshot), 0);
    EXPECT_NE(stamp(), held);
}

TEST_F(ChangeStamp, AnotherProgramsCommitMovesIt) {
    const std::string start = stamp();
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    ASSERT_EQ(peer.cmd("begin"), 0);
    ASSERT_EQ(peer.cmd("insert PEER1 theirs"), 0);
    EXPECT_EQ(stamp(), start) << "not committed yet";
    ASSERT_EQ(peer.cmd("end"), 0);
    const std::string after = stamp();
    EXPECT_NE(after, start);
    ASSERT_EQ(peer.cmd("get PEER1"), 0);
    // Runs outside begin and end, so it must move the stamp by itself. The get before it chooses
    // the record.
    ASSERT_EQ(peer.cmd("update changed"), 0);
    EXPECT_NE(stamp(), after);
}

TEST_F(ChangeStamp, AskedWithoutRoomOrAnOpenFileItAnswersAsOtherCallsDo) {
    std::string out(23, '\0');
    uint32_t len = 23;
    std::string key(255, '\0');
    // One byte short of the 24 a stamp takes.
    EXPECT_EQ(reader.call(kStampOp, out.data(), len, key.data(), 0), 22);
    File closed{1};
    // Room is restored so that the handle's not being open is the one reason left for a refusal.
    len = 24;
    out.assign(24, '\0');
    EXPECT_EQ(closed.call(kStampOp, out.data(), len, key.data(), 0), 3);
}

}  // namespace
