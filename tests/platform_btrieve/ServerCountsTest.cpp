// The distinct counts of a key with duplicates on a server folder: the questions a transaction's
// writes leave about the values they moved entries to and from are asked of the server together,
// at the commit, and a failure among them or among the writes sent ahead undoes the whole
// transaction.
#include "BtrTestKit.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/PgServer.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace btrtest;

namespace {

const std::string kGroupedSpec = createBuffer(32, {{{1, 8, MOD}}, {{9, 4, DUP | MOD}}});

std::string groupedRec(const std::string& code, const std::string& group) {
    std::string r(32, '\0');
    r.replace(0, code.size(), code);
    r.replace(8, group.size(), group);
    return r;
}

// The books before: values alone on their record (a*, b*), values two untouched records keep
// (h0, h1), one value of four records (s0).
const std::vector<std::pair<std::string, std::string>> kGroupedBefore{
    {"c00", "a0"}, {"c01", "a1"}, {"c02", "a2"}, {"c03", "a3"}, {"c04", "a4"}, {"c05", "a5"},
    {"c06", "b0"}, {"c07", "b1"}, {"c08", "b2"}, {"c09", "b3"}, {"k00", "h0"}, {"k01", "h0"},
    {"k02", "h1"}, {"k03", "h1"}, {"s00", "s0"}, {"s01", "s0"}, {"s02", "s0"}, {"s03", "s0"},
};

// What the transaction moves: into new values (n*), into values kept by untouched records (h*),
// two of s0's four into a value another record takes too; c04 first into t4, then on to n4.
const std::map<std::string, std::string> kGroupedMoves{
    {"c00", "n0"}, {"c01", "n1"}, {"c02", "n2"}, {"c03", "n3"}, {"c04", "t4"}, {"c05", "n5"},
    {"c06", "h0"}, {"c07", "h1"}, {"c08", "h0"}, {"c09", "h1"}, {"s00", "n0"}, {"s01", "n0"},
};

// A server folder of a schema of its own, holding the books before.
struct GroupedFolder {
    TempFolder dir;
    std::string path = dir.file("vexaGRP.DB");
    explicit GroupedFolder(uint16_t client,
                           const std::vector<std::pair<std::string, std::string>>& aBefore = kGroupedBefore) {
        std::filesystem::remove(dir.file("vexador.server"));
        const vxtest::PgServer& pg = vxtest::PgServer::instance();
        pg.makeServerFolder(dir.path(), pg.freshSchema());
        File f(client);
        EXPECT_EQ(f.create(path, kGroupedSpec), 0);
        EXPECT_EQ(f.open(path), 0);
        EXPECT_EQ(f.begin(), 0);
        for (const auto& [code, group] : aBefore) {
            std::string r = groupedRec(code, group);
            EXPECT_EQ(f.insert(r), 0) << code;
        }
        EXPECT_EQ(f.end(), 0);
    }
};

// The transaction's first status other than 0, or 0: every record walked along the code and the
// moved ones given their new values, c04 read again and moved on, committed. A failed step undoes
// what was done.
int16_t moveGroups(File& f, const std::map<std::string, std::string>& aMoves, const std::string& aAgain) {
    if (const int16_t st = f.begin()) return st;
    auto failed = [&f](int16_t st) {
        f.abort();
        return st;
    };
    std::string k, r;
    int16_t st = f.get(GET_FIRST, 0, k, r);
    for (; st == 0; st = f.get(GET_NEXT, 0, k, r)) {
        const auto move = aMoves.find(r.substr(0, r.find('\0')));
        if (move == aMoves.end()) continue;
        if (const int16_t up = f.update(groupedRec(move->first, move->second))) return failed(up);
    }
    if (st != 9) return failed(st);
    if (!aAgain.empty()) {
        k = padKey("c04");
        if ((st = f.get(GET_EQUAL, 0, k, r))) return failed(st);
        if ((st = f.update(groupedRec("c04", aAgain)))) return failed(st);
    }
    return f.end();
}

int32_t groupsCounted(File& f) {
    std::string st;
    EXPECT_EQ(f.stat(st), 0);
    return readLe32(st, 32 + 6);
}

int32_t groupsWalked(File& f) {
    std::set<std::string> groups;
    std::string k, r;
    for (int16_t st = f.get(GET_FIRST, 1, k, r); st == 0; st = f.get(GET_NEXT, 1, k, r))
        groups.insert(r.substr(8, 2));
    return int32_t(groups.size());
}

// Nineteen values lose or gain entries: on a server each would be a question and a wait of its
// own, were they not sent together. The walk's reads ahead, the writes sent ahead and the commit
// take a few exchanges, whatever the number of values.
TEST(ServerCounts, TheValuesATransactionMovedAreAskedOfTheServerTogether) {
    GroupedFolder folder(131);
    File f(131);
    ASSERT_EQ(f.open(folder.path), 0);
    EXPECT_EQ(groupsCounted(f), 13);
    const long before = vxbtrieve_server_exchanges();
    ASSERT_EQ(moveGroups(f, kGroupedMoves, "n4"), 0);
    const long exchanges = vxbtrieve_server_exchanges() - before;
    EXPECT_LT(exchanges, 19) << "the questions of the values moved go together";
    EXPECT_EQ(groupsWalked(f), 9);  // n0 to n5, h0, h1, s0
    EXPECT_EQ(groupsCounted(f), 9);
    File other(132);
    ASSERT_EQ(other.open(folder.path), 0);
    EXPECT_EQ(groupsCounted(other), 9) << "as committed";
}

// Every value the transaction moves entries from or to is counted with the writes, ahead of the
// first that moves one: its commit then asks the server nothing more, as a read failing there
// shows.
TEST(ServerCounts, TheCommitAsksNothingOnceTheValuesMovedWereCountedWithTheWrites) {
    GroupedFolder folder(136);
    File f(136);
    ASSERT_EQ(f.open(folder.path), 0);
    ASSERT_EQ(f.begin(), 0);
    std::string k, r;
    int16_t st = f.get(GET_FIRST, 0, k, r);
    for (; st == 0; st = f.get(GET_NEXT, 0, k, r)) {
        const auto move = kGroupedMoves.find(r.substr(0, r.find('\0')));
        if (move != kGroupedMoves.end()) {
            ASSERT_EQ(f.update(groupedRec(move->first, move->second)), 0);
        }
    }
    ASSERT_EQ(st, 9);
    {
        vxtest::BtrieveFault failing("read:1:ioerr");
        ASSERT_EQ(f.end(), 0) << "the commit asked the server a question";
    }
    EXPECT_EQ(groupsWalked(f), 9);  // n0 to n3, t4, n5, h0, h1, s0
    EXPECT_EQ(groupsCounted(f), 9);
}

// A value of more entries than are counted ahead of its first move: moved away whole it is gone,
// moved but for one it stays; fewer moved, it stays without a question.
TEST(ServerCounts, AValueOfMoreEntriesThanCountedIsAskedOfTheServerOnlyWhenItMayBeGone) {
    constexpr int kEntries = 1100;  // beyond the count's reach
    std::vector<std::pair<std::string, std::string>> before{{"k0000", "h0"}};
    for (int i = 0; i < kEntries; ++i) before.emplace_back("b" + std::to_string(10000 + i).substr(1), "bg");
    struct Case {
        int moved;
        int32_t groups;  // after: of bg, nw and h0
    } const cases[] = {{kEntries, 2}, {kEntries - 1, 3}, {40, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        GroupedFolder folder(137, before);
        File f(137);
        ASSERT_EQ(f.open(folder.path), 0);
        ASSERT_EQ(groupsCounted(f), 2);
        ASSERT_EQ(f.begin(), 0);
        std::string k, r;
        int moved = 0;
        for (int16_t st = f.get(GET_FIRST, 0, k, r); st == 0 && moved < c.moved; st = f.get(GET_NEXT, 0, k, r)) {
            const std::string code = r.substr(0, r.find('\0'));
            if (code[0] != 'b') continue;
            ASSERT_EQ(f.update(groupedRec(code, "nw")), 0);
            ++moved;
        }
        ASSERT_EQ(moved, c.moved);
        ASSERT_EQ(f.end(), 0);
        EXPECT_EQ(groupsWalked(f), c.groups);
        EXPECT_EQ(groupsCounted(f), c.groups);
        File other(138);
        ASSERT_EQ(other.open(folder.path), 0);
        EXPECT_EQ(groupsCounted(other), c.groups) << "as committed";
    }
}

// The transaction failed at each of its reads (among them the questions at the commit), each of
// its writes sent ahead and its commit in turn leaves the books and their counts as before; run
// clean, it leaves the values moved and counted, and is undone again for the next kind.
TEST(ServerCounts, AFailureAmongTheQuestionsOrTheWritesSentAheadLeavesTheStoreAsBefore) {
    GroupedFolder folder(133);
    std::map<std::string, std::string> back;
    for (const auto& [code, group] : kGroupedBefore)
        if (kGroupedMoves.count(code)) back[code] = group;
    // The books as made, but for the commits' stamps, which the moves there and back renew.
    const std::string unstamped = vxtest::storeDump(folder.dir.path(), {.Changed = false});
    std::string before;
    const int failures = vxtest::faultLoop(
        {"read", "update", "commit"},
        [&] {
            File f(134);
            return f.open(folder.path) == 0 && moveGroups(f, kGroupedMoves, "n4") == 0;
        },
        [&] { EXPECT_EQ(vxtest::storeDump(folder.dir.path()), before); },
        {.Prepare = [&] { before = vxtest::storeDump(folder.dir.path()); },
         .Completed =
             [&] {
                 File f(135);
                 ASSERT_EQ(f.open(folder.path), 0);
                 EXPECT_EQ(groupsCounted(f), 9);
                 EXPECT_EQ(groupsWalked(f), 9);
                 ASSERT_EQ(moveGroups(f, back, ""), 0);
                 EXPECT_EQ(groupsCounted(f), 13);
                 EXPECT_EQ(vxtest::storeDump(folder.dir.path(), {.Changed = false}), unstamped);
             }});
    // 13 writes, 19 questions (11 values that lost entries, 8 that gained them) and the commit.
    EXPECT_GE(failures, 13 + 19 + 1);
}

}  // namespace
