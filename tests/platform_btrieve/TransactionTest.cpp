// Transactions of a client identifier across files and folders, hand-over between
// threads, the operations that never lock, and fault loops: a store call made to
// fail leaves the data as before the operation, never half-written.
#include "BtrTestKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace btrtest;

namespace {

std::string txnRec(const std::string& code, const std::string& text = "") {
    std::string r(32, '\0');
    r.replace(0, code.size(), code);
    r.replace(8, text.size(), text);
    return r;
}

const std::string kTxnSpec = createBuffer(32, {{{1, 8, MOD}}, {{9, 4, DUP | MOD}}});

// Every record in key order: code -> text.
std::map<std::string, std::string> txnContents(File& f) {
    std::map<std::string, std::string> out;
    std::string k, r;
    for (int16_t st = f.get(GET_FIRST, 0, k, r); st == 0; st = f.get(GET_NEXT, 0, k, r))
        out[r.substr(0, r.find('\0'))] = r.substr(8, r.find('\0', 8) == std::string::npos ? 24 : r.find('\0', 8) - 8);
    return out;
}

int32_t count(File& f) {
    std::string st;
    EXPECT_EQ(f.stat(st), 0);
    return readLe32(st, 6);
}

class Transactions : public ::testing::Test {
protected:
    TempFolder company, shared;
    std::string custPath = company.file("vexaCUST.DB");
    std::string ratePath = shared.file("vexaRATE.DB");
    void SetUp() override {
        File maker(99);
        ASSERT_EQ(maker.create(custPath, kTxnSpec), 0);
        ASSERT_EQ(maker.create(ratePath, kTxnSpec), 0);
    }
};

TEST_F(Transactions, OneClientSharesOneTransactionAcrossFilesAndFolders) {
    File cust(7), rate(7), other(8);
    ASSERT_EQ(cust.open(custPath), 0);
    ASSERT_EQ(rate.open(ratePath), 0);
    ASSERT_EQ(other.open(custPath), 0);

    ASSERT_EQ(cust.begin(), 0);
    EXPECT_EQ(rate.begin(), 37) << "the same client: its transaction is already running";
    std::string a = txnRec("A1"), b = txnRec("B1");
    ASSERT_EQ(cust.insert(a), 0);
    ASSERT_EQ(rate.insert(b), 0);
    EXPECT_EQ(count(cust), 1);
    EXPECT_EQ(count(other), 0) << "another client sees nothing uncommitted";
    ASSERT_EQ(rate.abort(), 0) << "abort through the other wrapper";
    EXPECT_EQ(count(cust), 0);
    EXPECT_EQ(count(rate), 0);
    EXPECT_EQ(cust.abort(), 39);
    EXPECT_EQ(cust.end(), 39);

    ASSERT_EQ(rate.begin(), 0);
    a = txnRec("A2");
    b = txnRec("B2");
    ASSERT_EQ(cust.insert(a), 0);
    ASSERT_EQ(rate.insert(b), 0);
    ASSERT_EQ(cust.end(), 0);
    EXPECT_EQ(count(other), 1);
    File rateOther(8);
    ASSERT_EQ(rateOther.open(ratePath), 0);
    EXPECT_EQ(txnContents(rateOther), (std::map<std::string, std::string>{{"B2", ""}}));
}

TEST_F(Transactions, FailedOperationInsideATransactionKeepsTheRest) {
    File f(7);
    ASSERT_EQ(f.open(custPath), 0);
    ASSERT_EQ(f.begin(), 0);
    std::string a = txnRec("A", "one"), dup = txnRec("A", "two"), b = txnRec("B", "three");
    ASSERT_EQ(f.insert(a), 0);
    EXPECT_EQ(f.insert(dup), 5);
    ASSERT_EQ(f.insert(b), 0);
    ASSERT_EQ(f.end(), 0);
    EXPECT_EQ(txnContents(f), (std::map<std::string, std::string>{{"A", "one"}, {"B", "three"}}));
    EXPECT_EQ(count(f), 2);
}

// A run walks a key inside its transaction and writes each record as it goes, while a
// second position of the same client changes records ahead of the walk: the walk meets
// every record once, in key order, as the store holds it when the walk gets there.
TEST_F(Transactions, WalkThatWritesAsItGoesSeesTheOtherPositionsWrites) {
    File walker(7), other(7);
    ASSERT_EQ(walker.open(custPath), 0);
    ASSERT_EQ(other.open(custPath), 0);
    auto code = [](int i) { return "c" + std::to_string(100 + i); };
    auto group = [](int i) { return "g" + std::to_string(10 + i / 4); };  // key 1: four records a value
    for (int i = 0; i < 40; ++i) {
        std::string r = txnRec(code(i), group(i));
        ASSERT_EQ(walker.insert(r), 0);
    }
    ASSERT_EQ(walker.begin(), 0);
    std::vector<std::string> met;
    std::map<std::string, char> markSeen;
    std::string k, r;
    int n = 0;
    for (int16_t st = walker.get(GET_FIRST, 1, k, r); st == 0; st = walker.get(GET_NEXT, 1, k, r), ++n) {
        const std::string c = r.substr(0, r.find('\0'));
        met.push_back(c);
        markSeen[c] = r[20];
        if (n % 7 == 6) {
            ASSERT_EQ(walker.remove(1), 0) << c;  // its own record, behind the walk
            continue;
        }
        r[20] = 'w';
        ASSERT_EQ(walker.update(r, 1), 0) << c;
        std::string ok, orec;
        if (n == 3) {  // a record further on changes
            ok = padKey(code(30));
            ASSERT_EQ(other.get(GET_EQUAL, 0, ok, orec), 0);
            orec[20] = 'X';
            ASSERT_EQ(other.update(orec, 0), 0);
        } else if (n == 5) {  // one joins the walk's own key value, one a later value
            std::string same = txnRec("a900", group(5)), later = txnRec("a901", group(25));
            ASSERT_EQ(other.insert(same, 0), 0);
            ASSERT_EQ(other.insert(later, 0), 0);
        } else if (n == 9) {  // one ahead goes
            ok = padKey(code(20));
            ASSERT_EQ(other.get(GET_EQUAL, 0, ok, orec), 0);
            ASSERT_EQ(other.remove(0), 0);
        }
    }
    ASSERT_EQ(walker.end(), 0);

    std::vector<std::string> want;
    for (int i = 0; i < 40; ++i) {
        if (i == 20)
            continue;
        want.push_back(code(i));
        if (i == 7)
            want.push_back("a900");  // the same key value, inserted last: after the others
        if (i == 27)
            want.push_back("a901");
    }
    EXPECT_EQ(met, want);
    EXPECT_EQ(markSeen[code(30)], 'X');
    EXPECT_EQ(markSeen[code(31)], '\0');
    const int kept = 41 - 5;  // the walk removed the records of its visits 6, 13, 20, 27 and 34
    EXPECT_EQ(int(txnContents(walker).size()), kept);
    std::string st;
    ASSERT_EQ(walker.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), kept);
    EXPECT_EQ(readLe32(st, 16 + 6), kept) << "distinct codes";
    EXPECT_EQ(readLe32(st, 32 + 6), 10) << "distinct groups";
    std::string ck, cr;
    for (int16_t st = walker.get(GET_FIRST, 0, ck, cr); st == 0; st = walker.get(GET_NEXT, 0, ck, cr))
        EXPECT_EQ(cr[20], 'w') << cr.substr(0, cr.find('\0'));
}

// The distinct counts of a key with duplicates through a long transaction: more new values
// than are held back before they are counted, values that come and go, a stat in between.
TEST_F(Transactions, DistinctCountsStayExactThroughALongTransaction) {
    File f(7);
    ASSERT_EQ(f.open(custPath), 0);
    auto distinctGroups = [&f] {
        std::string st;
        EXPECT_EQ(f.stat(st), 0);
        return readLe32(st, 32 + 6);
    };
    std::string first = txnRec("k0", "keep"), last = txnRec("k1", "keep");
    ASSERT_EQ(f.insert(first), 0);
    ASSERT_EQ(f.insert(last), 0);
    ASSERT_EQ(f.begin(), 0);
    for (int i = 0; i < 6000; ++i) {  // 5000 values, the first 1000 twice
        std::string r = txnRec("c" + std::to_string(i), std::to_string(1000 + i % 5000));
        ASSERT_EQ(f.insert(r), 0) << i;
    }
    EXPECT_EQ(distinctGroups(), 5001);
    std::string k = padKey("k0"), r;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
    r.replace(8, 4, std::string("1000"));  // "keep" still has k1; 1000 had two already
    ASSERT_EQ(f.update(r, 0), 0);
    EXPECT_EQ(distinctGroups(), 5001);
    k = padKey("k1");
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
    ASSERT_EQ(f.remove(0), 0);  // the last "keep"
    k = padKey("c5000");
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
    ASSERT_EQ(f.remove(0), 0);  // 1000: one of three left gone
    k = padKey("c4999");
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
    r.replace(8, 4, std::string("new!"));  // 5999 loses its only record to a new value
    ASSERT_EQ(f.update(r, 0), 0);
    EXPECT_EQ(distinctGroups(), 5000);
    ASSERT_EQ(f.end(), 0);
    EXPECT_EQ(distinctGroups(), 5000);
    EXPECT_EQ(count(f), 6000);
}

// A value a transaction gives an entry: one the file held before it (untouched so far), one it
// did not, one a refused write named first; values losing their last entry or one of two. The
// distinct count is checked against a walk of the key, after every write and only at the end.
TEST_F(Transactions, DistinctCountsKnowTheValuesHeldBeforeTheTransaction) {
    for (const bool statEachStep : {true, false}) {
        SCOPED_TRACE(statEachStep ? "a stat after every step" : "one stat at the end");
        TempFolder folder;
        const std::string path = folder.file("vexaCUST.DB");
        File f(7);
        ASSERT_EQ(f.create(path, kTxnSpec), 0);
        ASSERT_EQ(f.open(path), 0);
        for (const auto& [code, group] : std::vector<std::pair<std::string, std::string>>{
                 {"a1", "g1"}, {"a2", "g1"}, {"a3", "g2"}, {"a4", "g3"}, {"a5", "g4"}, {"a6", "g5"}}) {
            std::string r = txnRec(code, group);
            ASSERT_EQ(f.insert(r), 0);
        }
        auto walked = [&f] {
            std::set<std::string> groups;
            std::string k, r;
            for (int16_t st = f.get(GET_FIRST, 1, k, r); st == 0; st = f.get(GET_NEXT, 1, k, r))
                groups.insert(r.substr(8, 4));
            return int32_t(groups.size());
        };
        auto counted = [&f] {
            std::string st;
            EXPECT_EQ(f.stat(st), 0);
            return readLe32(st, 32 + 6);
        };
        auto regroup = [&f](const std::string& code, const std::string& group) {
            std::string k = padKey(code), r;
            ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0) << code;
            r.replace(8, 4, (group + std::string(4, '\0')).substr(0, 4));
            ASSERT_EQ(f.update(r, 0), 0) << code;
        };
        auto insertNew = [&f](const std::string& code, const std::string& group) {
            std::string r = txnRec(code, group);
            ASSERT_EQ(f.insert(r), 0) << code;
        };
        const std::vector<std::pair<std::string, std::function<void()>>> steps{
            {"insert into g2, held before", [&] { insertNew("b1", "g2"); }},
            {"a4 from g3, its only one, to g1, held before", [&] { regroup("a4", "g1"); }},
            {"insert into g9, new", [&] { insertNew("b2", "g9"); }},
            {"a5 from g4, its only one, to g9", [&] { regroup("a5", "g9"); }},
            {"a refused insert into g7, then a real one",
             [&] {
                 std::string dup = txnRec("a1", "g7");
                 ASSERT_EQ(f.insert(dup), 5);
                 insertNew("b3", "g7");
             }},
            {"a3 removed, one of g2's two", [&] {
                 std::string k = padKey("a3"), r;
                 ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
                 ASSERT_EQ(f.remove(0), 0);
             }},
            {"a6 from g5, its only one, to g8, new", [&] { regroup("a6", "g8"); }},
        };
        ASSERT_EQ(f.begin(), 0);
        for (const auto& [what, step] : steps) {
            step();
            if (statEachStep) {
                EXPECT_EQ(counted(), walked()) << what;
            }
        }
        EXPECT_EQ(counted(), walked()) << "in the transaction";
        ASSERT_EQ(f.end(), 0);
        EXPECT_EQ(walked(), 5);  // g1 g2 g9 g7 g8
        EXPECT_EQ(counted(), 5) << "committed";
    }
}

TEST_F(Transactions, FilesOpenedOnOneThreadWorkOnAnother) {
    File f(21);
    std::thread starter([&] { ASSERT_EQ(f.open(custPath), 0); });
    starter.join();
    std::string r = txnRec("T", "ui");
    ASSERT_EQ(f.begin(), 0);
    ASSERT_EQ(f.insert(r), 0);
    ASSERT_EQ(f.end(), 0);
    EXPECT_EQ(txnContents(f), (std::map<std::string, std::string>{{"T", "ui"}}));
}

TEST_F(Transactions, NoAttachInsideATransaction) {
    File a(7), b(7);
    ASSERT_EQ(a.open(custPath), 0);
    ASSERT_EQ(a.begin(), 0);
    EXPECT_EQ(b.open(ratePath), 41) << "a folder not yet attached cannot join a running transaction";
    ASSERT_EQ(a.abort(), 0);
    EXPECT_EQ(b.open(ratePath), 0);
}

// A file created inside a transaction goes with its abort, and so do its positions: the
// next call on one answers "file not open", not a failure of the store.
TEST_F(Transactions, AFileCreatedInAnAbortedTransactionIsClosedWithIt) {
    const std::string newPath = company.file("vexaNEW.DB");
    File cust(7), made(7), again(7);
    ASSERT_EQ(cust.open(custPath), 0);
    ASSERT_EQ(cust.begin(), 0);
    ASSERT_EQ(made.create(newPath, kTxnSpec), 0);
    ASSERT_EQ(made.open(newPath), 0);
    std::string r = txnRec("N1");
    ASSERT_EQ(made.insert(r), 0);
    ASSERT_EQ(cust.abort(), 0);
    std::string k, out;
    EXPECT_EQ(made.get(GET_FIRST, 0, k, out), 3);
    EXPECT_EQ(again.open(newPath), 12);
    EXPECT_EQ(cust.get(GET_FIRST, 0, k, out), 9) << "a file that was there before stays open";

    // Committed, the file and its position stay.
    ASSERT_EQ(cust.begin(), 0);
    ASSERT_EQ(again.create(newPath, kTxnSpec), 0);
    ASSERT_EQ(again.open(newPath), 0);
    ASSERT_EQ(again.insert(r), 0);
    ASSERT_EQ(cust.end(), 0);
    EXPECT_EQ(again.get(GET_FIRST, 0, k, out), 0);
    EXPECT_EQ(out.substr(0, 2), "N1");
}

TEST_F(Transactions, OwnerContinuousAndUnlock) {
    File f(7);
    ASSERT_EQ(f.open(custPath), 0);
    std::string owner = padKey("SECRET12");
    std::string data = "SECRET12";
    data += '\0';
    uint32_t len = uint32_t(data.size());
    ASSERT_EQ(f.call(SET_OWNER, data.data(), len, owner.data(), 0), 0);
    EXPECT_EQ(f.call(SET_OWNER, data.data(), len, owner.data(), 0), 50);
    File g(7);
    EXPECT_EQ(g.open(custPath), 51);
    EXPECT_EQ(g.open(custPath, "SECRET12"), 0);
    len = 0;
    ASSERT_EQ(f.call(CLEAR_OWNER, nullptr, len, owner.data(), 0), 0);
    File h(7);
    EXPECT_EQ(h.open(custPath), 0);

    std::string names = custPath + '\0';
    uint8_t pb[128] = {};
    len = uint32_t(names.size());
    std::string key(255, '\0');
    for (int8_t mode : {0, 2, 1}) {
        EXPECT_EQ(BTRCALLID(CONTINUOUS, pb, names.data(), &len, key.data(), 255, mode, f.client().data()), 0);
    }
    len = 0;
    EXPECT_EQ(f.call(UNLOCK, nullptr, len, key.data(), -1), 0);
    EXPECT_EQ(f.call(UNLOCK, nullptr, len, key.data(), -2), 0);
}

bool intact(const std::string& folder) {
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/vexador.sqlite").c_str(), &db);
    // The checkpoint thread may still hold the store for a moment after the last close.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    const int rc = sqlite3_step(s);
    const std::string answer = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                                                : std::string("status ") + std::to_string(rc) + ": " + sqlite3_errmsg(db);
    const bool ok = answer == "ok";
    if (!ok) std::cerr << "integrity check of " << folder << ": " << answer << '\n';
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// kRecords records of 4000 bytes in one transaction, into a file made for them: about 2000
// pages of log.
constexpr int kRecords = 2000;
void writeInOneCommit(File& f, const std::string& path) {
    ASSERT_EQ(f.create(path, createBuffer(4000, {{{1, 8, 0}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.begin(), 0);
    for (int i = 0; i < kRecords; ++i) {
        std::string r(4000, char('a' + i % 26));
        r.replace(0, 8, std::to_string(10000000 + i));
        ASSERT_EQ(f.insert(r), 0) << i;
    }
    ASSERT_EQ(f.end(), 0);
}

int64_t bytesOf(const std::string& file) {
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? int64_t(st.st_size) : int64_t(-1);
}

// A commit that leaves a long log returns before the log is copied into the store; the copy
// follows on its own, and the store then holds every record without the log.
TEST_F(Transactions, ALongCommitsLogReachesTheStoreAfterTheCommit) {
    const std::string path = company.file("vexaBIG.DB");
    File f(7);
    ASSERT_NO_FATAL_FAILURE(writeInOneCommit(f, path));
    const auto storeBytes = [this] {
        struct stat st{};
        return ::stat(company.file("vexador.sqlite").c_str(), &st) == 0 ? int64_t(st.st_size) : int64_t(0);
    };
    for (int i = 0; i < 1200 && storeBytes() < int64_t(kRecords) * 4000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(storeBytes(), int64_t(kRecords) * 4000);
    EXPECT_EQ(count(f), kRecords);
    std::string k = padKey(std::to_string(10000000 + kRecords - 1)), r;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
    EXPECT_EQ(r.substr(8, 4), std::string(4, char('a' + (kRecords - 1) % 26)));
    ASSERT_EQ(f.close(), 0);
    EXPECT_TRUE(intact(company.path()));
}

// Settling waits for that copy and empties the log; a reader of another client that still
// holds a snapshot from before keeps the log, and settling answers 85 after the busy wait.
TEST_F(Transactions, SettlingWritesALongCommitsLogBackWhole) {
    if (onServer()) GTEST_SKIP() << "a server folder has no log";
    const std::string path = company.file("vexaBIG.DB");
    File f(7);
    ASSERT_NO_FATAL_FAILURE(writeInOneCommit(f, path));
    ASSERT_EQ(vxbtrieve_settle(), 0);
    EXPECT_EQ(bytesOf(company.file("vexador.sqlite-wal")), 0) << "the log is emptied";
    EXPECT_GE(bytesOf(company.file("vexador.sqlite")), int64_t(kRecords) * 4000);
    EXPECT_EQ(count(f), kRecords);

    File reader(8);
    ASSERT_EQ(reader.open(path), 0);
    constexpr uint16_t kBeginSnapshot = 70, kEndSnapshot = 71;
    ASSERT_EQ(reader.txn(kBeginSnapshot), 0);
    std::string k = padKey(std::to_string(10000000)), r;
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, r), 0);
    ASSERT_EQ(f.begin(), 0);
    for (int i = 0; i < kRecords; ++i) {
        std::string changed(4000, 'z');
        k = padKey(std::to_string(10000000 + i));
        ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0) << i;
        changed.replace(0, 8, r.substr(0, 8));
        ASSERT_EQ(f.update(changed), 0) << i;
    }
    ASSERT_EQ(f.end(), 0);
    EXPECT_EQ(vxbtrieve_settle(), 85);
    EXPECT_GT(bytesOf(company.file("vexador.sqlite-wal")), 0);
    ASSERT_EQ(reader.txn(kEndSnapshot), 0);
    EXPECT_EQ(vxbtrieve_settle(), 0);
    EXPECT_EQ(bytesOf(company.file("vexador.sqlite-wal")), 0);
    k = padKey(std::to_string(10000000 + kRecords - 1));
    ASSERT_EQ(reader.get(GET_EQUAL, 0, k, r), 0);
    EXPECT_EQ(r.substr(8, 4), "zzzz");
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(reader.close(), 0);
    EXPECT_TRUE(intact(company.path()));
}

struct FaultCase {
    const char* name;
    const char* kind;   // the store call made to fail
    bool inTransaction; // the operation runs inside the client's transaction
    // The listing names a case by this; the default prints its bytes, which change from build to build.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class FaultLoop : public Transactions, public ::testing::WithParamInterface<FaultCase> {};

// Fails the Nth call of one kind, N = 1, 2 ... until the operation runs clean. Each
// run: the status is success or the injected failure's, the store is intact, and the
// data equal the model before or after, never in between.
TEST_P(FaultLoop, FailedStoreCallChangesNothing) {
    const FaultCase& fc = GetParam();
    const std::map<std::string, std::string> before{{"A", "a"}, {"B", "b"}};
    const std::map<std::string, std::string> after{{"A", "a2"}, {"C", "c"}};
    for (int n = 1; n < 20; ++n) {
        SCOPED_TRACE("fail call " + std::to_string(n));
        TempFolder dir;
        const std::string path = dir.file("vexaFALT.DB");
        File f(31);
        ASSERT_EQ(f.create(path, kTxnSpec), 0);
        ASSERT_EQ(f.open(path), 0);
        for (auto& [code, text] : before) {
            std::string r = txnRec(code, text);
            ASSERT_EQ(f.insert(r), 0);
        }
        const std::string spec = std::string(fc.kind) + ":" + std::to_string(n) + ":full";
        ASSERT_EQ(vxbtrieve_fault(spec.c_str()), 0);
        // The operation: update A, delete B, insert C, in one transaction or each alone.
        // Like the system's callers, it stops at the first failure (and aborts).
        int16_t failed = 0;
        int writesDone = 0;
        auto run = [&](int16_t st, bool write) {
            if (failed) return;
            if (st) failed = st;
            else if (write) ++writesDone;
        };
        if (fc.inTransaction) run(f.begin(), false);
        std::string k = padKey("A"), got;
        run(failed ? 0 : f.get(GET_EQUAL, 0, k, got), false);
        run(failed ? 0 : f.update(txnRec("A", "a2")), true);
        k = padKey("B");
        run(failed ? 0 : f.get(GET_EQUAL, 0, k, got), false);
        run(failed ? 0 : f.remove(), true);
        std::string c = txnRec("C", "c");
        run(failed ? 0 : f.insert(c), true);
        if (fc.inTransaction) {
            if (failed) {
                EXPECT_EQ(f.abort(), 0);
            } else {
                run(f.end(), false);
            }
        }
        vxbtrieve_fault(nullptr);
        EXPECT_TRUE(failed == 0 || failed == 18) << "status " << failed;
        const bool clean = failed == 0;

        auto now = txnContents(f);
        EXPECT_TRUE(intact(dir.path()));
        EXPECT_EQ(count(f), int32_t(now.size())) << "the record count agrees with the records";
        const std::map<std::string, std::string> states[] = {
            before, {{"A", "a2"}, {"B", "b"}}, {{"A", "a2"}}, after};
        if (fc.inTransaction) {
            EXPECT_EQ(now, clean ? after : before) << "all or nothing";
        } else {
            EXPECT_EQ(now, states[writesDone]) << "each operation whole or not at all";
        }
        if (clean) {
            EXPECT_EQ(now, after);
            return;
        }
    }
    FAIL() << "the operation never ran clean";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultLoop,
    ::testing::Values(FaultCase{"read", "read", false}, FaultCase{"insert", "insert", false},
                      FaultCase{"update", "update", false}, FaultCase{"delete", "delete", false},
                      FaultCase{"commit", "commit", false}, FaultCase{"read_in_txn", "read", true},
                      FaultCase{"insert_in_txn", "insert", true}, FaultCase{"update_in_txn", "update", true},
                      FaultCase{"delete_in_txn", "delete", true}, FaultCase{"commit_in_txn", "commit", true}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST(FaultHook, ReadsItsKindsAndRefusesSpecsItCannotRead) {
    for (const char* bad : {"insert", "insert:0:full", "write:1:full", "insert:1:nothing", "insert:1:full:often"}) {
        EXPECT_EQ(vxbtrieve_fault(bad), -1) << bad;
    }
    for (const char* good : {"commit:2:ioerr:always", "rename:1:ioerr", "drop:2:full", "create:1:busy", "copy:3:cantopen",
                             "snapshot:1:ioerr:always"}) {
        EXPECT_EQ(vxbtrieve_fault(good), 0) << good;
    }
    EXPECT_EQ(vxbtrieve_fault(""), 0);
}

TEST(WriteTally, CountsSuccessfulWritesPerFileSinceTheMark) {
    TempFolder dir;
    File f(31);
    ASSERT_EQ(f.create(dir.file("vexaTALY.DB"), kTxnSpec), 0);
    ASSERT_EQ(f.open(dir.file("vexaTALY.DB")), 0);
    std::string a = txnRec("A", "a");
    ASSERT_EQ(f.insert(a), 0);
    vxbtrieve_write_mark();
    std::string b = txnRec("B", "b"), c = txnRec("C", "c");
    ASSERT_EQ(f.insert(b), 0);
    ASSERT_EQ(f.insert(c), 0);
    std::string k = padKey("A"), got;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    ASSERT_EQ(f.update(txnRec("A", "a2")), 0);
    ASSERT_EQ(vxbtrieve_fault("delete:1:full"), 0);
    EXPECT_NE(f.remove(), 0);  // a failed write is no write
    vxbtrieve_fault(nullptr);
    ASSERT_EQ(f.remove(), 0);
    EXPECT_EQ(vxbtrieve_write_count("vexaTALY.DB", "insert"), 2);
    EXPECT_EQ(vxbtrieve_write_count("VEXATALY.DB", "update"), 1);
    EXPECT_EQ(vxbtrieve_write_count("vexataly.db", "delete"), 1);
    EXPECT_EQ(vxbtrieve_write_count("vexaTALY.DB", nullptr), 4);
    EXPECT_EQ(vxbtrieve_write_count("vexaOTHR.DB", nullptr), 0);
    EXPECT_EQ(vxbtrieve_write_count("vexaTALY.DB", "read"), -1);
    vxbtrieve_write_mark();
    EXPECT_EQ(vxbtrieve_write_count("vexaTALY.DB", nullptr), 0);
}

}  // namespace

namespace {

// Each failure of the store reaches the caller as its status, and writes nothing.
TEST(StoreFailures, MapToStatuses) {
    struct Case {
        const char* spec;
        bool inTransaction;
        int16_t status;
    } cases[] = {
        {"insert:1:ioerr", false, 2}, {"insert:1:full", false, 18}, {"insert:1:busy", false, 84},
        {"insert:1:cantopen", false, 2}, {"commit:1:busy", true, 85}, {"commit:1:ioerr", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        TempFolder dir;
        File f(41);
        ASSERT_EQ(f.create(dir.file("vexaMAP.DB"), kTxnSpec), 0);
        ASSERT_EQ(f.open(dir.file("vexaMAP.DB")), 0);
        if (c.inTransaction) {
            ASSERT_EQ(f.begin(), 0);
        }
        ASSERT_EQ(vxbtrieve_fault(c.spec), 0);
        std::string r = txnRec("X");
        int16_t st = f.insert(r);
        if (c.inTransaction && st == 0) st = f.end();
        vxbtrieve_fault(nullptr);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(f.end(), 39) << "no transaction is left running";
        EXPECT_EQ(count(f), 0);
    }
}

}  // namespace
