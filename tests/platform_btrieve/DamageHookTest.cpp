// The fault hook's kinds that make a file read as a damaged one: a registered count off by
// an amount, records unreadable along one path, physical stepping that never ends.
#include "BtrTestKit.h"
#include "support/BtrieveFault.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace btrtest;

namespace {

// Checks that a fault spec disturbs one way of reading a file and leaves the other ways and the
// records as they are. Six builds a file and remembers where its records lie, and walk reads along
// a named path until a status other than 0 or a limit. The tests compare walks with and without a
// BtrieveFault object, whose lifetime bounds the damage, so the blocks around these objects
// matter.
const std::string kSpec = createBuffer(16, {{{1, 8, MOD}}});
const std::vector<std::string> kCodes{"A", "B", "C", "D", "E", "F"};

// Cuts at the first zero byte, which serves a 16-byte record and a longer key buffer alike.
// Without a zero byte the whole string comes back.
std::string code(const std::string& recOrKey) { return recOrKey.substr(0, recOrKey.find('\0')); }

// A file of six records A…F, inserted in that order; address of each code.
struct Six {
    TempFolder dir;
    File f{61};
    std::map<std::string, uint32_t> at;
    // Uses EXPECT because a constructor cannot hold gtest's ASSERT.
    Six() {
        EXPECT_EQ(f.create(dir.file("vexaDMG.DB"), kSpec), 0);
        EXPECT_EQ(f.open(dir.file("vexaDMG.DB")), 0);
        for (const std::string& c : kCodes) {
            std::string r = c + std::string(16 - c.size(), '\0');
            EXPECT_EQ(f.insert(r), 0);
            // The insert leaves the handle on the new record, so this is that record's address.
            // The map entry is made by the same expression.
            EXPECT_EQ(f.position(at[c]), 0);
        }
    }
    int32_t registered() {
        std::string s;
        EXPECT_EQ(f.stat(s), 0);
        // The record count is the 32-bit number at offset 6 of the statistics.
        return readLe32(s, 6);
    }
};

// What a walk along one path reads until its first status other than 0, and that status.
struct Walk {
    std::vector<std::string> codes;
    int16_t end = 0;
};

// The limit ends a walk that would go round for good. An end of 0 therefore means the limit was
// reached, 9 the end of the file and 2 an unreadable record.
Walk walk(File& f, const std::string& path, size_t atMost = 20) {
    Walk w;
    std::string key, rec;
    const bool keyOnly = path == "keyonly";
    const bool stepping = path == "next" || path == "prev";
    for (size_t i = 0; i < atMost; ++i) {
        int16_t st;
        if (stepping) {
            const uint16_t op = path == "next" ? (i ? STEP_NEXT : STEP_FIRST) : (i ? STEP_PREV : STEP_LAST);
            st = f.step(op, rec);
        } else if (keyOnly) {
            st = f.getKeyOnly(i ? GET_NEXT : GET_FIRST, 0, key);
            // No record comes back here, so the key stands in for it; both begin with the code.
            rec = key;
        } else {
            st = f.get(i ? GET_NEXT : GET_FIRST, 0, key, rec);
        }
        if (st) {
            w.end = st;
            return w;
        }
        w.codes.push_back(code(rec));
    }
    return w;
}

// These words both choose the path in walk and name it in an unreadable spec, so the two must stay
// the same.
const std::vector<std::string> kPaths{"key", "keyonly", "next", "prev"};

TEST(DamageHook, ReadsItsSpecsAndRefusesOthers) {
    // Covers a missing, zero or non-numeric amount, a field too many, an unknown path, and an
    // empty or zero address in a list.
    for (const char* bad : {"count", "count:0", "count:x", "count:1:2", "loop", "loop:0", "loop:-1", "loop:2x",
                            "unreadable:key", "unreadable:side:1", "unreadable:key:", "unreadable:key:0",
                            "unreadable:key:1,,2", "unreadable:key:1:2"}) {
        EXPECT_EQ(vxbtrieve_fault(bad), -1) << bad;
    }
    for (const char* good :
         {"count:-3", "count:+2", "loop:1", "unreadable:keyonly:4", "unreadable:prev:1,9,12", "unreadable:copy:2"})
        EXPECT_EQ(vxbtrieve_fault(good), 0) << good;
    EXPECT_EQ(vxbtrieve_fault(nullptr), 0);
}

TEST(DamageHook, TheStatisticsCountIsOffByTheAmountAndTheRecordsStay) {
    Six s;
    ASSERT_EQ(s.registered(), 6);
    // With six records, 6 - 2 gives 4 and 6 + 3 gives 9, while 6 - 100 would be negative and is
    // held at 0.
    for (auto [spec, want] : std::vector<std::pair<const char*, int32_t>>{{"count:-2", 4}, {"count:3", 9}, {"count:-100", 0}}) {
        SCOPED_TRACE(spec);
        vxtest::BtrieveFault hook(spec);
        EXPECT_EQ(s.registered(), want);
        EXPECT_EQ(walk(s.f, "next").codes, kCodes) << "only the count is off";
    }
    EXPECT_EQ(s.registered(), 6) << "without the hook the count is the records'";
    std::string r = "G" + std::string(15, '\0');
    ASSERT_EQ(s.f.insert(r), 0);
    {
        vxtest::BtrieveFault hook("count:-1");
        // There are seven records now, so 7 - 1 gives 6. An amount applied to the earlier count of
        // six would give 5.
        EXPECT_EQ(s.registered(), 6) << "the amount is added to the count as it is now";
    }
    EXPECT_EQ(s.registered(), 7);
}

TEST(DamageHook, ChosenRecordsAreUnreadableAlongOnePathOnly) {
    Six s;
    for (const std::string& path : kPaths) {
        Walk w = walk(s.f, path);
        EXPECT_EQ(w.end, 9) << path << ": without the hook every path reads to the end";
        EXPECT_EQ(w.codes.size(), 6u) << path;
    }
    // The percent sign holds the place of the path, which is put in for each round; the addresses
    // of C and E follow, parted by a comma.
    const std::string spec = "unreadable:%:" + std::to_string(s.at["C"]) + "," + std::to_string(s.at["E"]);
    for (const std::string& damaged : kPaths) {
        SCOPED_TRACE(damaged);
        std::string one = spec;
        one.replace(one.find('%'), 1, damaged);
        vxtest::BtrieveFault hook(one.c_str());
        for (const std::string& path : kPaths) {
            SCOPED_TRACE(path);
            Walk w = walk(s.f, path);
            if (path != damaged) {
                EXPECT_EQ(w.end, 9) << "another path reads every record";
                EXPECT_EQ(w.codes.size(), 6u);
                continue;
            }
            EXPECT_EQ(w.end, 2);
            // Forward paths read A and B and stop at C. Backward, F is read and E stops the walk,
            // so D is not reached.
            const std::vector<std::string> before =
                path == "prev" ? std::vector<std::string>{"F"} : std::vector<std::string>{"A", "B"};
            EXPECT_EQ(w.codes, before) << "the walk stops on the first unreadable record";
            uint32_t pos = 0;
            ASSERT_EQ(s.f.position(pos), 0);
            EXPECT_EQ(pos, s.at[before.back()]) << "a failed read leaves the position where it stood";
        }
        std::string key = padKey("C"), rec;
        const int16_t byKey = s.f.get(GET_EQUAL, 0, key, rec);
        // Filled again because a get writes the key it found into the buffer.
        key = padKey("C");
        const int16_t keyOnly = s.f.getKeyOnly(GET_EQUAL, 0, key);
        // Lookups of a single key follow the same split as the walks: damage to stepping leaves
        // both at 0.
        EXPECT_EQ(byKey, damaged == "key" ? 2 : 0);
        EXPECT_EQ(keyOnly, damaged == "keyonly" ? 2 : 0);
        EXPECT_EQ(s.f.direct(s.at["C"], 0, rec), 0) << "read by its address";
        EXPECT_EQ(code(rec), "C");
        key = padKey("D");
        EXPECT_EQ(s.f.get(GET_EQUAL, 0, key, rec), 0) << "an undamaged record reads";
    }
    for (const std::string& path : kPaths) EXPECT_EQ(walk(s.f, path).codes.size(), 6u) << path << ": hook gone";
}

TEST(DamageHook, PhysicalSteppingLoopsBackAfterTheNthStep) {
    Six s;
    Walk plain = walk(s.f, "next");
    EXPECT_EQ(plain.codes, kCodes);
    EXPECT_EQ(plain.end, 9);
    {
        vxtest::BtrieveFault hook("loop:3");
        Walk w = walk(s.f, "next", 10);
        EXPECT_EQ(w.end, 0) << "the walk never reaches the end";
        // A and three steps give A to D, then the next step starts over at A. The limit of 10 cuts
        // the third round after two records.
        EXPECT_EQ(w.codes, (std::vector<std::string>{"A", "B", "C", "D", "A", "B", "C", "D", "A", "B"}));
    }
    {
        vxtest::BtrieveFault hook("loop:2");
        Walk w = walk(s.f, "prev", 7);
        // Backward, the loop returns to the last record: F and two steps, twice over, then F as
        // the seventh.
        EXPECT_EQ(w.codes, (std::vector<std::string>{"F", "E", "D", "F", "E", "D", "F"}));
        Walk byKey = walk(s.f, "key");
        EXPECT_EQ(byKey.codes, kCodes) << "a key path is not physical stepping";
        EXPECT_EQ(byKey.end, 9);
    }
    {
        // Six records allow five steps after the first, and the sixth step already meets the end,
        // before the loop can take effect.
        vxtest::BtrieveFault hook("loop:6");
        Walk w = walk(s.f, "next");
        EXPECT_EQ(w.codes, kCodes) << "a file shorter than the loop ends as it should";
        EXPECT_EQ(w.end, 9);
    }
    EXPECT_EQ(walk(s.f, "prev").codes, (std::vector<std::string>{"F", "E", "D", "C", "B", "A"}));
}

}  // namespace
