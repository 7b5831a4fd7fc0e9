// The record manager beside plain SQLite doing the same work with prepared
// statements: bulk insert in one transaction, walks along each key, random
// get-equal, a committed single-record write and key-only walks at three sizes. Each
// benchmark reports the engine's time and the counters sqlite_ms and ratio (engine / SQLite).
#include "BenchMain.h"
#include "BtrieveLayout.h"
#include "platform/btrieve/btrieve.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace btrieve_bench {

namespace {

constexpr int kRecords = 100000;
constexpr uint16_t kLen = vxbench::kBtrRecordLength;
using Clock = std::chrono::steady_clock;

using vxbench::le32;
std::string createBuffer() { return vxbench::btrCreateBuffer(); }
std::string record(int i) { return vxbench::btrRecord(i); }

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Engine {
    std::string dir;
    uint8_t pb[128] = {};
    uint8_t client[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'V', 'X', 1, 0};
    int16_t call(uint16_t op, void* data, uint32_t len, void* key, int8_t keyNum, uint32_t* outLen = nullptr) {
        uint32_t l = len;
        int16_t st = BTRCALLID(op, pb, data, &l, key, 255, keyNum, client);
        if (outLen) *outLen = l;
        return st;
    }
    // create: the folder's store does not hold the file yet.
    explicit Engine(const std::string& folder, bool create = true) : dir(folder) {
        std::string spec = createBuffer();
        std::string key = dir + "/vexaBNCH.DB";
        key.resize(255, '\0');
        uint32_t len = uint32_t(spec.size());
        uint8_t scratch[128] = {};
        if (create) BTRCALLID(14, scratch, spec.data(), &len, key.data(), 255, 0, client);
        char owner[1] = {0};
        call(0, owner, 1, key.data(), -64);
    }
    ~Engine() {
        char key[255] = {};
        call(1, nullptr, 0, key, 0);
    }
    void txn(uint16_t op) {
        uint8_t scratch[128] = {};
        uint32_t len = 0;
        char key[255] = {};
        BTRCALLID(op, scratch, nullptr, &len, key, 255, 0, client);
    }
};

struct Plain {
    sqlite3* db = nullptr;
    explicit Plain(const std::string& folder) {
        sqlite3_open((folder + "/plain.sqlite").c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY AUTOINCREMENT, rec BLOB, k0 BLOB, k1 BLOB, k2 BLOB);"
                     "CREATE UNIQUE INDEX IF NOT EXISTS t0 ON t(k0); CREATE INDEX IF NOT EXISTS t1 ON t(k1, id);"
                     "CREATE INDEX IF NOT EXISTS t2 ON t(k2, id);",
                     nullptr, nullptr, nullptr);
    }
    ~Plain() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
    void insert(sqlite3_stmt* s, const std::string& r) {
        sqlite3_bind_blob(s, 1, r.data(), int(r.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 2, r.data(), 4, SQLITE_STATIC);
        sqlite3_bind_blob(s, 3, r.data() + 4, 20, SQLITE_STATIC);
        sqlite3_bind_blob(s, 4, r.data() + 24, 4, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
};

struct Folder {
    std::string path;
    Folder() {
        std::string t = (std::filesystem::temp_directory_path() / "vxbenchXXXXXX").string();
        path = mkdtemp(t.data());
    }
    Folder(Folder&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }
    ~Folder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

// One filled pair of stores of `records` records for the read benchmarks.
struct Filled {
    int records;
    bool grown = false;  // written to since it was filled
    Folder folder;
    int held;  // records the folder's stores held before (none: the file is yet to be made)
    Engine engine;
    Plain plain;
    // The two stores are filled side by side: the largest takes most of the program's time,
    // and neither fill is timed.
    Filled(int n, Folder&& from, int have)
        : records(n), folder(std::move(from)), held(have), engine(folder.path, held == 0), plain(folder.path) {
        std::thread engineFill([this] {
            engine.txn(19);
            char key[255] = {};
            for (int i = held; i < records; ++i) {
                std::string r = record(i);
                engine.call(2, r.data(), kLen, key, 0);
            }
            engine.txn(20);
        });
        // Key 1's inserts land all over its index: with the walks' cache, SQLite would write
        // out and read back its pages many times over in the larger fills.
        sqlite3_exec(plain.db, "PRAGMA cache_size=-1048576; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = plain.prepare("INSERT INTO t(rec, k0, k1, k2) VALUES(?1, ?2, ?3, ?4)");
        for (int i = held; i < records; ++i) plain.insert(ins, record(i));
        sqlite3_finalize(ins);
        sqlite3_exec(plain.db, "COMMIT; PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
        engineFill.join();
        vxbtrieve_settle();
    }

    static std::map<int, std::unique_ptr<Filled>>& pairs() {
        static std::map<int, std::unique_ptr<Filled>> filled;
        return filled;
    }
    // A pair some benchmark filled as this one would be, for the reads after it.
    static void keep(int records, Folder&& folder) {
        auto& f = pairs()[records];
        if (!f) f = std::make_unique<Filled>(records, std::move(folder), records);
    }
    // A larger pair starts as a copy of a smaller one's databases, since their first records are
    // the same: SQLite lays a file out by the order of its inserts alone, so the copy and the
    // inserts after it give the file that one fill from empty would (but for the header's
    // change count), as does a page cache of any size. Each database goes with its log: the
    // store leaves a short commit there.
    static Folder copyOf(Filled& smaller) {
        Folder to;
        sqlite3_exec(smaller.plain.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        vxbtrieve_settle();
        for (const auto& file : std::filesystem::directory_iterator(smaller.folder.path)) {
            const std::string name = file.path().filename().string();
            if (file.path().extension() == ".sqlite" || name.ends_with(".sqlite-wal"))
                std::filesystem::copy_file(file.path(), std::filesystem::path(to.path) / name);
        }
        return to;
    }
    // The pair of the size asked, each size filled once: filling is most of the program's time.
    // The largest (a few hundred megabytes of the temporary folder) goes when a smaller one is
    // asked after it, since nothing asks for it again.
    static Filled& get(int records = kRecords) {
        auto& filled = pairs();
        for (auto it = filled.begin(); it != filled.end();)
            it = it->first > kRecords && it->first != records ? filled.erase(it) : std::next(it);
        Filled* smaller = nullptr;
        for (auto& [n, pair] : filled)
            if (n < records && pair && !pair->grown) smaller = pair.get();
        auto& f = filled[records];
        if (!f) f = smaller ? std::make_unique<Filled>(records, copyOf(*smaller), smaller->records)
                            : std::make_unique<Filled>(records, Folder{}, 0);
        return *f;
    }
};

// Times of both sides: the iteration's time is the engine's; at the end the counters
// show the engine's and SQLite's milliseconds per iteration and their ratio.
struct Totals {
    benchmark::State& state;
    double engine = 0, plain = 0;
    int n = 0;
    void add(double e, double p) {
        state.SetIterationTime(e);
        engine += e;
        plain += p;
        ++n;
    }
    ~Totals() {
        if (!n) return;
        state.counters["engine_ms"] = engine * 1000 / n;
        state.counters["sqlite_ms"] = plain * 1000 / n;
        state.counters["ratio"] = engine / plain;
    }
};

void BM_InsertInOneTransaction(benchmark::State& state) {
    Totals totals{state};
    std::unique_ptr<Folder> last;
    for (auto _ : state) {
        auto folder = std::make_unique<Folder>();
        double e, p;
        {
            Engine engine(folder->path);
            char key[255] = {};
            auto t0 = Clock::now();
            engine.txn(19);
            for (int i = 0; i < kRecords; ++i) {
                std::string r = record(i);
                engine.call(2, r.data(), kLen, key, 0);
            }
            engine.txn(20);
            e = seconds(t0, Clock::now());
        }
        {
            Plain plain(folder->path);
            auto t0 = Clock::now();
            sqlite3_exec(plain.db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* ins = plain.prepare("INSERT INTO t(rec, k0, k1, k2) VALUES(?1, ?2, ?3, ?4)");
            for (int i = 0; i < kRecords; ++i) plain.insert(ins, record(i));
            sqlite3_finalize(ins);
            sqlite3_exec(plain.db, "COMMIT", nullptr, nullptr, nullptr);
            p = seconds(t0, Clock::now());
        }
        totals.add(e, p);
        last = std::move(folder);
    }
    // The reads' pair of this size is what each iteration made.
    if (last) Filled::keep(kRecords, std::move(*last));
}
BENCHMARK(BM_InsertInOneTransaction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Each sample walks the file as many times as a walk of kRecords takes, so that the smallest
// one is not a few milliseconds, and the two sides take turns to go first. Besides the totals,
// the counters show the median sample's ratio and the lowest and highest: on a loaded machine
// single samples move far more than the median does.
void walk(benchmark::State& state, bool keyOnly, int k, int records) {
    Filled& f = Filled::get(records);
    const char* orders[] = {"SELECT rec FROM t ORDER BY k0", "SELECT rec FROM t ORDER BY k1, id",
                            "SELECT rec FROM t ORDER BY k2, id"};
    const char* keyOrders[] = {"SELECT k0 FROM t ORDER BY k0", "SELECT k1 FROM t ORDER BY k1, id",
                               "SELECT k2 FROM t ORDER BY k2, id"};
    const int passes = std::max(1, kRecords / records);
    std::string buf(kLen, '\0');
    char key[255] = {};
    bool complete = true;
    auto ours = [&] {
        uint32_t scratch = 0;
        const uint16_t bias = keyOnly ? 50 : 0;
        void* data = keyOnly ? static_cast<void*>(&scratch) : buf.data();
        uint32_t len = keyOnly ? 0 : kLen;
        auto t0 = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            int n = 0;
            for (int16_t st = f.engine.call(uint16_t(12 + bias), data, len, key, int8_t(k)); st == 0;
                 st = f.engine.call(uint16_t(6 + bias), data, len, key, int8_t(k)))
                ++n;
            complete = complete && n == records;
        }
        return seconds(t0, Clock::now());
    };
    auto plain = [&] {
        auto t0 = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            sqlite3_stmt* s = f.plain.prepare(keyOnly ? keyOrders[k] : orders[k]);
            int m = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::memcpy(keyOnly ? key : buf.data(), sqlite3_column_blob(s, 0), size_t(sqlite3_column_bytes(s, 0)));
                ++m;
            }
            sqlite3_finalize(s);
            complete = complete && m == records;
        }
        return seconds(t0, Clock::now());
    };
    std::vector<double> ratios;
    Totals totals{state};
    for (auto _ : state) {
        double e, p;
        if (ratios.size() % 2) {
            p = plain();
            e = ours();
        } else {
            e = ours();
            p = plain();
        }
        if (!complete) state.SkipWithError("walk did not see every record");
        ratios.push_back(e / p);
        totals.add(e / passes, p / passes);
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    state.counters["ratio_med"] = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
}

void BM_WalkByKey(benchmark::State& state) { walk(state, false, int(state.range(0)), kRecords); }
BENCHMARK(BM_WalkByKey)->UseManualTime()->Unit(benchmark::kMillisecond)->DenseRange(0, 2)->Iterations(3);

// At three sizes, each size's keys one after another, so that each size is filled once. The
// largest size's samples take long enough each that three of them say as much. It is half a
// million records: filling a million took half of the program's minute on a loaded machine.
void BM_KeyOnlyWalk(benchmark::State& state) { walk(state, true, int(state.range(0)), int(state.range(1))); }
BENCHMARK(BM_KeyOnlyWalk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{0, 1, 2}, {10000, kRecords}})
    ->ArgNames({"key", "records"})
    ->Iterations(7);
BENCHMARK(BM_KeyOnlyWalk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{0, 1, 2}, {5 * kRecords}})
    ->ArgNames({"key", "records"})
    ->Iterations(3);

void BM_GetEqualAtRandom(benchmark::State& state) {
    Filled& f = Filled::get();
    std::mt19937 rng(7);
    std::vector<uint32_t> wanted(20000);
    for (auto& w : wanted) w = rng() % kRecords;
    Totals totals{state};
    for (auto _ : state) {
        std::string buf(kLen, '\0');
        std::string key(255, '\0');
        auto t0 = Clock::now();
        for (uint32_t w : wanted) {
            key.replace(0, 4, le32(w));
            f.engine.call(5, buf.data(), kLen, key.data(), 0);
        }
        double e = seconds(t0, Clock::now());
        sqlite3_stmt* s = f.plain.prepare("SELECT rec FROM t WHERE k0=?1");
        t0 = Clock::now();
        for (uint32_t w : wanted) {
            std::string k = le32(w);
            sqlite3_bind_blob(s, 1, k.data(), 4, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) std::memcpy(buf.data(), sqlite3_column_blob(s, 0), kLen);
            sqlite3_reset(s);
        }
        double p = seconds(t0, Clock::now());
        sqlite3_finalize(s);
        totals.add(e, p);
    }
}
BENCHMARK(BM_GetEqualAtRandom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The latency of a dialog's save: one record, committed to disk.
void BM_CommittedSingleWrite(benchmark::State& state) {
    Filled& f = Filled::get();
    f.grown = true;
    int next = kRecords + 1000000;
    sqlite3_stmt* ins = f.plain.prepare("INSERT INTO t(rec, k0, k1, k2) VALUES(?1, ?2, ?3, ?4)");
    Totals totals{state};
    for (auto _ : state) {
        std::string r = record(next++);
        char key[255] = {};
        auto t0 = Clock::now();
        f.engine.call(2, r.data(), kLen, key, 0);
        double e = seconds(t0, Clock::now());
        r = record(next++);
        t0 = Clock::now();
        f.plain.insert(ins, r);
        double p = seconds(t0, Clock::now());
        totals.add(e, p);
    }
    sqlite3_finalize(ins);
}
BENCHMARK(BM_CommittedSingleWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

}  // namespace btrieve_bench

VXBENCH_MAIN(vxbench::libraryMain)
