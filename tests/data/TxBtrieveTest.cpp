/*
 * Drives TxBtrieve over a small file with two keys and checks how its cursor moves, what it
 * reports and when it raises. Every fixture test starts from the same four records, opened through
 * two wrappers: one under test and one that looks up positions or deletes on the side. The
 * operations share state that the tests watch closely: ldPosition says where the cursor is taken
 * to stand, IsamOK whether the last operation found something, and the key buffer carries a value
 * from one call to the next. Record operations also hand back the record and its position, while
 * key-only ones hand back just the key value.
 */
#include "data/TxBtrieve.h"

#include "data/BtrieveTestFiles.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using vxtest::codeOf;
using vxtest::TestRecord;

namespace {

class TxBtrieveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = vxtest::createDataFile(install.company(), "vexaTEST.DB", vxtest::testFileSpec());
        file.SetName(path);
        file.Open();
        // A second wrapper on the same path has a cursor of its own, so lookups and deletes
        // through it leave the tested cursor where it was.
        probe.SetName(path);
        probe.Open();
        // key 1 (code): C1 C2 C3 C4; key 2 (name): C3 Alpha, C2 Beta, C4 Beta, C1 Gamma
        insert("C2", "Beta");
        // The records go in out of order, so a walk in insertion order (C2, C1, C3, C4) would
        // match neither key's expected order.
        insert("C1", "Gamma");
        insert("C3", "Alpha");
        insert("C4", "Beta");
    }

    void insert(const char* code, const char* name)
    {
        // InsertRecord takes no record argument, so the record has to be in the wrapper's data
        // buffer before the call.
        const TestRecord r = vxtest::testRecord(code, name);
        std::memcpy(file.Data(), &r, sizeof r);
        file.InsertRecord();
    }
    // Through a second wrapper, so that the cursor under test does not move.
    int32_t positionOf(const char* code)
    {
        std::memset(probe.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(probe.Key(), code, std::strlen(code));
        probe.SetKeyNumber(TKeyNumber{1});
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros need a function returning
        // void. A failed lookup is reported and the function still returns a number.
        EXPECT_TRUE(probe.FindEqualRecord()) << code;
        return probe.Position();
    }
    void setKey(const char* value)
    {
        // Clearing first removes the tail of a longer earlier value: after "C15", copying "Z"
        // alone would leave "Z15".
        std::memset(key, 0, sizeof key);
        std::memcpy(key, value, std::strlen(value));
        // The wrapper's own key buffer gets the same value, so a result does not depend on which
        // of the two buffers an operation reads.
        std::memset(file.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(file.Key(), value, std::strlen(value));
    }
    std::string keyText() const { return vxtest::keyText(key, sizeof key); }
    // Another client (another program, as far as the engine knows) deletes a record.
    void deleteAsAnotherClient(const char* code)
    {
        TBtrieve other(TBtrieve::CreateClientID{0x0BADF00D});
        other.SetName(path);
        other.Open();
        std::memcpy(other.Key(), code, std::strlen(code));
        // On failure this returns before the delete, but only from this helper; the calling test
        // goes on.
        ASSERT_TRUE(other.FindEqualRecord());
        other.DeleteRecord();
    }

    // Declared first and so destroyed last: both wrappers are gone before the folder holding their
    // file is removed.
    vxtest::TempInstall install;
    QByteArray path;
    TxBtrieve file;
    TBtrieve probe;
    TKeyBuff key{};
    TestRecord rec{};
};

}  // namespace

TEST(TBtrErrorSet, ToleratesOnlyStatusesUpTo255TakenUnsigned)
{
    const TBtrErrorSet set{9, 255};
    // 265 and -247 both have 9 as their low byte, and -1 has 255. Comparing only the low byte
    // would wrongly tolerate all three, so the full value must be range-checked before the set is
    // consulted.
    const struct {
        int32_t status;
        bool tolerated;
    } cases[] = {{9, true}, {255, true}, {4, false}, {9 + 256, false}, {-247, false}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(set.Tolerates(c.status), c.tolerated);
    }
}

TEST_F(TxBtrieveFile, KeyNumberOutsideTheFileIsRefusedBeforeTheEngine)
{
    // The file has keys 1 and 2, so 0 and 3 are the nearest numbers outside and 255 is the largest
    // a uint8_t can hold.
    for (uint8_t k : {uint8_t(0), uint8_t(3), uint8_t(255)}) {
        SCOPED_TRACE(k);
        int32_t len = 0;
        try {
            file.BtrieveCallDirect(12, &rec, len, key, TKeyNumber(k), TBtrErrorSet{9});
            ADD_FAILURE() << "accepted";
        } catch (const vx::AssertionFailure& e) {
            EXPECT_EQ(e.message(), QStringLiteral("BTRIEVE CALL DIRECT -> INVALID KEY#=") + QString::number(k));
        }
        int32_t ref = 0;
        EXPECT_THROW(file.xNextRecord(TKeyNumber(k), key, ref, &rec), vx::AssertionFailure);
        EXPECT_THROW(file.FirstKey(TKeyNumber(k), key), vx::AssertionFailure);
    }
    TxBtrieve closed;  // no keys known: every key number is outside
    int32_t ref = 0;
    EXPECT_THROW(closed.FindRecord(TKeyNumber{1}, key, ref, &rec), vx::AssertionFailure);
}

TEST_F(TxBtrieveFile, CallDirectReturnsTheToleratedStatusAsItCame)
{
    TxBtrieve empty;
    empty.SetName(vxtest::createDataFile(install.company(), "vexaEMPT.DB", vxtest::testFileSpec()));
    empty.Open();
    // Set to true beforehand, so that the false found afterwards must come from the call.
    empty.IsamOK = true;
    int32_t len = sizeof rec;
    EXPECT_EQ(empty.BtrieveCallDirect(12, &rec, len, key, TKeyNumber{1}, TBtrErrorSet{9}), 9);
    // The tolerated 9 reaches the caller only as the return value; the wrapper's own status reads
    // 0.
    EXPECT_EQ(empty.Status(), 0);
    EXPECT_FALSE(empty.IsamOK);

    // With exceptions no longer ignored, the same call raises although 9 is in the tolerated set,
    // and Status() then keeps the 9.
    empty.SetIgnoreException(false);
    empty.IsamOK = true;
    EXPECT_THROW(empty.BtrieveCallDirect(12, &rec, len, key, TKeyNumber{1}, TBtrErrorSet{9}), EBtrieveException);
    EXPECT_EQ(empty.Status(), 9);
    EXPECT_TRUE(empty.IsamOK);  // a raised call leaves it as it was
}

TEST_F(TxBtrieveFile, NextRecordWalksTheKeyAndStopsAtLast)
{
    // Key 2 sorts by name, and the two "Beta" records follow each other in the order they were
    // inserted, C2 before C4.
    const struct {
        uint8_t keyNum;
        const char* order[4];
    } walks[] = {{1, {"C1", "C2", "C3", "C4"}}, {2, {"C3", "C2", "C4", "C1"}}};
    for (const auto& w : walks) {
        SCOPED_TRACE(w.keyNum);
        // Without this reset the second walk would begin at ldpLAST, where the first one ended,
        // and report the end at once.
        file.ldPosition = ldpNONE;
        for (const char* expected : w.order) {
            int32_t ref = 0;
            file.xNextRecord(TKeyNumber(w.keyNum), key, ref, &rec);
            ASSERT_TRUE(file.IsamOK);
            EXPECT_EQ(codeOf(&rec), expected);
            EXPECT_EQ(file.ldPosition, ldpMIDDLE);
            EXPECT_EQ(ref, positionOf(expected));
        }
        for (int again = 0; again < 2; ++again) {  // the end is asked for again, and stays the end
            // An arbitrary start value, which must survive: reaching the end does not write the
            // position.
            int32_t ref = 77;
            file.xNextRecord(TKeyNumber(w.keyNum), key, ref, &rec);
            EXPECT_FALSE(file.IsamOK);
            EXPECT_EQ(file.ldPosition, ldpLAST);
            EXPECT_EQ(ref, 77);
            EXPECT_EQ(file.Status(), 0);
        }
    }
}

TEST_F(TxBtrieveFile, PrevRecordStartsAtTheLastAndRunsOffToLdpLast)
{
    file.ldPosition = ldpNONE;
    int32_t ref = 0;
    const char* order[] = {"C4", "C3", "C2", "C1"};
    for (const char* expected : order) {
        file.xPrevRecord(TKeyNumber{1}, key, ref, &rec);
        ASSERT_TRUE(file.IsamOK);
        EXPECT_EQ(codeOf(&rec), expected);
    }
    file.xPrevRecord(TKeyNumber{1}, key, ref, &rec);
    EXPECT_FALSE(file.IsamOK);
    // Running off the start also gives ldpLAST, not ldpFIRST, so this value alone does not tell
    // which end was passed.
    EXPECT_EQ(file.ldPosition, ldpLAST);
}

TEST_F(TxBtrieveFile, FindRecordSetsThePositionOnlyWhenFound)
{
    int32_t ref = 0;
    setKey("C3");
    file.FindRecord(TKeyNumber{1}, key, ref, &rec);
    ASSERT_TRUE(file.IsamOK);
    EXPECT_EQ(codeOf(&rec), "C3");
    EXPECT_EQ(file.ldPosition, ldpMIDDLE);
    EXPECT_EQ(ref, positionOf("C3"));

    // A successful find sets ldpMIDDLE, so ldpFIRST still standing afterwards shows that the
    // failed one left it alone.
    file.ldPosition = ldpFIRST;
    const int32_t before = ref;
    // The fill pattern shows whether a failed find writes into the caller's record.
    std::memset(&rec, 0x5A, sizeof rec);
    // "C35" sorts between C3 and C4. An exact find must miss it, where a greater-or-equal search
    // would return C4.
    setKey("C35");
    file.FindRecord(TKeyNumber{1}, key, ref, &rec);
    EXPECT_FALSE(file.IsamOK);
    EXPECT_EQ(ref, before);
    EXPECT_EQ(file.ldPosition, ldpFIRST);
    EXPECT_EQ(static_cast<uint8_t>(rec.Name[0]), 0x5A);
}

TEST_F(TxBtrieveFile, SearchRecordUsesThePositionThenTheKey)
{
    const int32_t c2 = positionOf("C2");
    const int32_t c3 = positionOf("C3");
    // This lookup has to come last: it leaves probe standing on C4, which the first delete then
    // removes. The next lookup moves probe to C3 for the second delete.
    const int32_t c4 = positionOf("C4");
    // C3 and C4 go; C4 comes back at a new position.
    probe.DeleteRecord();
    positionOf("C3");
    probe.DeleteRecord();
    insert("C4", "Beta");
    const int32_t newC4 = positionOf("C4");

    // In the first row position and key disagree (C2 against "C4"), so the record returned shows
    // that the position wins. In the second C3 no longer exists, and the nearest key not below it
    // is C4, hence C4's new position.
    const struct {
        const char* name;
        int32_t ref;
        const char* key;
        const char* found;
        int32_t refAfter;
        ld_position_type cursorAfter;
    } cases[] = {
        {"a live position is read, cursor and position untouched", c2, "C4", "C2", c2, ldpFIRST},
        {"a deleted record's position (43) falls back to the key", c3, "C3", "C4", newC4, ldpMIDDLE},
        {"no position: greater or equal", 0, "C15", "C2", c2, ldpMIDDLE},
        {"a key beyond the last value gives the last record", 0, "Z", "C4", newC4, ldpMIDDLE},
    };
    // If both were equal, a stale position for C4 would pass as the new one.
    ASSERT_NE(c4, newC4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file.ldPosition = ldpFIRST;
        int32_t ref = c.ref;
        setKey(c.key);
        file.SearchRecord(TKeyNumber{1}, key, ref, &rec);
        ASSERT_TRUE(file.IsamOK);
        EXPECT_EQ(codeOf(&rec), c.found);
        EXPECT_EQ(ref, c.refAfter);
        EXPECT_EQ(file.ldPosition, c.cursorAfter);
    }
}

TEST_F(TxBtrieveFile, GetRecordReturnsToAPositionAndTheWalkGoesOnInKeyOrder)
{
    // The position comes from probe, so the tested cursor has not been on this record before
    // xGetRecord goes to it.
    int32_t ref = positionOf("C2");
    file.ldPosition = ldpNONE;
    file.xGetRecord(TKeyNumber{2}, key, ref, &rec);  // C2 "Beta": by name, C4 "Beta" follows
    ASSERT_TRUE(file.IsamOK);
    EXPECT_EQ(codeOf(&rec), "C2");
    EXPECT_EQ(file.ldPosition, ldpMIDDLE);
    file.xNextRecord(TKeyNumber{2}, key, ref, &rec);
    ASSERT_TRUE(file.IsamOK);
    // By code the next record would be C3; getting C4 shows that the cursor was placed on key 2's
    // order.
    EXPECT_EQ(codeOf(&rec), "C4");
    file.xNextRecord(TKeyNumber{2}, key, ref, &rec);
    EXPECT_EQ(codeOf(&rec), "C1");
}

// Past the last value SearchKey differs from SearchRecord: "D" finds nothing and ldPosition stays,
// where SearchRecord gives the last record.
TEST_F(TxBtrieveFile, KeyOnlyOperationsMoveAlongTheIndex)
{
    // The rows depend on their order. Where keyIn is nullptr the key and cursor carry over from
    // the row before: "next" goes from C1 to C2, "previous" from C4 to C3.
    const struct {
        const char* name;
        void (TxBtrieve::*op)(TKeyNumber, TKeyBuff&);
        ld_position_type start;
        const char* keyIn;
        const char* keyOut;  // nullptr: nothing found
        ld_position_type after;
    } steps[] = {
        {"first", &TxBtrieve::FirstKey, ldpMIDDLE, "", "C1", ldpFIRST},
        {"next", &TxBtrieve::NextKey, ldpFIRST, nullptr, "C2", ldpMIDDLE},
        {"last", &TxBtrieve::LastKey, ldpMIDDLE, "", "C4", ldpLAST},
        {"previous", &TxBtrieve::PrevKey, ldpLAST, nullptr, "C3", ldpMIDDLE},
        {"next from no position starts at the first", &TxBtrieve::NextKey, ldpNONE, "", "C1", ldpMIDDLE},
        {"previous from no position starts at the last", &TxBtrieve::PrevKey, ldpNONE, "", "C4", ldpMIDDLE},
        {"search", &TxBtrieve::SearchKey, ldpNONE, "C25", "C3", ldpMIDDLE},
        {"search beyond", &TxBtrieve::SearchKey, ldpFIRST, "D", nullptr, ldpFIRST},
        {"find", &TxBtrieve::FindKey, ldpNONE, "C2", "C2", ldpMIDDLE},
        {"find absent", &TxBtrieve::FindKey, ldpLAST, "C25", nullptr, ldpLAST},
        {"next after the last", &TxBtrieve::NextKey, ldpLAST, nullptr, nullptr, ldpLAST},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The row before ends in a failed find for "C25", so the cursor is first put on C4, the
        // real last entry.
        if (s.name == std::string("next after the last"))
            file.LastKey(TKeyNumber{1}, key);
        if (s.keyIn)
            setKey(s.keyIn);
        file.ldPosition = s.start;
        (file.*s.op)(TKeyNumber{1}, key);
        EXPECT_EQ(file.IsamOK, s.keyOut != nullptr);
        if (s.keyOut) {
            EXPECT_EQ(keyText(), s.keyOut);
        }
        EXPECT_EQ(file.ldPosition, s.after);
        EXPECT_EQ(file.Status(), 0);
    }
}

TEST_F(TxBtrieveFile, NextKeyRefindsALostKeyValueAndTriesOnce)
{
    // Another client deletes the entry the cursor stands on (C2 "Beta"); the get-next
    // reports a lost position, the value "Beta" is found again (C4) and the walk goes on.
    setKey("Alpha");
    // Finding "Alpha" and stepping once lands on the first "Beta" entry, C2, leaving C4 as the
    // other holder of that value.
    file.FindKey(TKeyNumber{2}, key);
    file.NextKey(TKeyNumber{2}, key);
    ASSERT_EQ(keyText(), "Beta");  // on C2
    deleteAsAnotherClient("C2");

    file.NextKey(TKeyNumber{2}, key);
    EXPECT_TRUE(file.IsamOK);
    // Finding "Beta" again only restores a place, on C4; the get-next is then repeated from there,
    // so the result is "Gamma" and not a second "Beta".
    EXPECT_EQ(keyText(), "Gamma");
    EXPECT_EQ(file.ldPosition, ldpMIDDLE);
}

TEST_F(TxBtrieveFile, NextKeyWhoseValueIsGoneRaisesTheRefindsStatus)
{
    setKey("C3");
    file.FindKey(TKeyNumber{1}, key);
    ASSERT_TRUE(file.IsamOK);
    deleteAsAnotherClient("C3");

    try {
        file.NextKey(TKeyNumber{1}, key);
        ADD_FAILURE() << "no exception";
    } catch (const EBtrieveException& e) {
        // "C3" was the only entry with its value, so the second lookup fails too, and its status 4
        // is the one raised.
        EXPECT_EQ(e.ErrorCode(), 4);
    }
}

TEST_F(TxBtrieveFile, WithoutIgnoreExceptionTheEndRaises)
{
    file.SetIgnoreException(false);
    file.ldPosition = ldpNONE;
    int32_t ref = 0;
    // Reads C4 and has to succeed. It stays outside the try, so an exception this early cannot
    // pass for the expected one.
    file.xPrevRecord(TKeyNumber{1}, key, ref, &rec);
    ASSERT_TRUE(file.IsamOK);
    try {
        for (int i = 0; i < 4; ++i)  // C3, C2, C1, then the start
            file.xPrevRecord(TKeyNumber{1}, key, ref, &rec);
        ADD_FAILURE() << "ran off the start without an exception";
    } catch (const EBtrieveException& e) {
        EXPECT_EQ(e.ErrorCode(), 9);
    }
}
