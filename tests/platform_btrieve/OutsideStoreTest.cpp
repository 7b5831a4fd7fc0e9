// Store files from outside (an archive to restore, a transfer set): taken only when whole and
// holding the engine's own objects alone; each kind of damage or foreign object refused, and
// the file never written.
#include "BtrTestKit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace btrtest;

namespace {

// Each case snapshots a store of 200 records into a folder of its own, damages the copy in one way
// and asks the engine to verify it. The damage comes from a table of named functions with the
// status each must give, so a new kind of damage is one more entry there. The file's bytes are
// read before and after the check, which must leave them the same.
constexpr uint16_t kOutsideLen = 64;

std::string readOutsideFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeOutsideFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void sql(const std::string& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // The message is streamed before it is freed; SQLite allocates it, and sqlite3_free takes null
    // when there was no error.
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

struct OutsideDamage {
    const char* name;
    std::function<void(const std::string& file)> apply;
    int16_t status;
    // The listing names a case by this; the default prints its bytes, which change from build to build.
    friend void PrintTo(const OutsideDamage& d, std::ostream* os) { *os << d.name; }
};

// The store as an archive brings it: a snapshot of a company's, closed whole in a folder of its own.
class OutsideStore : public ::testing::TestWithParam<OutsideDamage> {
protected:
    TempFolder dir, archive;
    // Must stay below archive: members are initialised in the order they are declared, and this
    // path is built from that folder.
    std::string file = archive.file("vexador.sqlite");

    void SetUp() override {
        // A skip in SetUp keeps the test body from running too, so the damage is not applied to a
        // file that was never made.
        if (onServer()) GTEST_SKIP() << "an outside store is always a store file";
        File f(1);
        ASSERT_EQ(f.create(dir.file("vexaCUST.DB"), createBuffer(kOutsideLen, {{{1, 4, MOD | EXT, T_INTEGER}}, {{5, 8, DUP | MOD}}})), 0);
        ASSERT_EQ(f.open(dir.file("vexaCUST.DB")), 0);
        for (int32_t n = 1; n <= 200; ++n) {
            // Bytes 5 to 12 of a record, the second key, repeat every 26 records (1, 27 and 53 are
            // all 'b'), so that key needs DUP; the number written over the first four bytes keeps
            // the first key unique.
            std::string r(kOutsideLen, char('a' + n % 26));
            r.replace(0, 4, le32(n));
            ASSERT_EQ(f.insert(r), 0);
        }
        ASSERT_EQ(f.close(), 0);
        char message[256];
        ASSERT_EQ(vxbtrieve_copy_store(dir.path().c_str(), archive.path().c_str(), nullptr, nullptr, message,
                                       sizeof message), 0) << message;
    }
};

TEST_P(OutsideStore, IsTakenOnlyWholeAndOwnAndNeverWritten) {
    const OutsideDamage& d = GetParam();
    d.apply(file);
    // An ASSERT in a damage function leaves that function only; without this the test would go on
    // with a store that was not damaged as intended.
    if (HasFatalFailure()) return;
    // A file that cannot be opened reads as empty, so the removed file compares as two empty
    // strings.
    const std::string before = readOutsideFile(file);
    EXPECT_EQ(vxbtrieve_verify_store(file.c_str()), d.status);
    EXPECT_EQ(readOutsideFile(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
}

// The entries rest on what SetUp writes: 200 records of 64 bytes, so a count of 199 is one short
// and x'00' is a record of one byte.
const OutsideDamage kDamages[] = {
    {"whole", [](const std::string&) {}, 0},
    {"a trigger", [](const std::string& f) { sql(f, "CREATE TRIGGER t AFTER INSERT ON r1 BEGIN SELECT 1; END"); }, 30},
    {"a view", [](const std::string& f) { sql(f, "CREATE VIEW v AS SELECT * FROM r1"); }, 30},
    {"an extra table", [](const std::string& f) { sql(f, "CREATE TABLE extra(a)"); }, 30},
    {"an extra index", [](const std::string& f) { sql(f, "CREATE INDEX x ON r1(ver)"); }, 30},
    {"a record of a wrong length", [](const std::string& f) { sql(f, "UPDATE r1 SET rec = x'00' WHERE id = 7"); }, 30},
    {"a count the records do not have", [](const std::string& f) { sql(f, "UPDATE vx_catalogue SET records = 199"); }, 30},
    {"a later layout", [](const std::string& f) { sql(f, "PRAGMA user_version = 99"); }, 30},
    {"cut short", [](const std::string& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); }, 30},
    {"a damaged page",
     [](const std::string& f) {
         std::string bytes = readOutsideFile(f);
         // More than 12288 bytes means that at least the blocks at 4096, 8192 and 12288 are there
         // to be damaged.
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Starts at 1 to leave the first block, with SQLite's file header, as it was: the file
         // still looks like a database and the damage lies further in.
         for (size_t page = 1; page * 4096 < bytes.size(); ++page) bytes.replace(page * 4096, 8, std::string(8, '\xee'));
         writeOutsideFile(f, bytes);
     },
     30},
    {"no such file", [](const std::string& f) { std::filesystem::remove(f); }, 12},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutsideStore, ::testing::ValuesIn(kDamages), [](const auto& info) {
    // Test names may not hold blanks, so "a later layout" is listed as a_later_layout; two names
    // that differ only in such characters would clash.
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
