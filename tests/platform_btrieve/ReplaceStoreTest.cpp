// A company's whole store replaced by a verified store file (a restore): the folder holds the old
// books or the new ones whole, after any failure the old; refused while this program has a file
// of it open, a transaction runs or another program has the store open.
#include "BtrTestKit.h"
#include "StorePeer.h"
#include "support/FaultLoop.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>

using namespace btrtest;

namespace {

const std::string kReplaceSpec = createBuffer(32, {{{1, 8, MOD}}});

void fill(const std::string& path, const std::string& prefix, int n) {
    File f(1);
    ASSERT_EQ(f.create(path, kReplaceSpec), 0);
    ASSERT_EQ(f.open(path), 0);
    for (int i = 0; i < n; ++i) {
        std::string r(32, '\0');
        r.replace(0, prefix.size() + 1, prefix + char('0' + i));
        ASSERT_EQ(f.insert(r), 0);
    }
}

// The files of a folder and their records, as the engine gives them.
std::string books(const std::string& folder) {
    std::vector<vxbtrieve_file_info> files(16);
    uint32_t count = 0;
    EXPECT_EQ(vxbtrieve_file_list(folder.c_str(), "*", files.data(), 16, &count, clientId(9).data()), 0);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        out += std::string(files[i].name) + ":";
        File f(9);
        EXPECT_EQ(f.open(folder + "/" + files[i].name), 0);
        std::string r;
        for (int16_t st = f.step(STEP_FIRST, r); st == 0; st = f.step(STEP_NEXT, r)) out += " " + r.substr(0, r.find('\0'));
        out += "\n";
    }
    return out;
}

int16_t replace(const std::string& folder, const std::string& from) {
    char message[512];
    return vxbtrieve_replace_store(folder.c_str(), from.c_str(), message, sizeof message);
}

class ReplaceStore : public ::testing::Test {
protected:
    TempFolder company;
    std::string archive;

    void SetUp() override {
        fill(company.file("vexaCUST.DB"), "OLD", 3);
        fill(company.file("vexaGONE.DB"), "GONE", 2);
        // The archive's store: a snapshot of other books, closed whole in a plain folder.
        std::string tmpl = (std::filesystem::temp_directory_path() / "vxarchXXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        archive = tmpl;
        std::string src = (std::filesystem::temp_directory_path() / "vxsrcXXXXXX").string();
        ASSERT_TRUE(mkdtemp(src.data()));
        fill(src + "/vexaCUST.DB", "NEW", 5);
        fill(src + "/vexaNEWF.DB", "F", 1);
        char message[256];
        ASSERT_EQ(vxbtrieve_copy_store(src.c_str(), archive.c_str(), nullptr, nullptr, message, sizeof message), 0)
            << message;
        std::filesystem::remove_all(src);
    }
    void TearDown() override { std::filesystem::remove_all(archive); }
};

TEST_F(ReplaceStore, TheFolderHoldsTheArchivesBooksWhole) {
    const std::string wanted = books(archive);
    ASSERT_EQ(replace(company.path(), archive), 0);
    EXPECT_EQ(books(company.path()), wanted);
    EXPECT_EQ(wanted, "vexacust.db: NEW0 NEW1 NEW2 NEW3 NEW4\nvexanewf.db: F0\n");
    File f(2);
    ASSERT_EQ(f.open(company.file("vexaCUST.DB")), 0);
    std::string r(32, '\0');
    r.replace(0, 4, "MORE");
    EXPECT_EQ(f.insert(r), 0) << "the replaced books are worked on as any";
}

TEST_F(ReplaceStore, IsRefusedAndChangesNothingWhileTheStoreIsInUse) {
    const std::string before = books(company.path());
    {
        File open(3);
        ASSERT_EQ(open.open(company.file("vexaCUST.DB")), 0);
        EXPECT_EQ(replace(company.path(), archive), 88) << "a file of the folder is open in this program";
        ASSERT_EQ(open.begin(), 0);
        ASSERT_EQ(open.close(), 0);
        EXPECT_EQ(replace(company.path(), archive), 37) << "a transaction runs";
        ASSERT_EQ(open.abort(), 0);
    }
    {
        Peer other;
        ASSERT_EQ(other.cmd("open " + company.file("vexaCUST.DB")), 0);
        EXPECT_EQ(replace(company.path(), archive), 85) << "another program has the books open";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((archive + "/vexador.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE VIEW v AS SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(replace(company.path(), archive), 30) << "an archive store that is not the engine's own";
    EXPECT_EQ(books(company.path()), before);
}

// Every store step of a replacement failed in turn: the old files dropped, the new ones made and
// their records copied, the archive read in one snapshot, the commit.
TEST_F(ReplaceStore, AFailureAtAnyStepLeavesTheOldBooks) {
    const std::string wanted = vxtest::storeDump(archive);
    std::string before;
    for (const char* kind : {"insert", "delete", "commit", "drop", "create", "copy", "snapshot"}) {
        int16_t status = 0;
        const int failures = vxtest::faultLoop(
            {kind}, [&] { return (status = replace(company.path(), archive)) == 0; },
            [&] {
                EXPECT_EQ(status, 2);
                EXPECT_EQ(vxtest::storeDump(company.path()), before);
            },
            {.Prepare = [&] { before = vxtest::storeDump(company.path()); },
             .Completed =
                 [&] {
                     EXPECT_EQ(vxtest::storeDump(company.path()), wanted);
                     // The old books back for the next kind.
                     fill(company.file("vexaGONE.DB"), "GONE", 2);
                     ASSERT_EQ(vxbtrieve_file_delete(company.file("vexaNEWF.DB").c_str(), clientId(1).data()), 0);
                     ASSERT_EQ(vxbtrieve_file_delete(company.file("vexaCUST.DB").c_str(), clientId(1).data()), 0);
                     fill(company.file("vexaCUST.DB"), "OLD", 3);
                     ASSERT_EQ(books(company.path()), "vexacust.db: OLD0 OLD1 OLD2\nvexagone.db: GONE0 GONE1\n");
                 }});
        EXPECT_GE(failures, 1) << kind;
    }
}


// A reader in this program while another program tries its replacement again and again, each of
// its reads holding a file of the store open from the first file to the last and a while after:
// it sees the old books whole or the new ones whole, the same ones all the while it holds them,
// or is refused busy while the replacement holds the store alone; never a mix.
TEST_F(ReplaceStore, AReaderMeanwhileSeesTheOldBooksOrTheNewWhole) {
    const std::string oldBooks = books(company.path());
    const std::string newBooks = books(archive);
    std::atomic<int16_t> replaced{-1};
    std::atomic<int> refused{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::thread replacer([&] {
        Peer peer;
        // Refused (85) while a read holds the store: tried again until it goes through.
        while (replaced != 0 && std::chrono::steady_clock::now() < deadline) {
            replaced = int16_t(peer.cmd("replace " + company.path() + " " + archive));
            if (replaced == 85) ++refused;
            if (replaced != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int reads = 0, busy = 0;
    std::string got;
    while (got != newBooks && std::chrono::steady_clock::now() < deadline) {
        {
            File hold(5);
            const int16_t st = hold.open(company.file("vexaCUST.DB"));
            if (st == 85) {
                ++busy;
                continue;
            }
            ASSERT_EQ(st, 0);
            got = books(company.path());
            ++reads;
            EXPECT_TRUE(got == oldBooks || got == newBooks) << got;
            // Held a while, with the replacement trying all the time: still the same books.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(books(company.path()), got) << "nothing is replaced under an open file";
        }
        // The store let go of between reads, so that the replacement can take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    replacer.join();
    EXPECT_EQ(replaced, 0) << "the replacement went through between the reads";
    EXPECT_EQ(got, newBooks) << "the last read, after the replacement, has the new books";
    RecordProperty("reads", reads);
    RecordProperty("busy", busy);
    RecordProperty("refused", refused);
}

// A replacement killed outright in another program, at each of its steps and at seeded moments:
// the folder then holds the old books or the new ones whole (the old ones before the commit, the
// new ones after it), a store file no log with content once it is closed, and the next
// replacement goes through.
TEST_F(ReplaceStore, AKilledReplacementLeavesTheOldBooksOrTheNewWhole) {
    const std::string oldBooks = books(company.path());
    const std::string newBooks = books(archive);
    const auto killedAt = [&](const TempFolder& folder, const char* step, int afterMs) {
        if (step) setenv("VEXADOR_BTRIEVE_KILL", step, 1);
        Peer peer;
        unsetenv("VEXADOR_BTRIEVE_KILL");
        // This program read and wrote the books: it lets go of the store for the other to take.
        ASSERT_EQ(vxbtrieve_let_go_store(folder.path().c_str()), 0);
        peer.send("replace " + folder.path() + " " + archive);
        if (afterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        } else {
            EXPECT_EQ(peer.answer(), "") << "the replacement ran to its step and the program died there";
        }
        peer.kill();
    };
    const auto expectClosedWhole = [](const TempFolder& folder) {
        const std::filesystem::path log = folder.file("vexador.sqlite-wal");
        std::error_code ec;
        EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log, ec) == 0)
            << "a log with content beside the closed store";
    };
    struct Step {
        const char* name;
        bool committed;
    } steps[] = {{"replace-claimed", false}, {"replace-dropped", false}, {"replace-copied", false},
                 {"replace-commit", false},  {"replace-committed", true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        TempFolder folder;
        fill(folder.file("vexaCUST.DB"), "OLD", 3);
        fill(folder.file("vexaGONE.DB"), "GONE", 2);
        ASSERT_EQ(books(folder.path()), oldBooks);
        killedAt(folder, s.name, -1);
        EXPECT_EQ(books(folder.path()), s.committed ? newBooks : oldBooks);
        expectClosedWhole(folder);
        ASSERT_EQ(replace(folder.path(), archive), 0) << "the killed program's claim went with it";
        EXPECT_EQ(books(folder.path()), newBooks);
    }
    std::srand(141);
    for (int trial = 0; trial < 5; ++trial) {
        const int ms = std::rand() % 40;
        SCOPED_TRACE(ms);
        TempFolder folder;
        fill(folder.file("vexaCUST.DB"), "OLD", 3);
        fill(folder.file("vexaGONE.DB"), "GONE", 2);
        killedAt(folder, nullptr, ms);
        const std::string got = books(folder.path());
        EXPECT_TRUE(got == oldBooks || got == newBooks) << got;
        expectClosedWhole(folder);
    }
}

}  // namespace
