// Copying a company's store to a server folder and back: every record keeps its address,
// version and key images, the counts stay, a non-empty target is refused, and a failure at
// any write leaves the target without files. Also the program vexador-store around it.
#include "BtrTestKit.h"
#include "support/PgServer.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using namespace btrtest;

namespace {

using vxtest::PgServer;

// A file of the small company, with the records it is filled with.
struct StoreCopyFileDef {
    std::string name;
    std::string spec;
};

const std::vector<StoreCopyFileDef>& storeCopyFiles() {
    static const std::vector<StoreCopyFileDef> files{
        // unique code; a group with duplicates; a null key; a key through the collating sequence
        {"vexaCUST.DB",
         createBuffer(40, {{{1, 8, MOD}}, {{9, 4, DUP | MOD}}, {{13, 6, NUL | DUP | MOD}}, {{19, 10, ACS | DUP | MOD}}})},
        {"vexaRATE.DB", createBuffer(16, {{{1, 4, EXT, T_INTEGER}}})},  // with an owner
        {"vexaNOTE.DB", createBuffer(12, {{{1, 8, 0}}}, 1)},  // variable length
        {"vexaEMPT.DB", createBuffer(8, {{{1, 4, 0}}})},      // all its records deleted
    };
    return files;
}

constexpr int kStoreCopyRecords = 27 + 5 + 6;  // what the company holds after its deletes

void makeStoreCopyCompany(const std::string& folder) {
    const auto& defs = storeCopyFiles();
    for (const auto& def : defs) {
        File f(41);
        ASSERT_EQ(f.create(folder + "/" + def.name, def.spec), 0) << def.name;
    }
    {
        File cust(41);
        ASSERT_EQ(cust.open(folder + "/vexaCUST.DB"), 0);
        const char* texts[] = {"alfa", "Beta", "gama", "Delta", "epsilon"};
        for (int i = 1; i <= 30; ++i) {
            std::string r(40, '\0');
            const std::string code = "C" + std::to_string(100 + i);
            r.replace(0, code.size(), code);
            r.replace(8, 4, le32(i % 3));                                     // duplicates
            if (i % 4) r.replace(12, 6, "N" + std::to_string(100000 + i % 7).substr(1));  // else null
            r.replace(18, std::strlen(texts[i % 5]), texts[i % 5]);
            ASSERT_EQ(cust.insert(r), 0);
        }
        // Addresses 5, 17 and the last one given, 30, are gone: gaps, and one at the end.
        for (const char* code : {"C105", "C117", "C130"}) {
            std::string k = padKey(code), r;
            ASSERT_EQ(cust.get(GET_EQUAL, 0, k, r), 0);
            ASSERT_EQ(cust.remove(), 0);
        }
        // A record changed twice: its version goes with it.
        std::string k = padKey("C110"), r;
        ASSERT_EQ(cust.get(GET_EQUAL, 0, k, r), 0);
        r[30] = 'x';
        ASSERT_EQ(cust.update(r), 0);
        r[31] = 'y';
        ASSERT_EQ(cust.update(r), 0);
    }
    {
        File rate(41);
        ASSERT_EQ(rate.open(folder + "/vexaRATE.DB"), 0);
        for (int i : {7, -3, 250, 0, 12}) {
            std::string r = le32(i) + std::string(12, char('a' + (i & 7)));
            ASSERT_EQ(rate.insert(r), 0);
        }
        std::string data = "SLAPTAS1";
        data += '\0';
        std::string key = padKey("SLAPTAS1");
        uint32_t len = uint32_t(data.size());
        ASSERT_EQ(rate.call(SET_OWNER, data.data(), len, key.data(), 0), 0);
    }
    {
        File note(41);
        ASSERT_EQ(note.open(folder + "/vexaNOTE.DB"), 0);
        for (int i = 0; i < 6; ++i) {
            std::string r = "NOTE" + std::to_string(1000 + i);
            r.resize(12, ' ');
            r += std::string(size_t(i * 97), char('A' + i));
            ASSERT_EQ(note.insert(r), 0);
        }
    }
    {
        File empt(41);
        ASSERT_EQ(empt.open(folder + "/vexaEMPT.DB"), 0);
        std::string r = le32(1) + "gone";
        ASSERT_EQ(empt.insert(r), 0);
        ASSERT_EQ(empt.remove(), 0);
    }
}

// The company as its files show it; the rates' file is opened with its owner. changed: with the
// files' last-change times, which a target without their column cannot keep.
std::string storeCopyDump(const std::string& folder, bool changed = true) {
    return vxtest::storeDump(folder, {.Owners = {{"vexarate.db", "SLAPTAS1"}}, .Changed = changed});
}

struct StoreCopyRun {
    int status = -1;
    std::string message;
    std::map<std::string, std::pair<long, long>> last;  // file: the last (done, total) reported
    std::vector<std::string> order;
};

StoreCopyRun runStoreCopy(const std::string& from, const std::string& to) {
    StoreCopyRun run;
    char message[512];
    auto progress = [](const char* file, long done, long total, void* ctx) {
        auto& r = *static_cast<StoreCopyRun*>(ctx);
        if (r.order.empty() || r.order.back() != file) r.order.push_back(file);
        r.last[file] = {done, total};
    };
    run.status = vxbtrieve_copy_store(from.c_str(), to.c_str(), progress, &run, message, sizeof message);
    run.message = message;
    return run;
}

// A server folder of a schema of its own.
struct StoreCopyServerFolder {
    TempFolder dir;
    std::string schema = PgServer::instance().freshSchema();
    StoreCopyServerFolder() { PgServer::instance().makeServerFolder(dir.path(), schema); }
    const std::string& path() const { return dir.path(); }
};

// The tables and catalogue rows a folder's store holds, as the store itself shows them.
std::string storeCopyTables(const std::string& folder) {
    if (std::filesystem::exists(folder + "/vexador.server")) {
        std::ifstream in(folder + "/vexador.server");
        std::string line, schema;
        while (std::getline(in, line))
            if (line.rfind("schema=", 0) == 0) schema = line.substr(7);
        PgServer& pg = PgServer::instance();
        const std::string tables = pg.query("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                                            "WHERE schemaname = '" + schema + "'");
        const std::string rows = tables.find("vx_catalogue") == std::string::npos
                                     ? "-"
                                     : pg.query("SELECT count(*) FROM \"" + schema + "\".vx_catalogue");
        return tables + " rows " + rows;
    }
    const std::string file = folder + "/vexador.sqlite";
    if (!std::filesystem::exists(file)) return "no store";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out;
    auto collect = [](void* p, int n, char** v, char**) {
        auto& s = *static_cast<std::string*>(p);
        for (int i = 0; i < n; ++i) s += std::string(s.empty() ? "" : ",") + (v[i] ? v[i] : "NULL");
        return 0;
    };
    sqlite3_exec(db,
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name",
                 collect, &out, nullptr);
    std::string rows;
    if (sqlite3_exec(db, "SELECT count(*) FROM vx_catalogue", collect, &rows, nullptr) != SQLITE_OK) rows = "-";
    sqlite3_close(db);
    return out + " rows " + rows;
}

uint32_t storeCopyInsert(const std::string& folder, const std::string& name, std::string rec) {
    File f(43);
    EXPECT_EQ(f.open(folder + "/" + name), 0);
    EXPECT_EQ(f.insert(rec), 0);
    uint32_t pos = 0;
    EXPECT_EQ(f.position(pos), 0);
    return pos;
}

TEST(StoreCopyRoundTrip, ToTheServerAndBackKeepsRecordsAddressesKeyOrderAndCounts) {
    TempFolder local, back;
    StoreCopyServerFolder server, other;
    makeStoreCopyCompany(local.path());
    const std::string before = storeCopyDump(local.path());
    // The dump reads every file: address 29 is there, the deleted 30 is not.
    EXPECT_EQ(before.find(" open "), std::string::npos) << before;
    EXPECT_NE(before.find("vexaempt.db length 8 records 0 "), std::string::npos) << before;
    EXPECT_NE(before.find("\n 29 "), std::string::npos);
    EXPECT_EQ(before.find("\n 30 "), std::string::npos);

    StoreCopyRun up = runStoreCopy(local.path(), server.path());
    ASSERT_EQ(up.status, 0) << up.message;
    EXPECT_EQ(up.message, "Nukopijuota: 4 failų, " + std::to_string(kStoreCopyRecords) + " įrašų.");
    EXPECT_EQ(up.order, (std::vector<std::string>{"vexacust.db", "vexarate.db", "vexanote.db", "vexaempt.db"}));
    EXPECT_EQ(up.last["vexacust.db"], std::make_pair(27L, 27L));
    EXPECT_EQ(up.last["vexaempt.db"], std::make_pair(0L, 0L));
    EXPECT_EQ(storeCopyDump(server.path()), before);

    // A server's schema to another, and back to a folder of this machine.
    StoreCopyRun across = runStoreCopy(server.path(), other.path());
    ASSERT_EQ(across.status, 0) << across.message;
    EXPECT_EQ(storeCopyDump(other.path()), before);
    StoreCopyRun down = runStoreCopy(other.path(), back.path());
    ASSERT_EQ(down.status, 0) << down.message;
    EXPECT_EQ(down.message, up.message);
    EXPECT_EQ(storeCopyDump(back.path()), before);

    // The owner still guards its file.
    File guarded(44);
    EXPECT_EQ(guarded.open(back.file("vexaRATE.DB")), 51);

    // A new record gets an address above every one given, also the deleted last ones: as in
    // the source, whatever the store.
    std::string cust(40, '\0');
    cust.replace(0, 4, "NEW1");
    std::string empt = le32(2) + "next";
    const uint32_t custNext = storeCopyInsert(local.path(), "vexaCUST.DB", cust);
    const uint32_t emptNext = storeCopyInsert(local.path(), "vexaEMPT.DB", empt);
    EXPECT_EQ(custNext, 31u);
    EXPECT_EQ(emptNext, 2u);
    for (const std::string& folder : {server.path(), other.path(), back.path()}) {
        EXPECT_EQ(storeCopyInsert(folder, "vexaCUST.DB", cust), custNext) << folder;
        EXPECT_EQ(storeCopyInsert(folder, "vexaEMPT.DB", empt), emptNext) << folder;
    }
    // A file created after the copy gets a catalogue place of its own.
    File created(44);
    EXPECT_EQ(created.create(server.dir.file("vexaNEW.DB"), createBuffer(8, {{{1, 4, 0}}})), 0);
    EXPECT_EQ(created.open(server.dir.file("vexaNEW.DB")), 0);
    File old(44);
    EXPECT_EQ(old.open(server.dir.file("vexaNOTE.DB")), 0);
}

// The dump of a store is the books, not the store: the same company made on a store file and on
// a server folder dumps alike, and one changed record tells them apart.
TEST(StoreCopyDump, TheSameBooksOnEitherStoreDumpAlike) {
    TempFolder local;
    StoreCopyServerFolder server;
    makeStoreCopyCompany(local.path());
    makeStoreCopyCompany(server.path());
    const std::string dump = storeCopyDump(local.path(), false);
    EXPECT_EQ(storeCopyDump(server.path(), false), dump);
    EXPECT_NE(dump.find("vexacust.db length 40 records 27 "), std::string::npos) << dump;
    File f(48);
    ASSERT_EQ(f.open(server.dir.file("vexaNOTE.DB")), 0);
    std::string r;
    ASSERT_EQ(f.step(STEP_FIRST, r), 0);
    r.back() = 'z';
    ASSERT_EQ(f.update(r), 0);
    EXPECT_NE(storeCopyDump(server.path(), false), dump);
}

TEST(StoreCopyRefusal, TargetHoldingFilesIsLeftAsItWas) {
    TempFolder local;
    makeStoreCopyCompany(local.path());
    const std::string source = storeCopyDump(local.path());
    for (const bool toServer : {true, false}) {
        SCOPED_TRACE(toServer ? "server target" : "local target");
        StoreCopyServerFolder server;
        TempFolder plain;
        const std::string target = toServer ? server.path() : plain.path();
        {
            File f(45);
            ASSERT_EQ(f.create(target + "/vexaCUST.DB", storeCopyFiles()[0].spec), 0);
            ASSERT_EQ(f.open(target + "/vexaCUST.DB"), 0);
            std::string r(40, '\0');
            r.replace(0, 4, "KEEP");
            ASSERT_EQ(f.insert(r), 0);
        }
        const std::string was = storeCopyDump(target);
        const std::string tables = storeCopyTables(target);
        StoreCopyRun run = runStoreCopy(local.path(), target);
        EXPECT_EQ(run.status, 59);
        EXPECT_NE(run.message.find("jau yra duomenų failų (1)"), std::string::npos) << run.message;
        EXPECT_EQ(storeCopyDump(target), was);
        EXPECT_EQ(storeCopyTables(target), tables);
        EXPECT_EQ(storeCopyDump(local.path()), source);
    }
}

// The source's snapshot is of no weight once the target holds the copy: a source session that
// the server ends while the target commits (here a trigger of the target's catalogue at its
// commit does it) leaves a finished copy, answered as such.
TEST(StoreCopyCommit, ASourceSessionEndedAtTheTargetsCommitLeavesAFinishedCopy) {
    StoreCopyServerFolder source, target;
    makeStoreCopyCompany(source.path());
    const std::string was = storeCopyDump(source.path(), false);
    const std::string s = "\"" + target.schema + "\"";
    PgServer::instance().query(
        "CREATE SCHEMA " + s + "; CREATE TABLE " + s +
        ".vx_catalogue(id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name text UNIQUE NOT NULL,"
        " spec bytea NOT NULL, records bigint NOT NULL, dist bytea NOT NULL, owner bytea);"
        " CREATE FUNCTION " + s + ".cut() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN"
        " IF coalesce(current_setting('vx.cut', true), '') = '' THEN PERFORM set_config('vx.cut', '1', true);"
        " PERFORM pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE application_name = 'vexador'"
        " AND pid <> pg_backend_pid(); END IF; RETURN NULL; END$$;"
        " CREATE CONSTRAINT TRIGGER cut AFTER INSERT ON " + s +
        ".vx_catalogue DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + s + ".cut()");
    StoreCopyRun run = runStoreCopy(source.path(), target.path());
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.message.find("Niekas nepakeista"), std::string::npos) << run.message;
    EXPECT_EQ(storeCopyDump(target.path(), false), was);
}

TEST(StoreCopyRefusal, FoldersThatCannotBeCopiedAreNamed) {
    TempFolder company, empty, target, badServer;
    makeStoreCopyCompany(company.path());
    StoreCopyServerFolder noSchemaYet;
    {
        std::ofstream out(badServer.file("vexador.server"));
        out << "host=/nowhere\ndatabase=vexador\nschema=x\npassword=secret\n";
    }
    struct Case {
        const char* what;
        std::string from, to;
        int status;
        const char* says;
    } cases[] = {
        {"no source folder", company.file("missing"), target.path(), 35, "Nėra aplanko"},
        {"no target folder", company.path(), target.file("missing"), 35, "Nėra aplanko"},
        {"source without a store", empty.path(), target.path(), 12, "nėra įmonės duomenų"},
        {"server source without a schema", noSchemaYet.path(), target.path(), 12, "nėra įmonės duomenų"},
        {"the same folder", company.path(), company.path() + "/.", 1, "į save patį"},
        {"connection file naming a password", company.path(), badServer.path(), 91, "serverio aprašas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreCopyRun run = runStoreCopy(c.from, c.to);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.message.find(c.says), std::string::npos) << run.message;
    }
    EXPECT_EQ(storeCopyTables(target.path()), "no store");
    EXPECT_EQ(storeCopyTables(noSchemaYet.path()), " rows -");
}

// Every write of the copy failed in turn, then every commit and read, every table made, every
// file's records copied and the source's snapshot: each failure leaves the target without files,
// and the copy made at last is whole.
TEST(StoreCopyFaults, AFailureAtAnyWriteLeavesTheTargetWithoutFiles) {
    TempFolder local;
    makeStoreCopyCompany(local.path());
    const std::string company = storeCopyDump(local.path());
    StoreCopyServerFolder server;
    TempFolder back;
    struct Direction {
        const char* what;
        std::string from, to;
    } directions[] = {{"to the server", local.path(), server.path()}, {"back", server.path(), back.path()}};
    for (const Direction& d : directions) {
        for (const char* kind : {"read", "commit", "insert", "create", "copy", "snapshot"}) {
            int n = 1;
            for (; n < 200; ++n) {
                SCOPED_TRACE(std::string(d.what) + " " + kind + ":" + std::to_string(n));
                const std::string spec = std::string(kind) + ":" + std::to_string(n) + ":ioerr";
                ASSERT_EQ(vxbtrieve_fault(spec.c_str()), 0);
                StoreCopyRun run = runStoreCopy(d.from, d.to);
                vxbtrieve_fault(nullptr);
                if (run.status == 0) break;
                EXPECT_EQ(run.status, 2) << run.message;
                EXPECT_NE(run.message.find("Niekas nepakeista"), std::string::npos) << run.message;
                // No store yet, or one without files (a store file once made stays a store).
                const std::string tables = storeCopyTables(d.to);
                EXPECT_TRUE(tables == "no store" || tables == " rows -" || tables == "vx_catalogue rows 0") << tables;
                File f(46);
                EXPECT_EQ(f.open(d.to + "/vexaCUST.DB"), 12);
            }
            EXPECT_GT(n, 1) << kind;  // the fault did fail a copy
            EXPECT_EQ(storeCopyDump(d.to), company) << kind;
            // Emptied for the next kind: a copy's target holds no files.
            if (d.to == server.path()) {
                PgServer::instance().query("SET client_min_messages = warning; DROP SCHEMA \"" + server.schema + "\" CASCADE");
            } else {
                std::filesystem::remove_all(back.path());
                std::filesystem::create_directory(back.path());
            }
        }
        if (d.to == server.path()) {
            ASSERT_EQ(runStoreCopy(d.from, d.to).status, 0);  // the source of the way back
        }
    }
}

// Between two store files a file is copied by SQLite itself in one statement; one that came
// short (a record left behind through the damage hook) is told by what it wrote against what
// the source holds, the source not blamed, and leaves the target without files.
TEST(StoreCopyFaults, AWholeFileCopiedShortIsRefusedAndTheTargetLeftWithoutFiles) {
    TempFolder local, to;
    makeStoreCopyCompany(local.path());
    const std::string company = storeCopyDump(local.path());
    ASSERT_EQ(vxbtrieve_fault("unreadable:copy:2"), 0);
    StoreCopyRun run = runStoreCopy(local.path(), to.path());
    vxbtrieve_fault(nullptr);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.message, "Į failą vexacust.db įrašyta 26 įrašų iš 27: niekas nenukopijuota.");
    const std::string tables = storeCopyTables(to.path());
    EXPECT_TRUE(tables == "no store" || tables == " rows -" || tables == "vx_catalogue rows 0") << tables;
    File f(48);
    EXPECT_EQ(f.open(to.path() + "/vexaCUST.DB"), 12);
    EXPECT_EQ(storeCopyDump(local.path()), company) << "the source as it was";

    run = runStoreCopy(local.path(), to.path());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(storeCopyDump(to.path()), company);
}

// A file longer than one batch of the copy: its rows go in several reads and writes, each of
// which may fail.
TEST(StoreCopyFaults, AFileOfSeveralBatchesIsCopiedWholeOrNotAtAll) {
    const std::vector<StoreCopyFileDef> files{{"vexaLONG.DB", createBuffer(20, {{{1, 4, EXT, T_INTEGER}}, {{5, 2, DUP}}})}};
    TempFolder local, back;
    StoreCopyServerFolder server;
    {
        File f(47);
        ASSERT_EQ(f.create(local.file("vexaLONG.DB"), files[0].spec), 0);
        ASSERT_EQ(f.open(local.file("vexaLONG.DB")), 0);
        ASSERT_EQ(f.begin(), 0);
        for (int i = 1; i <= 1250; ++i) {
            std::string r = le32(i) + le16(uint16_t(i % 11)) + std::string(14, char('a' + i % 26));
            ASSERT_EQ(f.insert(r), 0);
        }
        for (int i = 7; i <= 1250; i += 100) {
            std::string k = padKey(le32(i)), r;
            ASSERT_EQ(f.get(GET_EQUAL, 0, k, r), 0);
            ASSERT_EQ(f.remove(), 0);
        }
        ASSERT_EQ(f.end(), 0);
    }
    const std::string before = storeCopyDump(local.path());
    for (const auto& [from, to] : {std::pair{local.path(), server.path()}, std::pair{server.path(), back.path()}}) {
        int n = 1;
        for (; n < 50; ++n) {
            SCOPED_TRACE(to + " insert:" + std::to_string(n));
            ASSERT_EQ(vxbtrieve_fault(("insert:" + std::to_string(n) + ":ioerr").c_str()), 0);
            StoreCopyRun run = runStoreCopy(from, to);
            vxbtrieve_fault(nullptr);
            if (run.status == 0) {
                EXPECT_EQ(run.message, "Nukopijuota: 1 failų, 1237 įrašų.");
                break;
            }
            File f(47);
            EXPECT_EQ(f.open(to + "/vexaLONG.DB"), 12);
        }
        EXPECT_GE(n, 4);  // the catalogue row and the rows in three writes at least
        EXPECT_EQ(storeCopyDump(to), before);
    }
}

struct StoreToolRun {
    int exit = -1;
    std::string output;
};

StoreToolRun runStoreTool(const std::string& args) {
    const std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vexador-store").string();
    StoreToolRun run;
    FILE* p = ::popen(("'" + tool + "' " + args + " 2>&1").c_str(), "r");
    if (!p) return run;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
    const int status = ::pclose(p);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(StoreCopyTool, AnswersItsArgumentsAndCopies) {
    TempFolder local;
    makeStoreCopyCompany(local.path());
    StoreCopyServerFolder server;
    struct Case {
        std::string args;
        int exit;
        const char* says;
    } cases[] = {
        {"", 2, "Naudojimas:"},
        {"--help", 0, "vexador-store copy <iš aplanko> <į aplanką>"},
        {"copy '" + local.path() + "'", 2, "reikia dviejų aplankų"},
        {"move a b", 2, "Nežinoma komanda: move"},
        {"copy '" + local.path() + "/none' '" + server.path() + "'", 1, "Nėra aplanko"},
        {"copy '" + local.path() + "' '" + server.path() + "'", 0, "Nukopijuota: 4 failų, 38 įrašų.\n"},
        {"copy '" + local.path() + "' '" + server.path() + "'", 1, "jau yra duomenų failų (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        StoreToolRun run = runStoreTool(c.args);
        EXPECT_EQ(run.exit, c.exit) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_EQ(storeCopyDump(server.path()), storeCopyDump(local.path()));
}

}  // namespace
