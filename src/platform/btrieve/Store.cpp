// The store under the engine: SQLite connections, cached statements, the mapping of
// SQLite's failures to statuses, and the test shim that injects those failures.
#include "BtrInternal.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vx::btr {
namespace {

struct Fault {
    CallKind kind = CallKind::Other;  // Other: no fault armed
    int nth = 0;
    int code = SQLITE_OK;
    bool always = false;
    int seen = 0;
};

// Lives as long as the process: the engine's snapshot reaper may step at exit.
std::mutex& faultMutex = *new std::mutex;
Fault& fault = *new Fault;

}  // namespace

int busyTimeoutMs() {
    static const int ms = [] {
        const char* v = std::getenv("VEXADOR_BTRIEVE_BUSY_MS");
        int n = v ? std::atoi(v) : 0;
        return n > 0 ? n : 5000;
    }();
    return ms;
}

namespace {

// Reads the environment's fault once, when the library is loaded.
const int faultFromEnvironment = [] {
    const char* v = std::getenv("VEXADOR_BTRIEVE_FAULT");
    return v ? setFault(v) : 0;
}();

}  // namespace

int16_t mapSqliteError(int rc, int16_t busyStatus) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return busyStatus;
    case SQLITE_FULL: return kDiskFull;
    case SQLITE_READONLY: return kAccessDenied;
    case SQLITE_NOMEM: return kNoMemory;
    case SQLITE_CONSTRAINT: return kDuplicateKey;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return kNotBtrieveFile;
    default: return kIoError;
    }
}

int setFault(const char* spec) {
    std::lock_guard lock(faultMutex);
    fault = Fault{};
    if (!spec || !*spec) return 0;
    std::string s(spec);
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t colon = s.find(':', start);
        parts.push_back(s.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 3 || parts.size() > 4) return -1;
    static const std::map<std::string, CallKind> kinds{{"read", CallKind::Read},
                                                       {"insert", CallKind::Insert},
                                                       {"update", CallKind::Update},
                                                       {"delete", CallKind::Delete},
                                                       {"commit", CallKind::Commit}};
    static const std::map<std::string, int> codes{
        {"ioerr", SQLITE_IOERR}, {"full", SQLITE_FULL}, {"busy", SQLITE_BUSY}, {"cantopen", SQLITE_CANTOPEN}};
    auto k = kinds.find(parts[0]);
    auto c = codes.find(parts[2]);
    int nth = std::atoi(parts[1].c_str());
    if (k == kinds.end() || c == codes.end() || nth < 1) return -1;
    if (parts.size() == 4 && parts[3] != "always") return -1;
    fault = Fault{k->second, nth, c->second, parts.size() == 4, 0};
    return 0;
}

int faultFor(CallKind kind) {
    (void)faultFromEnvironment;
    std::lock_guard lock(faultMutex);
    if (fault.kind == CallKind::Other || fault.kind != kind) return SQLITE_OK;
    ++fault.seen;
    if (fault.seen == fault.nth || (fault.always && fault.seen > fault.nth)) return fault.code;
    return SQLITE_OK;
}

namespace {

struct WriteTally {
    long inserts = 0, updates = 0, deletes = 0;
};
std::map<std::string, WriteTally>& tallies = *new std::map<std::string, WriteTally>;

std::string lowerName(const char* name) {
    std::string s(name ? name : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

void countWrite(const std::string& fileName, CallKind kind) {
    std::lock_guard lock(faultMutex);
    WriteTally& t = tallies[fileName];
    if (kind == CallKind::Insert) ++t.inserts;
    else if (kind == CallKind::Update) ++t.updates;
    else if (kind == CallKind::Delete) ++t.deletes;
}

void markWrites() {
    std::lock_guard lock(faultMutex);
    tallies.clear();
}

long writesSinceMark(const char* fileName, const char* kind) {
    std::lock_guard lock(faultMutex);
    const auto it = tallies.find(lowerName(fileName));
    const WriteTally t = it == tallies.end() ? WriteTally{} : it->second;
    const std::string k(kind ? kind : "");
    if (k.empty()) return t.inserts + t.updates + t.deletes;
    if (k == "insert") return t.inserts;
    if (k == "update") return t.updates;
    if (k == "delete") return t.deletes;
    return -1;
}

// ---- Stmt ----

Stmt& Stmt::bind(int i, const std::string& blob) {
    sqlite3_bind_blob(s_, i, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bindText(int i, const std::string& text) {
    sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Stmt::step(CallKind kind, int16_t busy) {
    if (int injected = faultFor(kind)) {
        sqlite3_reset(s_);
        throw StoreFailure{mapSqliteError(injected, busy)};
    }
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    rc = sqlite3_reset(s_);
    throw StoreFailure{mapSqliteError(rc, busy)};
}

std::string Stmt::blob(int col) const {
    const void* p = sqlite3_column_blob(s_, col);
    int n = sqlite3_column_bytes(s_, col);
    return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
}

void Stmt::blobInto(int col, std::string& out) const {
    const void* p = sqlite3_column_blob(s_, col);
    const int n = sqlite3_column_bytes(s_, col);
    if (p)
        out.assign(static_cast<const char*>(p), size_t(n));
    else
        out.clear();
}

// ---- Connection ----

Connection::Connection() {
    // SQLite's count of its memory takes a global lock on every allocation, and nothing here
    // reads it. It can only be turned off before SQLite starts in this process.
    static const int unmetered = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)unmetered;
    // The main database is private memory: every store is attached under its own name.
    // URI names let a store of a read-only folder be attached read-only.
    int rc = sqlite3_open_v2(":memory:", &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreFailure{mapSqliteError(rc, kFileInUse)};
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs());
    sqlite3_extended_result_codes(db_, 1);
    // In place of the checkpoint that SQLite runs inside a commit.
    sqlite3_wal_hook(db_, &checkpointLater, nullptr);
    // Savepoints of each operation journal in memory, not in temporary files.
    sqlite3_exec(db_, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

Connection::~Connection() {
    cache_.clear();
    sqlite3_close_v2(db_);
}

Stmt& Connection::prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second->reset();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        throw StoreFailure{mapSqliteError(rc, kFileInUse)};
    }
    auto& slot = cache_[sql];
    slot = std::make_unique<Stmt>(db_, s);
    return *slot;
}

void Connection::exec(const std::string& sql, CallKind kind, int16_t busy) {
    Stmt& s = prepare(sql);
    s.step(kind, busy);
    s.reset();
}

void Connection::forgetStatements() {
    cache_.clear();
    ++generation_;
}

}  // namespace vx::btr
