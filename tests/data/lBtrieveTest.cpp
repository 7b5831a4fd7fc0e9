/*
 * Exercises the TBtrieve wrapper against real data files in a temporary company folder: opening,
 * keyed and physical reads, writes, owner names, transactions, change stamps and variable-length
 * records. A test fills the wrapper's Data() and Key() buffers, calls an operation and then looks
 * at the return value, Status() and the same buffers. An engine refusal arrives as an
 * EBtrieveException, which raisedStatus turns into a number to compare. Data() exists only while a
 * file is open, so the helpers that write to it need an open wrapper. Wrappers made on one thread
 * count as one client and share its transaction.
 */
#include "data/lBtrieve.h"

#include "data/BtrieveTestFiles.h"
#include "data/ChangeStamp.h"
#include "data/lBtrAPI.h"
#include "data/lBtrErr.h"
#include "support/BtrieveFault.h"
#include "support/TempInstall.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <thread>
#include <unistd.h>

using vxtest::codeOf;
using vxtest::nameOf;
using vxtest::TestRecord;

namespace {

// Runs f and returns the status of the EBtrieveException it raised, or -9999 without one.
int32_t raisedStatus(const std::function<void()>& f)
{
    // Only EBtrieveException is turned into a number; another exception passes through and fails
    // the test. The value -9999 keeps "nothing raised" apart from a real status, 0 included.
    try {
        f();
    } catch (const EBtrieveException& e) {
        return e.ErrorCode();
    }
    return -9999;
}

// Starts each test with an empty, open file of fixed-length records with two keys: key number 1 is
// the code, 2 the name. Tests that need records call insertSample, whose three orders all differ,
// so a read that follows the wrong order finds the wrong record.
class TBtrieveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = vxtest::createDataFile(install.company(), "vexaTEST.DB", vxtest::testFileSpec());
        file.SetName(path);
        file.Open();
    }

    // Takes the wrapper as a parameter so that a test can write through a second wrapper or to
    // another file. The record replaces whatever Data() held, even when the engine then refuses
    // the insert.
    void insert(TBtrieve& f, const char* code, const char* name)
    {
        const TestRecord r = vxtest::testRecord(code, name);
        std::memcpy(f.Data(), &r, sizeof r);
        f.InsertRecord();
    }
    void insertSample()  // key order C1 C2 C3; name order C3 C2 C1; physical order C2 C1 C3
    {
        insert(file, "C2", "Beta");
        insert(file, "C1", "Gamma");
        insert(file, "C3", "Alpha");
    }
    void setKey(const char* value)
    {
        // The whole buffer is cleared first, since a shorter value would otherwise keep the tail
        // of the longer one before it: "C2" written over "C25" would still read "C25".
        std::memset(file.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(file.Key(), value, std::strlen(value));
    }
    // fillData and dataIsAll work as a pair: the buffer is marked before a read, and an unbroken
    // mark afterwards proves that the read left it alone.
    void fillData(uint8_t byte) { std::memset(file.Data(), byte, file.RecSize()); }
    bool dataIsAll(uint8_t byte)
    {
        const auto* p = static_cast<const uint8_t*>(file.Data());
        return std::all_of(p, p + file.RecSize(), [byte](uint8_t b) { return b == byte; });
    }

    // Declared before the wrapper so that it is destroyed after it; the folder must outlive the
    // file opened in it.
    vxtest::TempInstall install;
    QByteArray path;
    TBtrieve file;
};

}  // namespace

TEST(TBtrieve, ConstructionDefaultsAndClientIdentifiers)
{
    // The identifier keeps only the low 16 bits of the thread number: thread 70000 would appear as
    // 70000 - 65536 = 4464.
    const uint16_t thread = static_cast<uint16_t>(gettid() & 0xFFFF);
    TBtrieve plain;
    EXPECT_FALSE(plain.Active());
    EXPECT_EQ(plain.Data(), nullptr);
    EXPECT_EQ(plain.KeyLen(), 255);
    EXPECT_TRUE(plain.UseClientID());
    EXPECT_TRUE(plain.IgnoreException());
    EXPECT_FALSE(plain.UseChunkOperation());
    EXPECT_EQ(plain.Status(), 0);
    EXPECT_EQ(plain.OpenMode(), 0);
    EXPECT_EQ(plain.LockType(), 0);
    const uint8_t zeros[12]{};
    EXPECT_EQ(std::memcmp(plain.ClientID().networkAndNode, zeros, 12), 0);
    EXPECT_EQ(std::memcmp(plain.ClientID().applicationID, "VX", 2), 0);
    EXPECT_EQ(plain.ClientID().threadID, thread);

    // A number given by the caller fills the last four of the 16 identifier bytes, lowest byte
    // first, so 0x11223344 is stored as 44 33 22 11 after twelve zeros.
    TBtrieve byNumber(TBtrieve::CreateClientID{0x11223344});
    const auto* raw = reinterpret_cast<const uint8_t*>(&byNumber.ClientID());
    EXPECT_EQ(std::memcmp(raw, zeros, 12), 0);
    EXPECT_EQ(raw[12], 0x44);
    EXPECT_EQ(raw[13], 0x33);
    EXPECT_EQ(raw[14], 0x22);
    EXPECT_EQ(raw[15], 0x11);
    EXPECT_TRUE(byNumber.UseClientID());

    uint8_t pid[16];
    for (int i = 0; i < 16; ++i)
        pid[i] = static_cast<uint8_t>(0xA0 + i);
    // Here the caller supplies all 16 bytes, and they must be taken over unchanged, with no thread
    // number or "VX" written into them.
    TBtrieve byPid(TBtrieve::CreateByPID{pid});
    EXPECT_EQ(std::memcmp(&byPid.ClientID(), pid, 16), 0);
}

TEST(TBtrieve, ClosedObjectRefusesWithStatus3)
{
    QBuffer stream;
    TBtrieveAlternateFileStat stat;
    const struct {
        const char* name;
        std::function<void(TBtrieve&)> call;
    } cases[] = {
        {"GetDirect", [](TBtrieve& f) { f.GetDirect(1); }},
        {"FirstRecord", [](TBtrieve& f) { f.FirstRecord(); }},
        {"FindEqualRecord", [](TBtrieve& f) { f.FindEqualRecord(); }},
        {"StepNextRecord", [](TBtrieve& f) { f.StepNextRecord(); }},
        {"InsertRecord", [&](TBtrieve& f) { f.InsertRecord(&stream); }},
        {"UpdateRecord", [](TBtrieve& f) { f.UpdateRecord(); }},
        {"DeleteRecord", [](TBtrieve& f) { f.DeleteRecord(); }},
        {"Position", [](TBtrieve& f) { f.Position(); }},
        {"RecordCount", [](TBtrieve& f) { f.RecordCount(); }},
        {"GetFileStatus", [&](TBtrieve& f) { f.GetFileStatus(stat); }},
        {"SetOwner", [](TBtrieve& f) { f.SetOwner(0); }},
        {"ClearOwner", [](TBtrieve& f) { f.ClearOwner(); }},
        {"Unlock", [](TBtrieve& f) { f.Unlock(); }},
        {"UnlockAll", [](TBtrieve& f) { f.UnlockAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new wrapper for each call, so the 3 found in Status() cannot be left over from the
        // case before. The streams and buffers passed in are not prepared, as the refusal has to
        // come without them.
        TBtrieve f;
        f.SetName("/nowhere/vexaCUST.DB");
        EXPECT_EQ(raisedStatus([&] { c.call(f); }), 3);
        EXPECT_EQ(f.Status(), 3);
    }
}

TEST(TBtrieve, PathTooLongForTheKeyBufferIsRefused)
{
    TBtrieve f;
    // One slash and 254 letters make 255 bytes, which is already too long. Open and CreateTable
    // must both refuse it with 11, not cut it to a different path.
    f.SetName(QByteArray("/") + QByteArray(254, 'a'));
    EXPECT_EQ(raisedStatus([&] { f.Open(); }), 11);
    EXPECT_FALSE(f.Active());
    const QByteArray spec = vxtest::testFileSpec();
    EXPECT_EQ(raisedStatus([&] { f.CreateTable(spec.constData(), spec.size()); }), 11);
}

TEST_F(TBtrieveFile, OpenLoadsTheStatisticsAndCloseFreesTheBuffer)
{
    EXPECT_TRUE(file.Active());
    EXPECT_EQ(file.RecSize(), sizeof(TestRecord));
    EXPECT_EQ(file.KeyCount(), 2);
    EXPECT_FALSE(file.VarRec());
    EXPECT_GT(file.FileVersion(), 0);
    EXPECT_EQ(file.RecordCount(), 0);
    ASSERT_NE(file.Data(), nullptr);
    EXPECT_TRUE(dataIsAll(0));

    insertSample();
    EXPECT_EQ(file.RecordCount(), 3);
    TBtrieveAlternateFileStat stat;
    file.GetFileStatus(stat);
    // Key positions count from 1: the code takes bytes 1 to 10 of the record, so the name begins
    // at 11 and runs for 30 bytes.
    EXPECT_EQ(stat.Keys[1].KeyPosition, 11);
    EXPECT_EQ(stat.Keys[1].KeyLength, 30);

    file.Close();
    EXPECT_FALSE(file.Active());
    EXPECT_EQ(file.Data(), nullptr);
    file.SetActive(true);
    EXPECT_TRUE(file.Active());
    file.SetActive(true);  // unchanged: nothing happens
    EXPECT_TRUE(file.Active());
    file.SetActive(false);
    EXPECT_FALSE(file.Active());
}

TEST_F(TBtrieveFile, OpenOfAMissingFileRaises12WithThePath)
{
    TBtrieve missing;
    missing.SetName(QFile::encodeName(install.company()) + "/vexaNONE.DB");
    try {
        missing.Open();
        ADD_FAILURE() << "opened a missing file";
    } catch (const EBtrieveException& e) {
        EXPECT_EQ(e.ErrorCode(), 12);
        // The two blanks before "(#12)" are the status text's own and the one added by the format.
        EXPECT_EQ(e.technical(), QStringLiteral("BTR_FAILAS_NERASTAS  (#12) -> \"") + install.company() +
                                   QStringLiteral("/vexaNONE.DB\"."));
    }
    EXPECT_FALSE(missing.Active());
}

TEST_F(TBtrieveFile, AFailedStatisticsCallLeavesTheFileClosed)
{
    // SetUp has already opened the file, so it is closed first to make Open go through both of its
    // reads again under the fault.
    file.Close();
    // The engine's test hook: fail the second store read from now (the open's catalogue
    // read is the first, the statistics' the second).
    {
        // The inner block ends the fault object's life before the later Open, which has to
        // succeed.
        vxtest::BtrieveFault fault("read:2:ioerr");
        EXPECT_EQ(raisedStatus([&] { file.Open(); }), 2);
    }
    EXPECT_FALSE(file.Active());
    EXPECT_EQ(file.Status(), 2);
    EXPECT_EQ(file.Data(), nullptr);
    file.Open();  // the engine holds no half-open file for this position block
    EXPECT_TRUE(file.Active());
    EXPECT_EQ(file.RecSize(), sizeof(TestRecord));
}

TEST_F(TBtrieveFile, CreateTableRefusesAnOpenObjectAndAnExistingFile)
{
    const QByteArray spec = vxtest::testFileSpec();
    // The file exists in both calls, so the two answers show the order of the checks: an open
    // wrapper is refused with 85 first, and only a closed one gets as far as 59 for the existing
    // file.
    EXPECT_EQ(raisedStatus([&] { file.CreateTable(spec.constData(), spec.size()); }), 85);
    TBtrieve again;
    again.SetName(path);
    EXPECT_EQ(raisedStatus([&] { again.CreateTable(spec.constData(), spec.size()); }), 59);
}

TEST_F(TBtrieveFile, ReadsOnAnEmptyFileAnswerNotFoundAndLeaveData)
{
    // With IgnoreException at its default of true, finding nothing is an ordinary answer: the read
    // returns false, Status() goes back to 0 and the record buffer keeps its content. Callers must
    // therefore go by the return value, not by Data() or Status().
    const struct {
        const char* name;
        bool (TBtrieve::*read)(QIODevice*);
    } reads[] = {
        {"FirstRecord", &TBtrieve::FirstRecord},
        {"LastRecord", &TBtrieve::LastRecord},
        {"FindEqualRecord", &TBtrieve::FindEqualRecord},
        {"FindGreaterRecord", &TBtrieve::FindGreaterRecord},
        {"FindGreaterOrEqualRecord", &TBtrieve::FindGreaterOrEqualRecord},
        {"FindLessRecord", &TBtrieve::FindLessRecord},
        {"FindLessOrEqualRecord", &TBtrieve::FindLessOrEqualRecord},
        {"StepFirstRecord", &TBtrieve::StepFirstRecord},
        {"StepLastRecord", &TBtrieve::StepLastRecord},
    };
    setKey("C1");
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        fillData(0xAB);
        EXPECT_FALSE((file.*r.read)(nullptr));
        EXPECT_EQ(file.Status(), 0);
        EXPECT_TRUE(dataIsAll(0xAB));
    }
    // With the tolerance off, the same reads raise what the engine said: 9 for running off the
    // file, 4 for a key value that is not there.
    file.SetIgnoreException(false);
    EXPECT_EQ(raisedStatus([&] { file.FirstRecord(); }), 9);
    EXPECT_EQ(file.Status(), 9);
    EXPECT_EQ(raisedStatus([&] { file.FindEqualRecord(); }), 4);
}

TEST_F(TBtrieveFile, KeyedAndPhysicalReadsFollowTheirOrder)
{
    insertSample();
    // The rows form one sequence and cannot be reordered: a "next" or "previous" row starts from
    // the record that the row before it reached. The row "past the end" only moves to C3, so that
    // the following one has nothing left to read. Values such as "C15" and "C25" exist in no
    // record and fall between two codes.
    const struct {
        const char* name;
        int keyNumber;
        const char* key;  // nullptr: the key buffer as the previous read left it
        bool (TBtrieve::*read)(QIODevice*);
        const char* expected;  // nullptr: not found
    } steps[] = {
        {"first by code", 0, nullptr, &TBtrieve::FirstRecord, "C1"},
        {"next by code", 0, nullptr, &TBtrieve::NextRecord, "C2"},
        {"last by code", 0, nullptr, &TBtrieve::LastRecord, "C3"},
        {"previous by code", 0, nullptr, &TBtrieve::PrevRecord, "C2"},
        {"past the end", 0, "C3", &TBtrieve::FindEqualRecord, "C3"},
        {"next after the last", 0, nullptr, &TBtrieve::NextRecord, nullptr},
        {"equal", 0, "C2", &TBtrieve::FindEqualRecord, "C2"},
        {"equal, absent", 0, "C25", &TBtrieve::FindEqualRecord, nullptr},
        {"greater", 0, "C2", &TBtrieve::FindGreaterRecord, "C3"},
        {"greater or equal, present", 0, "C2", &TBtrieve::FindGreaterOrEqualRecord, "C2"},
        {"greater or equal, between", 0, "C15", &TBtrieve::FindGreaterOrEqualRecord, "C2"},
        {"less", 0, "C2", &TBtrieve::FindLessRecord, "C1"},
        {"less or equal, between", 0, "C25", &TBtrieve::FindLessOrEqualRecord, "C2"},
        {"less than the first", 0, "C1", &TBtrieve::FindLessRecord, nullptr},
        {"first by name", 1, nullptr, &TBtrieve::FirstRecord, "C3"},
        {"next by name", 1, nullptr, &TBtrieve::NextRecord, "C2"},
        {"step first: insertion order", 0, nullptr, &TBtrieve::StepFirstRecord, "C2"},
        {"step next", 0, nullptr, &TBtrieve::StepNextRecord, "C1"},
        {"step last", 0, nullptr, &TBtrieve::StepLastRecord, "C3"},
        {"step previous", 0, nullptr, &TBtrieve::StepPrevRecord, "C1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The table counts keys from 0, while TKeyNumber counts from 1, so 0 selects the code and
        // 1 the name.
        file.SetKeyNumber(TKeyNumber(uint8_t(s.keyNumber + 1)));
        if (s.key)
            setKey(s.key);
        fillData(0xCD);
        const bool found = (file.*s.read)(nullptr);
        EXPECT_EQ(file.Status(), 0);
        if (s.expected) {
            EXPECT_TRUE(found);
            // The record buffer was overwritten with 0xCD before the read, so a matching code must
            // have come from this read and not from an earlier row.
            EXPECT_EQ(codeOf(file.Data()), s.expected);
        } else {
            EXPECT_FALSE(found);
            EXPECT_TRUE(dataIsAll(0xCD));
        }
    }
    // A keyed read leaves the found record's key value in the key buffer.
    file.SetKeyNumber(TKeyNumber{1});
    ASSERT_TRUE(file.LastRecord());
    EXPECT_EQ(vxtest::keyText(file.Key(), 10), "C3");
}

TEST_F(TBtrieveFile, PositionReturnsToARecordAndADeletedOneRaises43)
{
    insertSample();
    setKey("C2");
    ASSERT_TRUE(file.FindEqualRecord());
    // The position belongs to the record read last, so it is taken straight after the find.
    // FirstRecord then moves away to C1, which gives SetPosition something to undo.
    const int32_t pos = file.Position();
    EXPECT_NE(pos, 0);
    ASSERT_TRUE(file.FirstRecord());
    // SetPosition also reads the record into Data() and makes it current, which is why the
    // DeleteRecord below removes C2.
    file.SetPosition(pos);
    EXPECT_EQ(codeOf(file.Data()), "C2");
    file.DeleteRecord();
    EXPECT_EQ(file.RecordCount(), 2);
    EXPECT_EQ(raisedStatus([&] { file.GetDirect(pos); }), 43);  // tolerated nowhere
}

TEST_F(TBtrieveFile, UpdateRewritesTheCurrentRecord)
{
    insertSample();
    setKey("C1");
    ASSERT_TRUE(file.FindEqualRecord());
    auto* r = static_cast<TestRecord*>(file.Data());
    // The whole field is cleared before the shorter name goes in; otherwise "Gamma" would become
    // "Aaama".
    std::memset(r->Name, 0, sizeof r->Name);
    std::memcpy(r->Name, "Aaa", 3);
    file.UpdateRecord();
    // Reading by name shows that the update moved the key entry too: "Aaa" now sorts before
    // "Alpha", so C1 comes first where C3 did.
    file.SetKeyNumber(TKeyNumber{2});
    ASSERT_TRUE(file.FirstRecord());
    EXPECT_EQ(codeOf(file.Data()), "C1");
    EXPECT_EQ(nameOf(file.Data()), "Aaa");
}

TEST_F(TBtrieveFile, AnEngineRefusalRaisesAndTheObjectStaysUsable)
{
    insertSample();
    insert(file, "C9", "Delta");
    // IgnoreException is still on here: it covers reads that find nothing, not a refused write.
    // The count stays at the four records inserted before.
    EXPECT_EQ(raisedStatus([&] { insert(file, "C1", "Again"); }), 5);  // duplicate unique key
    EXPECT_EQ(file.Status(), 5);
    EXPECT_EQ(file.RecordCount(), 4);
    EXPECT_TRUE(file.FirstRecord());
    EXPECT_EQ(codeOf(file.Data()), "C1");
}

TEST(TBtrieve, InsertHandsBackTheAssignedAutoincrementNumber)
{
    vxtest::TempInstall install;
    // The record is a 4-byte number at position 1 followed by four plain bytes, 8 in all. A zero
    // in the number asks the engine to assign the next one.
    TKeyDescription no = vxtest::keySegment(1, 4, 0x0108);  // null, typed
    no.ExtendedKey = 15;                                    // autoincrement
    const QByteArray spec = vxtest::createBuffer(8, 0, {no});
    TBtrieve f;
    f.SetName(vxtest::createDataFile(install.company(), "vexaAUTO.DB", spec));
    f.Open();
    for (int32_t expected = 1; expected <= 2; ++expected) {
        // Must be done for each insert, because the assigned number comes back in this same
        // buffer: without clearing it, the second insert would send 1 again instead of asking for
        // a new number.
        std::memset(f.Data(), 0, 8);
        std::memcpy(static_cast<char*>(f.Data()) + 4, "abcd", 4);
        f.InsertRecord();
        int32_t number = 0;
        std::memcpy(&number, f.Data(), 4);
        EXPECT_EQ(number, expected);
        EXPECT_EQ(std::memcmp(static_cast<char*>(f.Data()) + 4, "abcd", 4), 0);
    }
}

TEST_F(TBtrieveFile, RawCallTakesA1BasedKeyNumberAndRaisesOnAnyStatus)
{
    insertSample();
    TestRecord r{};
    TKeyBuff key{};
    const struct {
        uint8_t keyNum;
        const char* first;
    } cases[] = {{1, "C1"}, {2, "C3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyNum);
        uint32_t len = sizeof r;
        // Operation 12 is Get First, 13 Get Last and 6 Get Next. The caller passes its own record
        // and key buffers here, so the wrapper's Data() is not involved.
        EXPECT_EQ(file.BtrieveCallDirect(12, &r, len, key, TKeyNumber(c.keyNum)), 0);
        EXPECT_EQ(codeOf(&r), c.first);
    }
    uint32_t len = sizeof r;
    file.BtrieveCallDirect(13, &r, len, key, TKeyNumber{2});
    EXPECT_EQ(codeOf(&r), "C1");  // "Gamma", the last name
    // The length is passed by reference and may come back changed, so it is set again before each
    // call.
    len = sizeof r;
    // Get Next continues from the last name, reached by the call above, and so runs off the end.
    // The raw call raises 9 although IgnoreException is on; a keyed read would just return false.
    EXPECT_EQ(raisedStatus([&] { file.BtrieveCallDirect(6, &r, len, key, TKeyNumber{2}); }), 9);
}

TEST_F(TBtrieveFile, ChunkTransfersAreNotOffered)
{
    insertSample();
    file.SetUseChunkOperation(true);
    // With chunk operation switched on, reads and inserts alike are refused with 1. The count of 3
    // afterwards shows that the refused insert stored nothing.
    EXPECT_EQ(raisedStatus([&] { file.FirstRecord(); }), 1);
    EXPECT_EQ(raisedStatus([&] { insert(file, "C7", "Chunked"); }), 1);
    file.SetUseChunkOperation(false);
    EXPECT_EQ(file.RecordCount(), 3);
}

TEST_F(TBtrieveFile, LockBiasAppliesToOneCallOnly)
{
    insertSample();
    file.SetLockType(100);
    // raisedStatus is used only to swallow a possible exception. Whatever the answer, the bias
    // must be back at 0, or the plain read below would carry it as well.
    raisedStatus([&] { file.FirstRecord(); });  // the engine takes no locks; its answer does not matter here
    EXPECT_EQ(file.LockType(), 0);
    EXPECT_TRUE(file.FirstRecord());
    EXPECT_EQ(codeOf(file.Data()), "C1");
}

TEST_F(TBtrieveFile, OwnerNameIsCutOrPaddedToEightCharacters)
{
    // SetOwner shapes the name to eight characters, but Open sends it as given. The name that was
    // set is therefore refused with 51 when it had to be cut or padded: "ABC" is stored with five
    // blanks after it, and only that form opens the file.
    const struct {
        const char* owner;
        const char* opensWith;
        const char* refused;
    } cases[] = {
        {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGHIJ"},
        {"ABC", "ABC     ", "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        file.SetOwnerName(c.owner);
        file.SetOwner(0);
        file.Close();
        file.SetOwnerName(c.refused);
        EXPECT_EQ(raisedStatus([&] { file.Open(); }), 51);
        file.SetOwnerName(c.opensWith);
        file.Open();
        EXPECT_TRUE(file.Active());
        // The owner is removed while the file is still open under it; otherwise the next case
        // would begin with a file owned under this case's name.
        file.ClearOwner();
        file.Close();
        file.SetOwnerName("");
        file.Open();
    }
}

TEST_F(TBtrieveFile, VersionsAreCountedInFiveByteEntries)
{
    TVersionDescriptor client{};
    // The result is a number of entries, not of bytes: one 5-byte entry from the client, three (15
    // bytes) from the server.
    EXPECT_EQ(file.GetClientVersion(client), 1);
    EXPECT_GT(client.Version, 0);
    TFullVersion server{};
    EXPECT_EQ(file.GetServerVersion(server), 3);
}

TEST_F(TBtrieveFile, ResetClosesTheClientsFiles)
{
    // Reset has to bring the wrapper in line with the engine: it reports itself closed and gives
    // up its buffer, and can then be opened again as usual.
    file.Reset();
    EXPECT_FALSE(file.Active());
    EXPECT_EQ(file.Data(), nullptr);
    file.Open();
    EXPECT_EQ(file.RecordCount(), 0);
}

TEST_F(TBtrieveFile, WrappersOfOneThreadShareOneTransaction)
{
    TBtrieve other;
    other.SetName(path);
    other.Open();
    EXPECT_EQ(std::memcmp(&other.ClientID(), &file.ClientID(), sizeof(TBtrClientID)), 0);

    // The transaction belongs to the client, not to the wrapper that began it. T1, written through
    // the other wrapper, is undone when this one aborts, and below the roles are swapped: only T2
    // is kept, which makes the final count 1.
    file.BeginTransaction();
    insert(other, "T1", "Through the other wrapper");
    EXPECT_EQ(file.RecordCount(), 1);
    file.AbortTransaction();
    EXPECT_EQ(other.RecordCount(), 0);

    other.BeginTransaction();
    insert(file, "T2", "Kept");
    other.EndTransaction();
    EXPECT_EQ(other.RecordCount(), 1);
}

TEST_F(TBtrieveFile, WrappersOfAnotherThreadAreAnotherClient)
{
    std::unique_ptr<TBtrieve> foreign;
    // The identifier is fixed when the wrapper is constructed, so only the construction runs on
    // the other thread. join() makes sure the object exists before it is used here, where it still
    // acts as the other client.
    std::thread([&] { foreign = std::make_unique<TBtrieve>(); }).join();
    EXPECT_NE(std::memcmp(&foreign->ClientID(), &file.ClientID(), sizeof(TBtrClientID)), 0);
    foreign->SetName(path);
    foreign->Open();

    file.BeginTransaction();
    insert(file, "T1", "Not yet committed");
    // The other client sees neither the count nor the record of an insert that is not yet
    // committed, and its read is not blocked: it simply finds nothing.
    EXPECT_EQ(foreign->RecordCount(), 0);
    foreign->SetKeyNumber(TKeyNumber{1});
    EXPECT_FALSE(foreign->FirstRecord());
    file.AbortTransaction();
    EXPECT_EQ(file.RecordCount(), 0);
    foreign->Close();
}

// A reader may trust what it read of a file while the stamp stays: it must change with
// every write of the file by any wrapper of the client and with the transaction's end,
// and never hold outside a transaction, when other clients may write.
TEST_F(TBtrieveFile, ChangeStampMovesWithTheClientsWritesAndItsTransaction)
{
    // A second file with the same layout shows that the stamp is kept per file: a write to it must
    // leave the first file's stamp alone.
    const QByteArray otherPath = vxtest::createDataFile(install.company(), "vexaOTHER.DB", vxtest::testFileSpec());
    TBtrieve sameFile, otherFile;
    sameFile.SetName(path);
    otherFile.SetName(otherPath);
    sameFile.Open();
    otherFile.Open();
    insertSample();
    EXPECT_EQ(vx::changeStamp(file), 0u);  // outside a transaction

    file.BeginTransaction();
    // The stamps are kept in variables as the test goes on, since each one is compared with the
    // state after the next step. Both wrappers of the file must give the same value, as they
    // belong to one client.
    const uint64_t begun = vx::changeStamp(file);
    EXPECT_NE(begun, 0u);
    EXPECT_EQ(vx::changeStamp(sameFile), begun);
    setKey("C1");
    file.SetKeyNumber(TKeyNumber{1});
    EXPECT_TRUE(file.FindEqualRecord());
    EXPECT_TRUE(sameFile.StepFirstRecord());
    EXPECT_EQ(vx::changeStamp(file), begun) << "reads change nothing";

    insert(otherFile, "O1", "Another file");
    EXPECT_EQ(vx::changeStamp(file), begun) << "a write of another file";

    insert(sameFile, "C4", "Through another wrapper");
    const uint64_t inserted = vx::changeStamp(file);
    EXPECT_NE(inserted, begun);
    EXPECT_EQ(vx::changeStamp(sameFile), inserted);

    // Any status will do here; the check only requires that the insert raised something, as -9999
    // would mean that the duplicate was accepted.
    EXPECT_NE(raisedStatus([&] { insert(file, "C4", "A duplicate"); }), -9999);
    const uint64_t refused = vx::changeStamp(file);
    EXPECT_NE(refused, inserted) << "a refused write may have changed what the transaction holds";

    file.SetKeyNumber(TKeyNumber{1});
    setKey("C2");
    // The update and the delete both act on the record found here, C2.
    ASSERT_TRUE(file.FindEqualRecord());
    file.UpdateRecord();
    const uint64_t updated = vx::changeStamp(file);
    EXPECT_NE(updated, refused);
    file.DeleteRecord();
    EXPECT_NE(vx::changeStamp(file), updated);
    const uint64_t deleted = vx::changeStamp(file);

    file.AbortTransaction();
    EXPECT_EQ(vx::changeStamp(file), 0u);
    file.BeginTransaction();
    EXPECT_NE(vx::changeStamp(file), 0u);
    // Compared with the last and the first stamp of the aborted transaction: if the count started
    // over, a reader could take old data for current.
    EXPECT_NE(vx::changeStamp(file), deleted) << "a new transaction is not the old one";
    EXPECT_NE(vx::changeStamp(file), begun);
    file.EndTransaction();
    EXPECT_EQ(vx::changeStamp(file), 0u);
}

namespace {

// Starts each test with an open, empty file whose records have an 18-byte fixed part in Data() and
// a variable part that travels through a QIODevice.
class TBtrieveVarFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.SetName(vxtest::createDataFile(install.company(), "vexaVAR.DB", vxtest::varFileSpec()));
        file.Open();
    }
    // Fills the record and the key buffer with the same word, so one call prepares either an
    // insert or a find. It overwrites the fixed part of the record read before.
    void setFixed(const char* word)
    {
        std::memset(file.Data(), 0, file.RecSize());
        std::memcpy(file.Data(), word, std::strlen(word));
        std::memset(file.Key(), 0, sizeof(TKeyBuff));
        std::memcpy(file.Key(), word, std::strlen(word));
    }
    static QByteArray body(int size)
    {
        QByteArray b(size, '\0');
        // Each byte is 7 more than the one before, cut to 8 bits: 1, 8, 15 and so on. The pattern
        // repeats only after 256 bytes, so a body shifted by a few bytes does not compare equal.
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<char>(i * 7 + 1);
        return b;
    }
    // Finds the record by its word and returns the variable part alone. It changes Data(), Key()
    // and the current record, so an update after it needs a find of its own.
    QByteArray readBody(const char* word)
    {
        setFixed(word);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(file.FindEqualRecord(&out));
        return out.data();
    }

    vxtest::TempInstall install;
    TBtrieve file;
};

}  // namespace

TEST_F(TBtrieveVarFile, VariablePartTravelsThroughTheStream)
{
    EXPECT_TRUE(file.VarRec());
    EXPECT_EQ(file.RecSize(), 18);
    QByteArray data = body(100);
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    // Of the 100 bytes, 90 are stored, and the body read back must equal data.mid(10).
    in.seek(10);  // only the bytes from the stream's position on are written
    setFixed("COMPANY");
    file.InsertRecord(&in);
    EXPECT_EQ(readBody("COMPANY"), data.mid(10));

    QByteArray shorter = body(5);
    QBuffer in2(&shorter);
    in2.open(QIODevice::ReadOnly);
    setFixed("COMPANY");
    // UpdateRecord rewrites the current record, so the record is found first. The 5-byte stream
    // then replaces the 90 stored bytes completely, with no old tail behind it.
    ASSERT_TRUE(file.FindEqualRecord());
    file.UpdateRecord(&in2);
    EXPECT_EQ(readBody("COMPANY"), shorter);

    // Without a stream only the fixed part arrives.
    setFixed("COMPANY");
    // setFixed has just put the word into Data() as well; clearing it leaves the file as the only
    // place it can come from. The key buffer keeps the word for the find.
    std::memset(file.Data(), 0, 18);
    ASSERT_TRUE(file.FindEqualRecord());
    EXPECT_EQ(vxtest::keyText(file.Data(), 16), "COMPANY");
}

TEST_F(TBtrieveVarFile, RecordPlusStreamLimitedTo12287Bytes)
{
    // The limit covers the fixed and variable parts together: 12287 - 18 = 12269 bytes of stream
    // still fit, and 12270 are refused with 22.
    const int room = static_cast<int>(TBtrieve::MaxBufferSize) - 18;
    QByteArray fits = body(room);
    QBuffer in(&fits);
    in.open(QIODevice::ReadOnly);
    setFixed("FITS");
    file.InsertRecord(&in);
    EXPECT_EQ(readBody("FITS"), fits);

    QByteArray tooLong = body(room + 1);
    QBuffer in2(&tooLong);
    in2.open(QIODevice::ReadOnly);
    setFixed("TOOLONG");
    EXPECT_EQ(raisedStatus([&] { file.InsertRecord(&in2); }), 22);
    EXPECT_EQ(file.Status(), 22);
    // The refusal comes before the stream is consumed, so the caller still has it at its starting
    // position. Nothing is cut to fit either: the count stays at 1 and the word is not found.
    EXPECT_EQ(in2.pos(), 0);
    EXPECT_EQ(file.RecordCount(), 1);
    setFixed("TOOLONG");
    EXPECT_FALSE(file.FindEqualRecord());
}
