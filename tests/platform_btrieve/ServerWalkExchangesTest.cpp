// A walk that rewrites every record it reads, on a server folder: each of its reads ahead waits
// for the writes sent before it, so each brings many records and lets many writes go ahead.
#include "BtrTestKit.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace btrtest;

namespace {

const std::string kMarkedSpec = createBuffer(32, {{{1, 8, MOD}}, {{9, 4, DUP | MOD}}});

std::string markedRec(int aNo, const std::string& aMark) {
    std::string r(32, '\0');
    const std::string code = std::to_string(100000 + aNo).substr(1);
    r.replace(0, code.size(), code);
    r.replace(8, aMark.size(), aMark);
    return r;
}

// 4096 records walked along their code, each marked anew as it is read: the reads ahead grow to a
// thousand records, and as many writes go ahead between two of them.
TEST(ServerWalkExchanges, AWalkThatRewritesEveryRecordTakesAnExchangeForManyRecords) {
    constexpr int kRecords = 4096;
    TempFolder dir;
    std::filesystem::remove(dir.file("vexador.server"));
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    pg.makeServerFolder(dir.path(), pg.freshSchema());
    const std::string path = dir.file("vexaMRK.DB");
    File f(141);
    ASSERT_EQ(f.create(path, kMarkedSpec), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.begin(), 0);
    for (int i = 0; i < kRecords; ++i) {
        std::string r = markedRec(i, "old");
        ASSERT_EQ(f.insert(r), 0) << i;
    }
    ASSERT_EQ(f.end(), 0);

    const long before = vxbtrieve_server_exchanges();
    ASSERT_EQ(f.begin(), 0);
    std::string k, r;
    int marked = 0;
    int16_t st = f.get(GET_FIRST, 0, k, r);
    for (; st == 0; st = f.get(GET_NEXT, 0, k, r)) {
        ASSERT_EQ(r.substr(8, 3), "old") << marked;
        ASSERT_EQ(f.update(markedRec(marked, "new")), 0) << marked;
        ++marked;
    }
    ASSERT_EQ(st, 9);
    ASSERT_EQ(f.end(), 0);
    const long exchanges = vxbtrieve_server_exchanges() - before;
    EXPECT_EQ(marked, kRecords);
    EXPECT_LE(exchanges, 24) << "records read ahead and writes sent ahead a few hundred at a time";

    int walked = 0;
    k = padKey("new");
    for (st = f.get(GET_EQUAL, 1, k, r); st == 0 && r.substr(8, 3) == "new"; st = f.get(GET_NEXT, 1, k, r))
        ++walked;
    EXPECT_EQ(walked, kRecords) << "every record rewritten";
}

}  // namespace
