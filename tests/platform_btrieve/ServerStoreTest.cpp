// What only a folder kept on a server has: its connection file, one server per client, the
// schemas of that server in one transaction beside a local store, a connection lost between
// transactions, in the middle of one or of a walk, a server that cannot be reached again, a
// statement the server fails inside a transaction or a walk, a role with rights in its schema
// only, and schema names of any characters.
#include "BtrTestKit.h"
#include "StorePeer.h"
#include "support/BtrieveFault.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

using namespace btrtest;

namespace {

const std::string kServerSpec = createBuffer(32, {{{1, 8, MOD}}});

std::string serverRec(const std::string& code) {
    std::string r(32, '\0');
    r.replace(0, code.size(), code);
    return r;
}

// A folder of its own: a server folder of a fresh schema, or a local store's folder.
struct ServerStoreFolder {
    TempFolder dir;
    std::string schema;
    explicit ServerStoreFolder(bool server = true) {
        std::filesystem::remove(dir.file("vexador.server"));
        if (!server) return;
        const vxtest::PgServer& pg = vxtest::PgServer::instance();
        schema = pg.freshSchema();
        pg.makeServerFolder(dir.path(), schema);
    }
    std::string file(const std::string& name = "vexaSRV.DB") const { return dir.file(name); }
    void writeServerFile(const std::string& text) const {
        std::ofstream(dir.file("vexador.server"), std::ios::trunc) << text;
    }
};

int32_t serverCount(File& f) {
    std::string st;
    EXPECT_EQ(f.stat(st), 0);
    return readLe32(st, 6);
}

std::string serverFileText(const std::string& schema, const std::string& extra = "") {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    return "host=" + pg.socketDir() + "\nport=" + std::to_string(pg.port()) + "\ndatabase=" + pg.database() +
           "\nschema=" + schema + "\nuser=" + pg.user() + "\n" + extra;
}

// Ends the server sessions of this program, as a network fault or a restarted server would.
void dropSessions() {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    pg.query("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'vexador'");
    // Ended once the server has let them go.
    for (int i = 0; i < 6000; ++i) {
        if (pg.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'vexador'") == "0") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the server kept the sessions";
}

TEST(ServerStoreFile, ConnectionFilesThatCannotServeAreRefused) {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"a password", serverFileText("srv_a", "password=secret\n")},
        {"an unknown setting", serverFileText("srv_b", "sslmode=disable\n")},
        {"a setting twice", serverFileText("srv_c", "schema=srv_d\n")},
        {"no schema", "host=" + pg.socketDir() + "\ndatabase=" + pg.database() + "\nuser=" + pg.user() + "\n"},
        {"a schema name the server would cut short", serverFileText(std::string(64, 's'))},
        {"a line without a value", serverFileText("srv_e", "host\n")},
        {"no server there", "host=/nonexistent-socket-folder\ndatabase=vexador\nschema=srv_f\nuser=vexador\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerStoreFolder folder;
        folder.writeServerFile(c.text);
        File f(61);
        EXPECT_EQ(f.create(folder.file(), kServerSpec), 91);
        EXPECT_EQ(f.open(folder.file()), 91);
    }
    ServerStoreFolder fine;
    fine.writeServerFile("# the office server\n\n" + serverFileText(fine.schema));
    File f(61);
    EXPECT_EQ(f.create(fine.file(), kServerSpec), 0) << "comments and blank lines are allowed";
    EXPECT_EQ(f.open(fine.file()), 0);
}

TEST(ServerStoreFile, AFolderOnAnotherServerIsRefusedWhileFilesOfTheFirstAreOpen) {
    ServerStoreFolder first, second;
    File a(62), b(62);
    ASSERT_EQ(a.create(first.file(), kServerSpec), 0);
    ASSERT_EQ(a.open(first.file()), 0);
    second.writeServerFile(serverFileText(second.schema).replace(0, 5, "host=/other-server"));
    EXPECT_EQ(b.create(second.file(), kServerSpec), 94);
    EXPECT_EQ(b.open(second.file()), 94);
    ASSERT_EQ(a.close(), 0);
    EXPECT_EQ(b.open(second.file()), 91) << "with the first server's files closed, the second is tried";
}

// Schemas of one server share the client's transaction, even one opened after it began,
// and a local store's folder joins it: the commit writes all of them, an abort none.
TEST(ServerStoreTransactions, SchemasAndALocalStoreShareTheClientsTransaction) {
    ServerStoreFolder company, shared, local(false);
    {
        File maker(63);
        ASSERT_EQ(maker.create(company.file(), kServerSpec), 0);
        ASSERT_EQ(maker.create(shared.file(), kServerSpec), 0);
        ASSERT_EQ(maker.create(local.file(), kServerSpec), 0);
    }
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "abort");
        File a(64), b(64), c(64);
        ASSERT_EQ(a.open(company.file()), 0);
        ASSERT_EQ(c.open(local.file()), 0);
        ASSERT_EQ(a.begin(), 0);
        ASSERT_EQ(b.open(shared.file()), 0) << "a schema of the same server joins a running transaction";
        std::string r1 = serverRec(commit ? "C1" : "A1"), r2 = r1, r3 = r1;
        ASSERT_EQ(a.insert(r1), 0);
        ASSERT_EQ(b.insert(r2), 0);
        ASSERT_EQ(c.insert(r3), 0);
        ASSERT_EQ(commit ? a.end() : a.abort(), 0);
        File other(65), otherShared(65), otherLocal(65);
        ASSERT_EQ(other.open(company.file()), 0);
        ASSERT_EQ(otherShared.open(shared.file()), 0);
        ASSERT_EQ(otherLocal.open(local.file()), 0);
        EXPECT_EQ(serverCount(other), commit ? 1 : 0);
        EXPECT_EQ(serverCount(otherShared), commit ? 1 : 0);
        EXPECT_EQ(serverCount(otherLocal), commit ? 1 : 0);
    }
}

// The session stays while the client's server files are closed; a transaction begun without
// any of them open does not cover the server, so a server folder cannot join it.
TEST(ServerStoreTransactions, ATransactionBegunWithoutServerFilesCannotTakeOneIn) {
    ServerStoreFolder company, local(false);
    File maker(67);
    ASSERT_EQ(maker.create(company.file(), kServerSpec), 0);
    ASSERT_EQ(maker.create(local.file(), kServerSpec), 0);
    File a(68), l(68);
    ASSERT_EQ(a.open(company.file()), 0);
    ASSERT_EQ(a.close(), 0);
    ASSERT_EQ(l.open(local.file()), 0);
    ASSERT_EQ(l.begin(), 0);
    EXPECT_EQ(a.open(company.file()), 41);
    std::string r = serverRec("L1");
    ASSERT_EQ(l.insert(r), 0);
    ASSERT_EQ(l.end(), 0);
    EXPECT_EQ(a.open(company.file()), 0) << "after the transaction";
    EXPECT_EQ(serverCount(l), 1);
}

// A schema opened inside a running transaction waits for the writer holding it, as the
// transaction's first schemas did at its begin: busy past the wait, with the transaction whole.
TEST(ServerStoreTransactions, ASchemaJoiningATransactionWaitsForItsWriter) {
    ServerStoreFolder company, shared;
    {
        File maker(71);
        ASSERT_EQ(maker.create(company.file(), kServerSpec), 0);
        ASSERT_EQ(maker.create(shared.file(), kServerSpec), 0);
    }
    File a(72), b(72), other(73);
    ASSERT_EQ(other.open(shared.file()), 0);
    ASSERT_EQ(other.begin(), 0);
    std::string held = serverRec("O1");
    ASSERT_EQ(other.insert(held), 0);

    ASSERT_EQ(a.open(company.file()), 0);
    ASSERT_EQ(a.begin(), 0);
    std::string first = serverRec("A1");
    ASSERT_EQ(a.insert(first), 0);
    EXPECT_EQ(b.open(shared.file()), 85) << "the other writer holds the schema";
    ASSERT_EQ(other.end(), 0);
    ASSERT_EQ(b.open(shared.file()), 0);
    std::string second = serverRec("A2");
    ASSERT_EQ(b.insert(second), 0);
    ASSERT_EQ(a.end(), 0) << "the refused open left the transaction whole";

    File check(74), checkShared(74);
    ASSERT_EQ(check.open(company.file()), 0);
    ASSERT_EQ(checkShared.open(shared.file()), 0);
    EXPECT_EQ(serverCount(check), 1);
    EXPECT_EQ(serverCount(checkShared), 2);
}

// Programs making the first files of a new server folder at the same moment all succeed:
// the schema and its catalogue are made once, by whichever comes first.
TEST(ServerStoreFile, ProgramsMakingTheFirstFilesOfAFolderAtOnceAllSucceed) {
    const std::string spec = hex(kServerSpec);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ServerStoreFolder fresh;
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < 4; ++i) peers.push_back(std::make_unique<Peer>());
        for (int i = 0; i < 4; ++i)
            peers[size_t(i)]->send("create " + fresh.file("vexaP" + std::to_string(i) + ".DB") + " " + spec);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(std::atoi(peers[size_t(i)]->answer().c_str()), 0) << "program " << i;
    }
}

TEST(ServerStoreSessions, ALostConnectionIsMadeAgainBetweenTransactionsAndUndoesTheRunningOne) {
    ServerStoreFolder company;
    File f(66);
    ASSERT_EQ(f.create(company.file(), kServerSpec), 0);
    ASSERT_EQ(f.open(company.file()), 0);
    std::string first = serverRec("K1");
    ASSERT_EQ(f.insert(first), 0);

    dropSessions();
    std::string k, r;
    EXPECT_EQ(f.get(GET_FIRST, 0, k, r), 0) << "reached again between transactions";
    std::string second = serverRec("K2");
    EXPECT_EQ(f.insert(second), 0);

    ASSERT_EQ(f.begin(), 0);
    std::string third = serverRec("K3");
    ASSERT_EQ(f.insert(third), 0);
    dropSessions();
    std::string fourth = serverRec("K4");
    EXPECT_EQ(f.insert(fourth), 95);
    EXPECT_EQ(f.end(), 36) << "the lost transaction is never reported as committed";
    EXPECT_EQ(f.end(), 39);
    EXPECT_EQ(serverCount(f), 2);
    EXPECT_EQ(f.get(GET_LAST, 0, k, r), 0);
    EXPECT_EQ(r.substr(0, 2), "K2");
}

// The table of a file in a folder's schema, by the name the file was created with.
std::string serverTable(const std::string& schema, const std::string& file) {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    return "\"" + schema + "\".r" + pg.query("SELECT id FROM \"" + schema + "\".vx_catalogue WHERE name='" + file + "'");
}

// Two files of one company, open under one client; false when they could not be.
bool openTwoFiles(const ServerStoreFolder& company, File& a, File& b) {
    EXPECT_EQ(a.create(company.file(), kServerSpec), 0);
    EXPECT_EQ(a.create(company.file("vexaSRV2.DB"), kServerSpec), 0);
    EXPECT_EQ(a.open(company.file()), 0);
    EXPECT_EQ(b.open(company.file("vexaSRV2.DB")), 0);
    return !::testing::Test::HasFailure();
}

// An office's administrator makes the company's schema and gives the accountants' role its
// rights there, not the right to make schemas in the database.
TEST(ServerStoreRights, ARoleWithRightsInItsSchemaOnlyCreatesItsFiles) {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    const std::string schema = pg.freshSchema(), role = schema + "_clerk";
    pg.query("CREATE ROLE " + role + " LOGIN");
    pg.query("CREATE SCHEMA " + schema + " AUTHORIZATION " + role);
    ServerStoreFolder folder(false);
    folder.writeServerFile("host=" + pg.socketDir() + "\nport=" + std::to_string(pg.port()) +
                           "\ndatabase=" + pg.database() + "\nschema=" + schema + "\nuser=" + role + "\n");
    File f(69);
    ASSERT_EQ(f.create(folder.file(), kServerSpec), 0);
    ASSERT_EQ(f.create(folder.file("vexaSRV2.DB"), kServerSpec), 0) << "into a catalogue that is there";
    ASSERT_EQ(f.open(folder.file()), 0);
    ASSERT_EQ(f.begin(), 0);
    ASSERT_EQ(f.create(folder.file("vexaSRV3.DB"), kServerSpec), 0) << "inside a transaction";
    std::string r = serverRec("R1");
    EXPECT_EQ(f.insert(r), 0);
    EXPECT_EQ(f.end(), 0);
    EXPECT_EQ(serverCount(f), 1);
}

// The server gives up a transaction at its first failed statement, a read's too: the
// transaction is then lost, and said so, as after a failed write.
TEST(ServerStoreTransactions, AReadThatFailsInsideATransactionLosesIt) {
    ServerStoreFolder company;
    File a(71), b(71);
    ASSERT_TRUE(openTwoFiles(company, a, b));
    std::string r0 = serverRec("T0");
    ASSERT_EQ(a.insert(r0), 0);
    ASSERT_EQ(a.begin(), 0);
    std::string r1 = serverRec("T1");
    ASSERT_EQ(a.insert(r1), 0);
    // A stand-in for any read the server fails (out of memory or disk for a sort, a timeout).
    vxtest::PgServer::instance().query("DROP TABLE " + serverTable(company.schema, "vexasrv2.db"));
    std::string k, r;
    EXPECT_NE(b.get(GET_FIRST, 0, k, r), 0);
    EXPECT_EQ(a.get(GET_LAST, 0, k, r), 0) << "the reads go on as after a lost transaction on a store file";
    EXPECT_EQ(r.substr(0, 2), "T0");
    std::string r2 = serverRec("T2");
    EXPECT_EQ(a.insert(r2), 36);
    EXPECT_EQ(a.end(), 36);
    EXPECT_EQ(serverCount(a), 1);
    std::string r3 = serverRec("T3");
    EXPECT_EQ(a.insert(r3), 0) << "the next write has a transaction of its own";
    EXPECT_EQ(serverCount(a), 2);
}

// An update inside a transaction goes to the server with the next statement when the engine
// knows it changes its row; where the row may have changed since it was read, the update still
// waits for its answer and a stale version is a conflict that writes nothing.
TEST(ServerStoreTransactions, AnUpdateOfARecordChangedSinceItWasReadIsAConflict) {
    enum class Change { ByAnotherPositionInTheTransaction, ByAnotherProgramBeforeIt };
    for (const Change change : {Change::ByAnotherPositionInTheTransaction, Change::ByAnotherProgramBeforeIt}) {
        SCOPED_TRACE(change == Change::ByAnotherProgramBeforeIt ? "before" : "inside");
        ServerStoreFolder company;
        File a(81), b(81), other(82);
        ASSERT_EQ(a.create(company.file(), kServerSpec), 0);
        ASSERT_EQ(a.open(company.file()), 0);
        ASSERT_EQ(b.open(company.file()), 0);
        ASSERT_EQ(other.open(company.file()), 0);
        std::string r = serverRec("U1");
        ASSERT_EQ(a.insert(r), 0);
        std::string k = padKey("U1"), got;
        if (change == Change::ByAnotherProgramBeforeIt) {
            ASSERT_EQ(b.get(GET_EQUAL, 0, k, got), 0);
            ASSERT_EQ(other.get(GET_EQUAL, 0, k, got), 0);
            std::string theirs = serverRec("U1");
            theirs[10] = 'O';
            ASSERT_EQ(other.update(theirs), 0);
            ASSERT_EQ(a.begin(), 0);
        } else {
            ASSERT_EQ(a.begin(), 0);
            ASSERT_EQ(a.get(GET_EQUAL, 0, k, got), 0);
            ASSERT_EQ(b.get(GET_EQUAL, 0, k, got), 0);
            std::string first = serverRec("U1");
            first[10] = 'A';
            ASSERT_EQ(a.update(first), 0);
        }
        std::string stale = serverRec("U1");
        stale[10] = 'B';
        EXPECT_EQ(b.update(stale), 80);
        EXPECT_EQ(a.end(), 0);
        k = padKey("U1");
        ASSERT_EQ(other.get(GET_EQUAL, 0, k, got), 0);
        EXPECT_EQ(got[10], change == Change::ByAnotherProgramBeforeIt ? 'O' : 'A') << "the stale update wrote nothing";
    }
}

// A new file of the company's holding the records of codes, open in a, whose server refuses any
// write of a record with '!' at byte 20: a stand-in for any write the server fails only as it runs
// it (a full disk, a lost session).
bool openRefusingFile(const ServerStoreFolder& company, File& a, std::initializer_list<const char*> codes) {
    if (a.create(company.file(), kServerSpec) != 0 || a.open(company.file()) != 0) return false;
    for (const char* code : codes) {
        std::string r = serverRec(code);
        if (a.insert(r) != 0) return false;
    }
    vxtest::PgServer::instance().query("ALTER TABLE " + serverTable(company.schema, "vexasrv.db") +
                                       " ADD CHECK (get_byte(rec, 20) <> 33)");
    return true;
}

// An update sent with the next statement that the server refuses is never taken for done: the
// statement it went with, or the commit at the latest, fails, and the transaction is undone.
TEST(ServerStoreTransactions, AnUpdateTheServerRefusesLaterStillUndoesTheTransaction) {
    enum class Next { Commit, Read, Write };
    for (const Next next : {Next::Commit, Next::Read, Next::Write}) {
        SCOPED_TRACE(int(next));
        ServerStoreFolder company;
        File a(83), other(84);
        ASSERT_TRUE(openRefusingFile(company, a, {"F1", "F2"}));
        ASSERT_EQ(a.begin(), 0);
        std::string k = padKey("F1"), got;
        ASSERT_EQ(a.get(GET_EQUAL, 0, k, got), 0);
        std::string ok = serverRec("F1");
        ok[20] = 'k';
        ASSERT_EQ(a.update(ok), 0);
        ASSERT_EQ(a.get(GET_NEXT, 0, k, got), 0);
        std::string refused = serverRec("F2");
        refused[20] = '!';
        const int16_t updated = a.update(refused);
        if (next == Next::Read) {
            k = padKey("F1");
            const int16_t read = a.get(GET_EQUAL, 0, k, got);
            EXPECT_TRUE(updated != 0 || read != 0) << "the refusal is the update's or the read's";
        } else if (next == Next::Write) {
            std::string r = serverRec("F3");
            const int16_t inserted = a.insert(r);
            EXPECT_TRUE(updated != 0 || inserted != 0) << "the refusal is the update's or the insert's";
        }
        EXPECT_NE(a.end(), 0);
        ASSERT_EQ(other.open(company.file()), 0);
        EXPECT_EQ(serverCount(other), 2);
        for (const char* code : {"F1", "F2"}) {
            k = padKey(code);
            ASSERT_EQ(other.get(GET_EQUAL, 0, k, got), 0);
            EXPECT_EQ(got, serverRec(code)) << "neither update stands";
        }
    }
}

// Writes sent ahead that the server refuses, with nothing read after them, are still undone by an
// abort, or by the rollback of a later call that fails before it reaches the server: the session
// is left fit for the next transaction, which writes as any other.
TEST(ServerStoreTransactions, AnAbortAfterWritesTheServerRefusedAheadLeavesTheSessionUsable) {
    enum class Ending { Abort, AFailedRead };
    for (const Ending ending : {Ending::Abort, Ending::AFailedRead}) {
        SCOPED_TRACE(ending == Ending::Abort ? "abort" : "a failed read");
        ServerStoreFolder company;
        File a(85), other(86);
        ASSERT_TRUE(openRefusingFile(company, a, {"G1", "G2", "G3", "G4"}));
        ASSERT_EQ(a.begin(), 0);
        std::string k = padKey("G1"), got;
        ASSERT_EQ(a.get(GET_EQUAL, 0, k, got), 0);
        std::string first = serverRec("G1");
        first[20] = 'k';
        ASSERT_EQ(a.update(first), 0) << "the update prepared, its answer waited for";
        // The walk reads the records after G1 ahead: the writes go with no read after them.
        for (const char* code : {"G2", "G3"}) {
            ASSERT_EQ(a.get(GET_NEXT, 0, k, got), 0) << code;
            std::string refused = serverRec(code);
            refused[20] = '!';
            EXPECT_EQ(a.update(refused), 0) << "sent ahead, the refusal not known yet";
        }
        if (ending == Ending::Abort) {
            EXPECT_EQ(a.abort(), 0);
        } else {
            vxtest::BtrieveFault fault("read:1:ioerr");
            k = padKey("G4");
            EXPECT_NE(a.get(GET_EQUAL, 0, k, got), 0);
            a.abort();
        }
        ASSERT_EQ(a.begin(), 0) << "the session took the next transaction";
        k = padKey("G4");
        ASSERT_EQ(a.get(GET_EQUAL, 0, k, got), 0);
        std::string fine = serverRec("G4");
        fine[20] = 'k';
        ASSERT_EQ(a.update(fine), 0);
        ASSERT_EQ(a.end(), 0);
        ASSERT_EQ(other.open(company.file()), 0);
        for (const char* code : {"G1", "G2", "G3", "G4"}) {
            k = padKey(code);
            ASSERT_EQ(other.get(GET_EQUAL, 0, k, got), 0);
            std::string want = serverRec(code);
            if (code[1] == '4') want[20] = 'k';
            EXPECT_EQ(got, want) << code << ": only the later transaction's write stands";
        }
    }
}

// A walk's snapshot that the server gave up at a failed read is not read from again.
TEST(ServerStoreWalks, AReadThatFailsInAWalkLeavesTheNextReadsWhole) {
    ServerStoreFolder company;
    File a(72), b(72);
    ASSERT_TRUE(openTwoFiles(company, a, b));
    for (const char* code : {"W1", "W2", "W3"}) {
        std::string r = serverRec(code);
        ASSERT_EQ(a.insert(r), 0);
    }
    std::string r = serverRec("B1");
    ASSERT_EQ(b.insert(r), 0);
    ASSERT_EQ(b.step(STEP_FIRST, r), 0);
    ASSERT_EQ(a.step(STEP_FIRST, r), 0);
    ASSERT_EQ(a.step(STEP_NEXT, r), 0);
    vxtest::PgServer::instance().query("DROP TABLE " + serverTable(company.schema, "vexasrv2.db"));
    EXPECT_NE(b.step(STEP_NEXT, r), 0);
    EXPECT_EQ(a.step(STEP_NEXT, r), 0);
    EXPECT_EQ(r.substr(0, 2), "W3");
}

// A walk is no transaction of the caller's: a session lost in the middle of one is made again
// and the walk goes on, as between transactions.
TEST(ServerStoreSessions, AWalkGoesOnOverALostSession) {
    ServerStoreFolder company;
    File f(73);
    ASSERT_EQ(f.create(company.file(), kServerSpec), 0);
    ASSERT_EQ(f.open(company.file()), 0);
    for (const char* code : {"S1", "S2", "S3", "S4"}) {
        std::string r = serverRec(code);
        ASSERT_EQ(f.insert(r), 0);
    }
    std::string r;
    ASSERT_EQ(f.step(STEP_FIRST, r), 0);
    ASSERT_EQ(f.step(STEP_NEXT, r), 0);
    dropSessions();
    EXPECT_EQ(f.step(STEP_NEXT, r), 0);
    EXPECT_EQ(r.substr(0, 2), "S3");
    std::string k;
    ASSERT_EQ(f.get(GET_FIRST, 0, k, r), 0);
    ASSERT_EQ(f.get(GET_NEXT, 0, k, r), 0);
    dropSessions();
    for (const char* code : {"S3", "S4"}) {
        EXPECT_EQ(f.get(GET_NEXT, 0, k, r), 0);
        EXPECT_EQ(r.substr(0, 2), code);
    }
}

// A server that cannot be reached again stops only what needs it: the client's local files
// still serve, its server files are closed, and once the server takes the login again the
// company opens again.
TEST(ServerStoreSessions, AnUnreachableServerLeavesTheLocalFilesWorking) {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    const std::string schema = pg.freshSchema(), role = schema + "_away";
    pg.query("CREATE ROLE " + role + " LOGIN");
    pg.query("CREATE SCHEMA " + schema + " AUTHORIZATION " + role);
    ServerStoreFolder company(false), local(false);
    company.writeServerFile("host=" + pg.socketDir() + "\nport=" + std::to_string(pg.port()) +
                            "\ndatabase=" + pg.database() + "\nschema=" + schema + "\nuser=" + role + "\n");
    File s(74), l(74);
    ASSERT_EQ(s.create(company.file(), kServerSpec), 0);
    ASSERT_EQ(s.open(company.file()), 0);
    ASSERT_EQ(l.create(local.file(), kServerSpec), 0);
    ASSERT_EQ(l.open(local.file()), 0);
    std::string r = serverRec("U1");
    ASSERT_EQ(s.insert(r), 0);
    pg.query("ALTER ROLE " + role + " NOLOGIN");
    pg.query("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = '" + role + "'");
    for (int i = 0; i < 6000 && pg.query("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + role + "'") != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::string k;
    r = serverRec("L1");
    EXPECT_EQ(l.insert(r), 0);
    EXPECT_EQ(l.get(GET_FIRST, 0, k, r), 0);
    EXPECT_EQ(r.substr(0, 2), "L1");
    EXPECT_EQ(s.get(GET_FIRST, 0, k, r), 95);
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(l.get(GET_LAST, 0, k, r), 0);

    pg.query("ALTER ROLE " + role + " LOGIN");
    ASSERT_EQ(s.open(company.file()), 0);
    EXPECT_EQ(s.get(GET_FIRST, 0, k, r), 0);
    EXPECT_EQ(r.substr(0, 2), "U1");
}

// A schema's name comes from a file anyone may write: every name is the one schema it says,
// whatever its characters, through every kind of statement and the copy tool.
TEST(ServerStoreNames, ASchemaNameOfAnyCharactersIsThatSchema) {
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    const std::string base = pg.freshSchema();
    const std::string names[] = {base + "\"x",  base + ".r1",     base + " ?1 ?2", base + "'; DROP",
                                 base + "ąčęėįšųūž", base + "Mixed", base + "$1"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ServerStoreFolder folder(false), back(false), local(false);
        folder.writeServerFile(serverFileText(name));
        File f(75);
        ASSERT_EQ(f.create(folder.file(), createBuffer(32, {{{1, 8, MOD}}, {{9, 4, DUP | MOD}}})), 0);
        ASSERT_EQ(f.open(folder.file()), 0);
        for (const char* code : {"N1", "N2", "N3"}) {
            std::string r = serverRec(code);
            ASSERT_EQ(f.insert(r), 0);
        }
        ASSERT_EQ(f.begin(), 0);
        std::string k, r;
        ASSERT_EQ(f.get(GET_EQUAL, 0, k = padKey("N2"), r), 0);
        r.replace(8, 4, "DDDD");
        EXPECT_EQ(f.update(r), 0);
        std::string dup = serverRec("N3");
        EXPECT_EQ(f.insert(dup), 5);
        ASSERT_EQ(f.get(GET_FIRST, 0, k, r), 0);
        EXPECT_EQ(f.remove(), 0);
        EXPECT_EQ(f.end(), 0);
        EXPECT_EQ(serverCount(f), 2);
        ASSERT_EQ(f.get(GET_FIRST, 1, k, r), 0);
        EXPECT_EQ(f.get(GET_NEXT, 1, k, r), 0);
        EXPECT_EQ(r.substr(0, 2), "N2");
        ASSERT_EQ(f.close(), 0);
        EXPECT_EQ(pg.query("SELECT count(*) FROM pg_namespace WHERE nspname = $q$" + name + "$q$"), "1");

        char message[512];
        EXPECT_EQ(vxbtrieve_copy_store(folder.dir.path().c_str(), local.dir.path().c_str(), nullptr, nullptr, message,
                                       sizeof message), 0) << message;
        back.writeServerFile(serverFileText(name + "b"));
        EXPECT_EQ(vxbtrieve_copy_store(local.dir.path().c_str(), back.dir.path().c_str(), nullptr, nullptr, message,
                                       sizeof message), 0) << message;
        File c(76);
        ASSERT_EQ(c.open(back.file()), 0);
        EXPECT_EQ(serverCount(c), 2);
        std::string r4 = serverRec("N4");
        EXPECT_EQ(c.insert(r4), 0);
        uint32_t at = 0;
        EXPECT_EQ(c.position(at), 0);
        EXPECT_EQ(at, 5u) << "an address none of the source's ever had";
    }
}

}  // namespace
