// A folder's files replaced by a verified store file inside the client's transaction (a restore
// whose other writes go with the books): they commit or go with the transaction, together with a
// file copied into another folder in it (on one server, one commit); a failure at any step leaves
// both folders as they were; refused without a transaction, while a file of the folder is open,
// another client's transaction runs or the program does not hold the store alone.
#include "BtrTestKit.h"
#include "support/FaultLoop.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

using namespace btrtest;

namespace {

// Two folders take part: a company whose files are replaced from an archive, and a shared folder
// that receives one file copied out of the new books. All writes run under one client id, and the
// transaction belongs to that id and not to a File object, so the helpers begin it, write in it
// and finish it through separate calls. The program must hold the company's store alone
// throughout, which SetUp arranges and TearDown gives back. Results are judged by comparing text
// dumps of both folders.
const std::string kReplacedSpec = createBuffer(32, {{{1, 8, MOD}}});
constexpr uint16_t kRestorer = 31;

void fillReplaced(const std::string& path, const std::string& prefix, int n) {
    File f(1);
    ASSERT_EQ(f.create(path, kReplacedSpec), 0);
    ASSERT_EQ(f.open(path), 0);
    for (int i = 0; i < n; ++i) {
        std::string r(32, '\0');
        // Writes the prefix and one digit over the zero bytes and keeps the length at 32: "OLD"
        // and 2 give "OLD2" and 28 zeros. The digit holds for n up to 10, and keeps the key unique
        // within its first 8 bytes.
        r.replace(0, prefix.size() + 1, prefix + char('0' + i));
        ASSERT_EQ(f.insert(r), 0);
    }
}

// A record's text as the dump shows it.
std::string hexOf(const std::string& text) {
    // Two digits a byte, high half first: "A1" becomes 4131.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : text) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

int16_t replaceInside(const TempFolder& folder, const std::string& from, uint16_t client = kRestorer) {
    char message[512] = {};
    return vxbtrieve_replace_files(folder.path().c_str(), from.c_str(), message, sizeof message,
                                   clientId(client).data());
}

class ReplaceFiles : public ::testing::Test {
protected:
    TempFolder company, shared;
    std::string archive;
    std::string oldBooks, oldShared;

    void SetUp() override {
        fillReplaced(company.file("vexaCUST.DB"), "OLD", 3);
        fillReplaced(company.file("vexaGONE.DB"), "GONE", 2);
        fillReplaced(shared.file("vexaRATE.DB"), "R", 1);
        archive = madeFolder("vxrfarchXXXXXX");
        const std::string src = madeFolder("vxrfsrcXXXXXX");
        fillReplaced(src + "/vexaCUST.DB", "NEW", 5);
        // The archive has no vexaGONE.DB, so the replacement must drop that file, and it carries
        // the rates under a name of their own for the copy into the shared folder.
        fillReplaced(src + "/vexaRATE.RST", "A", 2);
        char message[256];
        ASSERT_EQ(vxbtrieve_copy_store(src.c_str(), archive.c_str(), nullptr, nullptr, message, sizeof message), 0)
            << message;
        std::filesystem::remove_all(src);
        oldBooks = dumpOf(company);
        oldShared = dumpOf(shared);
        // Without this claim the replacement answers 85.
        ASSERT_EQ(vxbtrieve_exclusive(company.path().c_str(), 1), 0);
    }
    void TearDown() override {
        vxbtrieve_exclusive(company.path().c_str(), 0);
        std::filesystem::remove_all(archive);
    }
    static std::string dumpOf(const TempFolder& folder) {
        return vxtest::storeDump(folder.path(), {.Changed = false});
    }
    static std::string madeFolder(const char* pattern) {
        std::string path = (std::filesystem::temp_directory_path() / pattern).string();
        // mkdtemp fills in the pattern within path itself, so path holds the real name afterwards.
        EXPECT_TRUE(mkdtemp(path.data()));
        return path;
    }

    // The restorer's transaction, begun with a file of each folder open so that it reaches both.
    int16_t beginBoth() {
        // Both are locals so that no file is open once this returns: the replacement refuses with
        // 88 while one is. The transaction goes on under the client id.
        File inCompany(kRestorer), inShared(kRestorer);
        if (int16_t st = inCompany.open(company.file("vexaCUST.DB"))) return st;
        if (int16_t st = inShared.open(shared.file("vexaRATE.DB"))) return st;
        return inCompany.begin();
    }
    // The restore's writes: the books replaced, the archive's rates into the shared folder and
    // their marker dropped; 0 or the first failure.
    int16_t restoreWrites() {
        // The order matters: vexaRATE.RST comes into the company folder only with the replacement,
        // and must be copied before it is deleted.
        if (int16_t st = replaceInside(company, archive)) return st;
        if (int16_t st = vxbtrieve_file_copy(company.file("vexaRATE.RST").c_str(), shared.file("vexaRATE.DB").c_str(),
                                             clientId(kRestorer).data()))
            return st;
        return vxbtrieve_file_delete(company.file("vexaRATE.RST").c_str(), clientId(kRestorer).data());
    }
    int16_t finish(bool commit) {
        // A new File with the restorer's id is enough to end the transaction that beginBoth
        // started.
        File t(kRestorer);
        return commit ? t.end() : t.abort();
    }
};

TEST_F(ReplaceFiles, TheNewFilesAndTheOtherFoldersWritesCommitOrGoWithTheTransaction) {
    // The abort comes first, since it leaves the old files for the second round; the checks after
    // the loop read what the commit left.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "aborted");
        ASSERT_EQ(beginBoth(), 0);
        ASSERT_EQ(restoreWrites(), 0);
        ASSERT_EQ(finish(commit), 0);
        if (!commit) {
            EXPECT_EQ(dumpOf(company), oldBooks);
            EXPECT_EQ(dumpOf(shared), oldShared);
        }
    }
    const std::string books = dumpOf(company);
    EXPECT_NE(books, oldBooks);
    EXPECT_EQ(books.find("vexarate.rst"), std::string::npos) << "the marker dropped in the same commit";
    // NEW4 is the last of the archive's five records, numbered from 0.
    EXPECT_NE(books.find(hexOf("NEW4")), std::string::npos);
    EXPECT_EQ(books.find(hexOf("OLD0")), std::string::npos);
    EXPECT_EQ(books.find("vexagone.db"), std::string::npos) << "a file the archive lacks goes";
    const std::string rates = dumpOf(shared);
    EXPECT_NE(rates.find(hexOf("A1")), std::string::npos);
    EXPECT_EQ(rates.find(hexOf("R0")), std::string::npos);

    File f(2);
    ASSERT_EQ(f.open(company.file("vexaCUST.DB")), 0);
    std::string r(32, '\0');
    r.replace(0, 4, "MORE");
    EXPECT_EQ(f.insert(r), 0) << "the replaced books are worked on as any";
}

TEST_F(ReplaceFiles, IsRefusedWithNothingChanged) {
    EXPECT_EQ(replaceInside(company, archive), 39) << "no transaction runs";

    // This one transaction stays open through all the refusals below, so each is refused for its
    // own reason and not for want of a transaction.
    ASSERT_EQ(beginBoth(), 0);
    {
        File open(kRestorer);
        ASSERT_EQ(open.open(company.file("vexaCUST.DB")), 0);
        EXPECT_EQ(replaceInside(company, archive), 88) << "a file of the folder is open in this program";
    }
    {
        TempFolder elsewhere;
        fillReplaced(elsewhere.file("vexaCUST.DB"), "E", 1);
        // Another client id in another folder: its transaction alone is enough for the refusal.
        File other(32);
        ASSERT_EQ(other.open(elsewhere.file("vexaCUST.DB")), 0);
        ASSERT_EQ(other.begin(), 0);
        EXPECT_EQ(replaceInside(company, archive), 37) << "another client's transaction runs";
        ASSERT_EQ(other.abort(), 0);
    }
    ASSERT_EQ(vxbtrieve_exclusive(company.path().c_str(), 0), 0);
    EXPECT_EQ(replaceInside(company, archive), 85) << "the store is not held alone";
    // Claimed again, or the archive check below would meet 85 instead of 30.
    ASSERT_EQ(vxbtrieve_exclusive(company.path().c_str(), 1), 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((archive + "/vexador.sqlite").c_str(), &db), SQLITE_OK);
    // Comes last because the archive keeps the view and is of no use for a replacement after it.
    ASSERT_EQ(sqlite3_exec(db, "CREATE VIEW v AS SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(replaceInside(company, archive), 30) << "an archive store that is not the engine's own";
    // A commit and not an abort, so the dumps show that the refused calls left nothing behind in
    // the transaction.
    ASSERT_EQ(finish(true), 0);
    EXPECT_EQ(dumpOf(company), oldBooks);
    EXPECT_EQ(dumpOf(shared), oldShared);
}

// Every store step failed in turn, the commit too: both folders stay as they were.
TEST_F(ReplaceFiles, AFailureAtAnyStepLeavesBothFoldersAsTheyWere) {
    // A first run without faults gives the dumps that a completed run must match later; the
    // company's is taken before putBack undoes it.
    const std::string wantedShared = [&] {
        EXPECT_EQ(beginBoth(), 0);
        EXPECT_EQ(restoreWrites(), 0);
        EXPECT_EQ(finish(true), 0);
        return dumpOf(shared);
    }();
    const std::string wanted = dumpOf(company);
    const auto putBack = [&] {
        // The statuses are ignored on purpose: after a restore vexaGONE.DB is not there to delete.
        for (const char* name : {"vexaCUST.DB", "vexaGONE.DB"})
            vxbtrieve_file_delete(company.file(name).c_str(), clientId(1).data());
        fillReplaced(company.file("vexaCUST.DB"), "OLD", 3);
        fillReplaced(company.file("vexaGONE.DB"), "GONE", 2);
        vxbtrieve_file_delete(shared.file("vexaRATE.DB").c_str(), clientId(1).data());
        fillReplaced(shared.file("vexaRATE.DB"), "R", 1);
    };
    putBack();
    std::string before, beforeShared;
    const int failures = vxtest::faultLoop(
        {"insert", "delete", "commit", "drop", "create", "copy", "snapshot"},
        [&] {
            if (beginBoth() != 0) return false;
            const int16_t st = restoreWrites();
            // The transaction is finished either way, so none is left for the next attempt: a
            // failed write gives an abort, which itself returns 0, and the second test on st still
            // reports the run as failed. A failed commit shows in the first test.
            return finish(st == 0) == 0 && st == 0;
        },
        [&] {
            EXPECT_EQ(dumpOf(company), before);
            EXPECT_EQ(dumpOf(shared), beforeShared);
        },
        {.Prepare =
             [&] {
                 before = dumpOf(company);
                 beforeShared = dumpOf(shared);
                 // If the old books equalled the wanted ones, the comparison after a failure would
                 // prove nothing.
                 ASSERT_NE(before, wanted);
             },
         .Completed =
             [&] {
                 EXPECT_EQ(dumpOf(company), wanted);
                 EXPECT_EQ(dumpOf(shared), wantedShared);
                 // Puts the old files back after a run that went through, so that a further run
                 // starts from them.
                 putBack();
             }});
    // Seven kinds of step are listed, and at least as many failures must have been met; a loop
    // that met none would otherwise pass.
    EXPECT_GE(failures, 7);
}

}  // namespace
