// The record manager through its C entries: files, key orderings, reads, writes and
// the statuses each situation answers.
#include "BtrTestKit.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

using namespace btrtest;

namespace {

// Drives the record manager with small records built in memory and checks the status codes, key
// order and bytes it answers. The usual path is to create a file from a layout buffer, open it,
// insert tagged records and read them back, so that an order of records can be compared as a short
// string such as "dbca". A read, an insert or a direct get sets the current position of its File,
// and next, previous, update and remove work from that position, so the order of calls within a
// test matters. Two tests change the stored data with SQL behind the record manager, and another
// takes write permission from the folder.
constexpr uint16_t kEngineRec = 64;

// A record: tag at byte 0, the field under test from byte 1 (position 2).
std::string engineRecord(char tag, const std::string& field, uint16_t len = kEngineRec) {
    std::string r(len, '\0');
    r[0] = tag;
    r.replace(1, std::min<size_t>(field.size(), len - 1u), field.substr(0, len - 1u));
    return r;
}

// Tags of all records in key order, walked with get first / get next.
std::string engineWalk(File& f, int8_t key, uint16_t first = GET_FIRST, uint16_t next = GET_NEXT) {
    std::string tags, k, rec;
    int16_t st = f.get(first, key, k, rec);
    while (st == 0) {
        tags += rec[0];
        st = f.get(next, key, k, rec);
    }
    EXPECT_EQ(st, 9);
    return tags;
}

// gtest builds a new fixture for each test, so each one has its own folder and the default file
// name never meets a file of another test. The File objects are locals of the test body and are
// destroyed before the folder member.
class BtrieveEngine : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path(const std::string& name = "vexaTEST.DB") const { return dir.file(name); }
    // Creating does not open the file, hence the two calls. A failed ASSERT returns only from this
    // helper, not from the test that called it.
    void makeFile(File& f, const std::vector<KeyDef>& keys, uint16_t len = kEngineRec, uint16_t flags = 0) {
        ASSERT_EQ(f.create(path(), createBuffer(len, keys, flags)), 0);
        ASSERT_EQ(f.open(path()), 0);
    }
};

TEST_F(BtrieveEngine, CreateOpenStatRoundTrip) {
    // Segment positions count from 1, so position 11 is byte 10 of the record. Key 0 lacks DUP and
    // is therefore unique. Key 2 is one key made of two segments, which is why three keys give
    // four segment specifications.
    const std::vector<KeyDef> keys = {{{1, 10, ACS}},
                                      {{11, 20, DUP | MOD | ACS | EXT, T_ZSTRING}},
                                      {{31, 1, DUP | MOD | EXT, T_STRING}, {32, 4, DUP | MOD | EXT, T_DATE}}};
    const std::string spec = createBuffer(590, keys, 0, 2048);
    File f;
    ASSERT_EQ(f.create(path(), spec), 0);
    EXPECT_EQ(f.create(path(), spec), 59);
    EXPECT_EQ(f.create(dir.file("VEXATEST.db"), spec), 59) << "names match case-insensitively";
    ASSERT_EQ(f.open(path()), 0);

    std::string st;
    ASSERT_EQ(f.stat(st), 0);
    // The answer starts with a 16-byte header: record length at 0, page size at 2, number of keys
    // at 4, version in the high half of byte 5, record count at 6 and file flags at 10. Bit 0 of
    // the flags marks variable length.
    EXPECT_EQ(readLe16(st, 0), 590);
    EXPECT_EQ(readLe16(st, 2), 2048);
    EXPECT_EQ(uint8_t(st[4]), 3);
    EXPECT_GT(uint8_t(st[5]) >> 4, 4) << "format version";
    EXPECT_EQ(readLe32(st, 6), 0);
    EXPECT_EQ(readLe16(st, 10) & 1, 0);
    // The segment specifications come back as given, the collating block after them.
    ASSERT_EQ(st.size(), 16 + 4 * 16 + 265u);
    for (int seg = 0; seg < 4; ++seg) {
        SCOPED_TRACE(seg);
        // Bytes 6 to 9 of a segment are left out of the comparison because stat puts the count of
        // distinct key values there, which the create buffer cannot know.
        EXPECT_EQ(st.substr(16 + 16 * seg, 6), spec.substr(16 + 16 * seg, 6));
        EXPECT_EQ(st.substr(16 + 16 * seg + 10, 6), spec.substr(16 + 16 * seg + 10, 6));
    }
    EXPECT_EQ(st.substr(16 + 64), spec.substr(16 + 64));

    // Record count and per-key distinct counts follow inserts and deletes.
    for (const char* name : {"Jonas", "jonas", "Petras"}) {
        std::string r(590, '\0');
        r.replace(0, strlen(name), name);
        r.replace(10, strlen(name), name);
        r[30] = 'N';
        r.replace(31, 4, le32(20240101));
        // "jonas" equals "Jonas" under the collating sequence of key 0, so its insert answers 5.
        // Nothing of it may remain in the other keys either: two records are counted below, and
        // key 1 holds two names.
        EXPECT_EQ(f.insert(r), strcmp(name, "jonas") == 0 ? 5 : 0) << name;  // case-blind unique code
    }
    ASSERT_EQ(f.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 2);
    EXPECT_EQ(readLe32(st, 16 + 6), 2);       // key 0: two codes
    EXPECT_EQ(readLe32(st, 32 + 6), 2);       // key 1: two names
    // Both stored records carry 'N' and 20240101, so key 2 has a single distinct value. The count
    // belongs to the whole key and is repeated in each of its segments, at 48 and at 64.
    EXPECT_EQ(readLe32(st, 48 + 6), 1);       // key 2: one status and date
    EXPECT_EQ(readLe32(st, 64 + 6), 1);
    ASSERT_EQ(f.close(), 0);

    File again;
    // Opening after a close, under yet another spelling of the name, shows that the count is kept
    // in the store and not just in the open file.
    ASSERT_EQ(again.open(dir.file("VEXAtest.db")), 0);
    ASSERT_EQ(again.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 2);
}

TEST_F(BtrieveEngine, VariableLengthFlagAndLengths) {
    File f;
    // File flag 1 makes 18 the length of the fixed part only; a record may carry a body of bytes
    // after it.
    ASSERT_EQ(f.create(path(), createBuffer(18, {{{1, 16, 0}}}, 1)), 0);
    ASSERT_EQ(f.open(path()), 0);
    std::string st;
    ASSERT_EQ(f.stat(st), 0);
    EXPECT_EQ(readLe16(st, 10) & 1, 1);
    // 16 header bytes and one segment of 16.
    EXPECT_EQ(st.size(), 32u) << "no collating block without an acs segment";

    std::string rec = engineRecord('A', "COMPANY", 18) + std::string(200, 'x');
    ASSERT_EQ(f.insert(rec), 0);
    std::string k = padKey(std::string("\0COMPANY", 8).substr(0)), got;
    k = padKey(rec.substr(0, 16));
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(got, rec) << "the whole record comes back, body included";

    // 18 + 12270 = 12288 bytes, one more than the longest record of 12287. The 10-byte record
    // below fails at the other end, being shorter than the fixed part of 18.
    std::string tooLong = engineRecord('B', "BIG", 18) + std::string(12287 - 18 + 1, 'y');
    EXPECT_EQ(f.insert(tooLong), 22);
    std::string shortRec(10, 'z');
    EXPECT_EQ(f.insert(shortRec), 22);
    ASSERT_EQ(f.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 1) << "a refused record writes nothing";

    // A shorter body replaces a longer one without trace.
    std::string shorter = rec.substr(0, 18) + "abc";
    // Update works on the current record, so the get that sets it has to come first. The get after
    // the update reads the record anew, and an exact comparison would show any of the 200 old body
    // bytes left behind.
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    ASSERT_EQ(f.update(shorter), 0);
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    EXPECT_EQ(got, shorter);

    // A buffer shorter than the record answers 22.
    std::string small(20, '\0');
    uint32_t len = uint32_t(small.size());
    EXPECT_EQ(f.call(GET_EQUAL, small.data(), len, k.data(), 0), 22);
}

TEST_F(BtrieveEngine, MissingFileFolderAndBadPositionBlock) {
    File f;
    // The statuses tell two situations apart: 12 when the folder exists but the file does not, and
    // 35 when the folder itself is missing. Create answers 35 too, so it does not make the folder.
    EXPECT_EQ(f.open(path()), 12) << "no store in the folder yet";
    EXPECT_EQ(f.open(dir.file("nosuch/vexaTEST.DB")), 35);
    EXPECT_EQ(f.create(dir.file("nosuch/vexaTEST.DB"), createBuffer(kEngineRec, {{{1, 4, 0}}})), 35);
    ASSERT_EQ(f.create(path(), createBuffer(kEngineRec, {{{1, 4, 0}}})), 0);
    EXPECT_EQ(f.open(path("vexaOTHER.DB")), 12) << "the store exists, the file does not";

    std::string backslashed = dir.path() + "\\VEXATEST.DB";
    File g;
    EXPECT_EQ(g.open(backslashed), 0) << "backslash separates folders too";

    std::string k, rec;
    File closed;
    // A File that was never opened answers 3 to reads, writes and close alike, before a key number
    // or a buffer matters.
    EXPECT_EQ(closed.get(GET_FIRST, 0, k, rec), 3);
    EXPECT_EQ(closed.close(), 3);
    std::string r = engineRecord('A', "x");
    EXPECT_EQ(closed.insert(r), 3);
    // The file has one key, so 0 is the only valid number here; the first number past it and a
    // negative one are both refused.
    EXPECT_EQ(g.get(GET_FIRST, 1, k, rec), 6) << "key number outside the file's keys";
    EXPECT_EQ(g.get(GET_FIRST, -3, k, rec), 6);

    // A folder store that is not a store at all; a server folder whose connection file is
    // not one.
    TempFolder junk;
    // The text takes the place of the file that open looks for in the folder: a connection file
    // when the tests run on a server, else the store itself. The two kinds of damage answer
    // different statuses.
    FILE* fp = fopen(junk.file(onServer() ? "vexador.server" : "vexador.sqlite").c_str(), "wb");
    ASSERT_TRUE(fp);
    fputs("this is not a store, just some text long enough to fill a header of a database file.....", fp);
    fclose(fp);
    File h;
    EXPECT_EQ(h.open(junk.file("vexaTEST.DB")), onServer() ? 91 : 30);
}

TEST_F(BtrieveEngine, GetOperationsFillKeyBufferAndAnswerStatuses) {
    File f;
    makeFile(f, {{{2, 4, MOD | EXT, T_INTEGER}}, {{6, 3, DUP | MOD}}});
    // Key 0 is the number at bytes 1 to 4 and key 1 the group at bytes 5 to 7, matching positions
    // 2 and 6 of the layout.
    auto rec = [](char tag, int32_t n, const std::string& grp) {
        std::string r(kEngineRec, '\0');
        r[0] = tag;
        r.replace(1, 4, le32(n));
        r.replace(5, 3, grp);
        return r;
    };
    for (auto [tag, n, g] : {std::tuple{'a', 30, "BBB"}, {'b', 10, "AAA"}, {'c', 20, "BBB"}, {'d', -5, "AAA"}}) {
        std::string r = rec(tag, n, g);
        ASSERT_EQ(f.insert(r), 0);
    }
    std::string k, got;
    // By number the order is -5, 10, 20, 30, which gives d, b, c, a. A comparison of unsigned
    // bytes would put -5 last, so this also checks that the sign counts.
    EXPECT_EQ(engineWalk(f, 0), "dbca");
    EXPECT_EQ(engineWalk(f, 0, GET_LAST, GET_PREV), "acbd");
    EXPECT_EQ(engineWalk(f, 1), "bdac") << "duplicates in insertion order";

    // Stored numbers are -5, 10, 20 and 30. A value between two of them shows the direction of the
    // search: greater or equal 11 finds 20, and less or equal 29 finds 20 as well. With a nonzero
    // status the tag is not looked at.
    struct Case {
        const char* name;
        uint16_t op;
        int32_t value;
        int16_t status;
        char tag;
    } cases[] = {
        {"equal", GET_EQUAL, 20, 0, 'c'},       {"equal missing", GET_EQUAL, 21, 4, 0},
        {"greater", GET_GT, 20, 0, 'a'},        {"greater past end", GET_GT, 30, 9, 0},
        {"greater or equal", GET_GE, 11, 0, 'c'}, {"greater or equal hit", GET_GE, 10, 0, 'b'},
        {"less", GET_LT, 10, 0, 'd'},           {"less before start", GET_LT, -5, 9, 0},
        {"less or equal", GET_LE, 29, 0, 'c'},  {"less or equal hit", GET_LE, 30, 0, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k = padKey(le32(c.value));
        EXPECT_EQ(f.get(c.op, 0, k, got), c.status);
        if (c.status == 0) {
            EXPECT_EQ(got[0], c.tag);
            // The search value went in through k and the found key comes out through it, so after
            // greater or equal 11 the buffer holds 20.
            EXPECT_EQ(k.substr(0, 4), got.substr(1, 4)) << "key buffer holds the found key";
        }
    }
    k = padKey(le32(20));
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    ASSERT_EQ(f.get(GET_NEXT, 0, k, got), 0);
    EXPECT_EQ(got[0], 'a');
    // Record 'a' has the highest number, 30, and remains current after this end of file. The
    // previous call therefore answers 'c' with 20; had the position moved past the end, it would
    // answer 'a' again.
    EXPECT_EQ(f.get(GET_NEXT, 0, k, got), 9);
    EXPECT_EQ(f.get(GET_PREV, 0, k, got), 0) << "end of file keeps the position";
    EXPECT_EQ(got[0], 'c');

    // The position belongs to the open File, not to the file on disk: f has a current record at
    // this point, while a second File on the same path starts without one and answers 8.
    File fresh;
    ASSERT_EQ(fresh.open(path()), 0);
    EXPECT_EQ(fresh.get(GET_NEXT, 0, k, got), 8) << "next without a position";
    EXPECT_EQ(fresh.get(GET_PREV, 0, k, got), 8);
    EXPECT_EQ(fresh.update(rec('z', 1, "ZZZ")), 8);
    EXPECT_EQ(fresh.remove(), 8);
    uint32_t pos;
    EXPECT_EQ(fresh.position(pos), 8);

    // A key buffer shorter than the key.
    std::string small(2, '\0');
    std::string buf(kEngineRec, '\0');
    uint32_t len = kEngineRec;
    // The last argument states the key buffer's length: 2 bytes cannot take the 4-byte key, so the
    // call answers 21 although the data buffer is large enough.
    EXPECT_EQ(f.call(GET_FIRST, buf.data(), len, small.data(), 0, 2), 21);
}

// One key definition with the fields to insert and the order they must come back in. A case needs
// no more fields than there are letters for tags, and each field is placed at position 2, where
// the key starts.
struct OrderCase {
    const char* name;
    KeyDef key;
    std::vector<std::string> fields;  // inserted in this order, tagged a, b, c ...
    std::string order;                // tags in key order
    // The listing names a case by this; the default prints its bytes, which change from build to build.
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class KeyOrder : public BtrieveEngine, public ::testing::WithParamInterface<OrderCase> {};

std::string s(const char* text) { return std::string(text); }
// Builds a field from byte values, for fields with a zero inside or with bytes above 127. A string
// made from a C literal would end at the first zero, so 'A', 'B', 0, 'Z' could not be written that
// way.
std::string bytes(std::initializer_list<int> b) {
    std::string r;
    for (int x : b) r += char(x);
    return r;
}
std::string i16(int16_t v) { return le16(uint16_t(v)); }
// Eight bytes, low half first. For 1 << 40 the low half is 0 and the high half 256; for its
// negative the high half is -256, so the sign sits in the last bytes.
std::string i64(int64_t v) { return le32(int32_t(v & 0xffffffff)) + le32(int32_t(v >> 32)); }

TEST_P(KeyOrder, WalksInKeyOrder) {
    const OrderCase& c = GetParam();
    File f;
    makeFile(f, {c.key});
    for (size_t i = 0; i < c.fields.size(); ++i) {
        std::string r = engineRecord(char('a' + i), c.fields[i]);
        ASSERT_EQ(f.insert(r), 0) << i;
    }
    EXPECT_EQ(engineWalk(f, 0), c.order);
    // Walking backwards must be the exact mirror of walking forwards, duplicates included: "bdac"
    // has to come back as "cadb", not with each group of equal keys still in insertion order.
    std::string reversed(c.order.rbegin(), c.order.rend());
    EXPECT_EQ(engineWalk(f, 0, GET_LAST, GET_PREV), reversed);

    // A key-only walk gives each key's bytes exactly as its record holds them, also where its
    // values are read from the index alone.
    std::vector<std::string> keys;
    std::string k, rec;
    for (int16_t st = f.get(GET_FIRST, 0, k, rec); st == 0; st = f.get(GET_NEXT, 0, k, rec)) {
        std::string bytes;
        // A key of several segments is the segments joined in key order. For the string and date
        // case that is 2 bytes from byte 1 and 4 bytes from byte 3, six in all. The 1 is taken off
        // because positions count from 1.
        for (const SegDef& seg : c.key) bytes += rec.substr(seg.pos - 1u, seg.len);
        keys.push_back(bytes);
    }
    // The key buffer is longer than the key, so it is cut to the length of the first expected key.
    // Asking keys.front() on an empty vector would be undefined, hence the test for empty; the
    // comparison below then fails in the normal way if entries turn up.
    std::vector<std::string> keysOnly;
    for (int16_t st = f.getKeyOnly(GET_FIRST, 0, k); st == 0; st = f.getKeyOnly(GET_NEXT, 0, k))
        keysOnly.push_back(k.substr(0, keys.empty() ? 0 : keys.front().size()));
    EXPECT_EQ(keysOnly, keys);
    std::vector<std::string> backwards;
    for (int16_t st = f.getKeyOnly(GET_LAST, 0, k); st == 0; st = f.getKeyOnly(GET_PREV, 0, k))
        backwards.insert(backwards.begin(), k.substr(0, keys.empty() ? 0 : keys.front().size()));
    EXPECT_EQ(backwards, keys);
    for (const std::string& key : keys) {
        // The first of equal values in the key's order: the one a get-equal with its record finds.
        std::string withRecord = padKey(key);
        // Equal under the key's order need not mean equal bytes. In the case-blind case, searching
        // "B" finds the earlier "b", and the buffer comes back with "b". The key-only result is
        // therefore compared with what this call returned and not with the value searched for.
        ASSERT_EQ(f.get(GET_EQUAL, 0, withRecord, rec), 0);
        k = padKey(key);
        ASSERT_EQ(f.getKeyOnly(GET_EQUAL, 0, k), 0);
        EXPECT_EQ(k.substr(0, key.size()), withRecord.substr(0, key.size())) << "get-equal's key value";
    }
}

// Each order follows from the rules of its key. In the segmented case "EU" and "eu" are equal, so
// the descending date decides among them: 20250101, 20240101, 20200101, then "US", giving "cadb".
// For the NUL-ended type the bytes after the zero do not count, so 'a' and 'b' tie and keep
// insertion order. With the binary flag -1 is four bytes of 255 and comes last. The case names
// become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, KeyOrder,
    ::testing::Values(
        OrderCase{"string_plain", {{2, 4, DUP}}, {s("b"), s("B"), s("a"), s("ab")}, "bcda" /* "B" < "a" < "ab" < "b" */},
        OrderCase{"string_acs_caseblind", {{2, 4, DUP | ACS}}, {s("b"), s("A"), s("a"), s("B")}, "bcad"},
        OrderCase{"string_acs_y_between_i_and_j", {{2, 4, DUP | ACS}}, {s("J"), s("Y"), s("I"), s("K")}, "cbad"},
        OrderCase{"string_acs_lithuanian_after_base", {{2, 4, DUP | ACS}},
                  {s("T"), bytes({0xF6}) /* S with caron */, s("S"), s("SZ")}, "cdba"},
        OrderCase{"zstring_stops_at_nul", {{2, 6, DUP | EXT, T_ZSTRING}},
                  {bytes({'A', 'B', 0, 'Z'}), s("AB"), s("A"), s("ABC")}, "cabd"},
        OrderCase{"lstring_by_length_byte", {{2, 6, DUP | EXT, T_LSTRING}},
                  {bytes({2, 'A', 'B', 'Z'}), bytes({1, 'A', 'Z'}), bytes({3, 'A', 'B', 'C'}), bytes({1, 'B'})},
                  "bacd"},
        OrderCase{"integer_2", {{2, 2, DUP | EXT, T_INTEGER}}, {i16(1), i16(-1), i16(300), i16(-300)}, "dbac"},
        OrderCase{"integer_4", {{2, 4, DUP | EXT, T_INTEGER}}, {le32(70000), le32(-1), le32(0), le32(INT32_MIN)}, "dbca"},
        OrderCase{"integer_8", {{2, 8, DUP | EXT, T_INTEGER}}, {i64(1LL << 40), i64(-(1LL << 40)), i64(5)}, "bca"},
        OrderCase{"integer_unique_descending", {{2, 4, DESC | EXT, T_INTEGER}}, {le32(-7), le32(3), le32(INT32_MAX)}, "cba"},
        OrderCase{"date", {{2, 4, DUP | EXT, T_DATE}}, {le32(20240301), le32(19991231), le32(20240229)}, "bca"},
        OrderCase{"date_descending", {{2, 4, DUP | DESC | EXT, T_DATE}}, {le32(20240301), le32(19991231), le32(20240229)}, "acb"},
        OrderCase{"unsigned_binary", {{2, 2, DUP | EXT, T_UNSIGNED}}, {le16(256), le16(1), le16(65535)}, "bac"},
        OrderCase{"binary_flag_without_type", {{2, 4, DUP | BIN}}, {le32(-1), le32(2), le32(1 << 20)}, "bca"},
        OrderCase{"descending_string", {{2, 3, DUP | DESC}}, {s("A"), s("C"), s("B")}, "bca"},
        OrderCase{"duplicates_in_insertion_order", {{2, 2, DUP}}, {s("X"), s("A"), s("X"), s("A")}, "bdac"},
        OrderCase{"segmented_string_then_desc_date",
                  {{2, 2, DUP | ACS}, {4, 4, DUP | DESC | EXT, T_DATE}},
                  {s("EU") + le32(20240101), s("US") + le32(20230101), s("eu") + le32(20250101), s("EU") + le32(20200101)},
                  "cadb"}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST_F(BtrieveEngine, DescendingDateGreaterOrEqualFindsNewestOnOrBefore) {
    File f;
    // In a descending key "greater" means further along the key, that is, an older date. The order
    // is 20240110, 20240105, 20240101, so a search from 20240107 stops at 20240105. From 20231231
    // nothing follows and the answer is 9.
    makeFile(f, {{{2, 4, DESC | EXT, T_DATE}}});
    for (auto [tag, d] : {std::pair{'a', 20240105}, {'b', 20240101}, {'c', 20240110}}) {
        std::string r = engineRecord(tag, le32(d));
        ASSERT_EQ(f.insert(r), 0);
    }
    std::string k = padKey(le32(20240107)), got;
    ASSERT_EQ(f.get(GET_GE, 0, k, got), 0);
    EXPECT_EQ(got[0], 'a');
    EXPECT_EQ(readLe32(k, 0), 20240105);
    k = padKey(le32(20231231));
    EXPECT_EQ(f.get(GET_GE, 0, k, got), 9) << "nothing on or before";
    k = padKey(le32(20240110));
    ASSERT_EQ(f.get(GET_GE, 0, k, got), 0);
    EXPECT_EQ(got[0], 'c');
}

TEST_F(BtrieveEngine, NullKeysAreLeftOutOfTheirIndex) {
    File f;
    // Key 0: unique, null; key 1: unique code.
    makeFile(f, {{{2, 4, MOD | NUL | BIN}}, {{6, 1, 0}}});
    auto rec = [](char tag, int32_t n) {
        std::string r(kEngineRec, '\0');
        r[0] = tag;
        r.replace(1, 4, le32(n));
        // The tag is repeated at byte 5, the field of key 1, so records left out of key 0 can
        // still be found by their tag.
        r[5] = tag;
        return r;
    };
    for (auto [tag, n] : {std::pair{'a', 0}, {'b', 7}, {'c', 0}, {'d', 3}}) {
        std::string r = rec(tag, n);
        ASSERT_EQ(f.insert(r), 0) << "many null values under a unique null key";
    }
    std::string r = rec('e', 7);
    // Only null values escape the unique check: 7 is already held by 'b', so this insert is
    // refused and leaves the record count at 4.
    EXPECT_EQ(f.insert(r), 5);
    EXPECT_EQ(engineWalk(f, 0), "db");
    std::string k = padKey(le32(0)), got;
    EXPECT_EQ(f.get(GET_EQUAL, 0, k, got), 4);
    std::string st;
    ASSERT_EQ(f.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 4);
    EXPECT_EQ(readLe32(st, 16 + 6), 2) << "distinct counts leave null values out";

    // A record read on another key, then put on a null path: next has no path.
    k = padKey("a");
    ASSERT_EQ(f.get(GET_EQUAL, 1, k, got), 0);
    uint32_t pos;
    ASSERT_EQ(f.position(pos), 0);
    // Record 'a' holds 0 in key 0. Getting it directly on that key succeeds, but it has no entry
    // in the index to go on from, so next answers 44 and not an end of file.
    ASSERT_EQ(f.direct(pos, 0, got), 0);
    EXPECT_EQ(f.get(GET_NEXT, 0, k, got), 44);
}

TEST_F(BtrieveEngine, AutoIncrementTakesNextNumber) {
    File f;
    makeFile(f, {{{2, 4, NUL | EXT, T_AUTOINC}}});
    std::vector<int32_t> given;
    // A zero asks for a number, one above the highest so far, while 10 is kept as given and moves
    // the series on, so the last zero becomes 11. The number is read from r after the insert, as
    // that is where it is handed back.
    for (int32_t n : {0, 0, 10, 0}) {
        std::string r = engineRecord('a', le32(n));
        ASSERT_EQ(f.insert(r), 0);
        given.push_back(readLe32(r, 1));
    }
    EXPECT_EQ(given, (std::vector<int32_t>{1, 2, 10, 11})) << "written back into the caller's buffer";
    std::string dup = engineRecord('b', le32(2));
    EXPECT_EQ(f.insert(dup), 5);
}

TEST_F(BtrieveEngine, UpdateAndDeleteStatuses) {
    File f;
    // Key 0 unique and not modifiable, key 1 unique modifiable.
    makeFile(f, {{{2, 2, 0}}, {{4, 2, MOD}}});
    auto rec = [](const char* a, const char* b, char extra = 0) {
        std::string r(kEngineRec, '\0');
        r.replace(1, 2, a);
        r.replace(3, 2, b);
        r[10] = extra;
        return r;
    };
    std::string r1 = rec("AA", "11"), r2 = rec("BB", "22");
    ASSERT_EQ(f.insert(r1), 0);
    ASSERT_EQ(f.insert(r2), 0);
    std::string k = padKey("AA"), got;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    // Both refusals leave the record current and unchanged, so the third update needs no new get.
    // The first changes key 0, which lacks MOD; the second takes "22", which the other record
    // holds in key 1.
    EXPECT_EQ(f.update(rec("AX", "11")), 10);
    EXPECT_EQ(f.update(rec("AA", "22")), 5);
    ASSERT_EQ(f.update(rec("AA", "33", 'z')), 0);
    k = padKey("33");
    ASSERT_EQ(f.get(GET_EQUAL, 1, k, got), 0);
    EXPECT_EQ(got[10], 'z');
    ASSERT_EQ(f.remove(1), 0);
    EXPECT_EQ(f.remove(1), 8) << "the deleted record is no longer current";
    EXPECT_EQ(f.update(got), 8);
    // These records have no tag, so byte 0 is zero. One zero character stands for one remaining
    // record; an empty string would mean an empty file.
    EXPECT_EQ(engineWalk(f, 0), std::string(1, '\0'));
    std::string st;
    ASSERT_EQ(f.stat(st), 0);
    EXPECT_EQ(readLe32(st, 6), 1);
    EXPECT_EQ(readLe32(st, 32 + 6), 1);
}

TEST_F(BtrieveEngine, NextAfterDeleteContinuesFromTheDeletedRecord) {
    File f;
    makeFile(f, {{{2, 1, DUP}}});
    for (char c : std::string("abcd")) {
        std::string r = engineRecord(c, std::string(1, c));
        ASSERT_EQ(f.insert(r), 0);
    }
    std::string k = padKey("b"), got;
    ASSERT_EQ(f.get(GET_EQUAL, 0, k, got), 0);
    // The delete removes the record but keeps its place in the key, so next answers 'c'. After 'c'
    // is deleted as well, previous has to pass over the missing 'b' and reach 'a'. Only update and
    // remove need a record that still exists.
    ASSERT_EQ(f.remove(), 0);
    ASSERT_EQ(f.get(GET_NEXT, 0, k, got), 0);
    EXPECT_EQ(got[0], 'c');
    ASSERT_EQ(f.remove(), 0);
    ASSERT_EQ(f.get(GET_PREV, 0, k, got), 0);
    EXPECT_EQ(got[0], 'a');
}

TEST_F(BtrieveEngine, PositionsAndGetDirect) {
    File f;
    makeFile(f, {{{2, 1, 0}}, {{3, 1, DUP}}});
    std::vector<uint32_t> pos;
    for (auto [a, b] : {std::pair{'a', 'z'}, {'b', 'y'}, {'c', 'x'}}) {
        std::string r = engineRecord(a, std::string{a, b});
        ASSERT_EQ(f.insert(r), 0);
        uint32_t p = 0;
        // An insert makes the new record current, so its position can be asked for without a read.
        ASSERT_EQ(f.position(p), 0);
        EXPECT_NE(p, 0u);
        pos.push_back(p);
    }
    EXPECT_TRUE(pos[0] < pos[1] && pos[1] < pos[2]);
    std::string got, key;
    // Key 1 runs x, y, z, the reverse of the insertion order. From 'b' with y, next is therefore
    // 'a' with z and previous is 'c' with x; along key 0 the two answers would be swapped.
    ASSERT_EQ(f.direct(pos[1], 1, got, &key), 0);
    EXPECT_EQ(got[0], 'b');
    EXPECT_EQ(key[0], 'y') << "key buffer of the path named";
    // Direct re-establishes the key path: next and previous go on along key 1.
    std::string k;
    ASSERT_EQ(f.get(GET_NEXT, 1, k, got), 0);
    EXPECT_EQ(got[0], 'a');
    ASSERT_EQ(f.direct(pos[1], 1, got), 0);
    ASSERT_EQ(f.get(GET_PREV, 1, k, got), 0);
    EXPECT_EQ(got[0], 'c');

    // Deleted, never used and zero positions; the deleted address is not reused.
    ASSERT_EQ(f.direct(pos[2], 0, got), 0);
    ASSERT_EQ(f.remove(), 0);
    EXPECT_EQ(f.direct(pos[2], 0, got), 43);
    EXPECT_EQ(f.direct(pos[2] + 100, 0, got), 43);
    EXPECT_EQ(f.direct(0, 0, got), 43);
    std::string r = engineRecord('d', "dw");
    ASSERT_EQ(f.insert(r), 0);
    uint32_t p;
    ASSERT_EQ(f.position(p), 0);
    // The deleted record had the highest position, which makes this the case where reuse would be
    // likeliest to show. A saved position must never come to mean a different record.
    EXPECT_GT(p, pos[2]);
    EXPECT_EQ(f.direct(pos[0], 7, got), 6);
    std::string small(3, '\0');
    uint32_t len = 3;
    k.assign(255, '\0');
    EXPECT_EQ(f.call(GET_DIRECT, small.data(), len, k.data(), 0), 22);
}

TEST_F(BtrieveEngine, VersionResetUnlockAndBiases) {
    File f;
    makeFile(f, {{{2, 1, 0}}});
    std::string v(15, '\0');
    uint32_t len = 15;
    std::string k(255, '\0');
    uint8_t pb[128] = {};
    // Version needs no open file, so it is called directly with a position block of zeros. It
    // fills 15 bytes and sets the length; with room for 4 it answers 22.
    ASSERT_EQ(BTRCALLID(VERSION, pb, v.data(), &len, k.data(), 255, 0, f.client().data()), 0);
    EXPECT_EQ(len, 15u);
    EXPECT_GT(readLe16(v, 0), 4);
    len = 4;
    EXPECT_EQ(BTRCALLID(VERSION, pb, v.data(), &len, k.data(), 255, 0, f.client().data()), 22);

    len = 0;
    EXPECT_EQ(f.call(UNLOCK, nullptr, len, k.data(), 0), 0);
    std::string rec(kEngineRec, '\0');
    len = kEngineRec;
    EXPECT_EQ(f.call(GET_FIRST + 100, rec.data(), len, k.data(), 0), 1) << "lock bias";
    EXPECT_EQ(f.call(BEGIN + 300, nullptr, len, k.data(), 0), 1);
    EXPECT_EQ(f.call(77, nullptr, len, k.data(), 0), 1) << "unknown operation";

    ASSERT_EQ(f.begin(), 0);
    std::string r = engineRecord('a', "a");
    ASSERT_EQ(f.insert(r), 0);
    // The insert is still uncommitted when reset comes. The File g below has to be opened because
    // f is closed by then, and its 9 on get first shows that the insert was undone.
    ASSERT_EQ(f.txn(RESET), 0);
    EXPECT_EQ(f.get(GET_FIRST, 0, k, rec), 3) << "reset closes the client's files";
    EXPECT_EQ(f.end(), 39) << "and aborts its transaction";
    File g;
    ASSERT_EQ(g.open(path()), 0);
    EXPECT_EQ(g.get(GET_FIRST, 0, k, rec), 9);
}

TEST_F(BtrieveEngine, CreateBufferChecks) {
    File f;
    // Each buffer breaks a single rule. A segment of 4 bytes at position 8 would end at byte 11 of
    // a 10-byte record; 200 + 56 = 256 is one over the key limit of 255; one segment needs 32
    // bytes, so 20 are truncated. In the ACS case byte 20 is the flags field of the first segment,
    // at 16 + 4.
    struct Case {
        const char* name;
        std::string buf;
        int16_t status;
    } cases[] = {
        {"segment past the record", createBuffer(10, {{{8, 4, 0}}}), 27},
        {"segment at position 0", createBuffer(10, {{{0, 4, 0}}}), 27},
        {"zero length segment", createBuffer(10, {{{1, 0, 0}}}), 29},
        {"integer of 3 bytes", createBuffer(10, {{{1, 3, EXT, T_INTEGER}}}), 29},
        {"unknown type", createBuffer(10, {{{1, 4, EXT, 2}}}), 49},
        {"page size", createBuffer(10, {{{1, 4, 0}}}, 0, 1000), 24},
        {"record length 0", createBuffer(0, {}), 28},
        {"truncated", createBuffer(10, {{{1, 4, 0}}}).substr(0, 20), 22},
        {"acs without block", createBuffer(10, {{{1, 4, 0}}}).substr(0, 32).replace(20, 1, 1, char(ACS)), 48},
        {"inconsistent dup", createBuffer(10, {{{1, 2, DUP}, {3, 2, 0}}}), 45},
        {"key of 256 bytes", createBuffer(300, {{{1, 200, 0}, {201, 56, 0}}}), 29},
        // 6 x 10 923 = 65 538: a 16-bit sum would wrap to 2 and pass.
        {"key length past 16 bits", createBuffer(12000, {KeyDef(6, SegDef{1, 10923, 0})}), 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a file name of its own, so a status cannot come from a file that an
        // earlier case left behind.
        EXPECT_EQ(f.create(path(c.name), c.buf), c.status);
    }
    EXPECT_EQ(f.create(path("nokeys.db"), createBuffer(10, {})), 0) << "a file without keys";
}

// A layout stored with a key longer than a key buffer holds is refused at open as well:
// get-equal and insert would read and write past the caller's buffer.
TEST_F(BtrieveEngine, StoredKeyLongerThanTheLayoutAllowsIsRefusedAtOpen) {
    File f;
    // Six segments of 40 bytes make a key of 240, which create accepts; the layout has to be valid
    // at first so that it gets stored.
    ASSERT_EQ(f.create(path(), createBuffer(12000, {KeyDef(6, SegDef{1, 40, 0})})), 0);
    ASSERT_EQ(f.open(path()), 0);
    ASSERT_EQ(f.close(), 0);
    std::string spec = storeValue(dir, "SELECT spec FROM vx_catalogue", "SELECT encode(spec, 'hex') FROM vx_catalogue");
    ASSERT_EQ(spec.size(), 16u + 6 * 16);
    // Writes a new length at offset 2 of each segment, after the 16-byte header. The sum becomes
    // 65538, which would look like 2 in 16 bits, so open has to add in a wider type, as create
    // does.
    for (size_t i = 0; i < 6; ++i) spec.replace(16 + 16 * i + 2, 2, le16(10923));
    storeWrite(dir, "UPDATE vx_catalogue SET spec=?1", spec);
    File g;
    EXPECT_EQ(g.open(path()), 29);
}

// A stored record shorter than its file's records is damaged: every read of it says so,
// and the position still moves past it.
TEST_F(BtrieveEngine, StoredRecordShorterThanTheLayoutIsReportedDamaged) {
    File f;
    makeFile(f, {{{2, 4, MOD | EXT, T_INTEGER}}});
    for (char tag : {'A', 'B'}) {
        std::string r = engineRecord(tag, le32(tag));
        ASSERT_EQ(f.insert(r), 0);
    }
    // The records of a file are in a table named "r" followed by the file's catalogue id. The cast
    // turns the number into its decimal digits, so the pieces can be joined into a name.
    const std::string table = "r" + storeValue(dir, "SELECT CAST(id AS BLOB) FROM vx_catalogue",
                                               "SELECT encode(id::text::bytea, 'hex') FROM vx_catalogue");
    // Cuts the first record to 10 bytes where the layout says 64. The key field at bytes 1 to 4 is
    // kept, so only the length is wrong.
    storeWrite(dir, "UPDATE " + table + " SET rec=?1 WHERE id=1", engineRecord('A', le32('A'), 10));
    std::string k, rec;
    EXPECT_EQ(f.get(GET_FIRST, 0, k, rec), 54);
    EXPECT_EQ(f.get(GET_NEXT, 0, k, rec), 0);
    EXPECT_EQ(rec[0], 'B');
    EXPECT_EQ(f.step(STEP_FIRST, rec), 54);
    uint32_t pos = 0;
    // The step before answered 54 and still made the damaged record current; otherwise there would
    // be no position to ask for here.
    ASSERT_EQ(f.position(pos), 0);
    EXPECT_EQ(f.direct(pos, 0, rec), 54);
}

// A company folder the user may only read: its files open and read; a write answers the
// status of a file that may not be written, and changes nothing.
TEST_F(BtrieveEngine, ReadOnlyFolderIsReadAndRefusesWrites) {
    {
        File f;
        makeFile(f, {{{2, 4, MOD | EXT, T_INTEGER}}});
        std::string r = engineRecord('A', le32(7));
        ASSERT_EQ(f.insert(r), 0);
    }
    // Mode 0555 leaves reading and entering the folder but no writing. The file was made in the
    // scope above, so f is gone before the permission changes.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        PermissionsObeyed obeyed;
        File g;
        ASSERT_EQ(g.open(path()), 0);
        std::string k, rec;
        ASSERT_EQ(g.get(GET_FIRST, 0, k, rec), 0);
        EXPECT_EQ(rec[0], 'A');
        std::string changed = rec;
        changed[0] = 'B';
        EXPECT_EQ(g.update(changed), 46);
        EXPECT_EQ(g.remove(), 46);
        std::string more = engineRecord('C', le32(8));
        EXPECT_EQ(g.insert(more), 46);
        // Beginning and ending succeed as nothing is written; only the insert in between answers
        // 46. The reads that follow find the single record with its old tag and then the end of
        // the file.
        EXPECT_EQ(g.begin(), 0) << "a transaction over files that are only read";
        EXPECT_EQ(g.insert(more), 46);
        EXPECT_EQ(g.end(), 0);
        EXPECT_EQ(g.get(GET_FIRST, 0, k, rec), 0);
        EXPECT_EQ(rec[0], 'A');
        EXPECT_EQ(g.get(GET_NEXT, 0, k, rec), 9);
        File other;
        EXPECT_NE(other.create(dir.file("vexaNEW.DB"), createBuffer(kEngineRec, {{{1, 4, 0}}})), 0);
    }
    // Removing files from a folder needs write permission on it, so the mode is put back before
    // the fixture goes.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

}  // namespace
