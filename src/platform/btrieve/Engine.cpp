// The record manager's operations over the store: clients, open files (positions),
// reads along keys and in physical order, writes, transactions. One lock serialises
// every call, so a file opened on one thread may be used from another.
#include "platform/btrieve/btrieve.h"

#include "platform/btrieve/BtrInternal.h"
#include "platform/btrieve/SqliteStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace vx::btr {
namespace {

using namespace vxbtr;

constexpr uint32_t kStatHeader = 16;
constexpr uint8_t kFileVersion = 0x90;  // format 9 in the high nibble
const char kStoreFile[] = "vexador.sqlite";
const char kPositionMagic[4] = {'V', 'X', 'P', 'B'};

using ClientId = std::array<uint8_t, 16>;

// had: whether the store held entries of the image when it first changed: known from a
// write that takes one away, asked of the store before a write that adds the first, or where
// questions wait (Connection::sendsWritesAhead) left unknown until the image is settled.
// counted: where questions wait, the image's entries before its first change, counted up to
// kCountedAtMost by a question sent ahead of that change (-1 while not answered).
struct PendingImage {
    int64_t net = 0;
    bool had = false;
    bool known = true;
    bool counting = false;  // its count was asked
    int64_t counted = -1;
};

// The most entries of an image a count sent ahead of its first change reads: the image's
// entries seen while the transaction has not yet moved them, which the index answers alone.
// Asked once the transaction moved them away, every entry moved would be read again from its
// record, to be found gone.
constexpr int64_t kCountedAtMost = 1024;

struct Counts {
    Connection* conn = nullptr;
    std::string schema;
    int64_t fileId = 0;
    int64_t records = 0;
    std::vector<int64_t> distinct;
    bool readOnly = false;  // of a read-only store: every write fails, nothing to flush
    // Per key with duplicates: the images whose number of entries the running write
    // transaction changed, with the net change. What that does to the distinct count is
    // settled against the store (settleDistinct) before the counts are read or written.
    std::vector<std::unordered_map<std::string, PendingImage>> pending;
    bool settleDue = false;  // a key's pending images reached kPendingImages
};

// Images a key's pending changes may hold before they are settled on the next write.
constexpr size_t kPendingImages = 4096;

// Statement texts of one open file, built once when it is opened.
struct FileSql {
    std::string byId, version, insert, remove, stepFirst, stepLast, stepNext, stepPrevious;
    // An update is the head, the assignment of every key column whose image changes and of
    // every kept value whose bytes change, and the tail: SQLite rewrites the entries of each
    // index whose column is assigned.
    std::string updateHead, updateTail;
    // Per key the assignment of its kept value; empty where the table keeps none.
    std::vector<std::string> updateSets, valueSets;
    // The reads along one key: each row is (id, ver, rec, image).
    struct Reads {
        std::string first, last, eq, gt, ge, lt, le;
        std::string runAfterDup, runBeforeDup, runGt, runLt;  // read-ahead
        std::string runAfter, runBefore;  // both runs at once; empty where the store cannot seek so
        bool runsLimited = true;  // the runs end with LIMIT ?3
        // The column by which each row of a run also answers whether the position's entry (?1
        // its image, ?2 its address) still stands; -1: the runs do not ask.
        int standsAt = -1;
    };
    // Where a key-only read finds the key's bytes.
    enum class KeyFrom : uint8_t { Record, Image, Value };
    struct PerKey {
        Reads whole;
        // The same from the key's index alone, for key-only operations on a key whose bytes
        // the index holds: each row is (id, image) or, for a key that keeps its value,
        // (id, value); the image is made from the value when the position needs it.
        Reads keys;
        KeyFrom keyOnly = KeyFrom::Record;
        // Key-only runs that read no address, on a store that gives rows as they are stepped:
        // reading the address from an index costs a walk a fifth of each entry, and only the
        // last entry of a batch needs it (the next batch starts from it). A batch ends after
        // the last entry of an image, whose address lastUp (the image's highest) or lastDown
        // (lowest) gives; an entry in between gets its address when something asks for it.
        Reads bare;
        bool hasBare = false;
        std::string lastUp, lastDown;
        std::string hasEntry, top;
    };
    std::vector<PerKey> keys;
};

struct Attachment {
    std::string schema;  // as SQL names it
    Connection* conn = nullptr;
    bool server = false;  // a schema on the client's server, else an attached SQLite store
    int openFiles = 0;
    bool readOnly = false;
    std::shared_ptr<WriteQueue> queue;  // none for a read-only or server store
    bool dated = true;  // the catalogue has its last-change column (a read-only store of layout 1 has not)
};

struct Cursor;

struct Client {
    ClientId id{};
    std::unique_ptr<Connection> conn;    // SQLite: the folders' store files are attached to it
    std::unique_ptr<Connection> server;  // the server of the client's server folders, while one is open
    std::string serverId;                // which server that is (ServerFile::server)
    std::map<std::string, Attachment> stores;  // by canonical folder
    int nextSchema = 1;
    bool inTransaction = false;  // the client's own, begun with operation 19
    std::vector<Connection*> txConns;  // the connections it runs on, the server's first
    bool transactionLost = false;
    std::map<std::string, Counts> counts;  // by table, loaded in the running write transaction
    // Grows whenever counts loses or replaces entries: a cursor's remembered
    // entry stands only while it has not grown.
    uint64_t countsGeneration = 0;
    std::set<std::string> created;  // tables the running transaction created: gone with a rollback
    uint64_t epoch = 0;  // grows with every transaction boundary and every failed write
    std::map<std::string, uint64_t> tableWrites;  // by table: grows with every write to it
    // Where writes go ahead (Connection::sendsWritesAhead): the addresses the running transaction
    // updated or deleted, by table. A record read in the transaction and not in here has the
    // version it was read with: the transaction holds off every other writer.
    std::map<std::string, std::unordered_set<int64_t>> txRewritten;
    // A walk (next, previous, step next/previous outside a transaction) keeps one read
    // snapshot over its calls, for at most kWalkSnapshot; any other operation ends it (inv. 9).
    bool walkOpen = false;
    std::vector<Connection*> walkConns;  // the connections the walk's snapshot is open on
    int snapshotHolds = 0;  // read snapshots begun and not ended: every read is a walk, unlimited
    int passes = 0;  // one-pass runs begun and not ended: the stores' caches are small meanwhile
    std::chrono::steady_clock::time_point walkSince;
    uint64_t snapshot = 0;  // grows whenever a walk snapshot starts or ends
    uint64_t walkCommits = 0;  // processCommits when the walk snapshot began
    // A cursor whose position stands on an entry read without its address: resolvePending
    // gives it one before anything in a call can end the snapshot the entry was read in.
    Cursor* pending = nullptr;
};

constexpr auto kWalkSnapshot = std::chrono::milliseconds(100);

// The time of walks' snapshots, read on every call of a walk: the monotonic clock's coarse
// reading costs a fraction of the exact one and lags it by a few milliseconds at most.
std::chrono::steady_clock::time_point walkClock() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

struct Found {
    int64_t id = 0, ver = 0;
    std::string rec;
    std::string image;
    bool imageNull = true;
    // A key-only row of a key that keeps its value: rec holds the value, image is not read.
    bool imageFromValue = false;
};

// The key images of one record, by key; null: the key has no image (inv. 2). Flags are bytes,
// not bits: an update reads and sets them key by key.
struct Images {
    std::vector<std::string> image;
    std::vector<char> null;
};

// The new images of an update beside the old, made only for the keys whose bytes differ
// (encoded); equal bytes make equal images.
struct ChangedImages : Images {
    Images old;
    std::vector<char> encoded;
    std::vector<size_t> keys;  // the encoded ones, in order: an update's loops visit only them
};

// Entries read ahead along a key path by one next/previous: served only within the
// read snapshot they came from, before this connection writes to the file again (a write
// of the record the position stands on excepted, see noteWrite), and only to the
// position they continue from.
struct ReadAhead {
    int path = -1;
    bool next = true;
    bool keysOnly = false;  // the rows hold no records: they serve key-only operations only
    bool bare = false;  // the rows but the last hold no address (FileSql::PerKey::bare)
    // The entry the rows continue from, for finding their addresses again.
    std::string fromImage;
    int64_t fromId = 0;
    uint64_t epoch = 0;
    uint64_t snapshot = 0;
    uint64_t writes = 0;
    // The entries read are the first `count`; the rows beyond keep their storage for the next.
    std::vector<Found> rows;
    size_t count = 0;
    size_t at = 0;
    size_t size = 8;  // grows while a walk goes on
    // The position (Cursor::moves) the next entry continues from; 0: none, while an entry is
    // being served.
    uint64_t from = 0;
};

// One open file: what the position block stands for.
struct Cursor {
    uint32_t handle = 0;
    Client* client = nullptr;
    Connection* conn = nullptr;  // of the store the file is in
    std::string folder;
    std::string schema;  // the store's, as SQL names it
    int64_t fileId = 0;
    std::string table;  // schema-qualified
    // Its entry in the client's counts, found at its first write since countsGeneration
    // last grew; the map's entries stay in place while it does not.
    Counts* counts = nullptr;
    uint64_t countsGeneration = 0;
    // Its entry in the client's txRewritten, found at its first write in the client's epoch
    // (the map is emptied only as the epoch grows).
    std::unordered_set<int64_t>* rewritten = nullptr;
    uint64_t rewrittenEpoch = 0;
    std::string name;   // the file name as opened, lower case, without its folder
    std::shared_ptr<const FileSpec> spec;
    std::shared_ptr<const FileSql> sql;
    // Logical position: an entry (image, id) of key path `path`, or none.
    int path = -1;
    bool onEntry = false;
    bool pathNull = false;  // the current record has no value on `path` (inv. 2)
    // The entry's image; read it through entryImage. While imageRow is set, the image is that
    // row's of the read-ahead (or made from its value), taken only when asked: a walk asks at
    // the next read-ahead, not on every entry.
    std::string image;
    const Found* imageRow = nullptr;
    int64_t entryId = 0;
    bool entryGoneByMe = false;  // this position deleted the entry it stands on
    // Grows whenever the position is set on an entry anew, so that the read-ahead knows it
    // continues from here without comparing images. A write that moves the entry it stands on
    // does not set it: noteWrite ends the read-ahead then.
    uint64_t moves = 0;
    // Current record: what get position answers and update/delete act on.
    int64_t recId = 0;
    int64_t recVer = 0;
    uint64_t recEpoch = 0;  // the client's epoch when the record was read inside its transaction, else 0
    bool haveRecord = false;  // read with its data (not by a key-only operation)
    std::string rec;          // its bytes as read, while haveRecord
    int64_t physId = 0;       // where step operations continue
    ReadAhead ahead;
    // Its key-only batches read every address: the addresses of two batches in a row were read
    // again (a walk that asks where it stands after each step, or along one image's many entries).
    bool addressed = false;
    bool againThisBatch = false, againLastBatch = false;
    uint64_t* writes = nullptr;  // the client's write count of this file
    // Prepared statements of this file's texts, by the text's address in sql or updates.
    std::unordered_map<const std::string*, Stmt*> stmts;
    uint64_t stmtGeneration = 0;
    // Update texts by the keys they assign (a byte 1 per key image assigned, then per kept value);
    // a run of updates mostly assigns the same ones as the update before.
    std::map<std::string, std::string> updates;
    const std::string* lastUpdate = nullptr;
    const std::string* lastUpdateText = nullptr;
    // Working storage of updates, kept so that an update allocates nothing.
    std::string updateRec;
    ChangedImages updateImages;
    std::string updateChanged;
    std::vector<PendingImage*> gains;  // per key, of the write under way (gainEntry)
    std::string value;  // a key's value padded to its length
    std::vector<std::string> values;  // per key, its value being bound
};

// What the engine asks of an operation code before it runs it, read once per call from kOps.
struct OpTraits {
    uint16_t base = 0;  // the operation without its key-only bias
    bool onFile = false;  // one that dispatch runs on an open file
    bool walk = false;  // next, previous, step next or previous: goes on in a walk's snapshot
    bool readsOnly = false;  // only reads the store, so may go on in a held read snapshot
    bool fromPosition = false;  // answered from the position alone (and the snapshot's begin, end)
};

constexpr OpTraits traitsOf(uint16_t op) {
    OpTraits t;
    if (op >= 100) return t;  // lock biases: refused
    t.base = op >= opKeyOnly ? uint16_t(op - opKeyOnly) : op;
    const uint16_t b = t.base;
    t.onFile = (op <= opStepPrevious && op != 16 && op != 17 && op != 18 && op != 25 && op != 31 && op != 32) ||
               (op >= opKeyOnly + opGetEqual && op <= opKeyOnly + opGetLast) || op == opChangeStamp;
    t.walk = b == opGetNext || b == opGetPrevious || b == opStepNext || b == opStepPrevious;
    t.readsOnly = (b >= opGetEqual && b <= opGetLast) || b == opStat || b == opGetDirect || b == opStepNext ||
                  b == opStepFirst || b == opStepLast || b == opStepPrevious || op == opChangeStamp;
    t.fromPosition = op == opGetPosition || op == opBeginReadSnapshot || op == opEndReadSnapshot ||
                     op == opBeginOnePass || op == opEndOnePass;
    return t;
}

constexpr std::array<OpTraits, 101> kOps = [] {
    std::array<OpTraits, 101> a{};
    for (uint16_t op = 0; op < a.size(); ++op) a[op] = traitsOf(op);
    return a;
}();
// Every code from 100 on has the traits of 100.
const OpTraits& opTraits(uint16_t op) { return kOps[std::min<size_t>(op, kOps.size() - 1)]; }

struct Call {
    uint16_t op;
    uint8_t* pb;
    uint8_t* data;
    uint32_t* dataLen;
    uint8_t* key;
    uint8_t keyLen;
    int8_t keyNum;
    Client* client;
};

// The engine's lock, taken once per entry call and never again inside one: no call of the
// engine calls back into it. Free, it is taken and given back with one atomic operation each
// (a mutex of the system library costs several times that on every call of a walk); a thread
// that finds it taken sleeps until it is given back.
class EngineLock {
public:
    void lock() {
        int seen = kFree;
        if (state_.compare_exchange_strong(seen, kTaken, std::memory_order_acquire)) return;
        // Taken: say that a thread waits, and sleep until it is given back.
        if (seen != kWaited) seen = state_.exchange(kWaited, std::memory_order_acquire);
        while (seen != kFree) {
            state_.wait(kWaited, std::memory_order_relaxed);
            seen = state_.exchange(kWaited, std::memory_order_acquire);
        }
    }
    void unlock() {
        if (state_.exchange(kFree, std::memory_order_release) == kWaited) state_.notify_one();
    }

private:
    enum : int { kFree, kTaken, kWaited };
    std::atomic<int> state_{kFree};
};

// Engine state lives as long as the process: the snapshot reaper may run at exit.
EngineLock& engineLock = *new EngineLock;
std::map<ClientId, std::unique_ptr<Client>>& clients = *new std::map<ClientId, std::unique_ptr<Client>>;
std::map<uint32_t, std::unique_ptr<Cursor>>& cursors = *new std::map<uint32_t, std::unique_ptr<Cursor>>;
uint32_t nextHandle = 1;
// Commits of every connection of this process: a walk snapshot older than the last
// one is renewed, so clients of one process always see each other's commits.
uint64_t processCommits = 0;

// ---- helpers ----

// Whether the n bytes at a and b are equal: a key segment's few bytes in one or two loads each.
inline bool equalBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    auto same = [&](size_t at, size_t width) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a + at, width);
        std::memcpy(&y, b + at, width);
        return x == y;
    };
    if (n >= 8 && n <= 16) return same(0, 8) && same(n - 8, 8);
    if (n >= 4 && n < 8) return same(0, 4) && same(n - 4, 4);
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}

void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void put64(uint8_t* p, uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i)); }

// Resets a cached statement when the reader is done, so no read stays open.
struct Using {
    Stmt& s;
    ~Using() { s.reset(); }
};

// The same for a statement whose every use binds all its parameters.
struct UsingRebound {
    Stmt& s;
    ~UsingRebound() { s.resetForRebinding(); }
};

// A statement of one of the cursor's texts, found without comparing the text.
Stmt& stmtOf(Cursor& cur, const std::string& sql) {
    Connection& conn = *cur.conn;
    if (cur.stmtGeneration != conn.generation()) {
        cur.stmts.clear();
        cur.stmtGeneration = conn.generation();
    }
    Stmt*& slot = cur.stmts[&sql];
    if (slot) return slot->reset();
    slot = &conn.prepare(sql);
    return *slot;
}

// The client of the call before: a program calls under one identifier call after call, and
// clients are never removed.
Client* lastClient = nullptr;
constexpr ClientId kNoClientId{};

[[gnu::noinline]] Client& findClient(const uint8_t* id) {
    ClientId cid{};
    std::memcpy(cid.data(), id, cid.size());
    auto& slot = clients[cid];
    if (!slot) {
        slot = std::make_unique<Client>();
        slot->id = cid;
        slot->conn = openSqlite();
    }
    lastClient = slot.get();
    return *slot;
}

// The client of the call before when id names it, else null.
Client* sameClient(const uint8_t* id) {
    const uint8_t* given = id ? id : kNoClientId.data();
    return lastClient && std::memcmp(lastClient->id.data(), given, kNoClientId.size()) == 0 ? lastClient : nullptr;
}

Client& clientFor(const uint8_t* id) {
    if (Client* same = sameClient(id)) return *same;
    return findClient(id ? id : kNoClientId.data());
}

// The cursor a walk calls on call after call; none once it is closed.
Cursor* lastCursor = nullptr;

Cursor* cursorOf(const uint8_t* pb) {
    if (!pb || std::memcmp(pb, kPositionMagic, 4) != 0) return nullptr;
    uint32_t h = le32(pb + 4);
    if (le32(pb + 8) != ~h) return nullptr;
    if (lastCursor && lastCursor->handle == h) return lastCursor;
    auto it = cursors.find(h);
    if (it == cursors.end()) return nullptr;
    lastCursor = it->second.get();
    return lastCursor;
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits "<folder>/<name>" (either slash) into a canonical folder and the file's
// catalogue name (lower-cased, so ".DB" and ".db" are one file).
int16_t splitPath(const uint8_t* key, uint8_t keyLen, std::string& folder, std::string& name) {
    if (!key) return kBadFileName;
    std::string path(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), keyLen));
    for (char& c : path)
        if (c == '\\') c = '/';
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return kBadFileName;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    char resolved[PATH_MAX];
    if (!::realpath(dir.c_str(), resolved) || !isDirectory(resolved)) return kDirectoryError;
    folder = resolved;
    return kOk;
}

// ---- stores ----

void endWalk(Client& c);
void mapStores(Client& c, bool on);
bool reviveServer(Client& c);
int16_t beginReadSnapshot(Client& c);
int16_t endReadSnapshot(Client& c);
int16_t beginOnePass(Client& c);
int16_t endOnePass(Client& c);

bool walksOn(const Client& c, const Connection* conn) {
    return std::find(c.walkConns.begin(), c.walkConns.end(), conn) != c.walkConns.end();
}

// A server connection outlives its files: programs open and close files all day, and a new
// session costs the server more than an idle one.
void detachUnused(Client& c) {
    if (c.inTransaction) return;
    for (auto it = c.stores.begin(); it != c.stores.end();) {
        if (it->second.openFiles > 0) {
            ++it;
        } else if (it->second.server) {
            releaseStore(it->first);
            it = c.stores.erase(it);
        } else {
            try {
                detachSqlite(*c.conn, it->second.schema);
            } catch (const StoreFailure&) {
                ++it;  // stays attached; tried again at the next close
                continue;
            }
            releaseStore(it->first);
            it = c.stores.erase(it);
        }
    }
}

bool writable(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// The name to attach a store by. A store the user may only read is attached read-only; its
// log and shared-memory files cannot be made in such a folder, so without them it is read
// as it stands (immutable). Returns whether it is read-only.
bool storeName(const std::string& folder, const std::string& file, std::string& name) {
    if (writable(folder) && (!isFile(file) || writable(file))) {
        name = file;
        return false;
    }
    name = readOnlyUri(file);
    if (!isFile(file + "-wal") || !isFile(file + "-shm")) name += "&immutable=1";
    return true;
}

// The catalogue as this program makes it, in a layout it knows, by its columns; kNotBtrieveFile
// otherwise. Returns whether it is of the current layout (else of layout 1, without the
// last-change column).
bool layoutOf(Connection& conn, const std::string& schema, const std::vector<std::string>& columns) {
    if (conn.layoutVersion(schema) > kLayoutVersion) throw StoreFailure{kNotBtrieveFile};
    if (columns == catalogueColumns()) return true;
    if (columns == catalogueColumnsV1()) return false;
    throw StoreFailure{kNotBtrieveFile};
}

// The same for a schema that may hold no catalogue.
bool checkLayout(Connection& conn, const std::string& schema) {
    if (!conn.hasCatalogue(schema)) throw StoreFailure{kNotBtrieveFile};
    return layoutOf(conn, schema, conn.columns(schema, "vx_catalogue"));
}

// A file's record table as its specification makes it: address, version, record, a key image
// per key, and the values its keys keep (withValues: false for a table made before they were).
bool recordTableWhole(Connection& conn, const std::string& schema, int64_t id, const FileSpec& spec,
                      bool& withValues) {
    const std::vector<std::string> found = conn.columns(schema, "r" + std::to_string(id));
    withValues = found == recordTableColumns(spec, true);
    return withValues || found == recordTableColumns(spec, false);
}

// A schema joining a running transaction is held against other writers as those it began
// with; when the lock is not granted in time, the open answers busy and the transaction stays
// as it was.
void joinWriters(Connection& server, const std::string& schema) {
    server.execBeforeNext("SAVEPOINT vx_join", kFileInUse);
    try {
        server.lockStores({schema}, kFileInUse);
    } catch (const StoreFailure&) {
        server.undo("vx_join");
        throw;
    }
    server.execBeforeNext("RELEASE vx_join", kFileInUse);
}

// Work on a server schema's catalogue, by one writer at a time (programs making the first files of
// a new folder at once would otherwise meet in the server's own catalogue): in the running
// transaction, which holds the schema already, or in one of its own under the schema's lock.
template <typename Fn>
void catalogueWrite(Client& c, const std::string& schema, Fn&& work) {
    Connection& server = *c.server;
    if (c.inTransaction) {
        work(server);
        return;
    }
    server.execBeforeNext(server.beginWrite(), kFileInUse);
    try {
        server.lockStores({schema}, kFileInUse);
        work(server);
        server.exec("COMMIT", CallKind::Other, kFileInUse);
    } catch (const StoreFailure&) {
        server.undo();
        throw;
    }
}

void makeCatalogue(Client& c, const std::string& schema) {
    catalogueWrite(c, schema, [&](Connection& server) { server.createCatalogue(schema); });
}

// A catalogue of layout 1 is given the current layout's column.
void upgradeServerCatalogue(Client& c, const std::string& schema) {
    catalogueWrite(c, schema, [&](Connection& server) { server.addChangedColumn(schema); });
}

// Reaches the schema of a server folder over the client's server connection (inv. 6): one
// connection per client, so one transaction covers every folder of that server.
int16_t attachServer(Client& c, const std::string& folder, bool create, std::string& schema) {
    ServerFile f;
    if (int16_t st = readServerFile(folder + "/" + kServerFileName, f)) return st;
    if (c.server && c.serverId != f.server()) {
        for (const auto& [other, a] : c.stores)
            if (a.server) return kOtherServer;
        // No file of the first server is open: the client moves to the second.
        if (c.inTransaction) return 41;
        if (walksOn(c, c.server.get())) endWalk(c);
        c.server.reset();
        c.serverId.clear();
    }
    // A transaction begun before the client had files on the server does not cover its folders.
    if (c.inTransaction && std::find(c.txConns.begin(), c.txConns.end(), c.server.get()) == c.txConns.end())
        return 41;
    if (!c.server) {
        c.server = openServer(f);
        c.serverId = f.server();
    } else if (!c.inTransaction && !reviveServer(c)) {
        return kSessionLost;
    }
    schema = quoteIdentifier(f.schema);
    if (int16_t st = claimStore(folder, &f)) return st;
    c.stores[folder] = Attachment{schema, c.server.get(), true, 0, false, nullptr};
    try {
        if (c.inTransaction) joinWriters(*c.server, schema);
        if (create) makeCatalogue(c, schema);
        // The catalogue's columns also tell whether it is there, in the one round trip.
        const std::vector<std::string> columns = c.server->columns(schema, "vx_catalogue");
        if (columns.empty() && !c.server->hasCatalogue(schema))
            throw StoreFailure{create ? kNotBtrieveFile : kFileNotFound};
        if (!layoutOf(*c.server, schema, columns)) upgradeServerCatalogue(c, schema);
    } catch (const StoreFailure&) {
        // Not left behind inside a transaction either: a later open would take it unlocked.
        releaseStore(folder);
        c.stores.erase(folder);
        detachUnused(c);
        throw;
    }
    return kOk;
}

// Attaches the folder's store to the client's connection (inv. 6).
int16_t attachStore(Client& c, const std::string& folder, bool create, std::string& schema) {
    auto it = c.stores.find(folder);
    if (it != c.stores.end()) {
        schema = it->second.schema;
        return kOk;
    }
    if (isFile(folder + "/" + kServerFileName)) return attachServer(c, folder, create, schema);
    const std::string file = folder + "/" + kStoreFile;
    bool empty = true;
    if (int16_t st = checkStoreFile(file, empty); st && !(st == kFileNotFound && create)) return st;
    if (empty && !create) return kFileNotFound;
    // A new store cannot be made in a folder that may only be read.
    if (empty && !writable(folder)) return kAccessDenied;
    // SQLite cannot attach inside a transaction.
    if (c.inTransaction) return 41;
    schema = "s" + std::to_string(c.nextSchema++);
    std::string name;
    const bool readOnly = storeName(folder, file, name);
    if (int16_t st = claimStore(folder, nullptr)) return st;
    if (!readOnly) makeStoreFile(file);
    try {
        Stmt& attach = c.conn->prepare("ATTACH DATABASE ?1 AS " + schema);
        attach.bindText(1, name);
        attach.step(CallKind::Other, kFileInUse);
        attach.reset();
    } catch (const StoreFailure&) {
        releaseStore(folder);
        throw;
    }
    Attachment& a = c.stores[folder] = Attachment{schema, c.conn.get(), false, 0, readOnly, nullptr};
    try {
        // Read before anything is set up: a store found wrong is left as it was.
        const bool current = empty || checkLayout(*c.conn, schema);
        if (!readOnly) a.queue = std::make_shared<WriteQueue>(file);
        attachSqlite(*c.conn, schema, readOnly);
        if (c.passes) sizeSqliteCache(*c.conn, schema, true);
        if (create) c.conn->createCatalogue(schema);
        if (!current) {
            if (readOnly) {
                a.dated = false;
            } else {
                // Another program may be giving it the column at this moment.
                try {
                    c.conn->addChangedColumn(schema);
                } catch (const StoreFailure&) {
                    if (!checkLayout(*c.conn, schema)) throw;
                }
            }
        }
    } catch (const StoreFailure&) {
        detachUnused(c);
        throw;
    }
    return kOk;
}

// ---- the catalogue's counts (inv. 7) ----

std::string packCounts(const std::vector<int64_t>& v) {
    std::string s(v.size() * 8, '\0');
    for (size_t i = 0; i < v.size(); ++i)
        for (int b = 0; b < 8; ++b) s[i * 8 + b] = char(uint64_t(v[i]) >> (8 * b));
    return s;
}

std::vector<int64_t> unpackCounts(const std::string& s, size_t n) {
    std::vector<int64_t> v(n, 0);
    for (size_t i = 0; i < n && (i + 1) * 8 <= s.size(); ++i) {
        uint64_t x = 0;
        for (int b = 0; b < 8; ++b) x |= uint64_t(uint8_t(s[i * 8 + b])) << (8 * b);
        v[i] = int64_t(x);
    }
    return v;
}

// The file's counts as committed; forWrite: held against other writers until this one's commit.
Counts readCounts(Cursor& cur, bool forWrite) {
    Connection& conn = *cur.conn;
    Stmt& s = conn.prepare("SELECT records, dist FROM " + cur.schema + ".vx_catalogue WHERE id=?1" +
                           (forWrite ? conn.lockRow() : ""));
    Using u{s};
    s.bind(1, cur.fileId);
    if (!s.step(CallKind::Read)) throw StoreFailure{kNotBtrieveFile};
    Counts n;
    n.conn = &conn;
    n.schema = cur.schema;
    n.fileId = cur.fileId;
    n.records = s.int64(0);
    n.distinct = unpackCounts(s.blob(1), cur.spec->keys.size());
    const auto store = cur.client->stores.find(cur.folder);
    n.readOnly = store != cur.client->stores.end() && store->second.readOnly;
    n.pending.resize(cur.spec->keys.size());
    return n;
}

// Whether the store holds an entry of key k with the image.
bool holdsImage(Connection& conn, const std::string& table, size_t k, const std::string& image) {
    Stmt& s = conn.prepare("SELECT 1 FROM " + table + " WHERE " + keyImageColumn(k) + "=?1 LIMIT 1");
    Using u{s};
    s.bindStatic(1, image);
    return s.step(CallKind::Read);
}

// Brings the distinct count of key k up to date with its pending changes. An image that gained
// entries has some now, and counts as new unless it had some; one that lost entries had some,
// and is gone unless the store still holds one. An image that gained net entries without being
// asked before had some if the store now holds more than net. The questions go together.
void settleDistinct(const std::string& table, Counts& n, size_t k) {
    if (k >= n.pending.size() || n.pending[k].empty()) return;
    int64_t delta = 0;
    std::vector<Connection::BytesAndNumber> asks;
    std::vector<int64_t> nets;
    // Every count's answer is read before the images it goes into are forgotten.
    for (const auto& [image, p] : n.pending[k])
        if (p.counting && p.counted < 0) {
            n.conn->readAnswers(kRecordInUse);
            break;
        }
    for (auto& [image, p] : n.pending[k]) {
        // Counted before it changed: the image's entries now follow, unless there were more
        // than were counted and the net change may have taken them all away.
        if (p.counted >= 0 && p.net != 0) {
            const int64_t after = p.counted + p.net;
            if (p.counted < kCountedAtMost) {
                delta += (after > 0 ? 1 : 0) - (p.counted > 0 ? 1 : 0);
                continue;
            }
            if (after > 0) continue;
            p.had = true;
            p.known = true;
        }
        if (p.net > 0 && p.known) {
            delta += p.had ? 0 : 1;
        } else if (p.net != 0) {
            asks.emplace_back(&image, std::max<int64_t>(p.net, 0));
            nets.push_back(p.net);
        }
    }
    if (!asks.empty()) {
        Stmt& s = n.conn->prepare("SELECT 1 FROM " + table + " WHERE " + keyImageColumn(k) + "=?1 LIMIT 1 OFFSET ?2");
        const std::vector<char> held = n.conn->answersEach(s, asks, CallKind::Read, kRecordInUse);
        for (size_t i = 0; i < nets.size(); ++i)
            delta += held[i] ? 0 : nets[i] > 0 ? 1 : -1;
    }
    n.distinct[k] += delta;
    n.pending[k].clear();
}

void settleAll(const std::string& table, Counts& n) {
    for (size_t k = 0; k < n.pending.size(); ++k) settleDistinct(table, n, k);
}

// Empties the client's counts; every cursor then looks its entry up again.
void forgetCounts(Client& c) {
    for (auto& [table, n] : c.counts)
        if (n.conn) n.conn->forgetAnswers();
    c.counts.clear();
    ++c.countsGeneration;
}

// The counts as this client's running write transaction sees them, with room for one more
// write's pending changes (a write changes no count before its statement succeeds).
Counts& countsFor(Cursor& cur) {
    Client& c = *cur.client;
    if (!cur.counts || cur.countsGeneration != c.countsGeneration) {
        auto it = c.counts.find(cur.table);
        cur.counts = it != c.counts.end() ? &it->second : &(c.counts[cur.table] = readCounts(cur, true));
        cur.countsGeneration = c.countsGeneration;
    }
    Counts& n = *cur.counts;
    if (n.settleDue) {
        for (size_t k = 0; k < n.pending.size(); ++k)
            if (n.pending[k].size() >= kPendingImages) settleDistinct(cur.table, n, k);
        n.settleDue = false;
    }
    return n;
}

void notePendingSize(Counts& n, size_t k) { n.settleDue = n.settleDue || n.pending[k].size() >= kPendingImages; }

// One entry of key k less with the image, once the write succeeded.
void countLoss(Cursor& cur, Counts& n, size_t k, const std::string& image) {
    if (cur.spec->keys[k].dup) {
        n.pending[k].try_emplace(image, PendingImage{0, true, true}).first->second.net--;
        notePendingSize(n, k);
    } else {
        n.distinct[k]--;  // every value of a unique key is its own
    }
}

// The image's entries counted by a question sent ahead of the write that changes it first.
void countAhead(Cursor& cur, Counts& n, size_t k, const std::string& image, PendingImage& p) {
    Stmt& s = n.conn->prepare("SELECT count(*) FROM (SELECT 1 FROM " + cur.table + " WHERE " + keyImageColumn(k) +
                              "=?1 LIMIT " + std::to_string(kCountedAtMost) + ") c");
    s.bindStatic(1, image);
    p.counting = true;
    n.conn->countInto(s, &p.counted, CallKind::Read, kRecordInUse);
}

// The pending entry that a write adding an entry of key k with the image counts it in (none for
// a unique key), found before the write: whether the store held the image before is asked of
// it while the write has not yet run; where questions wait, its entries are counted.
PendingImage* gainEntry(Cursor& cur, Counts& n, size_t k, const std::string& image) {
    if (!cur.spec->keys[k].dup) return nullptr;
    auto& images = n.pending[k];
    auto it = images.find(image);
    if (it == images.end()) {
        const bool ask = !n.conn->sendsWritesAhead();
        const bool had = ask && holdsImage(*n.conn, cur.table, k, image);
        it = images.emplace(image, PendingImage{0, had, ask}).first;
        if (!ask) countAhead(cur, n, k, image, it->second);
        notePendingSize(n, k);
    }
    return &it->second;
}

// Before a write that takes an entry of key k with the image away: where questions wait, the
// image's entries are counted while the write has not yet run.
void lossEntry(Cursor& cur, Counts& n, size_t k, const std::string& image) {
    if (!cur.spec->keys[k].dup || !n.conn->sendsWritesAhead()) return;
    const auto [it, made] = n.pending[k].try_emplace(image, PendingImage{0, true, true});
    if (!made) return;
    countAhead(cur, n, k, image, it->second);
    notePendingSize(n, k);
}

// One entry of key k more, once the write succeeded; p from gainEntry.
void countGain(Counts& n, size_t k, PendingImage* p) {
    if (p)
        p->net++;
    else
        n.distinct[k]++;
}

// Writes the counts of the files the running transaction wrote (only those of one connection's
// stores when given).
void flushCounts(Client& c, const Connection* only = nullptr) {
    for (auto& [table, n] : c.counts) {
        // A failed write may have left the counts of a read-only file loaded, unchanged.
        if (n.readOnly || (only && n.conn != only)) continue;
        settleAll(table, n);
        Stmt& s = n.conn->prepare("UPDATE " + n.schema +
                                  ".vx_catalogue SET records=?1, dist=?2,"
                                  " changed=CASE WHEN changed < ?4 THEN ?4 ELSE changed + 1 END WHERE id=?3");
        Using u{s};
        s.bind(1, n.records).bind(2, packCounts(n.distinct)).bind(3, n.fileId).bind(4, changeStamp());
        s.stepWithNext(CallKind::Other);
    }
}

// How the work of a write touches the store. LastOnly: its one write is its last step and
// the catalogue's counts change only after it, so a failed operation needs no savepoint
// to leave the client's transaction as it was: the store undoes a failed statement itself,
// or gives the whole transaction up, which is noticed. LastOnlyMayClash: the same, but the
// write may break a unique key, which a server answers by spoiling the whole transaction
// unless a savepoint stands. Several: any other work. Bulk: a whole file's rows, where a
// savepoint would cost more than the work: a store file journals in memory every page the work
// takes from the free list below it, and each statement's own savepoint walks that journal from
// its start; a failure then loses the client's transaction instead.
enum class Writes : uint8_t { LastOnly, LastOnlyMayClash, Several, Bulk };

// The client's turns on every store it has attached (inv. 10; BEGIN IMMEDIATE locks them
// all), in folder order; false when the busy time-out passed first.
void passTurns(Client& c) {
    for (auto& [folder, a] : c.stores)
        if (a.queue) a.queue->pass();
}

bool takeTurns(Client& c) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs());
    for (auto& [folder, a] : c.stores) {
        if (a.queue && !a.queue->take(deadline)) {
            passTurns(c);
            return false;
        }
    }
    return true;
}

// Begins a write transaction on conn: as on a SQLite store, one writer at a time holds every
// store of the client on it (a server's schemas are held by the server's lock of each).
// withWork: the operation's own statements follow at once.
void beginWriting(Client& c, Connection& conn, int16_t busy, bool withWork = false) {
    conn.execBeforeNext(conn.beginWrite(), busy);
    std::vector<std::string> schemas;
    for (const auto& [folder, a] : c.stores)
        if (a.conn == &conn && a.server) schemas.push_back(a.schema);
    if (withWork)
        conn.lockStoresWithNext(schemas, busy);
    else
        conn.lockStores(schemas, busy);
}

// Runs the store work of one write on conn under inv. 5: the client's transaction (with a
// savepoint unless the work writes once, last, and the store keeps a transaction over a
// failed statement, or is Bulk) or one of its own.
template <typename Fn>
int16_t runWrite(Client& c, Connection& conn, Writes writes, Fn&& work) {
    if (c.inTransaction) {
        if (c.transactionLost) return kTransactionError;
        const bool savepoint =
            writes == Writes::Several || (writes == Writes::LastOnlyMayClash && !conn.keepsTransactionOnFailure());
        std::map<std::string, Counts> saved;
        if (savepoint) saved = c.counts;
        int16_t st;
        try {
            if (savepoint) conn.execBeforeNext("SAVEPOINT vx_op", kRecordInUse);
            st = work();
            if (st == kOk && savepoint) conn.execBeforeNext("RELEASE vx_op", kFileInUse);
        } catch (const StoreFailure& f) {
            st = f.status;
        }
        if (st != kOk) {
            ++c.epoch;
            if (writes == Writes::Bulk) {
                // Nothing half-copied stays for the rest of the transaction to read or commit.
                c.transactionLost = true;
                forgetCounts(c);
                conn.undo();
            } else if (!conn.inTransaction() || (!savepoint && conn.transactionSpoiled())) {
                // The store gave the whole transaction up (disk full, I/O error, a lost server).
                c.transactionLost = true;
                forgetCounts(c);
            } else if (savepoint) {
                try {
                    conn.exec("ROLLBACK TO vx_op");
                    conn.exec("RELEASE vx_op");
                    c.counts = std::move(saved);
                    ++c.countsGeneration;
                } catch (const StoreFailure&) {
                    c.transactionLost = true;
                }
            }
        }
        return st;
    }
    ++c.epoch;
    const bool local = &conn == c.conn.get();
    if (local && !takeTurns(c)) return kRecordInUse;
    int16_t st;
    try {
        beginWriting(c, conn, kRecordInUse, true);
        st = work();
        if (st == kOk) {
            flushCounts(c);
            conn.exec("COMMIT", CallKind::Commit, kRecordInUse);
            ++processCommits;
        }
    } catch (const StoreFailure& f) {
        st = f.status;
    }
    if (st != kOk) conn.undo();
    if (local) passTurns(c);
    forgetCounts(c);
    return st;
}

// ---- open files ----

// The version a record is inserted with. SQLite stores 0 and 1 in no bytes at all and 2 to 127
// in one, so that a record written first as 1 grows by a byte at its first update: the store
// then takes its row out of the page and puts it back instead of overwriting it in place, some
// 1 400 instructions more for each record's first update.
constexpr int64_t kFirstVersion = 2;

// The parameter of key k's value in an insert or update of a file of n keys: after the
// images (from ?2), the address and the version.
int valueParam(size_t n, size_t k) { return int(n + 4 + k); }

std::shared_ptr<FileSql> buildSql(const Connection& conn, const std::string& t, const FileSpec& spec,
                                  bool withValues) {
    auto q = std::make_shared<FileSql>();
    const size_t n = spec.keys.size();
    std::string all = "SELECT id, ver, rec";
    std::string cols, params;
    for (size_t k = 0; k < n; ++k) {
        all += ", " + keyImageColumn(k);
        cols += ", " + keyImageColumn(k);
        params += ", ?" + std::to_string(k + 2);
    }
    for (size_t k = 0; k < n; ++k) {
        const bool kept = withValues && keepsKeyValue(spec, spec.keys[k]);
        const std::string set = kept ? keyValueColumn(k) + "=?" + std::to_string(valueParam(n, k)) : "";
        q->valueSets.push_back(kept ? ", " + set : "");
        if (!kept) continue;
        cols += ", " + keyValueColumn(k);
        params += ", ?" + std::to_string(valueParam(n, k));
    }
    all += " FROM " + t;
    q->byId = all + " WHERE id=?1";
    q->version = "SELECT ver FROM " + t + " WHERE id=?1";
    q->insert = "INSERT INTO " + t + "(ver, rec" + cols + ") VALUES(" + std::to_string(kFirstVersion) + ", ?1" +
                params + ")" + conn.insertTail();
    for (size_t k = 0; k < n; ++k)
        q->updateSets.push_back(", " + keyImageColumn(k) + "=?" + std::to_string(k + 2));
    const std::string idParam = "?" + std::to_string(spec.keys.size() + 2);
    const std::string verParam = "?" + std::to_string(spec.keys.size() + 3);
    q->updateHead = "UPDATE " + t + " SET ver=ver+1, rec=?1";
    q->updateTail = " WHERE id=" + idParam + " AND ver=" + verParam;
    q->remove = "DELETE FROM " + t + " WHERE id=?1 AND ver=?2";
    const std::string plain = "SELECT id, ver, rec FROM " + t;
    q->stepFirst = plain + " ORDER BY id LIMIT 1";
    q->stepLast = plain + " ORDER BY id DESC LIMIT 1";
    q->stepNext = plain + " WHERE id>?1 ORDER BY id LIMIT 1";
    q->stepPrevious = plain + " WHERE id<?1 ORDER BY id DESC LIMIT 1";
    for (size_t k = 0; k < spec.keys.size(); ++k) {
        const std::string c = keyImageColumn(k);
        // limited: the runs end with LIMIT ?3, else the read-ahead stops stepping. A plan over the
        // key's covering index reads as it is stepped; one that visits records might sort them
        // all first if it were not told how few are wanted.
        // standsAt: the runs' rows also answer whether the position's entry stands, as that
        // column (-1: they do not).
        auto reads = [&](const std::string& cols, bool limited, int standsAt) {
            const std::string sel = "SELECT " + cols + " FROM " + t + " WHERE ";
            const std::string runSel = standsAt < 0 ? sel
                                                    : "SELECT " + cols + ", EXISTS(SELECT 1 FROM " + t + " WHERE id=?2 AND " +
                                                          c + "=?1) FROM " + t + " WHERE ";
            const std::string up = " ORDER BY " + c + ", id LIMIT 1";
            const std::string down = " ORDER BY " + c + " DESC, id DESC LIMIT 1";
            FileSql::Reads r;
            r.first = sel + c + " IS NOT NULL" + up;
            r.last = sel + c + " IS NOT NULL" + down;
            r.eq = sel + c + "=?1" + up;
            r.gt = sel + c + ">?1" + up;
            r.ge = sel + c + ">=?1" + up;
            r.lt = sel + c + "<?1" + down;
            r.le = sel + c + "<=?1" + down;
            const std::string limit = limited ? " LIMIT ?3" : "";
            const std::string upRun = " ORDER BY " + c + ", id" + limit;
            const std::string downRun = " ORDER BY " + c + " DESC, id DESC" + limit;
            r.runsLimited = limited;
            r.standsAt = standsAt;
            r.runAfterDup = runSel + c + "=?1 AND id>?2" + upRun;
            r.runBeforeDup = runSel + c + "=?1 AND id<?2" + downRun;
            r.runGt = runSel + c + ">?1" + upRun;
            r.runLt = runSel + c + "<?1" + downRun;
            if (conn.seeksPairs()) {
                r.runAfter = runSel + "(" + c + ", id)>(?1, ?2)" + upRun;
                r.runBefore = runSel + "(" + c + ", id)<(?1, ?2)" + downRun;
            }
            return r;
        };
        FileSql::PerKey p;
        p.whole = reads("id, ver, rec, " + c, true, -1);
        const bool limited = !conn.rowsAsStepped();
        // Only the address, the image and the value kept: the index covers the read, no
        // record is visited.
        // Where each statement is a round trip, the runs of a key-only walk also ask what its
        // step would otherwise ask first: whether another client took the entry away.
        const int standsAt = conn.seeksPairs() ? 2 : -1;
        if (keyDecodable(spec, spec.keys[k])) {
            p.keyOnly = FileSql::KeyFrom::Image;
            p.keys = reads("id, " + c, limited, standsAt);
        } else if (withValues) {
            p.keyOnly = FileSql::KeyFrom::Value;
            p.keys = reads("id, " + keyValueColumn(k), limited, standsAt);
        }
        if (p.keyOnly != FileSql::KeyFrom::Record && !limited) {
            p.hasBare = true;
            const std::string& read = p.keyOnly == FileSql::KeyFrom::Image ? c : keyValueColumn(k);
            p.bare = reads(read, false, -1);
            p.lastUp = "SELECT id FROM " + t + " WHERE " + c + "=?1 ORDER BY " + c + " DESC, id DESC LIMIT 1";
            p.lastDown = "SELECT id FROM " + t + " WHERE " + c + "=?1 ORDER BY " + c + ", id LIMIT 1";
        }
        p.hasEntry = "SELECT 1 FROM " + t + " WHERE id=?2 AND " + c + "=?1";
        p.top = "SELECT " + c + " FROM " + t + " WHERE " + c + " IS NOT NULL ORDER BY " + c + " DESC LIMIT 1";
        q->keys.push_back(std::move(p));
    }
    return q;
}

// What the rows of a read hold: the record (and, along a key, its image), or a key-only
// row of the key's index.
enum class RowForm : uint8_t { Record, RecordAndImage, KeyImage, KeyValue };

RowForm keyOnlyForm(FileSql::KeyFrom from) {
    return from == FileSql::KeyFrom::Value ? RowForm::KeyValue : RowForm::KeyImage;
}


// The row the statement stands on into f.
void takeRow(const Stmt& s, Found& f, RowForm form) {
    f.id = s.int64(0);
    switch (form) {
    case RowForm::Record:
    case RowForm::RecordAndImage:
        f.ver = s.int64(1);
        s.blobInto(2, f.rec);
        f.imageFromValue = false;
        if (form == RowForm::RecordAndImage) {
            f.imageNull = s.isNull(3);
            s.blobInto(3, f.image);
        }
        break;
    case RowForm::KeyImage:
        f.ver = 0;
        f.rec.clear();
        f.imageNull = false;
        f.imageFromValue = false;
        s.blobInto(1, f.image);
        break;
    case RowForm::KeyValue:
        f.ver = 0;
        s.blobInto(1, f.rec);
        f.imageNull = false;
        f.imageFromValue = true;
        break;
    }
}

// A key-only row without its address (FileSql::PerKey::bare) into f; `value`: the row holds the
// key's kept value, else its image.
void takeBareRow(const Stmt& s, Found& f, bool value) {
    f.id = 0;
    f.ver = 0;
    f.imageNull = false;
    f.imageFromValue = value;
    if (value) {
        s.blobInto(0, f.rec);
    } else {
        f.rec.clear();
        s.blobInto(0, f.image);
    }
}

// Runs a reading statement; at most one row.
bool fetch(Stmt& s, Found& f, RowForm form) {
    Using u{s};
    if (!s.step(CallKind::Read)) return false;
    takeRow(s, f, form);
    return true;
}

// The record at an address, with the image of key `key` in f (none when -1) and, when
// asked, the images of every key.
bool fetchById(Cursor& cur, int64_t id, Found& f, int key, Images* all = nullptr) {
    Stmt& s = stmtOf(cur, cur.sql->byId);
    Using u{s};
    s.bind(1, id);
    if (!s.step(CallKind::Read)) return false;
    f.id = s.int64(0);
    f.ver = s.int64(1);
    s.blobInto(2, f.rec);
    if (key >= 0) {
        f.imageNull = s.isNull(3 + key);
        s.blobInto(3 + key, f.image);
    }
    if (all) {
        const size_t n = cur.spec->keys.size();
        all->image.resize(n);
        all->null.resize(n);
        for (size_t k = 0; k < n; ++k) {
            all->null[k] = s.isNull(3 + int(k));
            s.blobInto(3 + int(k), all->image[k]);
        }
    }
    return true;
}

// Returns a record into the caller's data buffer: 22 when it does not fit, 54 when the
// stored record is shorter than the file's records (the caller would read zeros as data) or,
// in a file of fixed-length records, longer (no write stores such a record); of a longer one
// only the record's length is given.
int16_t giveRecord(const Call& c, const Cursor& cur, const std::string& rec) {
    if (!c.dataLen) return kDataBufferLength;
    const FileSpec& spec = *cur.spec;
    const bool damaged = rec.size() < spec.recordLength || (!spec.variable && rec.size() > spec.recordLength);
    const size_t whole = damaged ? std::min<size_t>(rec.size(), spec.recordLength) : rec.size();
    uint32_t n = uint32_t(std::min<size_t>(*c.dataLen, whole));
    if (n && c.data) std::memcpy(c.data, rec.data(), n);
    *c.dataLen = n;
    if (n < whole) return kDataBufferLength;
    return damaged ? kDamagedRecord : kOk;
}

// The key value into the caller's key buffer: the segments' record bytes, one after another.
void giveKey(const Call& c, const Key& key, const std::string& rec) {
    uint8_t* out = c.key;
    for (const Segment& seg : key.segs) {
        std::memcpy(out, rec.data() + seg.pos, seg.len);
        out += seg.len;
    }
}

// The key value of what a get found: from its record, or, when it was read from the index
// alone, from its image or the value the index holds in the record's place.
void giveFoundKey(const Call& c, const Cursor& cur, size_t k, const Found& f, bool fromIndex) {
    const Key& key = cur.spec->keys[k];
    if (!fromIndex)
        giveKey(c, key, f.rec);
    else if (!f.imageFromValue)
        decodeKey(key, f.image, c.key);
    else
        std::memcpy(c.key, f.rec.data(), std::min<size_t>(f.rec.size(), key.length));
}

// The image of f, a key-only row of key k, into out.
void rowImage(Cursor& cur, size_t k, const Found& f, std::string& out) {
    if (!f.imageFromValue) {
        assignBytes(out, f.image.data(), f.image.size());
        return;
    }
    // The kept value holds the key's bytes as a key buffer does; one shorter than the key
    // (a store written by hand) weighs as if padded with zeros.
    const Key& key = cur.spec->keys[k];
    const std::string* value = &f.rec;
    if (value->size() < key.length) {
        cur.value.assign(key.length, '\0');
        cur.value.replace(0, value->size(), *value);
        value = &cur.value;
    }
    encodeKey(*cur.spec, key, keyBufferSource(key, reinterpret_cast<const uint8_t*>(value->data())), out);
}

// The image of the entry the position stands on.
const std::string& entryImage(Cursor& cur) {
    const Found* f = cur.imageRow;
    if (!f) return cur.image;
    cur.imageRow = nullptr;
    rowImage(cur, size_t(cur.path), *f, cur.image);
    return cur.image;
}

// The position stands on f, whose record the cursor takes over (f keeps the storage of the one
// before). kept: f is a row of the read-ahead, left as it is until the next one.
void standOn(Cursor& cur, int path, Found& f, bool withRecord, bool kept = false) {
    cur.path = path;
    cur.onEntry = path >= 0 && !f.imageNull;
    cur.pathNull = path >= 0 && f.imageNull;
    cur.imageRow = &f;
    if (!kept) entryImage(cur);
    ++cur.moves;
    cur.entryId = f.id;
    cur.entryGoneByMe = false;
    cur.recId = f.id;
    cur.recVer = f.ver;
    cur.recEpoch = cur.client->inTransaction ? cur.client->epoch : 0;
    cur.haveRecord = withRecord;
    if (withRecord) cur.rec.swap(f.rec);
    cur.physId = f.id;
}

// Checks the key number of a keyed operation and that the key buffer holds the key.
int16_t checkKey(const Cursor& cur, const Call& c) {
    if (c.keyNum < 0 || size_t(c.keyNum) >= cur.spec->keys.size()) return kBadKeyNumber;
    if (!c.key || c.keyLen < cur.spec->keys[size_t(c.keyNum)].length) return kKeyBufferShort;
    return kOk;
}

// ---- operations ----

int16_t openFile(const Call& c) {
    std::string folder, name;
    if (int16_t st = splitPath(c.key, c.keyLen, folder, name)) return st;
    Client& cl = *c.client;
    std::string schema;
    if (int16_t st = attachStore(cl, folder, false, schema)) return st;
    Connection& conn = *cl.stores[folder].conn;
    Stmt& s = conn.prepare("SELECT id, spec, owner FROM " + schema + ".vx_catalogue WHERE name=?1");
    int64_t id = 0;
    std::string specBuf, owner;
    {
        Using u{s};
        s.bindText(1, name);
        if (s.step(CallKind::Read)) {
            id = s.int64(0);
            specBuf = s.blob(1);
            owner = s.blob(2);
        }
    }
    if (!id) {
        // A record table is only ever made with its catalogue row: one that no row names is a
        // file the catalogue lost, perhaps this one, and a file made anew would hide it.
        const bool lost = conn.unnamedRecordTable(schema);
        detachUnused(cl);
        return lost ? kNotBtrieveFile : kFileNotFound;
    }
    auto spec = std::make_shared<FileSpec>();
    const auto* specBytes = reinterpret_cast<const uint8_t*>(specBuf.data());
    if (int16_t st = parseCreateBuffer(specBytes, uint32_t(specBuf.size()), *spec)) {
        detachUnused(cl);
        // A key too long for a key buffer is named as such: the layout, not the store, is at fault.
        return st == kKeyLength ? kKeyLength : kNotBtrieveFile;
    }
    bool withValues = false;
    if (!recordTableWhole(conn, schema, id, *spec, withValues)) {
        detachUnused(cl);
        return kNotBtrieveFile;
    }
    if (!owner.empty()) {
        std::string given;
        if (c.data && c.dataLen)
            given.assign(reinterpret_cast<const char*>(c.data), strnlen(reinterpret_cast<const char*>(c.data), *c.dataLen));
        if (given != owner) {
            detachUnused(cl);
            return kInvalidOwner;
        }
    }
    auto cur = std::make_unique<Cursor>();
    cur->handle = nextHandle++;
    if (nextHandle == 0) nextHandle = 1;
    cur->client = &cl;
    cur->conn = &conn;
    cur->folder = folder;
    cur->schema = schema;
    cur->fileId = id;
    cur->table = schema + ".r" + std::to_string(id);
    cur->name = name;
    cur->spec = spec;
    cur->sql = buildSql(conn, cur->table, *spec, withValues);
    cur->writes = &cl.tableWrites[cur->table];
    cl.stores[folder].openFiles++;
    std::memset(c.pb, 0, 128);
    std::memcpy(c.pb, kPositionMagic, 4);
    put32(c.pb + 4, cur->handle);
    put32(c.pb + 8, ~cur->handle);
    cursors[cur->handle] = std::move(cur);
    return kOk;
}

void closeCursor(Cursor& cur) {
    Client& cl = *cur.client;
    auto it = cl.stores.find(cur.folder);
    if (it != cl.stores.end()) it->second.openFiles--;
    if (lastCursor == &cur) lastCursor = nullptr;
    if (cl.pending == &cur) cl.pending = nullptr;
    cursors.erase(cur.handle);
    detachUnused(cl);
}

int16_t closeFile(const Call& c, Cursor& cur) {
    closeCursor(cur);
    std::memset(c.pb, 0, 12);
    return kOk;
}

int16_t createFile(const Call& c) {
    std::string folder, name;
    if (int16_t st = splitPath(c.key, c.keyLen, folder, name)) return st;
    if (!c.dataLen) return kDataBufferLength;
    FileSpec spec;
    if (int16_t st = parseCreateBuffer(c.data, *c.dataLen, spec)) return st;
    Client& cl = *c.client;
    std::string schema;
    if (int16_t st = attachStore(cl, folder, true, schema)) return st;
    const std::string blob(reinterpret_cast<const char*>(c.data), *c.dataLen);
    Connection& conn = *cl.stores[folder].conn;
    int16_t st = runWrite(cl, conn, Writes::Several, [&]() -> int16_t {
        Stmt& has = conn.prepare("SELECT 1 FROM " + schema + ".vx_catalogue WHERE name=?1");
        {
            Using u{has};
            has.bindText(1, name);
            if (has.step(CallKind::Read)) return kFileExists;  // never overwrites a file
        }
        Stmt& ins = conn.prepare("INSERT INTO " + schema +
                                 ".vx_catalogue(name, spec, records, dist, changed) VALUES(?1, ?2, 0, ?3, ?4)" +
                                 conn.insertTail());
        int64_t id = 0;
        {
            Using u{ins};
            ins.bindText(1, name).bind(2, blob).bind(3, packCounts(std::vector<int64_t>(spec.keys.size(), 0)));
            ins.bind(4, changeStamp());
            const bool row = ins.step(CallKind::Insert);
            id = conn.insertedId(ins, row);
        }
        const std::string table = "r" + std::to_string(id);
        conn.createRecordTable(schema, table, spec);
        if (cl.inTransaction) cl.created.insert(schema + "." + table);
        return kOk;
    });
    if (&conn == cl.conn.get()) conn.forgetStatements();
    detachUnused(cl);
    return st;
}

int16_t statFile(const Call& c, Cursor& cur) {
    const FileSpec& spec = *cur.spec;
    const uint32_t need = kStatHeader + uint32_t(spec.segmentSpecs.size() + spec.acsBlock.size());
    if (!c.dataLen || !c.data || *c.dataLen < need) return kDataBufferLength;
    auto cached = cur.client->counts.find(cur.table);
    if (cached != cur.client->counts.end()) settleAll(cur.table, cached->second);
    Counts n = cached != cur.client->counts.end() ? cached->second : readCounts(cur, false);
    uint8_t* d = c.data;
    std::memset(d, 0, need);
    put16(d, spec.recordLength);
    put16(d + 2, spec.pageSize);
    d[4] = uint8_t(spec.keys.size());
    d[5] = kFileVersion;
    const int64_t registered = std::max<int64_t>(n.records + countSkew(), 0);
    put32(d + 6, uint32_t(std::min<int64_t>(registered, INT32_MAX)));
    put16(d + 10, spec.fileFlags);
    std::memcpy(d + kStatHeader, spec.segmentSpecs.data(), spec.segmentSpecs.size());
    size_t seg = 0;
    for (size_t k = 0; k < spec.keys.size(); ++k)
        for (size_t j = 0; j < spec.keys[k].segs.size(); ++j, ++seg)
            put32(d + kStatHeader + 16 * seg + 6, uint32_t(std::min<int64_t>(n.distinct[k], INT32_MAX)));
    std::memcpy(d + kStatHeader + spec.segmentSpecs.size(), spec.acsBlock.data(), spec.acsBlock.size());
    *c.dataLen = need;
    return kOk;
}

// The catalogue entry of the file, its change time (raised by every commit that writes it) and
// this client's writes to it (which a running transaction has not committed yet).
int16_t changeStampOf(const Call& c, Cursor& cur) {
    if (!c.dataLen || !c.data || *c.dataLen < 24) return kDataBufferLength;
    const auto store = cur.client->stores.find(cur.folder);
    if (store == cur.client->stores.end() || !store->second.dated) return kInvalidOperation;
    Stmt& s = cur.conn->prepare("SELECT changed FROM " + cur.schema + ".vx_catalogue WHERE id=?1");
    Using u{s};
    s.bind(1, cur.fileId);
    if (!s.step(CallKind::Read)) return kNotBtrieveFile;
    put64(c.data, uint64_t(cur.fileId));
    put64(c.data + 8, uint64_t(s.int64(0)));
    put64(c.data + 16, *cur.writes);
    *c.dataLen = 24;
    return kOk;
}

// A keyed get: the first entry in the direction asked, from the key buffer's value.
int16_t getKeyed(const Call& c, Cursor& cur, uint16_t base, bool keyOnly) {
    if (int16_t st = checkKey(cur, c)) return st;
    const size_t k = size_t(c.keyNum);
    const Key& key = cur.spec->keys[k];
    const FileSql::PerKey& keyReads = cur.sql->keys[k];
    const bool fromIndex = keyOnly && keyReads.keyOnly != FileSql::KeyFrom::Record;
    const FileSql::Reads& q = fromIndex ? keyReads.keys : keyReads.whole;
    const RowForm form = fromIndex ? keyOnlyForm(keyReads.keyOnly) : RowForm::RecordAndImage;
    Found f;
    bool hit = false;
    if (base == opGetFirst || base == opGetLast) {
        hit = fetch(stmtOf(cur, base == opGetFirst ? q.first : q.last), f, form);
    } else {
        std::string want;
        const bool isNull = !encodeKey(*cur.spec, key, keyBufferSource(key, c.key), want);
        if (isNull) {
            // An all-null value is in no index; for ranges it still orders by its bytes.
            if (base == opGetEqual) return kKeyNotFound;
            FileSpec plain = *cur.spec;
            plain.keys[k].nullable = false;
            encodeKey(plain, plain.keys[k], keyBufferSource(plain.keys[k], c.key), want);
        }
        const std::string* sql = nullptr;
        switch (base) {
        case opGetEqual: sql = &q.eq; break;
        case opGetGreater: sql = &q.gt; break;
        case opGetGreaterOrEqual: sql = &q.ge; break;
        case opGetLess: sql = &q.lt; break;
        default: sql = &q.le; break;
        }
        Stmt& s = stmtOf(cur, *sql);
        s.bind(1, want);
        hit = fetch(s, f, form);
    }
    if (!hit) return base == opGetEqual ? kKeyNotFound : kEndOfFile;
    if (unreadableAlong(keyOnly ? ReadPath::KeyOnly : ReadPath::Key, f.id)) return kIoError;
    int16_t st = keyOnly ? int16_t(kOk) : giveRecord(c, cur, f.rec);
    giveFoundKey(c, cur, k, f, fromIndex);
    standOn(cur, int(k), f, !keyOnly);
    return st;
}

// The most entries a key-only batch reads (past it only to its image's last entry).
constexpr size_t kKeyOnlyAhead = 1024;
// The most records a batch reads, fewer where they are long: on a server each batch is an
// exchange, which first waits for the writes sent ahead of it.
constexpr size_t kRecordsAhead = 1024;

// The addresses of every row of the cursor's bare read-ahead, read again along the key from the
// entry the rows continue from. Exact only in the snapshot the rows came from, before any write
// of the client: every caller comes first in its call, before anything could end either.
void addressBatch(Cursor& cur) {
    ReadAhead& a = cur.ahead;
    if (!a.bare) return;
    cur.addressed = cur.addressed || cur.againLastBatch;
    cur.againThisBatch = true;
    const FileSql::Reads& q = cur.sql->keys[size_t(a.path)].keys;
    size_t n = 0;
    auto run = [&](Stmt& s) {
        Using u{s};
        for (; n < a.count && s.step(CallKind::Read); ++n) a.rows[n].id = s.int64(0);
    };
    if (cur.spec->keys[size_t(a.path)].dup) {
        Stmt& s = stmtOf(cur, a.next ? q.runAfterDup : q.runBeforeDup);
        s.bind(1, a.fromImage).bind(2, a.fromId);
        run(s);
    }
    if (n < a.count) {
        Stmt& s = stmtOf(cur, a.next ? q.runGt : q.runLt);
        s.bind(1, a.fromImage);
        run(s);
    }
    if (n < a.count) throw StoreFailure{kIoError};
    a.bare = false;
}

// Reads the entries after (or before) the position into the read-ahead without their addresses
// (FileSql::PerKey::bare): past its size, the batch goes on to the last entry of the image it
// reached, and that entry's address is looked up. One image with more entries than the batch
// again ends it inside the image: then every address is read again, and the cursor's batches
// read them from then on.
void readBare(Cursor& cur, int k, bool next) {
    ReadAhead& a = cur.ahead;
    const FileSql::PerKey& keyReads = cur.sql->keys[size_t(k)];
    const FileSql::Reads& q = keyReads.bare;
    const bool value = keyReads.keyOnly == FileSql::KeyFrom::Value;
    const bool dup = cur.spec->keys[size_t(k)].dup;
    std::string lastImage, rowImg;
    bool inside = false;  // stopped inside an image
    // Steps the run into the rows; true once the batch is complete.
    auto run = [&](Stmt& s) {
        Using u{s};
        while ((dup || a.count < a.size) && s.step(CallKind::Read)) {
            if (a.count == a.rows.size()) a.rows.emplace_back();
            Found& f = a.rows[a.count];
            takeBareRow(s, f, value);
            if (a.count >= a.size) {
                rowImage(cur, size_t(k), f, rowImg);
                if (rowImg != lastImage) return true;  // the next image's first entry: left for the next batch
                if (a.count + 1 >= 2 * kKeyOnlyAhead) {
                    ++a.count;
                    inside = true;
                    return true;
                }
            } else if (dup && a.count + 1 == a.size) {
                rowImage(cur, size_t(k), f, lastImage);
            }
            ++a.count;
        }
        return a.count >= a.size;
    };
    bool complete = false;
    if (dup) {
        Stmt& s = stmtOf(cur, next ? q.runAfterDup : q.runBeforeDup);
        s.bind(1, a.fromImage).bind(2, a.fromId);
        complete = run(s);
    }
    if (!complete) {
        Stmt& s = stmtOf(cur, next ? q.runGt : q.runLt);
        s.bind(1, a.fromImage);
        run(s);
    }
    if (!a.count) return;
    if (inside) {
        addressBatch(cur);
        return;
    }
    // The last row is the last entry of its image in the walk's direction (or of the path).
    Found& last = a.rows[a.count - 1];
    rowImage(cur, size_t(k), last, rowImg);
    Stmt& s = stmtOf(cur, next ? keyReads.lastUp : keyReads.lastDown);
    Using u{s};
    s.bind(1, rowImg);
    if (!s.step(CallKind::Read)) throw StoreFailure{kIoError};
    last.id = s.int64(0);
}

// Reads the entries after (or before) the position into the cursor's read-ahead.
// stands: where the runs ask it, set to whether the position's entry still stands (left as it
// was when they read nothing).
void readAhead(Cursor& cur, int k, bool next, bool keysOnly, int* stands = nullptr) {
    ReadAhead& a = cur.ahead;
    const bool continuing =
        a.path == k && a.next == next && a.keysOnly == keysOnly && a.at == a.count && a.count > 0;
    a.size = continuing ? std::min<size_t>(a.size * 2, keysOnly ? kKeyOnlyAhead : kRecordsAhead) : 8;
    a.path = k;
    a.next = next;
    a.keysOnly = keysOnly;
    a.count = 0;
    a.at = 0;
    a.epoch = cur.client->epoch;
    a.snapshot = cur.client->snapshot;
    a.writes = *cur.writes;
    a.from = cur.moves;
    const FileSql::PerKey& keyReads = cur.sql->keys[size_t(k)];
    cur.againLastBatch = cur.againThisBatch;
    cur.againThisBatch = false;
    // The damage hooks name records by their addresses.
    a.bare = keysOnly && keyReads.hasBare && !cur.addressed && !damageArmed && cur.entryId;
    // Taken before the rows are read over: the position may stand on one of them.
    const std::string& image = entryImage(cur);
    if (a.bare) {
        a.fromImage = image;
        a.fromId = cur.entryId;
        readBare(cur, k, next);
        return;
    }
    const FileSql::Reads& q = keysOnly ? keyReads.keys : keyReads.whole;
    const RowForm form = keysOnly ? keyOnlyForm(keyReads.keyOnly) : RowForm::Record;
    // False when it stopped for the bytes read, with the run's entries not all taken.
    auto run = [&](Stmt& s, size_t limit) {
        Using u{s};
        if (q.runsLimited) s.bind(3, int64_t(limit));
        if (q.standsAt >= 0) s.bind(2, cur.entryId);
        size_t bytes = 0;
        for (size_t n = 0; n < limit && s.step(CallKind::Read); ++n) {
            if (n == 0 && stands && q.standsAt >= 0) *stands = s.int64(q.standsAt) != 0;
            if (a.count == a.rows.size()) a.rows.emplace_back();
            Found& f = a.rows[a.count++];
            takeRow(s, f, form);
            if (!keysOnly) {
                // Every entry of the run is on the path: its image is the one bound, or beyond.
                f.imageNull = false;
                s.blobInto(3, f.image);
            }
            bytes += f.rec.size();
            if (bytes > 256 * 1024) return false;  // long records: fewer of them ahead
        }
        return true;
    };
    if (cur.spec->keys[size_t(k)].dup) {
        const std::string& both = next ? q.runAfter : q.runBefore;
        Stmt& s = stmtOf(cur, !both.empty() ? both : next ? q.runAfterDup : q.runBeforeDup);
        s.bind(1, image).bind(2, cur.entryId);
        // Stopped short, the image's own entries may go on: the entries of the images beyond
        // wait for the next read-ahead, or they would pass over the rest of this one.
        if (!run(s, a.size) || !both.empty()) return;
    }
    if (a.count < a.size) {
        Stmt& s = stmtOf(cur, next ? q.runGt : q.runLt);
        s.bind(1, image);
        run(s, a.size - a.count);
    }
}

// Whether the entries read ahead are still the store's and continue from the position.
bool aheadContinues(const Cursor& cur) {
    const ReadAhead& a = cur.ahead;
    const Client& c = *cur.client;
    if (a.path < 0 || a.path != cur.path || a.at >= a.count) return false;
    if (a.epoch != c.epoch || a.snapshot != c.snapshot || a.writes != *cur.writes) return false;
    return (c.inTransaction || c.walkOpen) && a.from == cur.moves;
}

// The next entry read ahead, when it still continues from the cursor's position and
// nothing changed the store since it was read; null when there is none. It is served once:
// the position takes its record (leaving it the storage of the one before), and the next
// entry continues only once the position stands on it (aheadServed).
Found* serveAhead(Cursor& cur, int k, bool next, bool keyOnly) {
    ReadAhead& a = cur.ahead;
    if (a.path != k || a.next != next || (a.keysOnly && !keyOnly) || !aheadContinues(cur)) return nullptr;
    a.from = 0;
    return &a.rows[a.at++];
}

// The position stands on the entry served last: the next one continues from here.
void aheadServed(Cursor& cur) { cur.ahead.from = cur.moves; }

// Counts a write to the cursor's file. The entries read ahead stay served when the write
// was of the record the position stands on and moved none of the entries on the read-ahead
// path (a delete takes that record's own entry away; the position stays where it stood):
// the entries read ahead all lie beyond the position, so the write changed none of them.
void noteWrite(Cursor& cur, bool entryKept) {
    const bool keep = entryKept && aheadContinues(cur);
    ++*cur.writes;
    if (keep) cur.ahead.writes = *cur.writes;
}

// The entry after (or before) the position when none read ahead continues from it: the path
// taken from the record the position holds, the position checked, the entries beyond read.
// Kept out of getAdjacent, which runs once for every entry of a walk.
[[gnu::noinline]] int16_t readAdjacent(const Call& c, Cursor& cur, bool next, bool keyOnly, Found*& f) {
    const size_t k = size_t(c.keyNum);
    const FileSql::PerKey& q = cur.sql->keys[k];
    const bool fromIndex = keyOnly && q.keyOnly != FileSql::KeyFrom::Record;
    if (cur.path != int(k)) {
        // The path changes only from a record this position still holds.
        Found found;
        if (!cur.recId || !fetchById(cur, cur.recId, found, int(k))) return cur.path < 0 && !cur.recId ? kNoPosition : kDifferentKey;
        const bool had = cur.haveRecord;
        standOn(cur, int(k), found, had);
    }
    if (cur.pathNull) return kNullKeyPath;
    if (!cur.onEntry) return kNoPosition;
    if ((f = serveAhead(cur, int(k), next, keyOnly))) return kOk;
    // A key-only step is lost when another client took its entry away. Where the runs ask
    // that too it is asked alone only when nothing lies beyond; else first, so that a lost
    // position reads nothing ahead.
    int stands = -1;
    const bool check = keyOnly && !cur.entryGoneByMe;
    const auto entryStands = [&] {
        Stmt& s = stmtOf(cur, q.hasEntry);
        Using u{s};
        s.bind(1, entryImage(cur)).bind(2, cur.entryId);
        return s.step(CallKind::Read);
    };
    if (check && (fromIndex ? q.keys : q.whole).standsAt < 0 && !entryStands()) return kLostPosition;
    readAhead(cur, int(k), next, fromIndex, check ? &stands : nullptr);
    if (check && stands < 0 && (fromIndex ? q.keys : q.whole).standsAt >= 0) stands = entryStands();
    if (stands == 0) {
        cur.ahead.count = 0;  // nothing read from the lost position is served
        return kLostPosition;
    }
    f = serveAhead(cur, int(k), next, keyOnly);
    return f ? kOk : kEndOfFile;
}

// The position of the client's cursor that stands on an entry read without its address gets it.
// A store that fails to answer leaves the position on no entry: once the snapshot the entry was
// read in ends, its address can no longer be told from the neighbours'.
void resolvePending(Client& cl) {
    Cursor* cur = cl.pending;
    if (!cur) return;
    cl.pending = nullptr;
    try {
        addressBatch(*cur);
    } catch (...) {
        cur->onEntry = false;
        cur->entryId = cur->recId = cur->physId = 0;
        throw;
    }
    const Found& f = cur->ahead.rows[cur->ahead.at - 1];
    cur->entryId = cur->recId = cur->physId = f.id;
}

// The position moves on to f, an entry read ahead along the call's key, and gives it.
int16_t giveAdjacent(const Call& c, Cursor& cur, bool keyOnly, Found& f) {
    const int k = c.keyNum;
    Client& cl = *cur.client;
    if (!f.id) [[unlikely]] {
        if (cl.pending && cl.pending != &cur) resolvePending(cl);
        if (damageArmed) addressBatch(cur);
    }
    if (unreadableAlong(keyOnly ? ReadPath::KeyOnly : ReadPath::Key, f.id)) return kIoError;
    // Rows read along with their records serve a key-only step too; their key is the record's.
    int16_t st = keyOnly ? int16_t(kOk) : giveRecord(c, cur, f.rec);
    giveFoundKey(c, cur, size_t(k), f, cur.ahead.keysOnly);
    standOn(cur, k, f, !keyOnly, true);
    aheadServed(cur);
    if (!f.id)
        cl.pending = &cur;
    else if (cl.pending == &cur)
        cl.pending = nullptr;
    return st;
}

// Next or previous along the key path from the position (image, id).
int16_t getAdjacent(const Call& c, Cursor& cur, bool next, bool keyOnly) {
    if (int16_t st = checkKey(cur, c)) return st;
    const int k = c.keyNum;
    // A position on an entry of the path stands on no null value (inv. 2).
    Found* f = cur.path == k && cur.onEntry ? serveAhead(cur, k, next, keyOnly) : nullptr;
    if (!f) {
        const int16_t st = readAdjacent(c, cur, next, keyOnly, f);
        if (!f) return st;
    }
    return giveAdjacent(c, cur, keyOnly, *f);
}

int16_t getDirect(const Call& c, Cursor& cur) {
    if (!c.dataLen || !c.data || *c.dataLen < 4) return kDataBufferLength;
    const int64_t id = le32(c.data);
    const bool setPath = c.keyNum >= 0;
    if (setPath) {
        if (int16_t st = checkKey(cur, c)) return st;
    }
    Found f;
    if (id == 0 || !fetchById(cur, id, f, setPath ? c.keyNum : -1)) return kInvalidAddress;
    int16_t st = giveRecord(c, cur, f.rec);
    if (setPath) {
        giveKey(c, cur.spec->keys[size_t(c.keyNum)], f.rec);
        standOn(cur, c.keyNum, f, true);
    } else {
        standOn(cur, -1, f, true);
    }
    return st;
}

int16_t getPosition(const Call& c, Cursor& cur) {
    if (!cur.recId) return kNoPosition;
    if (!c.dataLen || !c.data || *c.dataLen < 4) return kDataBufferLength;
    put32(c.data, uint32_t(cur.recId));
    *c.dataLen = 4;
    return kOk;
}

int16_t step(const Call& c, Cursor& cur, uint16_t op) {
    const FileSql& q = *cur.sql;
    Found f;
    bool hit;
    const bool forward = op == opStepFirst || op == opStepNext;
    if (op == opStepFirst || op == opStepLast) {
        hit = fetch(stmtOf(cur, forward ? q.stepFirst : q.stepLast), f, RowForm::Record);
    } else {
        if (!cur.physId) return kNoPosition;
        if (stepLoopsBack()) {
            hit = fetch(stmtOf(cur, forward ? q.stepFirst : q.stepLast), f, RowForm::Record);
        } else {
            Stmt& s = stmtOf(cur, forward ? q.stepNext : q.stepPrevious);
            s.bind(1, cur.physId);
            hit = fetch(s, f, RowForm::Record);
        }
    }
    if (!hit) return kEndOfFile;
    if (unreadableAlong(forward ? ReadPath::StepForward : ReadPath::StepBackward, f.id)) return kIoError;
    int16_t st = giveRecord(c, cur, f.rec);
    standOn(cur, -1, f, true);
    return st;
}

// The record the caller gives for an insert or update, checked against the file.
int16_t takeRecord(const Call& c, const FileSpec& spec, std::string& rec) {
    if (!c.dataLen || !c.data) return kDataBufferLength;
    const uint32_t n = *c.dataLen;
    if (n < spec.recordLength || n > kMaxRecord) return kDataBufferLength;
    assignBytes(rec, c.data, spec.variable ? n : spec.recordLength);
    return kOk;
}

Images imagesOf(const FileSpec& spec, const std::string& rec) {
    Images im;
    const auto* r = reinterpret_cast<const uint8_t*>(rec.data());
    for (const Key& key : spec.keys) {
        std::string s;
        im.null.push_back(!encodeKey(spec, key, recordSource(key, r), s));
        im.image.push_back(std::move(s));
    }
    return im;
}

// The key images of the current record as this position read it; of the stored record
// when what was read is shorter than the layout (written so by something else).
Images readImages(Cursor& cur) {
    if (cur.rec.size() >= cur.spec->recordLength) return imagesOf(*cur.spec, cur.rec);
    Found f;
    Images stored;
    if (!fetchById(cur, cur.recId, f, -1, &stored)) throw StoreFailure{kConflict};
    return stored;
}

// v as n copies of x, in the storage it has: an update's per-key flags are set anew each time.
template <typename V, typename T>
[[gnu::always_inline]] inline void refill(V& v, size_t n, T x) {
    if (v.size() != n)
        v.assign(n, x);
    else
        std::fill(v.begin(), v.end(), x);
}

void changedImages(Cursor& cur, const std::string& rec, ChangedImages& im) {
    const FileSpec& spec = *cur.spec;
    const size_t n = spec.keys.size();
    if (im.image.size() != n) im.image.resize(n);
    refill(im.null, n, char(false));
    if (im.old.image.size() != n) im.old.image.resize(n);
    refill(im.old.null, n, char(false));
    refill(im.encoded, n, char(false));
    im.keys.clear();
    const bool readWhole = cur.rec.size() >= spec.recordLength;
    if (!readWhole) im.old = readImages(cur);
    const auto* now = reinterpret_cast<const uint8_t*>(rec.data());
    const auto* was = reinterpret_cast<const uint8_t*>(cur.rec.data());
    for (size_t k = 0; k < n; ++k) {
        const Key& key = spec.keys[k];
        bool same = readWhole;
        for (size_t i = 0; i < key.segs.size() && same; ++i)
            same = equalBytes(now + key.segs[i].pos, was + key.segs[i].pos, key.segs[i].len);
        if (same) continue;
        im.encoded[k] = true;
        im.keys.push_back(k);
        im.null[k] = !encodeKey(spec, key, recordSource(key, now), im.image[k]);
        if (readWhole) im.old.null[k] = !encodeKey(spec, key, recordSource(key, was), im.old.image[k]);
    }
}

// Whether the current record is still the version this position read.
bool readVersionStands(Cursor& cur) {
    Stmt& s = stmtOf(cur, cur.sql->version);
    Using u{s};
    s.bind(1, cur.recId);
    return s.step(CallKind::Read) && s.int64(0) == cur.recVer;
}

void bindImages(Stmt& s, const Images& im) {
    for (size_t k = 0; k < im.image.size(); ++k) {
        if (im.null[k])
            s.bindNull(int(k) + 2);
        else
            s.bind(int(k) + 2, im.image[k]);
    }
}

// Binds key k's value from rec, where the file keeps it: none for a key without an image.
void bindValue(Stmt& s, Cursor& cur, size_t k, const std::string& rec, bool imageNull) {
    if (cur.sql->valueSets[k].empty()) return;
    const int param = valueParam(cur.spec->keys.size(), k);
    if (imageNull) {
        s.bindNull(param);
    } else {
        if (cur.values.size() <= k) cur.values.resize(cur.spec->keys.size());
        keyValueOf(cur.spec->keys[k], rec, cur.values[k]);
        s.bindStatic(param, cur.values[k]);  // kept until the statement is reset
    }
}

// Gives autoincrement segments that hold 0 the next number: the highest plus one.
void numberAutoIncrements(Cursor& cur, std::string& rec) {
    const FileSpec& spec = *cur.spec;
    for (size_t k = 0; k < spec.keys.size(); ++k) {
        const Key& key = spec.keys[k];
        if (!key.autoinc) continue;
        const Segment& seg = key.segs[0];
        auto* p = reinterpret_cast<uint8_t*>(rec.data()) + seg.pos;
        bool zero = true;
        for (size_t j = 0; j < seg.len; ++j) zero = zero && p[j] == 0;
        if (!zero) continue;
        uint64_t top = 0;
        Stmt& s = stmtOf(cur, cur.sql->keys[k].top);
        {
            Using u{s};
            if (s.step(CallKind::Read)) {
                std::string img = s.blob(0);
                for (char ch : img) top = (top << 8) | uint8_t(ch);
            }
        }
        uint64_t next = top + 1;
        for (size_t j = 0; j < seg.len; ++j) p[j] = uint8_t(next >> (8 * j));
    }
}

int16_t insertRecord(const Call& c, Cursor& cur) {
    const FileSpec& spec = *cur.spec;
    std::string rec;
    if (int16_t st = takeRecord(c, spec, rec)) return st;
    const bool setPath = c.keyNum >= 0 && !spec.keys.empty();
    if (setPath) {
        if (int16_t st = checkKey(cur, c)) return st;
    }
    int64_t id = 0;
    Images im;
    int16_t st = runWrite(*cur.client, *cur.conn, Writes::LastOnly, [&]() -> int16_t {
        // The counts first: on a server they hold other writers of the file off, so the highest
        // autoincrement number stays this writer's until it commits.
        Counts& n = countsFor(cur);
        numberAutoIncrements(cur, rec);
        im = imagesOf(spec, rec);
        cur.gains.assign(spec.keys.size(), nullptr);
        for (size_t k = 0; k < spec.keys.size(); ++k)
            if (!im.null[k]) cur.gains[k] = gainEntry(cur, n, k, im.image[k]);
        Stmt& s = stmtOf(cur, cur.sql->insert);
        {
            Using u{s};
            s.bind(1, rec);
            bindImages(s, im);
            for (size_t k = 0; k < spec.keys.size(); ++k) bindValue(s, cur, k, rec, im.null[k]);
            const bool row = s.step(CallKind::Insert, kRecordInUse);
            id = cur.conn->insertedId(s, row);
        }
        ++n.records;
        for (size_t k = 0; k < spec.keys.size(); ++k)
            if (!im.null[k]) countGain(n, k, cur.gains[k]);
        return kOk;
    });
    if (st) return st;
    countWrite(cur.name, CallKind::Insert);
    noteWrite(cur, false);
    // The numbers given to autoincrement fields go back to the caller.
    for (const Key& key : spec.keys)
        if (key.autoinc) std::memcpy(c.data + key.segs[0].pos, rec.data() + key.segs[0].pos, key.segs[0].len);
    Found f;
    f.id = id;
    f.ver = kFirstVersion;
    f.rec = std::move(rec);
    if (setPath) {
        f.image = im.image[size_t(c.keyNum)];
        f.imageNull = im.null[size_t(c.keyNum)];
        giveKey(c, spec.keys[size_t(c.keyNum)], f.rec);
        standOn(cur, c.keyNum, f, true);
    } else {
        standOn(cur, -1, f, true);
    }
    return kOk;
}

// The addresses the running transaction rewrote in the cursor's table.
std::unordered_set<int64_t>& rewrittenOf(Cursor& cur) {
    Client& c = *cur.client;
    if (!cur.rewritten || cur.rewrittenEpoch != c.epoch) {
        cur.rewritten = &c.txRewritten[cur.table];
        cur.rewrittenEpoch = c.epoch;
    }
    return *cur.rewritten;
}

// Whether an update of the record the position read will change exactly that row: it was read
// in the running transaction, since its last failed write, and the transaction has not written
// it since; nor can the update break a unique key.
bool knownToStand(Cursor& cur, bool uniqueMoves) {
    const Client& c = *cur.client;
    if (uniqueMoves || !c.inTransaction || cur.recEpoch != c.epoch || !cur.conn->sendsWritesAhead()) return false;
    return !rewrittenOf(cur).count(cur.recId);
}

void noteRewritten(Cursor& cur) {
    Client& c = *cur.client;
    if (c.inTransaction && cur.conn->sendsWritesAhead()) rewrittenOf(cur).insert(cur.recId);
}

int16_t updateRecord(const Call& c, Cursor& cur) {
    if (!cur.haveRecord) return kNoPosition;
    const FileSpec& spec = *cur.spec;
    std::string& rec = cur.updateRec;
    if (int16_t st = takeRecord(c, spec, rec)) return st;
    // The images of the keys whose bytes differ from the record as this position read it.
    // The statement writes only that version (inv. 8): a record changed since is a conflict
    // there, and nothing is written.
    ChangedImages& im = cur.updateImages;
    changedImages(cur, rec, im);
    const Images& oldIm = im.old;
    // Per key whether its image is assigned, then per key whether its kept value is.
    std::string& changed = cur.updateChanged;
    const size_t keys = spec.keys.size();
    refill(changed, 2 * keys, '\0');
    bool uniqueMoves = false;
    for (const size_t k : im.keys)
        uniqueMoves = uniqueMoves || (!spec.keys[k].dup && (oldIm.null[k] != im.null[k] || oldIm.image[k] != im.image[k]));
    int16_t st = runWrite(*cur.client, *cur.conn, uniqueMoves ? Writes::LastOnlyMayClash : Writes::LastOnly,
                          [&]() -> int16_t {
        for (const size_t k : im.keys) {
            const bool moves = oldIm.null[k] != im.null[k] || (!im.null[k] && oldIm.image[k] != im.image[k]);
            if (moves && !spec.keys[k].mod) return readVersionStands(cur) ? kModifiableKey : kConflict;
            if (moves) changed[k] = 1;
            // Bytes that weigh alike or lie past a text's end change the value, not the image.
            if (!cur.sql->valueSets[k].empty()) changed[keys + k] = 1;
        }
        const auto* flags = reinterpret_cast<const uint8_t*>(changed.data());
        if (!cur.lastUpdate || cur.lastUpdate->size() != changed.size() ||
            !equalBytes(reinterpret_cast<const uint8_t*>(cur.lastUpdate->data()), flags, changed.size())) {
            auto text = cur.updates.find(changed);
            if (text == cur.updates.end()) {
                std::string sql = cur.sql->updateHead;
                for (size_t k = 0; k < keys; ++k)
                    if (changed[k]) sql += cur.sql->updateSets[k];
                for (size_t k = 0; k < keys; ++k)
                    if (changed[keys + k]) sql += cur.sql->valueSets[k];
                text = cur.updates.emplace(changed, sql + cur.sql->updateTail).first;
            }
            cur.lastUpdate = &text->first;
            cur.lastUpdateText = &text->second;
        }
        Counts& n = countsFor(cur);
        refill(cur.gains, keys, static_cast<PendingImage*>(nullptr));
        for (const size_t k : im.keys) {
            if (changed[k] && !oldIm.null[k]) lossEntry(cur, n, k, oldIm.image[k]);
            if (changed[k] && !im.null[k]) cur.gains[k] = gainEntry(cur, n, k, im.image[k]);
        }
        Stmt& s = stmtOf(cur, *cur.lastUpdateText);
        {
            // An update's text names the parameters its changed flags bind, all of them.
            UsingRebound u{s};
            s.bindStatic(1, rec);
            for (const size_t k : im.keys) {
                if (changed[k]) {
                    if (im.null[k])
                        s.bindNull(int(k) + 2);
                    else
                        s.bindStatic(int(k) + 2, im.image[k]);
                }
                if (changed[keys + k]) bindValue(s, cur, k, rec, im.null[k]);
            }
            s.bind(int(spec.keys.size()) + 2, cur.recId).bind(int(spec.keys.size()) + 3, cur.recVer);
            if (knownToStand(cur, uniqueMoves)) {
                // It changes that one row: a failure of the store can only be the transaction's,
                // learnt at the next statement or at the commit at the latest.
                s.stepWithNext(CallKind::Update, kRecordInUse);
            } else {
                s.step(CallKind::Update, kRecordInUse);
                if (s.changes() != 1) return kConflict;
            }
            noteRewritten(cur);
        }
        for (const size_t k : im.keys) {
            if (!changed[k]) continue;
            if (!oldIm.null[k]) countLoss(cur, n, k, oldIm.image[k]);
            if (!im.null[k]) countGain(n, k, cur.gains[k]);
        }
        return kOk;
    });
    if (st) return st;
    countWrite(cur.name, CallKind::Update);
    noteWrite(cur, cur.path >= 0 && cur.recId == cur.entryId && !changed[size_t(cur.path)]);
    cur.recVer++;
    cur.rec.swap(rec);
    if (cur.path >= 0) {
        if (changed[size_t(cur.path)]) {
            cur.imageRow = nullptr;
            cur.image = im.image[size_t(cur.path)];
            cur.pathNull = im.null[size_t(cur.path)];
        }
        cur.onEntry = !cur.pathNull;
        cur.entryId = cur.recId;
        cur.entryGoneByMe = false;
    }
    return kOk;
}

int16_t deleteRecord(Cursor& cur) {
    if (!cur.haveRecord) return kNoPosition;
    const FileSpec& spec = *cur.spec;
    const Images oldIm = readImages(cur);  // as read; the statement checks the version
    int16_t st = runWrite(*cur.client, *cur.conn, Writes::LastOnly, [&]() -> int16_t {
        Counts& n = countsFor(cur);
        for (size_t k = 0; k < spec.keys.size(); ++k)
            if (!oldIm.null[k]) lossEntry(cur, n, k, oldIm.image[k]);
        Stmt& s = stmtOf(cur, cur.sql->remove);
        {
            Using u{s};
            s.bind(1, cur.recId).bind(2, cur.recVer);
            s.step(CallKind::Delete, kRecordInUse);
            if (s.changes() != 1) return kConflict;
            noteRewritten(cur);
        }
        --n.records;
        for (size_t k = 0; k < spec.keys.size(); ++k)
            if (!oldIm.null[k]) countLoss(cur, n, k, oldIm.image[k]);
        return kOk;
    });
    if (st) return st;
    countWrite(cur.name, CallKind::Delete);
    noteWrite(cur, cur.recId == cur.entryId);
    // Next and previous go on from where the record stood; step from its address.
    cur.haveRecord = false;
    cur.recId = 0;
    cur.entryGoneByMe = true;
    return kOk;
}

// The connections a transaction of the client runs on: the server's (when it has files there)
// first, as it commits first, and the local one when the client has a local store or no
// server (an unused one would only add a commit that could fail after the server's).
std::vector<Connection*> connectionsOf(Client& c) {
    bool server = false, local = false;
    for (const auto& [folder, a] : c.stores) (a.server ? server : local) = true;
    std::vector<Connection*> all;
    if (server) all.push_back(c.server.get());
    if (local || !server) all.push_back(c.conn.get());
    return all;
}

void rollbackAll(Client& c) {
    for (Connection* conn : c.txConns) conn->undo();
}

int16_t beginTransaction(Client& c) {
    if (c.inTransaction) return kTransactionActive;
    ++c.epoch;
    if (!takeTurns(c)) return kFileInUse;
    try {
        c.txConns = connectionsOf(c);
        for (Connection* conn : c.txConns) beginWriting(c, *conn, kFileInUse);
    } catch (const StoreFailure&) {
        rollbackAll(c);
        c.txConns.clear();
        passTurns(c);
        throw;
    }
    c.inTransaction = true;
    c.transactionLost = false;
    forgetCounts(c);
    c.txRewritten.clear();
    return kOk;
}

void rollback(Client& c) {
    ++c.epoch;
    rollbackAll(c);
    c.txConns.clear();
    c.inTransaction = false;
    c.transactionLost = false;
    forgetCounts(c);
    c.txRewritten.clear();
    passTurns(c);
    // A file the transaction created is gone; its positions answer "not open" from now on.
    std::vector<Cursor*> orphans;
    for (auto& [h, cur] : cursors)
        if (cur->client == &c && c.created.count(cur->table)) orphans.push_back(cur.get());
    c.created.clear();
    for (Cursor* cur : orphans) closeCursor(*cur);
}

int16_t endTransaction(Client& c) {
    if (!c.inTransaction) return kNoTransaction;
    if (c.transactionLost) {
        rollback(c);
        detachUnused(c);
        return kTransactionError;
    }
    int16_t st = kOk;
    ++c.epoch;
    // Across a server and local stores the commit is atomic in each: the server's goes first,
    // as the one more likely to fail.
    try {
        for (Connection* conn : c.txConns) {
            flushCounts(c, conn);
            conn->exec("COMMIT", CallKind::Commit, kFileInUse);
        }
    } catch (const StoreFailure& f) {
        st = f.status;  // never reported as a commit: what is not committed is undone
    }
    if (st) {
        rollback(c);
    } else {
        c.inTransaction = false;
        c.txConns.clear();
        forgetCounts(c);
        c.txRewritten.clear();
        c.created.clear();
        passTurns(c);
        ++processCommits;
    }
    detachUnused(c);
    return st;
}

int16_t abortTransaction(Client& c) {
    if (!c.inTransaction) return kNoTransaction;
    rollback(c);
    detachUnused(c);
    return kOk;
}

int16_t resetClient(Client& c) {
    std::vector<Cursor*> mine;
    for (auto& [h, cur] : cursors)
        if (cur->client == &c) mine.push_back(cur.get());
    if (c.inTransaction) rollback(c);
    const bool held = c.snapshotHolds > 0;
    c.snapshotHolds = 0;
    endWalk(c);
    if (held) mapStores(c, false);
    for (Cursor* cur : mine) closeCursor(*cur);
    // A reset client holds nothing: its server session goes too, or a worker thread's client
    // would keep one open for the rest of the program.
    detachUnused(c);
    if (std::none_of(c.stores.begin(), c.stores.end(), [](const auto& s) { return s.second.server; })) {
        c.server.reset();
        c.serverId.clear();
    }
    return kOk;
}

int16_t version(const Call& c) {
    if (!c.dataLen || !c.data || *c.dataLen < 5) return kDataBufferLength;
    const uint32_t n = std::min<uint32_t>(*c.dataLen / 5, 3);
    for (uint32_t i = 0; i < n; ++i) {
        put16(c.data + 5 * i, 9);
        put16(c.data + 5 * i + 2, 5);
        c.data[5 * i + 4] = 'N';
    }
    *c.dataLen = 5 * n;
    return kOk;
}

int16_t setOwner(const Call& c, Cursor& cur, bool clear) {
    std::string owner;
    if (!clear) {
        if (!c.key) return kInvalidOwner;
        owner.assign(reinterpret_cast<const char*>(c.key), strnlen(reinterpret_cast<const char*>(c.key), std::min<int>(c.keyLen, 8)));
    }
    const std::string& schema = cur.schema;
    return runWrite(*cur.client, *cur.conn, Writes::Several, [&]() -> int16_t {
        Stmt& s = cur.conn->prepare("SELECT owner FROM " + schema + ".vx_catalogue WHERE id=?1");
        std::string now;
        {
            Using u{s};
            s.bind(1, cur.fileId);
            if (!s.step(CallKind::Read)) return kNotBtrieveFile;
            now = s.blob(0);
        }
        if (!clear && !now.empty()) return kOwnerAlreadySet;
        Stmt& w = cur.conn->prepare("UPDATE " + schema + ".vx_catalogue SET owner=?1 WHERE id=?2");
        Using u{w};
        if (clear)
            w.bindNull(1);
        else
            w.bind(1, owner);
        w.bind(2, cur.fileId);
        w.step(CallKind::Update);
        return kOk;
    });
}

int16_t dispatch(const Call& c, Cursor* cur) {
    if (c.op >= 100) return kInvalidOperation;  // lock biases: the system takes no locks
    switch (c.op) {
    case opOpen:
        if (!c.pb) return kFileNotOpen;
        return openFile(c);
    case opCreate: return createFile(c);
    case opBeginTransaction: return beginTransaction(*c.client);
    case opEndTransaction: return endTransaction(*c.client);
    case opAbortTransaction: return abortTransaction(*c.client);
    case opVersion: return version(c);
    case opReset: return resetClient(*c.client);
    case opBeginReadSnapshot: return beginReadSnapshot(*c.client);
    case opEndReadSnapshot: return endReadSnapshot(*c.client);
    case opBeginOnePass: return beginOnePass(*c.client);
    case opEndOnePass: return endOnePass(*c.client);
    case opContinuous: return (c.keyNum >= 0 && c.keyNum <= 2) ? kOk : kInvalidOperation;
    default: break;
    }
    const OpTraits& t = kOps[c.op];
    if (!t.onFile) return kInvalidOperation;
    if (!cur) return kFileNotOpen;
    if (c.op == opChangeStamp) return changeStampOf(c, *cur);
    const bool keyOnly = c.op >= opKeyOnly;
    const uint16_t base = t.base;
    switch (base) {
    case opClose: return closeFile(c, *cur);
    case opInsert: return insertRecord(c, *cur);
    case opUpdate: return updateRecord(c, *cur);
    case opDelete: return deleteRecord(*cur);
    case opGetEqual:
    case opGetGreater:
    case opGetGreaterOrEqual:
    case opGetLess:
    case opGetLessOrEqual:
    case opGetFirst:
    case opGetLast: return getKeyed(c, *cur, base, keyOnly);
    case opGetNext:
    case opGetPrevious: return getAdjacent(c, *cur, base == opGetNext, keyOnly);
    case opStat: return statFile(c, *cur);
    case opGetPosition: return getPosition(c, *cur);
    case opGetDirect: return getDirect(c, *cur);
    case opStepNext:
    case opStepFirst:
    case opStepLast:
    case opStepPrevious: return step(c, *cur, base);
    case opUnlock: return kOk;  // no locks are ever held
    case opSetOwner: return setOwner(c, *cur, false);
    case opClearOwner: return setOwner(c, *cur, true);
    default: return kInvalidOperation;
    }
}

// Answered from the position alone: such a call neither starts a walk's snapshot nor ends
// one, so a walk that asks where it stands after every step keeps its read-ahead. Nor does a
// close inside a held snapshot (its store stays attached until the snapshot ends), nor the
// snapshot's own begin and end.
bool readsNothing(const Client& c, uint16_t op, const OpTraits& t) {
    return t.fromPosition || (op == opClose && c.snapshotHolds);
}

// resolvePending as a walk's snapshot ends, also outside the client's own calls (the reaper,
// another client's restore): a failure is the client's to meet at its next positional call,
// which finds the position on no entry.
void addressPending(Client& c) {
    try {
        resolvePending(c);
    } catch (...) {
    }
}

void endWalk(Client& c) {
    if (!c.walkOpen) return;
    addressPending(c);
    c.walkOpen = false;
    ++c.snapshot;
    std::vector<Connection*> conns;
    conns.swap(c.walkConns);
    for (Connection* conn : conns)
        if (conn->inTransaction()) conn->endSnapshot();
}

// A held snapshot reads the writable store files through a map (mapSqliteReads); only the
// speed depends on it, so a store that refuses stays as it was.
void mapStores(Client& c, bool on) {
    // A one-pass run's snapshot reads each page once: mapped, every page it passed would stay
    // with the program until the snapshot ends.
    if (c.inTransaction || (on && c.passes)) return;
    for (auto& [folder, a] : c.stores)
        if (!a.server && !a.readOnly) try {
                mapSqliteReads(*c.conn, a.schema, on);
            } catch (const StoreFailure&) {
            }
}

int16_t beginReadSnapshot(Client& c) {
    // Whatever a walk read before is not part of the snapshot: it starts at the next read.
    if (c.snapshotHolds++ == 0) {
        endWalk(c);
        mapStores(c, true);
    }
    return kOk;
}

// A run that reads (or rewrites) each page of the stores about once begins and ends a pass:
// while one is open, each of the client's store files keeps a small cache, and the
// snapshots it holds read without the map. A snapshot already held stays as it was mapped.
int16_t sizeCaches(Client& c) {
    for (auto& [folder, a] : c.stores)
        if (!a.server) sizeSqliteCache(*c.conn, a.schema, c.passes > 0);
    return kOk;
}

int16_t beginOnePass(Client& c) {
    if (c.passes++ > 0) return kOk;
    try {
        return sizeCaches(c);
    } catch (const StoreFailure&) {
        --c.passes;
        throw;
    }
}

int16_t endOnePass(Client& c) {
    if (c.passes == 0) return kNoTransaction;
    return --c.passes == 0 ? sizeCaches(c) : int16_t(kOk);
}

int16_t endReadSnapshot(Client& c) {
    if (c.snapshotHolds == 0) return kNoTransaction;
    if (--c.snapshotHolds == 0) {
        endWalk(c);
        mapStores(c, false);
        detachUnused(c);  // stores whose files closed meanwhile could not go while it was read
    }
    return kOk;
}

// Ends walk snapshots that stayed open while their client was idle, so that no
// reader holds the store's log from being checkpointed.
void reapIdleWalks() {
    for (;;) {
        std::this_thread::sleep_for(kWalkSnapshot / 2);
        std::lock_guard lock(engineLock);
        const auto now = walkClock();
        for (auto& [id, c] : clients)
            if (c->walkOpen && !c->snapshotHolds && now - c->walkSince > kWalkSnapshot) endWalk(*c);
    }
}

// A store that gave the client's transaction up at a failed statement (a server does so at any,
// a read's too) has lost it: the later writes and the end say so, and the reads go on outside
// it, as on a store file whose store rolled the transaction back itself.
void noticeLostTransaction(Client& c) {
    if (!c.inTransaction) return;
    for (Connection* conn : c.txConns) {
        const bool spoiled = conn->transactionSpoiled();
        if (conn->inTransaction() && !spoiled) continue;
        c.transactionLost = true;
        forgetCounts(c);
        if (spoiled) conn->undo();
    }
}

// Whether a call needs the client's server before it runs: one on a file there, or a begin over
// such files (an open of a server folder sees to the session itself). A server that went away
// thus stops no call on local files, nor a close.
bool reachesServer(const Client& c, const Cursor* cur, uint16_t op) {
    if (!c.server) return false;
    if (cur) return cur->conn == c.server.get() && op != opClose;
    if (op != opBeginTransaction) return false;
    for (const auto& [folder, a] : c.stores)
        if (a.server) return true;
    return false;
}

// A server session found ended is made again, its walk over; false when it cannot be.
bool reviveServer(Client& c) {
    if (c.server->alive()) return true;
    if (walksOn(c, c.server.get())) endWalk(c);
    return c.server->revive();
}

// Whether the open walk's snapshot can serve one more read of a walk (inv. 9); on: set to
// whether it is open on conn, the read's store. A held one always, unless a store gave it up;
// a walk's own only on its one store, while it is young and no commit of this process came
// after it.
bool walkGoesOn(const Client& c, const Connection* conn, bool& on) {
    for (const Connection* open : c.walkConns) on = on || open == conn;
    // A snapshot the server gave up at a failed read answers nothing more (only a server's is
    // ever given up).
    if (c.server)
        for (const Connection* open : c.walkConns)
            if (open->transactionSpoiled()) return false;
    if (c.snapshotHolds) return true;
    return on && c.walkCommits == processCommits && walkClock() - c.walkSince <= kWalkSnapshot;
}

// conn: the store the call's file is in; server: whether the call needs the server.
void settleReads(Client& c, Connection* conn, const OpTraits& t, bool server) {
    if (c.inTransaction) return;
    const bool walk = t.walk || (c.snapshotHolds && t.readsOnly);
    bool on = false;
    if (c.walkOpen && !(walk && walkGoesOn(c, conn, on))) {
        // Any other operation, or a walk the snapshot cannot serve, ends it.
        endWalk(c);
        on = false;
    }
    // A server whose connection broke between transactions is reached again; its walk is over.
    if (server) {
        if (!reviveServer(c)) throw StoreFailure{kSessionLost};
        on = on && c.walkOpen;
    }
    if (walk && conn && !on) {
        if (!c.walkOpen) {
            c.walkCommits = processCommits;
            static std::once_flag reaper;
            std::call_once(reaper, [] { std::thread(reapIdleWalks).detach(); });
            c.walkOpen = true;
            c.walkSince = walkClock();
        }
        conn->execBeforeNext(conn->beginRead(), kFileInUse);
        c.walkConns.push_back(conn);
        ++c.snapshot;
    }
}

// ---- file functions ----
//
// What the maintenance tools do to whole files, on the tables of a folder's store. Each runs in
// the client's transaction when one runs (and so commits or rolls back with it, the catalogue
// with it), else in one of its own.

struct Entry {
    int64_t id = 0, records = 0;
    std::string spec, dist, owner;
    bool ownerNull = true;
};

bool findEntry(Connection& conn, const std::string& schema, const std::string& name, Entry& e) {
    Stmt& s = conn.prepare("SELECT id, spec, records, dist, owner FROM " + schema + ".vx_catalogue WHERE name=?1");
    Using u{s};
    s.bindText(1, name);
    if (!s.step(CallKind::Read)) return false;
    e.id = s.int64(0);
    s.blobInto(1, e.spec);
    e.records = s.int64(2);
    s.blobInto(3, e.dist);
    e.ownerNull = s.isNull(4);
    s.blobInto(4, e.owner);
    return true;
}

std::string recordTable(const std::string& schema, int64_t id) { return schema + ".r" + std::to_string(id); }

// The counts of a file as the client sees them: its running transaction's, when that wrote the
// file (the catalogue gets them only at the commit, inv. 7).
void seenCounts(Client& c, const std::string& table, Entry& e) {
    auto it = c.counts.find(table);
    if (it == c.counts.end()) return;
    settleAll(table, it->second);
    e.records = it->second.records;
    e.dist = packCounts(it->second.distinct);
}

// Whether an open position of this program, of any client, stands on the file.
bool heldOpen(const std::string& folder, const std::string& name) {
    for (const auto& [handle, cur] : cursors)
        if (cur->folder == folder && cur->name == name) return true;
    return false;
}

int16_t splitFilePath(const char* path, std::string& folder, std::string& name) {
    if (!path) return kBadFileName;
    const size_t n = std::strlen(path);
    if (n == 0 || n > 255) return kBadFileName;
    return splitPath(reinterpret_cast<const uint8_t*>(path), uint8_t(n), folder, name);
}

void dropEntry(Client& c, Connection& conn, const std::string& schema, const Entry& e) {
    Stmt& del = conn.prepare("DELETE FROM " + schema + ".vx_catalogue WHERE id=?1");
    {
        Using u{del};
        del.bind(1, e.id);
        del.step(CallKind::Delete);
    }
    const std::string table = recordTable(schema, e.id);
    // A table dropped behind the engine's back leaves its entry: the entry goes all the same.
    conn.exec("DROP TABLE IF EXISTS " + table, CallKind::Drop, kRecordInUse);
    c.counts.erase(table);
    ++c.countsGeneration;
    c.created.erase(table);
}

// After a change of a store's tables the local connection's statements are prepared anew.
void tablesChanged(Client& c, Connection& conn) {
    if (&conn == c.conn.get()) conn.forgetStatements();
}

int16_t fileExists(Client& c, const char* path) {
    std::string folder, name, schema;
    if (int16_t st = splitFilePath(path, folder, name)) return st;
    if (int16_t st = attachStore(c, folder, false, schema)) return st;
    Entry e;
    return findEntry(*c.stores[folder].conn, schema, name, e) ? kOk : kFileNotFound;
}

int16_t fileDelete(Client& c, const char* path) {
    std::string folder, name, schema;
    if (int16_t st = splitFilePath(path, folder, name)) return st;
    if (heldOpen(folder, name)) return kFileHeld;
    if (int16_t st = attachStore(c, folder, false, schema)) return st;
    Connection& conn = *c.stores[folder].conn;
    const int16_t st = runWrite(c, conn, Writes::Several, [&]() -> int16_t {
        Entry e;
        if (!findEntry(conn, schema, name, e)) return kFileNotFound;
        dropEntry(c, conn, schema, e);
        return kOk;
    });
    tablesChanged(c, conn);
    return st;
}

int16_t fileRename(Client& c, const char* from, const char* to) {
    std::string folder, name, toFolder, toName, schema;
    if (int16_t st = splitFilePath(from, folder, name)) return st;
    if (int16_t st = splitFilePath(to, toFolder, toName)) return st;
    if (toFolder != folder) return kInvalidOperation;  // a file stays in its folder's store
    if (heldOpen(folder, name) || heldOpen(folder, toName)) return kFileHeld;
    if (int16_t st = attachStore(c, folder, false, schema)) return st;
    Connection& conn = *c.stores[folder].conn;
    const int16_t st = runWrite(c, conn, Writes::Several, [&]() -> int16_t {
        Entry e, there;
        if (!findEntry(conn, schema, name, e)) return kFileNotFound;
        if (toName == name) return kOk;
        if (findEntry(conn, schema, toName, there)) return kFileExists;
        Stmt& up = conn.prepare("UPDATE " + schema + ".vx_catalogue SET name=?2 WHERE id=?1");
        Using u{up};
        up.bind(1, e.id).bindText(2, toName);
        up.step(CallKind::Rename);
        return kOk;
    });
    tablesChanged(c, conn);
    return st;
}

// The store a copy reads its file from: the client's own connection where the folder is reached
// already (it then sees the client's uncommitted work), else a read-only connection of its own
// that reads one snapshot and is never attached to the client's.
struct CopySource {
    Connection* conn = nullptr;
    std::string schema;
    std::unique_ptr<Connection> own;
    bool reading = false;  // a read snapshot of the copy's own is open on conn

    ~CopySource() {
        if (reading) conn->undo();
    }
};

int16_t reachSource(Client& c, const std::string& folder, const Connection& target, CopySource& src) {
    auto it = c.stores.find(folder);
    if (it != c.stores.end()) {
        src.conn = it->second.conn;
        src.schema = it->second.schema;
    } else if (isFile(folder + "/" + kServerFileName)) {
        ServerFile f;
        if (int16_t st = readServerFile(folder + "/" + kServerFileName, f)) return st;
        src.own = openServer(f);
        src.conn = src.own.get();
        src.schema = quoteIdentifier(f.schema);
        if (!src.conn->hasCatalogue(src.schema)) return kFileNotFound;
    } else {
        const std::string file = folder + "/" + kStoreFile;
        bool empty = true;
        if (int16_t st = checkStoreFile(file, empty)) return st;
        if (empty) return kFileNotFound;
        std::string name;
        const bool readOnly = storeName(folder, file, name);
        src.own = openSqlite();
        src.conn = src.own.get();
        src.schema = "src";
        Stmt& attach = src.conn->prepare("ATTACH DATABASE ?1 AS src");
        attach.bindText(1, name);
        attach.step(CallKind::Other, kFileInUse);
        attach.reset();
        attachSqlite(*src.conn, src.schema, readOnly);
    }
    if (src.conn != &target && !src.conn->inTransaction()) {
        src.conn->exec(src.conn->beginRead(), CallKind::Snapshot, kFileInUse);
        src.reading = true;
    }
    if (src.own) checkLayout(*src.conn, src.schema);
    return kOk;
}

// One file of the source into the target's store under toName, in the running write: its
// specification, owner and counts, every record with its address; changed: the catalogue's
// last change it is given. kNotBtrieveFile, nothing copied, for a source whose records are not
// its catalogue's count (a damaged one).
int16_t copyEntry(Client& c, Connection& conn, const std::string& schema, CopySource& src, const Entry& e,
                  const std::string& toName, int64_t changed) {
    FileSpec spec;
    if (parseCreateBuffer(reinterpret_cast<const uint8_t*>(e.spec.data()), uint32_t(e.spec.size()), spec))
        return kNotBtrieveFile;
    Stmt& ins = conn.prepare("INSERT INTO " + schema +
                             ".vx_catalogue(name, spec, records, dist, owner, changed) VALUES(?1, ?2, ?3, ?4, ?5, ?6)" +
                             conn.insertTail());
    int64_t id = 0;
    {
        Using u{ins};
        ins.bindText(1, toName).bind(2, e.spec).bind(3, e.records).bind(4, e.dist).bind(6, changed);
        if (e.ownerNull)
            ins.bindNull(5);
        else
            ins.bind(5, e.owner);
        const bool row = ins.step(CallKind::Insert);
        id = conn.insertedId(ins, row);
    }
    const std::string table = "r" + std::to_string(id);
    conn.createRowTable(schema, table, spec);
    if (c.inTransaction) c.created.insert(schema + "." + table);
    int64_t last = 0;
    const std::string fromTable = recordTable(src.schema, e.id);
    const int64_t done = copyRecordRows(*src.conn, fromTable, conn, schema + "." + table, spec, last);
    if (done != e.records) return kNotBtrieveFile;
    conn.createKeyIndexes(schema, table, spec);
    conn.followId(schema, table, std::max(last, src.conn->lastId(src.schema, "r" + std::to_string(e.id))));
    return kOk;
}

int16_t fileCopy(Client& c, const char* from, const char* to) {
    std::string folder, name, toFolder, toName, schema;
    if (int16_t st = splitFilePath(from, folder, name)) return st;
    if (int16_t st = splitFilePath(to, toFolder, toName)) return st;
    if (folder == toFolder && name == toName) return kInvalidOperation;
    if (heldOpen(toFolder, toName)) return kFileHeld;
    if (int16_t st = attachStore(c, toFolder, true, schema)) return st;
    Connection& conn = *c.stores[toFolder].conn;
    CopySource src;
    if (int16_t st = reachSource(c, folder, conn, src)) return st;
    Entry e;
    if (!findEntry(*src.conn, src.schema, name, e)) return kFileNotFound;
    if (!src.own) seenCounts(c, recordTable(src.schema, e.id), e);
    FileSpec spec;
    if (parseCreateBuffer(reinterpret_cast<const uint8_t*>(e.spec.data()), uint32_t(e.spec.size()), spec))
        return kNotBtrieveFile;
    const int16_t st = runWrite(c, conn, Writes::Bulk, [&]() -> int16_t {
        Entry old;
        if (findEntry(conn, schema, toName, old)) dropEntry(c, conn, schema, old);
        return copyEntry(c, conn, schema, src, e, toName, changeStamp());
    });
    tablesChanged(c, conn);
    return st;
}

// A name against a mask of '*' (any run) and '?' (one character), letters in either case.
bool maskMatches(const std::string& mask, const std::string& name) {
    auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; };
    size_t m = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (star != std::string::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

int16_t fileList(Client& c, const char* folderPath, const char* mask, std::vector<vxbtrieve_file_info>& out) {
    char resolved[PATH_MAX];
    if (!folderPath || !::realpath(folderPath, resolved) || !isDirectory(resolved)) return kDirectoryError;
    const std::string folder = resolved, pattern = mask && *mask ? mask : "*";
    std::string schema;
    if (int16_t st = attachStore(c, folder, false, schema)) return st == kFileNotFound ? int16_t(kOk) : st;
    const Attachment& a = c.stores[folder];
    Connection& conn = *a.conn;
    std::vector<std::pair<std::string, Entry>> files;
    std::vector<int64_t> changed;
    {
        Stmt& s = conn.prepare("SELECT id, name, spec, records, " + std::string(a.dated ? "changed" : "0") + " FROM " +
                               schema + ".vx_catalogue");
        Using u{s};
        while (s.step(CallKind::Read)) {
            std::string fileName;
            s.blobInto(1, fileName);
            if (!maskMatches(pattern, fileName)) continue;
            Entry e;
            e.id = s.int64(0);
            s.blobInto(2, e.spec);
            e.records = s.int64(3);
            files.emplace_back(std::move(fileName), std::move(e));
            changed.push_back(s.int64(4));
        }
    }
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return files[x].first < files[y].first; });
    for (size_t i : order) {
        auto& [fileName, e] = files[i];
        FileSpec spec;
        if (parseCreateBuffer(reinterpret_cast<const uint8_t*>(e.spec.data()), uint32_t(e.spec.size()), spec))
            return kNotBtrieveFile;
        const std::string table = recordTable(schema, e.id);
        seenCounts(c, table, e);
        vxbtrieve_file_info info{};
        std::memcpy(info.name, fileName.data(), std::min(fileName.size(), sizeof info.name - 1));
        info.recordLength = spec.recordLength;
        info.records = e.records;
        info.version = kFileVersion;
        info.changedMs = changed[i];
        if (spec.variable) {
            Stmt& sum = conn.prepare("SELECT coalesce(sum(length(rec)), 0) FROM " + table);
            Using u{sum};
            info.bytes = sum.step(CallKind::Read) ? sum.int64(0) : 0;
        } else {
            info.bytes = e.records * spec.recordLength;
        }
        out.push_back(info);
    }
    return kOk;
}

int16_t exclusiveUse(const char* folderPath, bool take) {
    char resolved[PATH_MAX];
    if (!folderPath || !::realpath(folderPath, resolved) || !isDirectory(resolved)) return kDirectoryError;
    const std::string folder = resolved;
    if (!take) {
        releaseExclusive(folder);
        return kOk;
    }
    if (!isFile(folder + "/" + kServerFileName)) return takeExclusive(folder, nullptr);
    ServerFile f;
    if (int16_t st = readServerFile(folder + "/" + kServerFileName, f)) return st;
    return takeExclusive(folder, &f);
}

// What refuses a replacement of the folder's store by the store file of from before anything is
// written: no such folder, a source the examination refuses, a file of the folder open in this
// program, a transaction of a client other than self (none: of any client).
int16_t replacementRefused(const char* folderPath, const char* fromPath, const Client* self, std::string& folder,
                           std::string& from, std::string& message) {
    char resolved[PATH_MAX], source[PATH_MAX];
    if (!folderPath || !::realpath(folderPath, resolved) || !isDirectory(resolved) || !fromPath ||
        !::realpath(fromPath, source) || !isDirectory(source)) {
        message = "Nėra aplanko.";
        return kDirectoryError;
    }
    folder = resolved;
    from = source;
    if (int16_t st = verifyStoreFile(from + "/" + kStoreFile)) {
        message = "Atkuriamų duomenų failas " + from + "/" + kStoreFile + " pažeistas arba svetimas. Niekas nepakeista.";
        return st;
    }
    for (const auto& [handle, cur] : cursors)
        if (cur->folder == folder) {
            message = "Aplanko " + folder + " failas " + cur->name + " dar atidarytas. Niekas nepakeista.";
            return kFileHeld;
        }
    for (auto& [id, client] : clients)
        if (client.get() != self && client->inTransaction) {
            message = "Vyksta kita transakcija. Niekas nepakeista.";
            return kTransactionActive;
        }
    return kOk;
}

// No other client keeps the store attached, or a snapshot of it, while its files are rewritten.
void othersLetGo(const Client* self) {
    for (auto& [id, client] : clients)
        if (client.get() != self) {
            endWalk(*client);
            detachUnused(*client);
        }
}

// The store of a folder replaced by a verified store file (a restore): in one transaction of the
// store, so that the folder always holds the old books or the new ones whole, on either kind of
// store; this program alone holds it meanwhile.
int16_t replaceStore(const char* folderPath, const char* fromPath, std::string& message) {
    std::string folder, from;
    if (int16_t st = replacementRefused(folderPath, fromPath, nullptr, folder, from, message)) return st;
    ServerFile f;
    const bool server = isFile(folder + "/" + kServerFileName);
    if (server)
        if (int16_t st = readServerFile(folder + "/" + kServerFileName, f)) return st;
    if (int16_t st = takeExclusive(folder, server ? &f : nullptr)) {
        message = "Negalima: įmonės duomenis naudoja kita programa.";
        return st;
    }
    killPoint("replace-claimed");
    // The copy rewrites the store on a connection of its own.
    othersLetGo(nullptr);
    const int st = copyStore(from.c_str(), folder.c_str(), nullptr, nullptr, message, true);
    releaseExclusive(folder);
    return int16_t(st);
}

// Every client of this program lets go of a folder's store, so that its store file may be moved
// as a file: refused while a file of it is open here (88) or a transaction holds it (37).
int16_t letGoOfStore(const char* folderPath) {
    char resolved[PATH_MAX];
    if (!folderPath || !::realpath(folderPath, resolved) || !isDirectory(resolved)) return kDirectoryError;
    const std::string folder = resolved;
    for (const auto& [handle, cur] : cursors)
        if (cur->folder == folder) return kFileHeld;
    othersLetGo(nullptr);
    for (auto& [id, client] : clients)
        if (client->stores.count(folder)) return client->inTransaction ? kTransactionActive : kFileHeld;
    return kOk;
}

// The files of a folder's store replaced by those of a verified store file inside the client's
// running transaction, so that they commit or roll back with the rest of its work: on a server,
// with the files of the server's other folders in one commit (a restore whose shared rates go
// with the books). The caller holds the store alone and began the transaction with a file of the
// folder open (the engine reaches a store file's folder only outside a transaction).
int16_t replaceFiles(Client& c, const char* folderPath, const char* fromPath, std::string& message) {
    if (!c.inTransaction) {
        message = "Failai keičiami tik transakcijoje. Niekas nepakeista.";
        return kNoTransaction;
    }
    std::string folder, from;
    if (int16_t st = replacementRefused(folderPath, fromPath, &c, folder, from, message)) return st;
    if (!holdsExclusive(folder)) {
        message = "Negalima: įmonės duomenis naudoja kita programa.";
        return kFileInUse;
    }
    // Their snapshots would hold the tables the replacement drops.
    othersLetGo(&c);
    std::string schema;
    if (int16_t st = attachStore(c, folder, true, schema)) {
        message = "Aplanko " + folder + " saugykla nepasiekiama šioje transakcijoje. Niekas nepakeista.";
        return st;
    }
    Connection& conn = *c.stores[folder].conn;
    CopySource src;
    if (int16_t st = reachSource(c, from, conn, src)) {
        message = "Nepavyko perskaityti aplanko " + from + " duomenų. Niekas nepakeista.";
        return st;
    }
    struct Source {
        std::string name;
        Entry e;
        int64_t changed = 0;
    };
    std::vector<Source> files;
    {
        // A store of layout 1 has no last-change column: its files' dates are unknown (0).
        const bool dated = src.conn->columns(src.schema, "vx_catalogue") == catalogueColumns();
        Stmt& s = src.conn->prepare("SELECT id, name, spec, records, dist, owner, " +
                                    std::string(dated ? "changed" : "0") + " FROM " + src.schema +
                                    ".vx_catalogue ORDER BY id");
        Using u{s};
        while (s.step(CallKind::Read)) {
            Source f;
            f.e.id = s.int64(0);
            s.blobInto(1, f.name);
            s.blobInto(2, f.e.spec);
            f.e.records = s.int64(3);
            s.blobInto(4, f.e.dist);
            f.e.ownerNull = s.isNull(5);
            s.blobInto(5, f.e.owner);
            f.changed = s.int64(6);
            files.push_back(std::move(f));
        }
    }
    const int16_t st = runWrite(c, conn, Writes::Bulk, [&]() -> int16_t {
        std::vector<Entry> old;
        {
            Stmt& s = conn.prepare("SELECT id FROM " + schema + ".vx_catalogue");
            Using u{s};
            while (s.step(CallKind::Read)) {
                Entry e;
                e.id = s.int64(0);
                old.push_back(e);
            }
        }
        for (const Entry& e : old) dropEntry(c, conn, schema, e);
        killPoint("replace-dropped");
        for (const Source& f : files) {
            if (int16_t failed = copyEntry(c, conn, schema, src, f.e, f.name, f.changed)) return failed;
            killPoint("replace-copied");
        }
        return kOk;
    });
    tablesChanged(c, conn);
    if (st) message = "Nepavyko pakeisti aplanko " + folder + " failų. Niekas nepakeista.";
    return st;
}

// A call's work, its failures answered as their statuses.
template <typename Fn>
int16_t statusOf(Fn&& work) {
    try {
        return work();
    } catch (const StoreFailure& f) {
        return f.status;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kIoError;
    }
}

// The entry of a file function: the engine's lock, the client, a walk ended as an open ends it.
template <typename Fn>
int16_t fileCall(const void* clientId, Fn&& fn) {
    std::lock_guard lock(engineLock);
    Client* client = nullptr;
    const int16_t st = statusOf([&]() -> int16_t {
        client = &clientFor(static_cast<const uint8_t*>(clientId));
        resolvePending(*client);
        settleReads(*client, nullptr, kOps[opOpen], false);
        const int16_t done = fn(*client);
        detachUnused(*client);
        return done;
    });
    if (client) noticeLostTransaction(*client);
    return st;
}

// A next or previous of a walk that its read-ahead answers, taken before the general path of
// call: on the client and cursor of the call before, in a transaction or a walk's snapshot that
// goes on, on a local store, where settleReads would do nothing and the answer needs no store.
// False: the general path answers (and finds the same, or reads). The damage hooks, which take
// a lock, are left to the general path.
bool servedAhead(const Call& c, int16_t& st) {
    const bool keyOnly = c.op >= opKeyOnly;
    const uint16_t base = keyOnly ? uint16_t(c.op - opKeyOnly) : c.op;
    if (base != opGetNext && base != opGetPrevious) return false;
    Cursor* cur = cursorOf(c.pb);
    if (!cur || cur->path != c.keyNum || !cur->onEntry || damageArmed) return false;
    Client& cl = *cur->client;
    if (reachesServer(cl, cur, c.op)) return false;
    bool on = false;
    if (!cl.inTransaction && !(cl.walkOpen && walkGoesOn(cl, cur->conn, on) && on)) return false;
    if (checkKey(*cur, c)) return false;
    Found* f = serveAhead(*cur, c.keyNum, base == opGetNext, keyOnly);
    if (!f) return false;
    // It may look up the address of another position of the client, which the store can fail.
    st = statusOf([&] { return giveAdjacent(c, *cur, keyOnly, *f); });
    noticeLostTransaction(cl);
    return true;
}

// Any call, under the engine's lock.
[[gnu::noinline]] int16_t callLocked(uint16_t op, void* pb, void* data, uint32_t* dataLen, void* key, uint8_t keyLen,
                                     int8_t keyNum, const void* clientId) {
    Client* client = nullptr;
    const int16_t st = statusOf([&]() -> int16_t {
        Call c{op, static_cast<uint8_t*>(pb), static_cast<uint8_t*>(data), dataLen, static_cast<uint8_t*>(key),
               keyLen, keyNum, &clientFor(static_cast<const uint8_t*>(clientId))};
        // Found once: nothing before the operation closes a file.
        Cursor* cur = cursorOf(c.pb);
        client = cur ? cur->client : c.client;
        resolvePending(*c.client);
        resolvePending(*client);
        const OpTraits& t = opTraits(op);
        if (!readsNothing(*client, op, t))
            settleReads(*client, cur ? cur->conn : nullptr, t, reachesServer(*client, cur, op));
        return dispatch(c, cur);
    });
    if (client) noticeLostTransaction(*client);
    return st;
}

[[gnu::flatten]] int16_t call(uint16_t op, void* pb, void* data, uint32_t* dataLen, void* key, uint8_t keyLen,
                              int8_t keyNum, const void* clientId) {
    std::lock_guard lock(engineLock);
    if (Client* same = sameClient(static_cast<const uint8_t*>(clientId))) {
        const Call c{op, static_cast<uint8_t*>(pb), static_cast<uint8_t*>(data), dataLen, static_cast<uint8_t*>(key),
                     keyLen, keyNum, same};
        if (int16_t st; servedAhead(c, st)) return st;
    }
    return callLocked(op, pb, data, dataLen, key, keyLen, keyNum, clientId);
}

}  // namespace
}  // namespace vx::btr

extern "C" {

int16_t BTRCALL(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength, void* keyBuffer,
                uint8_t keyLength, int8_t keyNumber) {
    return vx::btr::call(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength, keyNumber, nullptr);
}

int16_t BTRCALLID(uint16_t operation, void* positionBlock, void* dataBuffer, uint32_t* dataLength, void* keyBuffer,
                  uint8_t keyLength, int8_t keyNumber, void* clientId) {
    return vx::btr::call(operation, positionBlock, dataBuffer, dataLength, keyBuffer, keyLength, keyNumber, clientId);
}

int vxbtrieve_fault(const char* spec) { return vx::btr::setFault(spec); }

int16_t vxbtrieve_file_exists(const char* path, void* clientId) {
    return vx::btr::fileCall(clientId, [&](vx::btr::Client& c) { return vx::btr::fileExists(c, path); });
}

int16_t vxbtrieve_file_delete(const char* path, void* clientId) {
    return vx::btr::fileCall(clientId, [&](vx::btr::Client& c) { return vx::btr::fileDelete(c, path); });
}

int16_t vxbtrieve_file_rename(const char* from, const char* to, void* clientId) {
    return vx::btr::fileCall(clientId, [&](vx::btr::Client& c) { return vx::btr::fileRename(c, from, to); });
}

int16_t vxbtrieve_file_copy(const char* from, const char* to, void* clientId) {
    return vx::btr::fileCall(clientId, [&](vx::btr::Client& c) { return vx::btr::fileCopy(c, from, to); });
}

int16_t vxbtrieve_exclusive(const char* folder, int take) {
    std::lock_guard lock(vx::btr::engineLock);
    return vx::btr::statusOf([&] { return vx::btr::exclusiveUse(folder, take != 0); });
}

int16_t vxbtrieve_replace_store(const char* folder, const char* fromFolder, char* message, size_t messageSize) {
    std::lock_guard lock(vx::btr::engineLock);
    std::string text;
    const int16_t st = vx::btr::statusOf([&] { return vx::btr::replaceStore(folder, fromFolder, text); });
    vx::btr::giveLine(text, message, messageSize);
    return st;
}

int16_t vxbtrieve_let_go_store(const char* folder) {
    std::lock_guard lock(vx::btr::engineLock);
    return vx::btr::statusOf([&] { return vx::btr::letGoOfStore(folder); });
}

int16_t vxbtrieve_replace_files(const char* folder, const char* fromFolder, char* message, size_t messageSize,
                                void* clientId) {
    std::string text;
    const int16_t st = vx::btr::fileCall(
        clientId, [&](vx::btr::Client& c) { return vx::btr::replaceFiles(c, folder, fromFolder, text); });
    if (st && text.empty()) text = "Nepavyko pakeisti aplanko failų. Niekas nepakeista.";
    vx::btr::giveLine(text, message, messageSize);
    return st;
}

int16_t vxbtrieve_file_list(const char* folder, const char* mask, vxbtrieve_file_info* out, uint32_t capacity,
                            uint32_t* count, void* clientId) {
    std::vector<vxbtrieve_file_info> files;
    const int16_t st =
        vx::btr::fileCall(clientId, [&](vx::btr::Client& c) { return vx::btr::fileList(c, folder, mask, files); });
    if (count) *count = st ? 0 : uint32_t(files.size());
    if (st) return st;
    for (size_t i = 0; i < files.size() && i < capacity && out; ++i) out[i] = files[i];
    if (files.size() > capacity) return vxbtr::kDataBufferLength;
    return vxbtr::kOk;
}
void vxbtrieve_write_mark(void) { vx::btr::markWrites(); }
long vxbtrieve_write_count(const char* file, const char* kind) { return vx::btr::writesSinceMark(file, kind); }
long vxbtrieve_server_exchanges(void) { return vx::btr::serverExchanges(); }

size_t vxbtrieve_server_fault(char* text, size_t size) {
    const char* cause = vx::btr::serverFaultText(vx::btr::lastServerFault());
    const size_t length = std::strlen(cause);
    if (text && size > 0) {
        // Cut at a character's start, so that a short buffer never ends in half a letter.
        size_t n = std::min(length, size - 1);
        while (n > 0 && n < length && (uint8_t(cause[n]) & 0xC0) == 0x80) --n;
        std::memcpy(text, cause, n);
        text[n] = '\0';
    }
    return length;
}
}
