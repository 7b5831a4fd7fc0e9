// Key-only walks longer than what the engine reads ahead, on a unique key, a key whose runs of
// duplicates cross the batches and a key whose one value fills several of them: whatever comes
// between two steps (a position asked, a step back, the walk's snapshot ended, a write, a delete
// by another client), every step answers as the same walk with its records does.
#include "BtrTestKit.h"
#include "support/BtrieveFault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace btrtest;

namespace {

constexpr uint16_t kWalkLen = 20;
constexpr int kWalkRecords = 3000;
constexpr uint16_t kWalkKeyLen[] = {4, 8, 4};

// A unique number; a case-blind name, some 31 records to each; a number that 2500 records share.
std::string walkRecord(int i) {
    std::string r(kWalkLen, '\0');
    r.replace(0, 4, le32(i * 7 % kWalkRecords));
    const char* cases[] = {"nm", "NM", "Nm"};
    std::string name = cases[i % 3] + std::to_string(i * 13 % 97);
    name.resize(8, ' ');
    r.replace(4, 8, name);
    r.replace(12, 4, le32(i < 2500 ? 7 : i));
    return r;
}

struct WalkStep {
    int16_t status = -1;
    std::string key;
    uint32_t pos = 0;
    bool operator==(const WalkStep& o) const { return status == o.status && key == o.key && pos == o.pos; }
};

std::ostream& operator<<(std::ostream& os, const WalkStep& s) {
    return os << "status " << s.status << " key " << hex(s.key) << " at " << s.pos;
}

class KeyOnlyWalks : public ::testing::Test {
protected:
    TempFolder dir;
    std::string path = dir.file("vexaWALK.DB");
    void SetUp() override {
        File f(1);
        ASSERT_EQ(f.create(path, createBuffer(kWalkLen, {{{1, 4, MOD | EXT, T_INTEGER}},
                                                         {{5, 8, DUP | MOD | ACS}},
                                                         {{13, 4, DUP | MOD | EXT, T_INTEGER}}})),
                  0);
        ASSERT_EQ(f.open(path), 0);
        ASSERT_EQ(f.begin(), 0);
        for (int i = 0; i < kWalkRecords; ++i) {
            std::string r = walkRecord(i);
            ASSERT_EQ(f.insert(r), 0) << i;
        }
        ASSERT_EQ(f.end(), 0);
    }

    // One step of f along key k: its status, key and position (asked only when `ask`).
    static WalkStep stepOf(File& f, bool keyOnly, uint16_t op, int k, std::string& kb, bool ask) {
        std::string rec;
        WalkStep s;
        s.status = keyOnly ? f.getKeyOnly(op, int8_t(k), kb) : f.get(op, int8_t(k), kb, rec);
        if (s.status == 0) {
            s.key = kb.substr(0, kWalkKeyLen[k]);
            if (ask) {
                EXPECT_EQ(f.position(s.pos), 0);
            }
        }
        return s;
    }

    // The walk along key k with records, every step's position asked.
    std::vector<WalkStep> recordWalk(int k, bool forward) {
        File f(5);
        EXPECT_EQ(f.open(path), 0);
        std::vector<WalkStep> out;
        std::string kb;
        for (WalkStep s = stepOf(f, false, forward ? GET_FIRST : GET_LAST, k, kb, true);; ) {
            out.push_back(s);
            if (s.status) break;
            s = stepOf(f, false, forward ? GET_NEXT : GET_PREV, k, kb, true);
        }
        return out;
    }
};

// What comes between step i of a key-only walk along key k and the step after it; `expected`
// is the walk with records.
using Between = std::function<void(File& walker, size_t i, const std::vector<WalkStep>& expected, int k, bool forward)>;

TEST_F(KeyOnlyWalks, AnswerAsTheWalkWithRecordsWhateverComesBetweenTheSteps) {
    const size_t at[] = {3, 700, 1990, 2600};
    struct Case {
        const char* name;
        Between between;
    };
    const Case cases[] = {
        {"nothing", [](File&, size_t, const std::vector<WalkStep>&, int, bool) {}},
        {"a position asked",
         [](File& w, size_t i, const std::vector<WalkStep>& expected, int, bool) {
             uint32_t pos = 0;
             EXPECT_EQ(w.position(pos), 0);
             EXPECT_EQ(pos, expected[i].pos);
         }},
        {"a step back and on again",
         [](File& w, size_t i, const std::vector<WalkStep>& expected, int k, bool forward) {
             std::string kb;
             EXPECT_EQ(stepOf(w, true, forward ? GET_PREV : GET_NEXT, k, kb, true), expected[i - 1]) << "back";
             EXPECT_EQ(stepOf(w, true, forward ? GET_NEXT : GET_PREV, k, kb, true), expected[i]) << "on again";
         }},
        // Longer than a walk's snapshot lives: it ends between the two steps.
        {"the walk's snapshot ended",
         [](File&, size_t, const std::vector<WalkStep>&, int, bool) {
             std::this_thread::sleep_for(std::chrono::milliseconds(150));
         }},
        // A byte no key weighs, of another record, through another file of the same client.
        {"a write of the client",
         [this](File&, size_t, const std::vector<WalkStep>&, int, bool) {
             File other(3);
             ASSERT_EQ(other.open(path), 0);
             std::string kb = padKey(le32(11)), rec;
             ASSERT_EQ(other.get(GET_EQUAL, 0, kb, rec), 0);
             rec[19] = char(rec[19] + 1);
             ASSERT_EQ(other.update(rec), 0);
         }},
    };
    for (int k = 0; k < 3; ++k) {
        for (bool forward : {true, false}) {
            const std::vector<WalkStep> expected = recordWalk(k, forward);
            ASSERT_EQ(expected.size(), size_t(kWalkRecords + 1));
            for (const Case& c : cases) {
                SCOPED_TRACE("key " + std::to_string(k) + (forward ? " forward, " : " backward, ") + c.name);
                File walker(3);
                ASSERT_EQ(walker.open(path), 0);
                std::string kb;
                size_t next = 0;
                WalkStep s = stepOf(walker, true, forward ? GET_FIRST : GET_LAST, k, kb, false);
                for (size_t i = 0; i < expected.size(); ++i) {
                    WalkStep want = expected[i];
                    want.pos = 0;
                    ASSERT_EQ(s, want) << "step " << i;
                    if (s.status) break;
                    if (next < std::size(at) && i == at[next]) {
                        c.between(walker, i, expected, k, forward);
                        ++next;
                    }
                    s = stepOf(walker, true, forward ? GET_NEXT : GET_PREV, k, kb, false);
                }
            }
        }
    }
}

// Another client deletes the record the walk stands on, or the one after it, between two steps:
// the walk's snapshot ends with that client's call, and the next step finds its position gone,
// or goes on past the record.
TEST_F(KeyOnlyWalks, SeeAnotherClientsDeleteBetweenTheSteps) {
    for (int k = 0; k < 3; ++k) {
        for (size_t gone : {0, 1}) {
            SCOPED_TRACE("key " + std::to_string(k) + (gone ? ", the next record gone" : ", its own record gone"));
            const std::vector<WalkStep> expected = recordWalk(k, true);
            const size_t i = 600 + 100 * size_t(k) + gone;
            File walker(3), other(6);
            ASSERT_EQ(walker.open(path), 0);
            ASSERT_EQ(other.open(path), 0);
            std::string kb, rec;
            WalkStep s = stepOf(walker, true, GET_FIRST, k, kb, false);
            for (size_t n = 1; n <= i; ++n) s = stepOf(walker, true, GET_NEXT, k, kb, false);
            ASSERT_EQ(s.key, expected[i].key);
            ASSERT_EQ(other.direct(expected[i + gone].pos, 0, rec), 0);
            ASSERT_EQ(other.remove(), 0);
            s = stepOf(walker, true, GET_NEXT, k, kb, true);
            if (gone) {
                EXPECT_EQ(s, expected[i + 2]);
            } else {
                EXPECT_EQ(s.status, 82);
            }
        }
    }
}

// A store file for a restore to replace another folder's books with: a plain folder on either
// kind of run, as an archive is.
struct WalkRestoreArchive {
    std::string path = (std::filesystem::temp_directory_path() / "vxwalkarchXXXXXX").string();
    explicit WalkRestoreArchive(const TempFolder& books) {
        if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp");
        char message[256];
        EXPECT_EQ(vxbtrieve_copy_store(books.path().c_str(), path.c_str(), nullptr, nullptr, message, sizeof message), 0)
            << message;
    }
    ~WalkRestoreArchive() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The walk's snapshot ends while it is idle, or as another folder's store is replaced (a restore
// lets go of every other client's snapshot), then another client deletes a record the walk
// passed: the position is where it stood, and the walk goes on from there.
TEST_F(KeyOnlyWalks, KeepTheirPlaceWhenTheirSnapshotEndsBeforeAnotherClientsDelete) {
    TempFolder books;
    {
        File f(1);
        ASSERT_EQ(f.create(books.file("vexaREST.DB"), createBuffer(kWalkLen, {{{1, 4, MOD | EXT, T_INTEGER}}})), 0);
    }
    const WalkRestoreArchive archive(books);
    struct Case {
        const char* name;
        std::function<void()> endsTheSnapshot;
    };
    const Case cases[] = {
        {"idle", [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }},
        {"another folder's store replaced",
         [&] {
             char message[256];
             ASSERT_EQ(vxbtrieve_replace_store(books.path().c_str(), archive.path.c_str(), message, sizeof message), 0)
                 << message;
         }},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(k));
            const std::vector<WalkStep> expected = recordWalk(k, true);
            const size_t i = 600;
            File walker(3), other(6);
            ASSERT_EQ(walker.open(path), 0);
            ASSERT_EQ(other.open(path), 0);
            std::string kb, rec;
            WalkStep s = stepOf(walker, true, GET_FIRST, k, kb, false);
            for (size_t n = 1; n <= i; ++n) s = stepOf(walker, true, GET_NEXT, k, kb, false);
            c.endsTheSnapshot();
            ASSERT_EQ(other.direct(expected[i - 3].pos, 0, rec), 0);
            ASSERT_EQ(other.remove(), 0);
            uint32_t pos = 0;
            EXPECT_EQ(walker.position(pos), 0);
            EXPECT_EQ(pos, expected[i].pos);
            EXPECT_EQ(stepOf(walker, true, GET_NEXT, k, kb, true), expected[i + 1]);
        }
    }
}

// Two walks of one client take turns, step for step, on two keys: each keeps its own place.
// One position asked per walk: a walk that asks after many steps reads every address.
TEST_F(KeyOnlyWalks, OfOneClientTakingTurnsKeepTheirPlaces) {
    const std::vector<WalkStep> first = recordWalk(1, true), second = recordWalk(0, false);
    for (size_t stop : {250, 500, 800}) {
        SCOPED_TRACE("after " + std::to_string(stop) + " steps");
        File a(3), b(3);
        ASSERT_EQ(a.open(path), 0);
        ASSERT_EQ(b.open(path), 0);
        std::string ka, kb;
        WalkStep sa = stepOf(a, true, GET_FIRST, 1, ka, false), sb = stepOf(b, true, GET_LAST, 0, kb, false);
        for (size_t n = 1; n <= stop; ++n) {
            sa = stepOf(a, true, GET_NEXT, 1, ka, false);
            sb = stepOf(b, true, GET_PREV, 0, kb, false);
        }
        uint32_t pa = 0, pb = 0;
        EXPECT_EQ(b.position(pb), 0);
        EXPECT_EQ(a.position(pa), 0);
        EXPECT_EQ(pa, first[stop].pos);
        EXPECT_EQ(pb, second[stop].pos);
        EXPECT_EQ(stepOf(a, true, GET_NEXT, 1, ka, true), first[stop + 1]);
        EXPECT_EQ(stepOf(b, true, GET_PREV, 0, kb, true), second[stop + 1]);
    }
}

// The store fails the look-up of the address of the entry a key-only walk stands on (read
// along with the entries after it, the address is looked up only when something asks for it or
// the walk's snapshot ends), whichever call asks it: a call of the client answers the failure,
// another client's restore goes on; the walk is left off its entry, so that what it does next
// from there answers as for no position rather than on no record or another, and the client's
// other walk keeps its place.
TEST_F(KeyOnlyWalks, LeaveTheirEntryWhenTheLookUpOfItsAddressFails) {
    if (onServer()) GTEST_SKIP() << "a server's key-only reads give every address with its entry";
    TempFolder books;
    {
        File f(1);
        ASSERT_EQ(f.create(books.file("vexaREST.DB"), createBuffer(kWalkLen, {{{1, 4, MOD | EXT, T_INTEGER}}})), 0);
    }
    const WalkRestoreArchive archive(books);
    struct Case {
        const char* name;
        std::function<int16_t(File& walker, File& another)> failing;
        int16_t answers;
    };
    const Case cases[] = {
        {"its position asked", [](File& w, File&) {
             uint32_t pos = 0;
             return w.position(pos);
         }, 2},
        {"a read of another file of the client", [](File&, File& another) {
             std::string kb = padKey(le32(11)), rec;
             return another.get(GET_EQUAL, 0, kb, rec);
         }, 2},
        {"a file function of the client", [this](File& w, File&) {
             return vxbtrieve_file_exists(path.c_str(), w.client().data());
         }, 2},
        {"another folder's store replaced", [&](File&, File&) {
             char message[256];
             return vxbtrieve_replace_store(books.path().c_str(), archive.path.c_str(), message, sizeof message);
         }, 0},
    };
    const std::vector<WalkStep> otherExpected = recordWalk(0, true);
    const size_t i = 20, otherSteps = 3;
    for (int k = 0; k < 2; ++k) {
        const std::vector<WalkStep> expected = recordWalk(k, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(k));
            File walker(3), otherWalk(3), another(3);
            ASSERT_EQ(walker.open(path), 0);
            ASSERT_EQ(otherWalk.open(path), 0);
            ASSERT_EQ(another.open(path), 0);
            std::string kb, okb, rec;
            WalkStep o = stepOf(otherWalk, true, GET_FIRST, 0, okb, false);
            for (size_t n = 1; n <= otherSteps; ++n) o = stepOf(otherWalk, true, GET_NEXT, 0, okb, false);
            WalkStep s = stepOf(walker, true, GET_FIRST, k, kb, false);
            for (size_t n = 1; n <= i; ++n) s = stepOf(walker, true, GET_NEXT, k, kb, false);
            ASSERT_EQ(s.key, expected[i].key);
            {
                vxtest::BtrieveFault hook("read:1:ioerr");
                EXPECT_EQ(c.failing(walker, another), c.answers);
            }
            uint32_t pos = 0;
            EXPECT_EQ(walker.position(pos), 8);
            EXPECT_EQ(walker.getKeyOnly(GET_NEXT, int8_t(k), kb), 8);
            EXPECT_EQ(walker.get(GET_NEXT, int8_t(k), kb, rec), 8);
            EXPECT_EQ(stepOf(otherWalk, true, GET_NEXT, 0, okb, true), otherExpected[otherSteps + 1]);
            // Placed anew, it walks on.
            kb = padKey(expected[i].key);
            ASSERT_EQ(walker.get(GET_EQUAL, int8_t(k), kb, rec), 0);
            EXPECT_EQ(walker.position(pos), 0);
        }
    }
}

}  // namespace

namespace {

// Records long enough that a read-ahead stops for its bytes inside one value's run of duplicates.
constexpr uint16_t kLongDupLen = 4000;
constexpr int kLongDupShared = 400, kLongDupAfter = 50;

std::string longDupRecord(int i) {
    std::string r(kLongDupLen, char('a' + i % 26));
    r.replace(0, 4, le32(i));
    r.replace(4, 4, le32(i < kLongDupShared ? 5 : 6 + i));
    return r;
}

}  // namespace

// Walking a duplicate key both ways gives every record once, whatever its length.
TEST(LongRecordWalks, GiveEveryDuplicateOfAValueAndThoseBeyondIt) {
    TempFolder dir;
    const std::string path = dir.file("vexaLDUP.DB");
    File f(1);
    ASSERT_EQ(f.create(path, createBuffer(kLongDupLen, {{{1, 4, MOD | EXT, T_INTEGER}},
                                                         {{5, 4, DUP | MOD | EXT, T_INTEGER}}})),
              0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.begin(), 0);
    for (int i = 0; i < kLongDupShared + kLongDupAfter; ++i) {
        std::string r = longDupRecord(i);
        ASSERT_EQ(f.insert(r), 0) << i;
    }
    ASSERT_EQ(f.end(), 0);
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        std::vector<int> seen(kLongDupShared + kLongDupAfter, 0);
        std::string kb(255, '\0'), rec;
        for (int16_t st = f.get(forward ? GET_FIRST : GET_LAST, 1, kb, rec); st == 0;
             st = f.get(forward ? GET_NEXT : GET_PREV, 1, kb, rec)) {
            ASSERT_EQ(rec.size(), kLongDupLen);
            const uint32_t n = uint32_t(uint8_t(rec[0])) | uint32_t(uint8_t(rec[1])) << 8 |
                               uint32_t(uint8_t(rec[2])) << 16 | uint32_t(uint8_t(rec[3])) << 24;
            ASSERT_LT(n, seen.size());
            EXPECT_EQ(rec, longDupRecord(int(n)));
            ++seen[n];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), int(seen.size())) << "each record once";
    }
    ASSERT_EQ(f.close(), 0);
}
