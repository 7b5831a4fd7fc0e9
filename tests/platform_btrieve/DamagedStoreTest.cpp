// Damaged, foreign and later stores are found when a file of them is opened: each answers its
// status there (not at some later read), and the open writes nothing to the store or its log.
#include "BtrTestKit.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace btrtest;

namespace {

// Builds a small store, closes it, spoils it in one way per case and checks what opening a file in
// it answers. The cases are a table of functions with the statuses expected of them, and one
// parameterised test runs them all on the same fixture. A fingerprint of the folder or server
// schema, taken after the damage and again after the open, shows whether the engine wrote
// anything. A last test covers a read-only folder without a store.
constexpr uint16_t kRec = 32;
constexpr uint16_t kFillerRec = 4000;
const std::string kStore = "vexador.sqlite";

// The tag is stored twice: as the first byte, which walkTags collects, and as a 32-bit number at
// offset 1, which is the key. 'A' gives 65, stored as 41 00 00 00 in hex.
std::string record(char tag, uint16_t len = kRec) {
    std::string r(len, '\0');
    r[0] = tag;
    r.replace(1, 4, le32(tag));
    return r;
}

// The tags of the file's records in key order.
std::string walkTags(File& f) {
    // Any status other than 0 ends the walk, so a read that fails midway shows as a shorter
    // string.
    std::string tags, k, rec;
    for (int16_t st = f.get(GET_FIRST, 0, k, rec); st == 0; st = f.get(GET_NEXT, 0, k, rec)) tags += rec[0];
    return tags;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Goes to SQLite directly, past the engine. SQLite creates the file when it is missing, which the
// cases with another program's database rely on after removing the store.
void runSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// SQLite keeps its header numbers with the high byte first. The cast to uint8_t comes before
// widening, because a signed char of 0x80 or more would spread its sign over the upper bits. Bytes
// 00 00 01 02 give 258.
uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// What the folder holds: every file's bytes (the store, its log, anything else); on a server
// run the schema's tables, their columns and rows.
std::string contents(const TempFolder& dir) {
    if (onServer()) {
        const auto& server = vxtest::PgServer::instance();
        const std::string schema = dir.schema();
        std::string all = server.query(
            "SELECT string_agg(table_name || '.' || column_name, ',' ORDER BY table_name, ordinal_position) "
            "FROM information_schema.columns WHERE table_schema = '" + schema + "'");
        // A table is read only if the column list names it, since one case drops r1 and a query on
        // it would fail. Rows are sorted by their text, so the server's row order does not matter.
        for (const char* table : {"vx_catalogue", "r1"})
            if (all.find(std::string(table) + ".") != std::string::npos)
                all += "|" + server.query("SELECT string_agg(t::text, ',' ORDER BY t::text) FROM \"" + schema +
                                          "\"." + table + " t");
        return all;
    }
    // A directory is listed in no fixed order; the map sorts by name, so two fingerprints can be
    // compared as text.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // The shared-memory index and the writers' queue are the running programs' own.
        if (name.ends_with("-shm") || name.ends_with("-queue")) continue;
        files[name] = e.is_regular_file() ? readAll(e.path().string()) : "<" + name + ">";
    }
    std::string all;
    // The hash need only agree within one run of the program, where both fingerprints are made.
    for (const auto& [name, bytes] : files)
        all += name + ": " + std::to_string(bytes.size()) + " bytes, hash " +
               std::to_string(std::hash<std::string>{}(bytes)) + "\n";
    return all;
}

// The name also becomes the test's name, so it must differ from the others even after caseName has
// replaced its punctuation. The read status counts only when the open answers 0.
struct Damage {
    const char* name;
    bool fileOnly;  // only a folder's store file can be damaged so
    std::function<void(const TempFolder&)> apply;
    int16_t open;      // what opening the file answers
    int16_t read = 0;  // what its first read answers, when it opens
    std::string file = "vexaTEST.DB";
};

// gtest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Opening answers 30 where something unusable stands in the store's place or its tables do not
// fit, 12 for a store of no bytes and 35 for a missing folder. The two records of a wrong length
// let the file open and answer 54 at the first read.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> cases{
        {"a whole store", false, [](const TempFolder&) {}, 0},
        {"cut short by a page", true,
         [](const TempFolder& d) {
             // Takes off exactly one page of 4096 bytes, so the file still ends on a page boundary
             // and its length alone does not look odd.
             std::filesystem::resize_file(d.file(kStore), std::filesystem::file_size(d.file(kStore)) - 4096);
         },
         30},
        {"cut inside its header", true, [](const TempFolder& d) { std::filesystem::resize_file(d.file(kStore), 60); },
         30},
        {"cut to nothing", true, [](const TempFolder& d) { std::filesystem::resize_file(d.file(kStore), 0); }, 12},
        {"garbage", true,
         [](const TempFolder& d) { writeAll(d.file(kStore), std::string(std::filesystem::file_size(d.file(kStore)), 'x')); },
         30},
        {"another program's database", true,
         [](const TempFolder& d) {
             // The old store must go first, or the statements would add a table to it instead of
             // making a new database.
             std::filesystem::remove(d.file(kStore));
             runSql(d.file(kStore), "CREATE TABLE t(a); INSERT INTO t VALUES(1)");
         },
         30},
        {"another program's database with a log", true,
         [](const TempFolder& d) {
             std::filesystem::remove(d.file(kStore));
             // Write-ahead mode is recorded in the database file itself, so this one differs from
             // the case before even once its log is gone.
             runSql(d.file(kStore), "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(1)");
         },
         30},
        {"a later layout", true, [](const TempFolder& d) { runSql(d.file(kStore), "PRAGMA user_version=99"); }, 30},
        {"a garbage log", true, [](const TempFolder& d) { writeAll(d.file(kStore + "-wal"), std::string(4096, 'g')); },
         30},
        {"a log cut inside its header", true,
         [](const TempFolder& d) { writeAll(d.file(kStore + "-wal"), std::string("\x37\x7f\x06\x82\x00", 5)); }, 30},
        {"damaged free pages", true,
         [](const TempFolder& d) {
             std::string bytes = readAll(d.file(kStore));
             // Offset 32 of an SQLite header holds the number of the first page of the free list,
             // or 0 when there is none.
             const uint32_t trunk = be32(bytes, 32);
             ASSERT_GT(trunk, 1u) << "the fixture leaves free pages";
             // Pages count from 1, so page 5 starts at 4 * 4096 = 16384. Page 1 holds the header,
             // which is why the number must be above 1.
             bytes.replace(size_t(trunk - 1) * 4096, 4096, std::string(4096, '\xab'));
             writeAll(d.file(kStore), bytes);
         },
         30},
        {"a directory in the store's place", true,
         [](const TempFolder& d) {
             std::filesystem::remove(d.file(kStore));
             std::filesystem::create_directory(d.file(kStore));
         },
         30},
        // The record tables outlive their catalogue rows: the files are there, only unnamed.
        {"an empty catalogue", false, [](const TempFolder& d) { storeWrite(d, "DELETE FROM vx_catalogue"); }, 30},
        {"the file's row gone from the catalogue", false,
         [](const TempFolder& d) { storeWrite(d, "DELETE FROM vx_catalogue WHERE id=1"); }, 30},
        {"an extra column in the catalogue", false,
         [](const TempFolder& d) { storeWrite(d, "ALTER TABLE vx_catalogue ADD COLUMN extra INTEGER"); }, 30},
        {"a renamed column in the catalogue", false,
         [](const TempFolder& d) { storeWrite(d, "ALTER TABLE vx_catalogue RENAME COLUMN dist TO counts"); }, 30},
        {"a dropped record table", false, [](const TempFolder& d) { storeWrite(d, "DROP TABLE r1"); }, 30},
        {"an extra column in the record table", false,
         [](const TempFolder& d) { storeWrite(d, "ALTER TABLE r1 ADD COLUMN k1 BYTEA"); }, 30},
        {"a renamed column in the record table", false,
         [](const TempFolder& d) { storeWrite(d, "ALTER TABLE r1 RENAME COLUMN rec TO body"); }, 30},
        {"a long record", false,
         [](const TempFolder& d) { storeWrite(d, "UPDATE r1 SET rec=?1 WHERE id=1", record('A', kRec + 8)); }, 0, 54},
        {"a short record", false,
         [](const TempFolder& d) { storeWrite(d, "UPDATE r1 SET rec=?1 WHERE id=1", record('A', kRec - 8)); }, 0, 54},
        {"a missing folder", false, [](const TempFolder&) {}, 35, 0, "missing/vexaTEST.DB"},
    };
    return cases;
}

class DamagedStore : public ::testing::TestWithParam<Damage> {
protected:
    TempFolder dir;

    // A file of three records beside one whose records were all deleted (free pages), the
    // store closed by every client.
    void SetUp() override {
        File f, filler;
        // Created before the filler so that it gets catalogue id 1 and the record table r1, which
        // the cases name. The key at position 2, counted from 1, is the number that record()
        // writes at offset 1.
        ASSERT_EQ(f.create(dir.file("vexaTEST.DB"), createBuffer(kRec, {{{2, 4, MOD | EXT, T_INTEGER}}})), 0);
        ASSERT_EQ(f.open(dir.file("vexaTEST.DB")), 0);
        for (char tag : {'A', 'B', 'C'}) {
            std::string r = record(tag);
            ASSERT_EQ(f.insert(r), 0);
        }
        ASSERT_EQ(filler.create(dir.file("vexaFILL.DB"), createBuffer(kFillerRec, {{{2, 4, MOD | EXT, T_INTEGER}}})), 0);
        ASSERT_EQ(filler.open(dir.file("vexaFILL.DB")), 0);
        // Writes 26 records of 4000 bytes, about 100 KB, so that deleting them frees whole pages
        // for the case that damages the free list.
        for (char tag = 'a'; tag <= 'z'; ++tag) {
            std::string r = record(tag, kFillerRec);
            ASSERT_EQ(filler.insert(r), 0);
        }
        // Each round fetches the first record left and removes it, since the removal acts on the
        // current record. The loop ends when the get finds none.
        std::string k, r;
        while (filler.get(GET_FIRST, 0, k, r) == 0) ASSERT_EQ(filler.remove(), 0);
        // Both handles must be closed before the damage: the cases change the store file directly,
        // and two of them put a log of their own in place.
        ASSERT_EQ(f.close(), 0);
        ASSERT_EQ(filler.close(), 0);
        if (!onServer()) {
            ASSERT_FALSE(std::filesystem::exists(dir.file(kStore + "-wal"))) << "the last close ends the log";
            // The table's own address, so that the cases can name it.
            ASSERT_EQ(storeValue(dir, "SELECT name FROM vx_catalogue WHERE id=1", ""), "vexatest.db");
        }
    }
};

TEST_P(DamagedStore, IsFoundAtOpenAndLeftAsItIs) {
    const Damage& c = GetParam();
    // Skipped before the damage is applied, because these cases reach for a store file that a
    // server folder does not have.
    if (c.fileOnly && onServer()) GTEST_SKIP() << "a case of a store file";
    c.apply(dir);
    // Taken after the damage, so that only what the engine does from here on can make a
    // difference.
    const std::string before = contents(dir);
    {
        File g;
        const int16_t opened = g.open(dir.file(c.file));
        EXPECT_EQ(opened, c.open);
        if (opened == 0) {
            std::string k, rec;
            // The cases with a wrong record length change the row of A, the lowest key, so this
            // first read meets it.
            EXPECT_EQ(g.get(GET_FIRST, 0, k, rec), c.read);
            if (c.read == 0) {
                EXPECT_EQ(walkTags(g), "ABC");
            }
        }
    }
    EXPECT_EQ(contents(dir), before) << "the open wrote to the store";
}

// gtest allows only letters, digits and underscores here, so "a later layout" becomes
// "a_later_layout". The cast keeps isalnum from getting a negative value, for which it is
// undefined.
std::string caseName(const ::testing::TestParamInfo<Damage>& info) {
    std::string n;
    for (char ch : std::string(info.param.name)) n += std::isalnum(uint8_t(ch)) ? ch : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, ::testing::ValuesIn(damages()), caseName);

// A folder the user may only read and no store in it: the file is missing, and none can be made.
TEST(DamagedStoreFolder, MissingStoreInAReadOnlyFolder) {
    if (onServer()) GTEST_SKIP() << "a case of a store file";
    TempFolder dir;
    // Mode 0555 leaves the folder readable and searchable but takes away the right to create files
    // in it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        // Declared before the handle so that it covers both calls and outlasts the handle; without
        // it a run as root would ignore the folder's mode.
        PermissionsObeyed obeyed;
        File f;
        EXPECT_EQ(f.open(dir.file("vexaTEST.DB")), 12);
        EXPECT_EQ(f.create(dir.file("vexaTEST.DB"), createBuffer(kRec, {{{2, 4, MOD | EXT, T_INTEGER}}})), 46);
    }
    // Neither the failed open nor the failed create may leave a file behind, not even an empty
    // store.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

}  // namespace
