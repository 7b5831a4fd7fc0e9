// The record manager against a simple in-memory model: long random sequences of
// writes, keyed, key-only and step reads, transactions and a second client, checked
// after every step (same status, same record, same key buffer). A failing run
// prints its seed.
#include "BtrTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <optional>
#include <random>

using namespace btrtest;

namespace {

// Runs seeded random operations against a record file and, in step, against an in-memory model,
// and requires both to give the same answers. The model keeps records in maps by address and
// rebuilds a sorted index for each keyed read, so its ordering owes nothing to the engine. Each
// client has a cursor holding its place in a key, its current record and its physical place. For
// each step the model answers first, then the engine, and status, record and key are compared;
// counts are checked every fifty steps. A transaction of the first client works on a copy of the
// records that replaces the committed ones at its end.
constexpr uint16_t kModelLen = 32;
// Segment positions count from 1, while the offsets used by the functions below count from 0: key
// 2 at position 8 is read at offset 7. A change here must be repeated in kKeyLen, keyVec,
// keyBytes, recordFromKey and randomRecord.
const std::vector<KeyDef> kKeys = {
    {{1, 4, EXT, T_INTEGER}},                                                  // unique, not modifiable
    {{5, 3, DUP | MOD | ACS}},                                                 // case-blind text
    {{8, 2, MOD | NUL | EXT, T_UNSIGNED}},                                     // unique, null when 0
    {{10, 4, DUP | MOD | DESC | EXT, T_DATE}, {14, 4, DUP | MOD | EXT, T_ZSTRING}},  // newest first, then text
};
const uint16_t kKeyLen[] = {4, 3, 2, 8};

using KeyVec = std::vector<int64_t>;

int32_t i32(const std::string& r, size_t at) { return readLe32(r, at); }

// The order each key must have, written independently of the engine.
std::optional<KeyVec> keyVec(int k, const std::string& r) {
    switch (k) {
    case 0: return KeyVec{i32(r, 0)};
    case 1: {
        // Compares weights rather than bytes, so texts differing only in case can be equal here
        // and count as duplicates.
        const auto& w = lie2Weights();
        return KeyVec{w[uint8_t(r[4])], w[uint8_t(r[5])], w[uint8_t(r[6])]};
    }
    case 2: {
        uint16_t v = readLe16(r, 7);
        // No value means the record has no entry under this key: index leaves it out and clashes
        // ignores it.
        if (v == 0) return std::nullopt;
        return KeyVec{v};
    }
    default: {
        // Negated so that an ascending sort puts the newest date first: -20240105 comes before
        // -20240101.
        KeyVec v{-int64_t(i32(r, 9))};
        // Stops at the first zero byte, so bytes after it do not affect the order. A shorter text
        // makes a shorter vector, which sorts before its extensions: "a" before "ab".
        for (size_t i = 13; i < 17 && r[i]; ++i) v.push_back(uint8_t(r[i]));
        return v;
    }
    }
}

// Gives the bytes as stored, not as weighed, so a case-blind key must come back in the case its
// own record has.
std::string keyBytes(int k, const std::string& r) {
    switch (k) {
    case 0: return r.substr(0, 4);
    case 1: return r.substr(4, 3);
    case 2: return r.substr(7, 2);
    default: return r.substr(9, 8);
    }
}

// A record rebuilt from a key buffer, so the model can compute its KeyVec.
std::string recordFromKey(int k, const std::string& key) {
    std::string r(kModelLen, '\0');
    const size_t at[] = {0, 4, 7, 9};
    r.replace(at[k], kKeyLen[k], key.substr(0, kKeyLen[k]));
    return r;
}

// The version goes up with each update; a cursor remembers the one it read, which is how update
// and remove notice that the record has changed since.
struct MRec {
    int64_t ver = 1;
    std::string bytes;
};

// Ids stand for the engine's record addresses, and the map's order is the physical order that step
// follows. The last id given is kept in seq, so the first record gets 1 and 0 can mean no record.
struct View {
    std::map<int64_t, MRec> recs;
    int64_t seq = 0;
};

// The place in a key (path, pos, entryId), the record to update or delete (recId, recVer,
// haveRecord) and the physical place (physId) are kept apart because a delete clears the record
// but leaves both places, from which reads go on.
struct MCur {
    int path = -1;
    bool onEntry = false, pathNull = false;
    KeyVec pos;
    int64_t entryId = 0;
    bool goneByMe = false;
    int64_t recId = 0, recVer = 0;
    bool haveRecord = false;
    int64_t physId = 0;
};

struct Outcome {
    Outcome(int16_t s = 0, std::string r = {}, std::string k = {}) : status(s), rec(std::move(r)), key(std::move(k)) {}
    int16_t status;
    std::string rec;  // when a record is returned
    std::string key;  // when a key is returned
};

class Model {
public:
    // A server's addresses come from a sequence that neither a rollback nor a refused insert
    // gives back; a store file's last address goes back with the transaction.
    bool numbersSurvive = btrtest::onServer();
    View committed;
    std::optional<View> pending;  // client A's running transaction

    // The second client gets the committed records even while a transaction runs, so it must not
    // see the first client's pending changes.
    View& viewOf(int client) { return client == 0 && pending ? *pending : committed; }

    void standOn(MCur& c, int path, int64_t id, const MRec& r, bool withRecord) {
        c.path = path;
        // The test on path is needed: keyVec takes any number it has no case for as key 3, so -1
        // would yield a value.
        auto kv = path >= 0 ? keyVec(path, r.bytes) : std::nullopt;
        c.onEntry = path >= 0 && kv.has_value();
        c.pathNull = path >= 0 && !kv;
        c.pos = kv ? *kv : KeyVec{};
        c.entryId = id;
        c.goneByMe = false;
        c.recId = id;
        c.recVer = r.ver;
        // A key-only read sets this false, so an update or delete straight after it answers 8.
        c.haveRecord = withRecord;
        c.physId = id;
    }

    // Entries of key k in order: (KeyVec, id).
    std::vector<std::pair<KeyVec, int64_t>> index(const View& v, int k) {
        std::vector<std::pair<KeyVec, int64_t>> e;
        for (auto& [id, r] : v.recs)
            if (auto kv = keyVec(k, r.bytes)) e.emplace_back(*kv, id);
        // Pairs compare by value, then by id, so duplicates stand in the order of their ids.
        std::sort(e.begin(), e.end());
        return e;
    }

    Outcome found(int client, MCur& c, int k, int64_t id, bool keyOnly) {
        const MRec& r = viewOf(client).recs.at(id);
        standOn(c, k, id, r, !keyOnly);
        return {0, keyOnly ? "" : r.bytes, keyBytes(k, r.bytes)};
    }

    // A read that finds nothing returns before the cursor is touched, so the client keeps its
    // earlier place.
    Outcome getKeyed(int client, MCur& c, uint16_t op, int k, const std::string& search, bool keyOnly) {
        auto e = index(viewOf(client), k);
        std::optional<int64_t> hit;
        if (op == GET_FIRST) {
            if (!e.empty()) hit = e.front().second;
        } else if (op == GET_LAST) {
            if (!e.empty()) hit = e.back().second;
        } else {
            auto sv = keyVec(k, recordFromKey(k, search));
            if (!sv) {
                if (op == GET_EQUAL) return {4};
                // Only key 2 gets here. Its entries are all 1 or more, so 0 lies below them:
                // greater-than finds the first entry, less-than finds none and answers 9.
                sv = KeyVec{0};  // an all-null search value orders by its bytes
            }
            // Scanning upwards stops at the lowest id among duplicates; the downward scan for
            // less-than stops at the highest.
            for (auto& [kv, id] : e) {
                if ((op == GET_EQUAL && kv == *sv) || (op == GET_GT && kv > *sv) || (op == GET_GE && kv >= *sv)) {
                    hit = id;
                    break;
                }
            }
            if (op == GET_LT || op == GET_LE)
                for (auto it = e.rbegin(); it != e.rend(); ++it)
                    if ((op == GET_LT && it->first < *sv) || (op == GET_LE && it->first <= *sv)) {
                        hit = it->second;
                        break;
                    }
        }
        if (!hit) return {int16_t(op == GET_EQUAL ? 4 : 9)};
        return found(client, c, k, *hit, keyOnly);
    }

    Outcome getAdjacent(int client, MCur& c, bool next, int k, bool keyOnly) {
        View& v = viewOf(client);
        // Changing keys takes the place from the current record as it now is. Without such a
        // record the answer is 8 if the cursor has neither key nor record, otherwise 7, as after a
        // delete followed by a read on another key.
        if (c.path != k) {
            if (!c.recId || !v.recs.count(c.recId)) return {int16_t(c.path < 0 && !c.recId ? 8 : 7)};
            standOn(c, k, c.recId, v.recs.at(c.recId), c.haveRecord);
        }
        if (c.pathNull) return {44};
        if (!c.onEntry) return {8};
        // A key-only step needs its entry to be there still with the same value, unless this
        // client deleted it itself; otherwise it answers 82. A read with records skips this check
        // and goes on from the remembered value.
        if (keyOnly && !c.goneByMe) {
            auto it = v.recs.find(c.entryId);
            if (it == v.recs.end() || keyVec(k, it->second.bytes) != c.pos) return {82};
        }
        // Ids break ties only where duplicates are allowed. On a unique key, a record that has
        // since taken the deleted one's value is passed over.
        const bool dup = k == 1 || k == 3;
        auto e = index(v, k);
        std::optional<int64_t> hit;
        if (next) {
            // Searches by value and id, so the entry itself may be gone: from value 5 and id 7,
            // with ids 4 and 9 left at value 5, next gives 9 and previous gives 4.
            for (auto& [kv, id] : e)
                if (kv > c.pos || (dup && kv == c.pos && id > c.entryId)) {
                    hit = id;
                    break;
                }
        } else {
            for (auto it = e.rbegin(); it != e.rend(); ++it)
                if (it->first < c.pos || (dup && it->first == c.pos && it->second < c.entryId)) {
                    hit = it->second;
                    break;
                }
        }
        if (!hit) return {9};
        return found(client, c, k, *hit, keyOnly);
    }

    Outcome step(int client, MCur& c, uint16_t op) {
        View& v = viewOf(client);
        // Must come before the first and last records are read below, since an empty map has
        // neither.
        if (v.recs.empty() && (op == STEP_FIRST || op == STEP_LAST)) return {9};
        if ((op == STEP_NEXT || op == STEP_PREV) && !c.physId) return {8};
        std::optional<int64_t> hit;
        if (op == STEP_FIRST) hit = v.recs.begin()->first;
        if (op == STEP_LAST) hit = v.recs.rbegin()->first;
        if (op == STEP_NEXT) {
            // Works whether or not the record is still there: with ids 3, 5 and 9 and the place at
            // 5, this gives 9, and the previous branch steps back from 5, or from 9 if 5 is gone,
            // to 3.
            auto it = v.recs.upper_bound(c.physId);
            if (it != v.recs.end()) hit = it->first;
        }
        if (op == STEP_PREV) {
            auto it = v.recs.lower_bound(c.physId);
            if (it != v.recs.begin()) hit = std::prev(it)->first;
        }
        if (!hit) return {9};
        const MRec& r = v.recs.at(*hit);
        // Path -1 drops the place in any key; a following next or previous takes up its key from
        // this record.
        standOn(c, -1, *hit, r, true);
        return {0, r.bytes, ""};
    }

    Outcome direct(int client, MCur& c, int64_t id, int k) {
        View& v = viewOf(client);
        auto it = v.recs.find(id);
        if (it == v.recs.end()) return {43};
        standOn(c, k, id, it->second, true);
        return {0, it->second.bytes, keyBytes(k, it->second.bytes)};
    }

    // Checks the two unique keys, 0 and 2. An update passes its own id so that it does not clash
    // with itself; an insert passes 0, which no record has.
    bool clashes(const View& v, const std::string& r, int64_t except) {
        for (int k : {0, 2}) {
            auto kv = keyVec(k, r);
            if (!kv) continue;
            for (auto& [id, o] : v.recs)
                if (id != except && keyVec(k, o.bytes) == kv) return true;
        }
        return false;
    }

    Outcome insert(int client, MCur& c, const std::string& r, int k) {
        View& v = viewOf(client);
        if (clashes(v, r, 0)) {
            // With seq at 12, a refused insert makes the next good one 14 where numbers survive,
            // and 13 elsewhere.
            if (numbersSurvive) ++v.seq;
            return {5};
        }
        int64_t id = ++v.seq;
        v.recs[id] = MRec{1, r};
        standOn(c, k, id, v.recs[id], true);
        return {0, "", keyBytes(k, r)};
    }

    Outcome update(int client, MCur& c, const std::string& r) {
        View& v = viewOf(client);
        if (!c.haveRecord) return {8};
        auto it = v.recs.find(c.recId);
        // Tests for any difference, not just a newer version, since an abort can bring back an
        // older version than the cursor holds.
        if (it == v.recs.end() || it->second.ver != c.recVer) return {80};
        if (keyVec(0, r) != keyVec(0, it->second.bytes)) return {10};
        if (clashes(v, r, c.recId)) return {5};
        it->second.bytes = r;
        it->second.ver++;
        // Keeps the cursor level with its own update, so a second update in a row does not answer
        // 80.
        c.recVer++;
        if (c.path >= 0) {
            // The place follows the changed key, so the next read goes on from the new value. If
            // the new value is null, it answers 44.
            auto kv = keyVec(c.path, r);
            c.pathNull = !kv;
            c.onEntry = kv.has_value();
            c.pos = kv ? *kv : KeyVec{};
            c.entryId = c.recId;
            c.goneByMe = false;
        }
        return {0};
    }

    // Leaves path, pos, entryId and physId alone, so next, previous and step go on from where the
    // record was.
    Outcome remove(int client, MCur& c) {
        View& v = viewOf(client);
        if (!c.haveRecord) return {8};
        auto it = v.recs.find(c.recId);
        if (it == v.recs.end() || it->second.ver != c.recVer) return {80};
        v.recs.erase(it);
        c.haveRecord = false;
        c.recId = 0;
        c.goneByMe = true;
        return {0};
    }
};

class BtrieveModel : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BtrieveModel, RandomSequenceMatchesModel) {
    const uint32_t seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. Each draw shifts the ones after it, so adding, removing or reordering a
    // call changes the whole sequence a seed stands for.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };

    TempFolder dir;
    const std::string path = dir.file("vexaMODL.DB");
    File a(11), b(12);  // two clients: A may run transactions, B reads and writes outside them
    ASSERT_EQ(a.create(path, createBuffer(kModelLen, kKeys, 0, 1024)), 0);
    ASSERT_EQ(a.open(path), 0);
    ASSERT_EQ(b.open(path), 0);
    File* files[2] = {&a, &b};
    Model m;
    MCur cur[2];

    const std::string letters = "aAbByYiIjJ\xF6";
    auto randomRecord = [&]() {
        std::string r(kModelLen, '\0');
        // Narrow ranges make collisions common: 201 values for the unique number, 30 for the other
        // unique key, which is null half the time, and five dates.
        r.replace(0, 4, le32(pick(201) - 100));
        for (int i = 0, n = pick(4); i < n; ++i) r[size_t(4 + i)] = letters[size_t(pick(int(letters.size())))];
        r.replace(7, 2, le16(pick(2) ? 0 : uint16_t(1 + pick(30))));
        r.replace(9, 4, le32(20240101 + pick(5)));
        // Zero to four letters; four fill the field and leave no room for a zero byte, the case
        // where keyVec must stop at the field's end.
        for (int i = 0, n = pick(5); i < n; ++i) r[size_t(13 + i)] = char('a' + pick(2));
        for (size_t i = 17; i < kModelLen; ++i) r[i] = char(pick(256));
        return r;
    };
    // Seven times in ten takes the key of a record the client can see, if there is one, so that
    // searches often hit; otherwise the key is random and may miss.
    auto someKey = [&](int client, int k) {
        View& v = m.viewOf(client);
        std::string src = randomRecord();
        if (!v.recs.empty() && pick(10) < 7) {
            auto it = v.recs.begin();
            std::advance(it, pick(int(v.recs.size())));
            src = it->second.bytes;
        }
        return keyBytes(k, src);
    };

    const uint16_t keyedOps[] = {GET_EQUAL, GET_GT, GET_GE, GET_LT, GET_LE, GET_FIRST, GET_LAST};
    for (int stepNo = 0; stepNo < 1500; ++stepNo) {
        SCOPED_TRACE("step " + std::to_string(stepNo));
        const int client = pick(4) == 0 ? 1 : 0;
        File& f = *files[client];
        MCur& c = cur[client];
        const bool aInTxn = m.pending.has_value();
        // The second client must not write during a transaction: ending it replaces all committed
        // records with the pending copy, which would lose that write in the model. Its write
        // choices, those below 36, then fall through to the keyed reads.
        const bool mayWrite = client == 0 || !aInTxn;
        const int k = pick(4);
        Outcome want, got;
        std::string what;
        int choice = pick(100);
        if (choice < 18 && mayWrite) {
            what = "insert";
            std::string r = randomRecord();
            want = m.insert(client, c, r, k);
            std::string sent = r;
            got.status = f.insert(sent, int8_t(k));
        } else if (choice < 30 && mayWrite) {
            what = "update";
            std::string r = randomRecord();
            auto it = m.viewOf(client).recs.find(c.recId);
            if (it != m.viewOf(client).recs.end()) {
                // Keys kept as they were, alone or beside changed ones, or only the rest changed.
                const std::string old = it->second.bytes;
                // One time in three the unmodifiable key is left random, which mostly leads to
                // status 10 if the record is still current.
                if (pick(3)) r.replace(0, 4, old.substr(0, 4));
                if (pick(2)) r.replace(4, 3, old.substr(4, 3));
                if (pick(2)) r.replace(7, 2, old.substr(7, 2));
                if (pick(2)) r.replace(9, 8, old.substr(9, 8));
            }
            want = m.update(client, c, r);
            got.status = f.update(r);
        } else if (choice < 36 && mayWrite) {
            what = "delete";
            want = m.remove(client, c);
            got.status = f.remove();
        } else if (choice < 56) {
            const uint16_t op = keyedOps[pick(7)];
            const bool keyOnly = pick(4) == 0;
            what = "keyed " + std::to_string(op) + (keyOnly ? " key-only" : "");
            std::string kb = padKey(someKey(client, k));
            // The model must answer before the engine is called, because the engine returns the
            // found key in the same buffer.
            want = m.getKeyed(client, c, op, k, kb, keyOnly);
            if (keyOnly) {
                got.status = f.getKeyOnly(op, int8_t(k), kb);
            } else {
                got.status = f.get(op, int8_t(k), kb, got.rec);
            }
            if (got.status == 0) got.key = kb.substr(0, kKeyLen[k]);
        } else if (choice < 78) {
            const bool next = pick(2);
            const bool keyOnly = pick(4) == 0;
            what = std::string(next ? "next" : "previous") + (keyOnly ? " key-only" : "");
            want = m.getAdjacent(client, c, next, k, keyOnly);
            std::string kb(255, '\0');
            const uint16_t op = next ? GET_NEXT : GET_PREV;
            if (keyOnly) {
                got.status = f.getKeyOnly(op, int8_t(k), kb);
            } else {
                got.status = f.get(op, int8_t(k), kb, got.rec);
            }
            if (got.status == 0) got.key = kb.substr(0, kKeyLen[k]);
        } else if (choice < 86) {
            const uint16_t ops[] = {STEP_FIRST, STEP_LAST, STEP_NEXT, STEP_PREV};
            const uint16_t op = ops[pick(4)];
            what = "step " + std::to_string(op);
            want = m.step(client, c, op);
            got.status = f.step(op, got.rec);
        } else if (choice < 91) {
            View& v = m.viewOf(client);
            // Reaches up to two past the last id given, so some reads ask for addresses that do
            // not exist and expect 43.
            int64_t id = 1 + pick(int(v.seq) + 2);
            what = "direct " + std::to_string(id);
            want = m.direct(client, c, id, k);
            std::string kb;
            got.status = f.direct(uint32_t(id), int8_t(k), got.rec, &kb);
            if (got.status == 0) got.key = kb.substr(0, kKeyLen[k]);
        } else if (choice < 94) {
            what = "position";
            uint32_t pos = 0;
            // A position needs only a current record, which a key-only read also sets. The address
            // travels as text in the key field, so the common comparison below covers it.
            want.status = c.recId ? 0 : 8;
            if (c.recId) want.key = std::to_string(c.recId);
            got.status = f.position(pos);
            if (got.status == 0) got.key = std::to_string(pos);
        } else if (client == 0) {
            // Transactions of client A.
            if (!aInTxn) {
                what = "begin";
                want.status = 0;
                // Copies all records and the last id. The cursors are not copied, so after an
                // abort they may stand on records that were rolled back.
                m.pending = m.committed;
                got.status = a.begin();
            } else if (pick(5) == 0) {
                what = "begin again";
                want.status = 37;
                got.status = a.begin();
            } else if (pick(2)) {
                what = "end";
                m.committed = *m.pending;
                m.pending.reset();
                got.status = a.end();
            } else {
                what = "abort";
                if (m.numbersSurvive) m.committed.seq = m.pending->seq;
                m.pending.reset();
                got.status = a.abort();
            }
        } else {
            what = "end without begin";
            want.status = 39;
            got.status = b.end();
        }
        SCOPED_TRACE(what + " by client " + std::to_string(client) + " on key " + std::to_string(k));
        // Stops at the first wrong status, since model and engine may have parted and later
        // differences would mean little.
        ASSERT_EQ(got.status, want.status);
        if (want.status == 0) {
            if (!want.rec.empty()) {
                EXPECT_EQ(got.rec, want.rec);
            }
            // Compared only where both sides have a key: an insert has an expected one, but none
            // is collected from the engine.
            if (!want.key.empty() && !got.key.empty()) {
                EXPECT_EQ(got.key, want.key);
            }
        }
        if (stepNo % 50 == 0) {
            for (int cl = 0; cl < 2; ++cl) {
                std::string st;
                ASSERT_EQ(files[cl]->stat(st), 0);
                View& v = m.viewOf(cl);
                EXPECT_EQ(readLe32(st, 6), int32_t(v.recs.size())) << "record count seen by client " << cl;
                // Counts sit in 16-byte entries, one per segment, after a 16-byte header. Keys 0
                // to 2 have one segment each, so key 3 starts at entry 3 and its count is read at
                // 16 + 48 + 6 = 70.
                const int firstSeg[] = {0, 1, 2, 3};
                for (int kk = 0; kk < 4; ++kk) {
                    // Records that are null under a key add nothing to its count, and case
                    // variants of a text count once.
                    std::set<KeyVec> distinct;
                    for (auto& [id, r] : v.recs)
                        if (auto kv = keyVec(kk, r.bytes)) distinct.insert(*kv);
                    EXPECT_EQ(readLe32(st, 16 + 16 * size_t(firstSeg[kk]) + 6), int32_t(distinct.size()))
                        << "distinct values of key " << kk << " seen by client " << cl;
                }
            }
        }
    }
    // The sequence can stop inside a transaction, which is ended here before the files and folder
    // go.
    if (m.pending) {
        ASSERT_EQ(a.abort(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BtrieveModel, ::testing::Values(1u, 2u, 3u, 20240101u));

}  // namespace
