// The file functions of the maintenance tools on the files of a folder's store: their statuses,
// a file held open, copies that keep every record's address and the counts, the list with its
// sizes and last-change dates, and runs of them inside one transaction, all or nothing.
#include "BtrTestKit.h"
#include "support/FaultLoop.h"
#include "support/PgServer.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace btrtest;

namespace {

constexpr uint16_t kLen = 323;
const std::string kFileFnSpec = createBuffer(kLen, {{{1, 4, MOD | EXT, T_INTEGER}}, {{5, 8, DUP | MOD}}});

std::string row(int32_t number, const std::string& group) {
    std::string r(kLen, '.');
    r.replace(0, 4, le32(number));
    r.replace(4, 8, (group + "        ").substr(0, 8));
    return r;
}

int16_t exists(const std::string& path, uint16_t client = 1) {
    return vxbtrieve_file_exists(path.c_str(), clientId(client).data());
}
int16_t removeFile(const std::string& path, uint16_t client = 1) {
    return vxbtrieve_file_delete(path.c_str(), clientId(client).data());
}
int16_t renameFile(const std::string& from, const std::string& to, uint16_t client = 1) {
    return vxbtrieve_file_rename(from.c_str(), to.c_str(), clientId(client).data());
}
int16_t copyFile(const std::string& from, const std::string& to, uint16_t client = 1) {
    return vxbtrieve_file_copy(from.c_str(), to.c_str(), clientId(client).data());
}

struct Listing {
    int16_t status = -1;
    std::vector<vxbtrieve_file_info> files;
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& f : files) n.emplace_back(f.name);
        return n;
    }
};

Listing list(const std::string& folder, const std::string& mask = "*", uint16_t client = 1) {
    Listing l;
    uint32_t count = 0;
    l.files.resize(16);
    l.status = vxbtrieve_file_list(folder.c_str(), mask.c_str(), l.files.data(), 16, &count, clientId(client).data());
    l.files.resize(std::min<uint32_t>(count, 16));
    return l;
}

// Every record of a file in physical order with its address, and key 1's order of addresses.
std::string dumpFile(const std::string& path, uint16_t client = 9) {
    File f(client);
    const int16_t st = f.open(path);
    if (st) return "open " + std::to_string(st);
    std::string out, stat, r;
    EXPECT_EQ(f.stat(stat), 0);
    out += "records " + std::to_string(readLe32(stat, 6)) + "\n";
    for (int16_t s = f.step(STEP_FIRST, r); s == 0; s = f.step(STEP_NEXT, r)) {
        uint32_t pos = 0;
        EXPECT_EQ(f.position(pos), 0);
        out += std::to_string(pos) + " " + hex(r.substr(0, 12)) + "\n";
    }
    std::string kb;
    out += "key1:";
    for (int16_t s = f.get(GET_FIRST, 1, kb, r); s == 0; s = f.get(GET_NEXT, 1, kb, r)) {
        uint32_t pos = 0;
        EXPECT_EQ(f.position(pos), 0);
        out += " " + std::to_string(pos);
    }
    return out;
}

class FileFunctions : public ::testing::Test {
protected:
    TempFolder dir;
    std::string cust = dir.file("vexaCUST.DB");

    void SetUp() override {
        File f(1);
        ASSERT_EQ(f.create(cust, kFileFnSpec), 0);
        ASSERT_EQ(f.open(cust), 0);
        // Addresses with a gap, so that a copy that numbered its records anew would show.
        for (int32_t n = 1; n <= 4; ++n) {
            std::string r = row(n, n % 2 ? "ODD" : "EVEN");
            ASSERT_EQ(f.insert(r), 0);
        }
        std::string kb = padKey(le32(2)), r;
        ASSERT_EQ(f.get(GET_EQUAL, 0, kb, r), 0);
        ASSERT_EQ(f.remove(), 0);
    }
};

TEST_F(FileFunctions, EachFunctionAnswersItsStatus) {
    File other(1);
    ASSERT_EQ(other.create(dir.file("vexaPROD.DB"), kFileFnSpec), 0);
    TempFolder second;
    struct Case {
        const char* what;
        int16_t got, want;
    };
    const Case cases[] = {
        {"a file that is there", exists(dir.file("VEXACUST.db")), 0},
        {"a file that is not", exists(dir.file("vexaNONE.DB")), 12},
        {"a folder that is not", exists(dir.path() + "/missing/vexaCUST.DB"), 35},
        {"a folder without a store", exists(second.file("vexaCUST.DB")), 12},
        {"deleting a file that is not", removeFile(dir.file("vexaNONE.DB")), 12},
        {"renaming a file that is not", renameFile(dir.file("vexaNONE.DB"), dir.file("vexaX.DB")), 12},
        {"renaming onto a taken name", renameFile(dir.file("vexaPROD.DB"), cust), 59},
        {"renaming into another folder", renameFile(cust, second.file("vexaCUST.DB")), 1},
        {"copying a file that is not", copyFile(dir.file("vexaNONE.DB"), dir.file("vexaX.DB")), 12},
        {"copying a file onto itself", copyFile(cust, dir.file("VEXACUST.DB")), 1},
        {"an empty name", exists(dir.path() + "/"), 11},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // None of the refusals changed anything.
    EXPECT_EQ(list(dir.path()).names(), (std::vector<std::string>{"vexacust.db", "vexaprod.db"}));
    EXPECT_EQ(list(second.path()).files.size(), 0u);
}

TEST_F(FileFunctions, DeleteAndRenameChangeOnlyTheNamedFile) {
    const std::string before = dumpFile(cust);
    ASSERT_EQ(renameFile(cust, dir.file("vexaCUST.NEW")), 0);
    EXPECT_EQ(exists(cust), 12);
    EXPECT_EQ(dumpFile(dir.file("VEXACUST.new")), before);
    ASSERT_EQ(removeFile(dir.file("vexaCUST.NEW")), 0);
    EXPECT_EQ(exists(dir.file("vexaCUST.NEW")), 12);
    EXPECT_EQ(list(dir.path()).files.size(), 0u);
    // The name is free again: a file made under it starts empty.
    File f(1);
    ASSERT_EQ(f.create(cust, kFileFnSpec), 0);
    EXPECT_EQ(dumpFile(cust), "records 0\nkey1:");
}

TEST_F(FileFunctions, AFileHeldOpenIsNeitherDeletedRenamedNorReplaced) {
    File copy(1);
    ASSERT_EQ(copyFile(cust, dir.file("vexaCOPY.DB")), 0);
    File held(2);  // another client of this program
    ASSERT_EQ(held.open(cust), 0);
    ASSERT_EQ(copy.open(dir.file("vexaCOPY.DB")), 0);
    EXPECT_EQ(removeFile(cust), 88);
    EXPECT_EQ(renameFile(cust, dir.file("vexaOLD.DB")), 88);
    EXPECT_EQ(renameFile(dir.file("vexaPROD.DB"), cust), 88) << "a held name is not taken over either";
    EXPECT_EQ(copyFile(dir.file("vexaCOPY.DB"), cust), 88);
    EXPECT_EQ(copyFile(cust, dir.file("vexaTHIRD.DB")), 0) << "a held file may be read";
    ASSERT_EQ(held.close(), 0);
    ASSERT_EQ(copy.close(), 0);
    EXPECT_EQ(removeFile(cust), 0);
}

TEST_F(FileFunctions, ACopyKeepsAddressesCountsOwnerAndReplacesTheTarget) {
    {
        File f(1);
        ASSERT_EQ(f.open(cust), 0);
        std::string owner = "SLAPTAS";
        uint32_t len = uint32_t(owner.size() + 1);
        owner.push_back('\0');
        std::string kb = padKey(owner);
        ASSERT_EQ(f.call(SET_OWNER, owner.data(), len, kb.data(), 0), 0);
    }
    File maker(1);
    ASSERT_EQ(maker.create(dir.file("vexaTARG.DB"), createBuffer(16, {{{1, 4, MOD | EXT, T_INTEGER}}})), 0);
    TempFolder second;
    for (const std::string& target : {dir.file("vexaTARG.DB"), second.file("vexaCUST.DB")}) {
        ASSERT_EQ(copyFile(cust, target), 0) << target;
        File f(3);
        EXPECT_EQ(f.open(target), 51) << "the owner came along";
        ASSERT_EQ(f.open(target, "SLAPTAS"), 0);
        std::string stat;
        ASSERT_EQ(f.stat(stat), 0);
        EXPECT_EQ(readLe16(stat, 0), kLen) << "the source's specification replaced the target's";
        EXPECT_EQ(readLe32(stat, 6), 3);
        ASSERT_EQ(f.close(), 0);
        File g(3), h(3);
        ASSERT_EQ(g.open(cust, "SLAPTAS"), 0);
        ASSERT_EQ(h.open(target, "SLAPTAS"), 0);
        std::string a, b;
        for (int16_t s = g.step(STEP_FIRST, a), t = h.step(STEP_FIRST, b); s == 0 || t == 0;
             s = g.step(STEP_NEXT, a), t = h.step(STEP_NEXT, b)) {
            ASSERT_EQ(s, t);
            uint32_t pa = 0, pb = 0;
            ASSERT_EQ(g.position(pa), 0);
            ASSERT_EQ(h.position(pb), 0);
            EXPECT_EQ(pa, pb);
            EXPECT_EQ(a, b);
        }
        // The copy goes on numbering where the source left off: no address is given twice.
        std::string r = row(9, "NEW");
        ASSERT_EQ(h.insert(r), 0);
        uint32_t pos = 0;
        ASSERT_EQ(h.position(pos), 0);
        EXPECT_EQ(pos, 5u);
    }
}

// A copy inside a transaction runs without a savepoint of its own: one that fails takes the
// transaction's earlier work with it, and nothing half-copied is seen or committed after it.
TEST_F(FileFunctions, ACopyThatFailsInsideATransactionLosesTheTransactionWhole) {
    File anchor(1);
    ASSERT_EQ(anchor.create(dir.file("vexaANCHOR.DB"), kFileFnSpec), 0);
    const std::string target = dir.file("vexaCUST.BAK");
    ASSERT_EQ(copyFile(cust, target), 0);
    {
        File g(1);
        ASSERT_EQ(g.open(cust), 0);
        std::string r = row(7, "LATER");
        ASSERT_EQ(g.insert(r), 0);
    }
    const std::string before = vxtest::storeDump(dir.path()), targetBefore = dumpFile(target);
    for (const char* fault : {"copy:1:ioerr", "create:1:full", "drop:1:ioerr"}) {
        File f(4);
        ASSERT_EQ(f.open(dir.file("vexaANCHOR.DB")), 0);
        ASSERT_EQ(f.begin(), 0);
        std::string r = row(50, "NEW");
        ASSERT_EQ(f.insert(r), 0);
        ASSERT_EQ(vxbtrieve_fault(fault), 0);
        EXPECT_NE(copyFile(cust, target, 4), 0) << fault;
        ASSERT_EQ(vxbtrieve_fault(""), 0);
        EXPECT_EQ(dumpFile(target), targetBefore) << fault;
        r = row(51, "NEW");
        EXPECT_EQ(f.insert(r), 36) << fault;
        EXPECT_EQ(copyFile(cust, target, 4), 36) << fault;
        EXPECT_EQ(f.end(), 36) << fault;
        EXPECT_EQ(vxtest::storeDump(dir.path()), before) << fault;
    }
}

TEST_F(FileFunctions, TheListGivesSizesCountsAndMatchesMasksInEitherCase) {
    File f(1);
    ASSERT_EQ(f.create(dir.file("vexaPROD.NEW"), kFileFnSpec), 0);
    ASSERT_EQ(f.create(dir.file("newINVC.DB"), kFileFnSpec), 0);
    const Listing all = list(dir.path());
    ASSERT_EQ(all.status, 0);
    ASSERT_EQ(all.names(), (std::vector<std::string>{"newinvc.db", "vexacust.db", "vexaprod.new"}));
    const vxbtrieve_file_info& c = all.files[1];
    EXPECT_EQ(c.recordLength, kLen);
    EXPECT_EQ(c.records, 3);
    EXPECT_EQ(c.bytes, 969) << "three records of 323 bytes";
    EXPECT_EQ(c.version, 0x90);
    EXPECT_GT(c.changedMs, 0);
    EXPECT_EQ(all.files[0].bytes, 0);

    const std::pair<const char*, std::vector<std::string>> masks[] = {
        {"VEXA*.DB", {"vexacust.db"}},
        {"*.new", {"vexaprod.new"}},
        {"?exa*", {"vexacust.db", "vexaprod.new"}},
        {"vexacust.d?", {"vexacust.db"}},
        {"*INV*", {"newinvc.db"}},
        {"vexa", {}},
        {"", {"newinvc.db", "vexacust.db", "vexaprod.new"}},
    };
    for (const auto& [mask, want] : masks) EXPECT_EQ(list(dir.path(), mask).names(), want) << mask;

    uint32_t count = 0;
    vxbtrieve_file_info one{};
    EXPECT_EQ(vxbtrieve_file_list(dir.path().c_str(), "*", &one, 1, &count, clientId(1).data()), 22);
    EXPECT_EQ(count, 3u);
    EXPECT_STREQ(one.name, "newinvc.db");
    EXPECT_EQ(vxbtrieve_file_list((dir.path() + "/missing").c_str(), "*", &one, 1, &count, clientId(1).data()), 35);
}

TEST_F(FileFunctions, TheLastChangeMovesOnlyWithACommit) {
    const int64_t made = list(dir.path()).files.at(0).changedMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    File writer(2);
    ASSERT_EQ(writer.open(cust), 0);
    ASSERT_EQ(writer.begin(), 0);
    std::string r = row(7, "ODD");
    ASSERT_EQ(writer.insert(r), 0);
    EXPECT_EQ(list(dir.path(), "*", 3).files.at(0).changedMs, made) << "another client sees the committed date";
    EXPECT_EQ(list(dir.path(), "*", 2).files.at(0).records, 4) << "the writer sees its own count";
    ASSERT_EQ(writer.end(), 0);
    const Listing after = list(dir.path(), "*", 3);
    EXPECT_GT(after.files.at(0).changedMs, made);
    EXPECT_EQ(after.files.at(0).records, 4);
    std::string kb, got;
    ASSERT_EQ(writer.get(GET_FIRST, 0, kb, got), 0);
    const int64_t committed = after.files.at(0).changedMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(writer.begin(), 0);
    ASSERT_EQ(writer.remove(), 0);
    ASSERT_EQ(writer.abort(), 0);
    EXPECT_EQ(list(dir.path(), "*", 3).files.at(0).changedMs, committed) << "an aborted write is no change";
}

TEST_F(FileFunctions, AStoreOfTheFirstLayoutIsGivenTheLastChangeAndReadsAsBefore) {
    const std::string before = dumpFile(cust);
    storeWrite(dir, "ALTER TABLE vx_catalogue DROP COLUMN changed");
    if (!onServer()) storeWrite(dir, "PRAGMA user_version=1");
    // Opened where it may be written, it takes the column and from the next commit a date.
    EXPECT_EQ(list(dir.path()).files.at(0).changedMs, 0);
    EXPECT_EQ(dumpFile(cust), before);
    File f(2);
    ASSERT_EQ(f.open(cust), 0);
    std::string r = row(8, "ODD");
    ASSERT_EQ(f.insert(r), 0);
    EXPECT_GT(list(dir.path()).files.at(0).changedMs, 0);
    if (!onServer()) {
        EXPECT_EQ(storeValue(dir, "PRAGMA user_version", ""), "2");
    }
}

// A folder of the other kind than this run's stores (a server folder on a run on store files, and
// back), whose rates a run copies in from outside the stores it has open.
struct OtherKindFolder {
    std::string path = (std::filesystem::temp_directory_path() / "vxbtrotherXXXXXX").string();
    OtherKindFolder() {
        if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp");
        if (!onServer()) vxtest::PgServer::instance().makeServerFolder(path, vxtest::PgServer::instance().freshSchema());
        File f(1);
        EXPECT_EQ(f.create(path + "/vexaRATE.DB", kFileFnSpec), 0);
        EXPECT_EQ(f.open(path + "/vexaRATE.DB"), 0);
        for (int32_t n = 1; n <= 2; ++n) {
            std::string r = row(n, "RATE");
            EXPECT_EQ(f.insert(r), 0);
        }
    }
    ~OtherKindFolder() { std::filesystem::remove_all(path); }
};

// A run of the re-creation kind: a new file made, filled and corrected, the old one copied aside,
// the new one renamed in its place, the copy dropped, the rates copied in from a store of the
// other kind; in one transaction.
int16_t recreationRun(const TempFolder& dir, const std::string& rates, uint16_t client) {
    File anchor(client), f(client);
    const std::string cust = dir.file("vexaCUST.DB"), fresh = dir.file("newCUST.DB");
    // A store is reached before the transaction begins, as the tools open their files first.
    int16_t st = anchor.open(dir.file("vexaANCHOR.DB"));
    if (st || (st = f.begin())) return st;
    auto fail = [&](int16_t s) {
        f.abort();
        return s;
    };
    if ((st = f.create(fresh, kFileFnSpec))) return fail(st);
    if ((st = f.open(fresh))) return fail(st);
    for (int32_t n = 1; n <= 3; ++n) {
        std::string r = row(n * 10, "NEW");
        if ((st = f.insert(r))) return fail(st);
    }
    // The last one corrected.
    if ((st = f.update(row(30, "FIXED")))) return fail(st);
    if ((st = f.close())) return fail(st);
    if ((st = copyFile(cust, dir.file("vexaCUST.OLD"), client))) return fail(st);
    if ((st = removeFile(cust, client))) return fail(st);
    if ((st = renameFile(fresh, cust, client))) return fail(st);
    if ((st = copyFile(cust, dir.file("vexaCUST.BAK"), client))) return fail(st);
    if ((st = removeFile(dir.file("vexaCUST.OLD"), client))) return fail(st);
    if ((st = copyFile(rates + "/vexaRATE.DB", dir.file("vexaRATE.DB"), client))) return fail(st);
    return f.end();
}

TEST_F(FileFunctions, ARunInOneTransactionCommitsOrRollsBackWhole) {
    File anchor(1);
    ASSERT_EQ(anchor.create(dir.file("vexaANCHOR.DB"), kFileFnSpec), 0);
    const OtherKindFolder rates;
    std::string before = vxtest::storeDump(dir.path());
    {
        File f(4);
        ASSERT_EQ(f.open(dir.file("vexaANCHOR.DB")), 0);
        ASSERT_EQ(f.begin(), 0);
        ASSERT_EQ(copyFile(cust, dir.file("vexaCUST.OLD"), 4), 0);
        ASSERT_EQ(renameFile(dir.file("vexaCUST.OLD"), dir.file("vexaCUST.BAK"), 4), 0);
        ASSERT_EQ(removeFile(cust, 4), 0);
        EXPECT_EQ(exists(cust, 4), 12) << "the transaction sees its own work";
        EXPECT_EQ(exists(cust, 5), 0) << "others see the committed files";
        EXPECT_EQ(exists(dir.file("vexaCUST.BAK"), 5), 12);
        ASSERT_EQ(f.abort(), 0);
    }
    EXPECT_EQ(vxtest::storeDump(dir.path()), before);

    // Every write of the run failed in turn, each kind, until the run goes through whole; each
    // kind fails it at least once, as the run makes, copies, renames and drops files.
    for (const char* kind : {"insert", "update", "delete", "commit", "rename", "drop", "create", "copy", "snapshot"}) {
        int16_t status = 0;
        const int failures = vxtest::faultLoop(
            {kind}, [&] { return (status = recreationRun(dir, rates.path, 6)) == 0; },
            [&] {
                EXPECT_NE(status, 0);
                EXPECT_EQ(vxtest::storeDump(dir.path()), before) << "status " << status;
            },
            {.Prepare = [&] { before = vxtest::storeDump(dir.path()); },
             .Completed =
                 [&] {
                     // The whole run: the new file under the old name, its copy, the rates, no trace of the rest.
                     const Listing l = list(dir.path());
                     EXPECT_EQ(l.names(), (std::vector<std::string>{"vexaanchor.db", "vexacust.bak", "vexacust.db",
                                                                    "vexarate.db"}));
                     EXPECT_EQ(dumpFile(cust), dumpFile(dir.file("vexaCUST.BAK")));
                     EXPECT_EQ(dumpFile(dir.file("vexaRATE.DB")), dumpFile(rates.path + "/vexaRATE.DB"));
                     EXPECT_EQ(l.files.at(2).records, 3);
                     // Back to the books as they were for the next kind.
                     ASSERT_EQ(removeFile(cust), 0);
                     ASSERT_EQ(renameFile(dir.file("vexaCUST.BAK"), dir.file("vexaTMP.DB")), 0);
                     ASSERT_EQ(removeFile(dir.file("vexaTMP.DB")), 0);
                     ASSERT_EQ(removeFile(dir.file("vexaRATE.DB")), 0);
                     SetUp();
                     ASSERT_EQ(list(dir.path()).names(), (std::vector<std::string>{"vexaanchor.db", "vexacust.db"}));
                 }});
        EXPECT_GE(failures, 1) << kind;
    }
}

}  // namespace
