// A snapshot of a whole store for the backups: a copy into a new store file of an empty folder,
// taken while one client holds an uncommitted transaction and another program keeps committing.
// It holds one committed state whole and nothing uncommitted, and opens in the engine and in an
// independent reader (python3's sqlite3).
#include "BtrTestKit.h"
#include "StorePeer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

using namespace btrtest;

namespace {

const std::string kPeerSpec = createBuffer(32, {{{1, 8, MOD}}});

// A plain folder, also on a server run: the snapshot is always a store file.
struct LocalFolder {
    std::string path;
    LocalFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vxsnapXXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~LocalFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string python(const std::string& script, const std::string& arg) {
    const std::string cmd = "python3 -c '" + script + "' '" + arg + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

int32_t committedCount(const std::string& path) {
    File f(7);
    EXPECT_EQ(f.open(path), 0);
    std::string stat;
    EXPECT_EQ(f.stat(stat), 0);
    return readLe32(stat, 6);
}

// The snapshot's file in the engine: its count, and that its records are a gap-free run of the
// other program's codes, without the open transaction's record.
int32_t heldRecords(const std::string& folder) {
    File s(8);
    EXPECT_EQ(s.open(folder + "/vexaSNAP.DB"), 0);
    std::string stat, kb, r;
    EXPECT_EQ(s.stat(stat), 0);
    int32_t n = 0;
    for (int16_t st = s.get(GET_FIRST, 0, kb, r); st == 0; st = s.get(GET_NEXT, 0, kb, r), ++n) {
        char want[9];
        std::snprintf(want, sizeof want, "H%06d", n);
        EXPECT_EQ(r.substr(0, 7), std::string(want)) << "a gap in the committed records, or an uncommitted one";
    }
    EXPECT_EQ(n, readLe32(stat, 6)) << "the catalogue's count is the records'";
    return n;
}

// The other program's committed records as counted outside the engine, while a snapshot copies:
// its progress waits for one commit after the first count it took there, which came after the
// snapshot began (bounded only so that a fault ends the case rather than the run).
struct CommitsDuringSnapshot {
    const TempFolder* dir = nullptr;
    int32_t first = -1;
    int32_t seen = -1;
};

int32_t snapCountOutside(const TempFolder& dir) {
    const std::string n = storeValue(dir, "SELECT CAST(records AS TEXT) FROM vx_catalogue WHERE name='vexasnap.db'",
                                     "SELECT encode(convert_to(records::text, 'UTF8'), 'hex') FROM vx_catalogue"
                                     " WHERE name='vexasnap.db'");
    return n.empty() ? -1 : std::stoi(n);
}

void snapWaitForACommit(const char*, long, long, void* context) {
    auto& w = *static_cast<CommitsDuringSnapshot*>(context);
    if (w.first < 0) w.first = snapCountOutside(*w.dir);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (w.seen <= w.first && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        w.seen = snapCountOutside(*w.dir);
    }
}

std::string snapshot(const std::string& from, const std::string& to, CommitsDuringSnapshot* watch = nullptr) {
    char message[512];
    const int st = vxbtrieve_copy_store(from.c_str(), to.c_str(), watch ? snapWaitForACommit : nullptr, watch, message,
                                        sizeof message);
    return st ? std::to_string(st) + " " + message : "";
}

// One writer holds a store at a time, so the two cases are taken in turn: another program
// committing all the while, then a client's transaction left open.
TEST(StoreSnapshot, HoldsOneCommittedStateWholeWhileOthersWrite) {
    TempFolder dir;
    const std::string path = dir.file("vexaSNAP.DB");
    {
        File f(1);
        ASSERT_EQ(f.create(path, kPeerSpec), 0);
    }
    Peer peer;
    ASSERT_EQ(peer.cmd("open " + path), 0);
    // It writes until told to stop, after the snapshot; the snapshot begins once it commits.
    peer.send("hammer H told");
    int32_t before = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((before = committedCount(path)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(before, 0) << "the other program commits";
    LocalFolder first;
    CommitsDuringSnapshot during{&dir};
    ASSERT_EQ(snapshot(dir.path(), first.path, &during), "");
    const int32_t after = committedCount(path);
    peer.send("stop");
    const std::string hammered = peer.answer();
    ASSERT_GE(during.first, before);
    ASSERT_GT(during.seen, during.first) << "the other program kept committing during the snapshot: " << hammered;
    ASSERT_GT(after, before);
    const int32_t held = heldRecords(first.path);
    EXPECT_GE(held, before);
    EXPECT_LE(held, during.first) << "a commit made while the snapshot copied is not in it";
    EXPECT_LE(held, after);

    File open(1);  // the store is reached before the transaction begins
    ASSERT_EQ(open.open(path), 0);
    ASSERT_EQ(open.begin(), 0);
    std::string pending(32, '\0');
    pending.replace(0, 8, "PENDING.");
    ASSERT_EQ(open.insert(pending), 0);
    const int32_t committed = committedCount(path);
    LocalFolder second;
    ASSERT_EQ(snapshot(dir.path(), second.path), "");
    ASSERT_EQ(open.abort(), 0);
    EXPECT_FALSE(std::filesystem::exists(second.path + "/vexador.sqlite-wal")) << "the snapshot is closed whole";
    EXPECT_EQ(heldRecords(second.path), committed);

    // In an independent reader.
    const std::string check = python(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(\"file:\" + sys.argv[1] + \"?mode=ro\", uri=True)\n"
        "print(c.execute(\"PRAGMA integrity_check\").fetchone()[0])\n"
        "i, n = c.execute(\"SELECT id, records FROM vx_catalogue WHERE name=\\x27vexasnap.db\\x27\").fetchone()\n"
        "print(n == c.execute(\"SELECT count(*) FROM r%d\" % i).fetchone()[0], n)\n",
        second.path + "/vexador.sqlite");
    EXPECT_EQ(check, "ok\nTrue " + std::to_string(committed) + "\n");
}

// Another connection to the new store file (a program looking at it) keeps its log from going
// with the copy's close: the store file alone, without the log beside it, still holds every
// record once the copy has answered.
TEST(StoreSnapshot, TheStoreFileAloneHoldsTheCopy) {
    TempFolder dir;
    const std::string path = dir.file("vexaSNAP.DB");
    constexpr int kRecords = 2000;
    {
        File f(1);
        ASSERT_EQ(f.create(path, createBuffer(400, {{{1, 8, MOD}}})), 0);
        ASSERT_EQ(f.open(path), 0);
        ASSERT_EQ(f.begin(), 0);
        for (int i = 0; i < kRecords; ++i) {
            std::string r(400, 'x');
            char code[9];
            std::snprintf(code, sizeof code, "H%06d", i);
            r.replace(0, 8, code, 8);
            ASSERT_EQ(f.insert(r), 0);
        }
        ASSERT_EQ(f.end(), 0);
    }
    // The target: an empty store whose file another connection has open.
    LocalFolder copy, alone;
    {
        File f(2);
        ASSERT_EQ(f.create(copy.path + "/vexaTMP.DB", createBuffer(16, {{{1, 4, 0}}})), 0);
    }
    ASSERT_EQ(vxbtrieve_file_delete((copy.path + "/vexaTMP.DB").c_str(), nullptr), 0);
    sqlite3* looking = nullptr;
    ASSERT_EQ(sqlite3_open_v2((copy.path + "/vexador.sqlite").c_str(), &looking, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(looking, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(snapshot(dir.path(), copy.path), "");
    std::filesystem::copy_file(copy.path + "/vexador.sqlite", alone.path + "/vexador.sqlite");
    sqlite3_close(looking);
    const std::string check = python(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(\"file:\" + sys.argv[1] + \"?mode=ro\", uri=True)\n"
        "i, n = c.execute(\"SELECT id, records FROM vx_catalogue WHERE name=\\x27vexasnap.db\\x27\").fetchone()\n"
        "print(n, c.execute(\"SELECT count(*) FROM r%d\" % i).fetchone()[0])\n",
        alone.path + "/vexador.sqlite");
    EXPECT_EQ(check, std::to_string(kRecords) + " " + std::to_string(kRecords) + "\n");
}

}  // namespace
