// Key-only operations beside the same operations with their records, on keys of every kind:
// the same statuses, key values and positions, after writes that change only bytes an image
// does not weigh, in a copy, and in a table made before key values were kept beside the images.
#include "BtrTestKit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

using namespace btrtest;

namespace {

constexpr uint16_t kKoLen = 64;

struct KoKey {
    const char* name;
    KeyDef def;
};

// One file holding a key of each kind, every one modifiable.
const std::vector<KoKey>& koKeys() {
    static const std::vector<KoKey> keys{
        {"unique integer", {{1, 4, MOD | EXT, T_INTEGER}}},
        {"case-blind text with duplicates", {{5, 8, DUP | MOD | ACS}}},
        {"descending date with duplicates", {{13, 4, DUP | MOD | DESC | EXT, T_DATE}}},
        {"text to its end, then a descending integer", {{17, 6, DUP | MOD | SEG | EXT, T_ZSTRING}, {23, 2, DUP | MOD | DESC | EXT, T_INTEGER}}},
        {"null key of blanks", {{25, 4, DUP | MOD | NUL, T_STRING, ' '}}},
        {"unique case-blind text", {{29, 6, MOD | ACS}}},
        {"text of a length byte", {{35, 5, DUP | MOD | EXT, T_LSTRING}}},
        {"plain text and unsigned binary", {{40, 3, DUP | MOD | SEG}, {43, 2, DUP | MOD | BIN}}},
        {"descending integer with duplicates", {{46, 4, DUP | MOD | DESC | EXT, T_INTEGER}}},
        {"unsigned number with duplicates", {{50, 4, DUP | MOD | EXT, T_UNSIGNED}}},
    };
    return keys;
}

std::string koSpec() {
    std::vector<KeyDef> defs;
    for (const KoKey& k : koKeys()) defs.push_back(k.def);
    return createBuffer(kKoLen, defs);
}

uint16_t koKeyLength(size_t k) {
    uint16_t n = 0;
    for (const SegDef& s : koKeys()[k].def) n = uint16_t(n + s.len);
    return n;
}

void koPut(std::string& r, uint16_t pos, const std::string& bytes) { r.replace(pos - 1u, bytes.size(), bytes); }

// Duplicates, letters of either case, empty texts, bytes after a text's end, blanks of the null
// key, negative numbers.
std::string koRecord(int i) {
    static const char* const names[] = {"jonas", "JONAS", "Jonas", "", "ona", "ONA", "zita", "a"};
    std::string r(kKoLen, '\0');
    koPut(r, 1, le32(i * 37 % 101 - 50));
    std::string name = names[i % 8];
    koPut(r, 5, name);
    koPut(r, 13, le32(20240100 + i % 5));
    std::string z = std::string(names[(i / 2) % 8]).substr(0, 5);
    z.resize(6, '\0');
    if (i % 3 == 0 && z.find('\0') < 5) z[5] = char('A' + i % 7);  // past the end: not weighed
    koPut(r, 17, z);
    koPut(r, 23, le16(uint16_t(int16_t(i % 4 - 2))));
    koPut(r, 25, i % 4 == 0 ? std::string("    ") : std::string(names[i % 8]).substr(0, 4) + "   ");
    std::string unique = (i % 2 ? "Kd" : "kD") + std::to_string(i);
    koPut(r, 29, unique);
    const std::string l = std::string(names[(i + 3) % 8]).substr(0, 4);
    koPut(r, 35, std::string(1, char(l.size())) + l + (i % 5 == 0 ? "q" : ""));
    koPut(r, 40, std::string(names[(i + 1) % 8]).substr(0, 3));
    koPut(r, 43, le16(uint16_t(i % 3 * 300)));
    koPut(r, 46, le32(i * 13 % 17 - 8));
    koPut(r, 50, le32(int32_t(uint32_t(i % 6) * 0x2F1E0D0Bu)));  // every byte weighs
    r[63] = char(i);
    return r;
}

// What one get answered: its status, the key buffer's key part and the position.
struct KoAnswer {
    int16_t status = -1;
    std::string key;
    uint32_t pos = 0;
    bool operator==(const KoAnswer& o) const { return status == o.status && key == o.key && pos == o.pos; }
};

std::ostream& operator<<(std::ostream& os, const KoAnswer& a) {
    return os << "status " << a.status << " key " << hex(a.key) << " at " << a.pos;
}

KoAnswer koAnswer(File& f, int16_t st, size_t k, const std::string& kb) {
    KoAnswer a;
    a.status = st;
    if (st == 0) {
        a.key = kb.substr(0, koKeyLength(k));
        EXPECT_EQ(f.position(a.pos), 0);
    }
    return a;
}

KoAnswer koGet(File& f, bool keyOnly, uint16_t op, size_t k, std::string& kb) {
    std::string rec;
    const int16_t st = keyOnly ? f.getKeyOnly(op, int8_t(k), kb) : f.get(op, int8_t(k), kb, rec);
    return koAnswer(f, st, k, kb);
}

// A walk along key k from its first (last) entry to the end.
std::vector<KoAnswer> koWalk(File& f, bool keyOnly, size_t k, bool forward) {
    std::vector<KoAnswer> out;
    std::string kb;
    KoAnswer a = koGet(f, keyOnly, forward ? GET_FIRST : GET_LAST, k, kb);
    while (a.status == 0) {
        out.push_back(a);
        a = koGet(f, keyOnly, forward ? GET_NEXT : GET_PREV, k, kb);
    }
    out.push_back(a);
    return out;
}

// Search values: each record's key, the same with each letter's case turned and with its
// last byte moved either way, all zeros and all ones.
std::vector<std::string> koProbes(File& f, size_t k) {
    std::vector<std::string> probes{std::string(koKeyLength(k), '\0'), std::string(koKeyLength(k), '\xff')};
    for (const KoAnswer& a : koWalk(f, false, k, true)) {
        if (a.status) continue;
        probes.push_back(a.key);
        std::string turned = a.key;
        for (char& ch : turned)
            if (std::isalpha(static_cast<unsigned char>(ch))) ch = char(ch ^ 0x20);
        probes.push_back(turned);
        std::string up = a.key, down = a.key;
        up.back() = char(up.back() + 1);
        down.back() = char(down.back() - 1);
        probes.push_back(up);
        probes.push_back(down);
    }
    return probes;
}

// Every key-only operation answers as its twin with the record does, on every key.
void koExpectTwins(const std::string& path) {
    File withRecords(1), keysOnly(2);
    ASSERT_EQ(withRecords.open(path), 0);
    ASSERT_EQ(keysOnly.open(path), 0);
    for (size_t k = 0; k < koKeys().size(); ++k) {
        SCOPED_TRACE(koKeys()[k].name);
        for (bool forward : {true, false}) {
            const std::vector<KoAnswer> whole = koWalk(withRecords, false, k, forward);
            EXPECT_GT(whole.size(), 1u);
            EXPECT_EQ(koWalk(keysOnly, true, k, forward), whole) << (forward ? "forward" : "backward");
        }
        for (const std::string& probe : koProbes(withRecords, k)) {
            for (uint16_t op : {GET_EQUAL, GET_GT, GET_GE, GET_LT, GET_LE}) {
                std::string a = padKey(probe), b = padKey(probe);
                const KoAnswer whole = koGet(withRecords, false, op, k, a);
                EXPECT_EQ(koGet(keysOnly, true, op, k, b), whole) << "op " << op << " for " << hex(probe);
                // And on from there: the next and the previous entry.
                if (whole.status) continue;
                for (uint16_t step : {GET_NEXT, GET_PREV}) {
                    std::string c = a, d = b;
                    const KoAnswer after = koGet(withRecords, false, step, k, c);
                    EXPECT_EQ(koGet(keysOnly, true, step, k, d), after) << "op " << op << " then " << step;
                    // The search again puts both back where it found, for the other step; the
                    // next operation is a search of its own.
                    if (step == GET_PREV) break;
                    std::string again = padKey(probe), again2 = padKey(probe);
                    koGet(withRecords, false, op, k, again);
                    koGet(keysOnly, true, op, k, again2);
                }
            }
        }
    }
}

class KeyOnlyReads : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.file("vexaKEYS.DB");
    void SetUp() override {
        File f(1);
        ASSERT_EQ(f.create(path, koSpec()), 0);
        ASSERT_EQ(f.open(path), 0);
        for (int i = 0; i < 40; ++i) {
            std::string r = koRecord(i);
            ASSERT_EQ(f.insert(r), 0) << i;
        }
    }
    // Updates every third record so that only bytes its images do not weigh change: a
    // case-blind text's case, the bytes after a text's end.
    void changeUnweighedBytes() {
        File f(1);
        ASSERT_EQ(f.open(path), 0);
        std::string kb, rec;
        int n = 0;
        for (int16_t st = f.get(GET_FIRST, 0, kb, rec); st == 0; st = f.get(GET_NEXT, 0, kb, rec)) {
            if (n++ % 3) continue;
            for (uint16_t at : {5, 29})
                for (uint16_t j = 0; j < 6; ++j)
                    if (std::isalpha(static_cast<unsigned char>(rec[at - 1u + j]))) rec[at - 1u + j] ^= 0x20;
            if (rec.find('\0', 16) < 21) rec[21] = char(rec[21] + 1);
            if (uint8_t(rec[34]) < 4) rec[35 + uint8_t(rec[34])] = 'w';  // after the length byte's text
            ASSERT_EQ(f.update(rec), 0);
        }
    }
};

TEST_F(KeyOnlyReads, AnswerAsTheReadsWithTheirRecords) { koExpectTwins(path); }

TEST_F(KeyOnlyReads, GiveTheBytesAWriteChangedThatTheImagesDoNotWeigh) {
    // The images stand still, so the reads already made along the key must not serve stale bytes.
    File walker(3);
    ASSERT_EQ(walker.open(path), 0);
    std::string kb;
    ASSERT_EQ(walker.getKeyOnly(GET_FIRST, 1, kb), 0);
    ASSERT_EQ(walker.getKeyOnly(GET_NEXT, 1, kb), 0);
    changeUnweighedBytes();
    koExpectTwins(path);
    File with(4);
    ASSERT_EQ(with.open(path), 0);
    std::string wkb, rec;
    ASSERT_EQ(with.get(GET_FIRST, 1, wkb, rec), 0);
    ASSERT_EQ(with.get(GET_NEXT, 1, wkb, rec), 0);
    int steps = 0;
    for (int16_t a = walker.getKeyOnly(GET_NEXT, 1, kb), b = with.get(GET_NEXT, 1, wkb, rec); a == 0 || b == 0;
         a = walker.getKeyOnly(GET_NEXT, 1, kb), b = with.get(GET_NEXT, 1, wkb, rec), ++steps) {
        ASSERT_EQ(a, b);
        EXPECT_EQ(hex(kb.substr(0, 8)), hex(wkb.substr(0, 8))) << steps;
    }
    EXPECT_EQ(steps, 38);
}

TEST_F(KeyOnlyReads, AnswerFromTheIndexWithoutTheRecord) {
    // A record's bytes changed behind the engine, its images and kept values left as they were:
    // the key-only reads still give what the index holds.
    File f(1);
    ASSERT_EQ(f.open(path), 0);
    std::string kb, rec;
    ASSERT_EQ(f.get(GET_FIRST, 5, kb, rec), 0);
    uint32_t pos = 0;
    ASSERT_EQ(f.position(pos), 0);
    const std::string before = kb.substr(0, 6);
    std::string changed = rec;
    changed.replace(28, 6, "XXXXXX");
    ASSERT_EQ(f.close(), 0);
    storeWrite(dir, "UPDATE r1 SET rec=?1 WHERE id=" + std::to_string(pos), changed);
    File g(2);
    ASSERT_EQ(g.open(path), 0);
    std::string k;
    ASSERT_EQ(g.getKeyOnly(GET_FIRST, 5, k), 0);
    EXPECT_EQ(k.substr(0, 6), before);
    ASSERT_EQ(g.get(GET_FIRST, 5, k, rec), 0);
    EXPECT_EQ(k.substr(0, 6), "XXXXXX") << "the read with its record takes the record's bytes";
}

// Makes r1 a table as it was made before key values were kept: the images alone.
void koMakeTableOfBefore(const TempFolder& dir) {
    for (size_t k : {1, 3, 5, 6}) {
        const std::string image = "k" + std::to_string(k), value = "v" + std::to_string(k);
        storeWrite(dir, "DROP INDEX r1_" + image);
        storeWrite(dir, "DROP INDEX IF EXISTS r1_" + image + "_v");
        storeWrite(dir, "ALTER TABLE r1 DROP COLUMN " + value);
        const bool unique = !(koKeys()[k].def[0].flags & DUP);
        storeWrite(dir, std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + "r1_" + image + " ON r1(" +
                            image + (unique ? ")" : ", id)"));
    }
}

TEST_F(KeyOnlyReads, ATableThatKeepsNoValuesIsReadAsBeforeAndItsCopyKeepsThem) {
    koMakeTableOfBefore(dir);
    koExpectTwins(path);
    changeUnweighedBytes();
    koExpectTwins(path);
    const std::string copy = dir.file("vexaCOPY.DB");
    ASSERT_EQ(vxbtrieve_file_copy(path.c_str(), copy.c_str(), clientId(1).data()), 0);
    koExpectTwins(copy);
    // The copy made the values its source did not keep.
    File c(1);
    ASSERT_EQ(c.open(copy), 0);
    std::string rec;
    ASSERT_EQ(c.direct(1, -1, rec), 0);
    EXPECT_EQ(hex(storeValue(dir, "SELECT v1 FROM r2 WHERE id=1", "SELECT encode(v1, 'hex') FROM r2 WHERE id=1")),
              hex(rec.substr(4, 8)));
}

// The same table in a copy of the whole store: between two store files a table whose layout the
// target's differs from is copied by its records, not taken over as it stands.
TEST_F(KeyOnlyReads, ATableThatKeepsNoValuesComesWithTheWholeStoreAndItsCopyKeepsThem) {
    koMakeTableOfBefore(dir);
    changeUnweighedBytes();
    TempFolder other;
    char message[512] = {};
    ASSERT_EQ(vxbtrieve_copy_store(dir.path().c_str(), other.path().c_str(), nullptr, nullptr, message, sizeof message),
              0)
        << message;
    const std::string copy = other.file("vexaKEYS.DB");
    koExpectTwins(copy);
    File c(1), s(2);
    ASSERT_EQ(c.open(copy), 0);
    ASSERT_EQ(s.open(path), 0);
    std::string rec, was;
    for (uint32_t at = 1; at <= 40; ++at) {
        ASSERT_EQ(c.direct(at, -1, rec), 0) << at;
        ASSERT_EQ(s.direct(at, -1, was), 0) << at;
        EXPECT_EQ(hex(rec), hex(was)) << at;
    }
    // The copy made the values its source did not keep.
    ASSERT_EQ(c.direct(1, -1, rec), 0);
    EXPECT_EQ(hex(storeValue(other, "SELECT v1 FROM r1 WHERE id=1", "SELECT encode(v1, 'hex') FROM r1 WHERE id=1")),
              hex(rec.substr(4, 8)));
}

TEST_F(KeyOnlyReads, AStoreFileOfEitherFormIsTakenFromOutside) {
    if (onServer()) GTEST_SKIP() << "an outside store is always a store file";
    const std::string file = dir.file("vexador.sqlite");
    EXPECT_EQ(vxbtrieve_verify_store(file.c_str()), 0);
    storeWrite(dir, "DROP INDEX r1_k5_v");
    EXPECT_EQ(vxbtrieve_verify_store(file.c_str()), 30) << "a kept value without its index";
    koMakeTableOfBefore(dir);
    EXPECT_EQ(vxbtrieve_verify_store(file.c_str()), 0);
    storeWrite(dir, "ALTER TABLE r1 ADD COLUMN v1 BLOB");
    EXPECT_EQ(vxbtrieve_verify_store(file.c_str()), 30) << "the values of some keys only";
}

}  // namespace
