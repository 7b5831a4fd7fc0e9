// The SQLite store: one database file per folder, attached to the client's connection of
// private memory under its own schema name.
#include "platform/btrieve/BtrInternal.h"
#include "platform/btrieve/SqliteStore.h"

#include <fcntl.h>
#include <unistd.h>

namespace vx::btr {
namespace {

// Page cache per attached store: a walk along a key reads its records in no order of theirs, and
// a file of some 100 000 records with its key indexes and kept key values passes 16 MB. A run
// over a long stock card or 20 000 debt cards touches some 60-100 MB; with a smaller cache it
// reads its pages back and spills its writes to the log. Pages are allocated only as used, so a
// small company's store stays small.
constexpr int kStoreCacheKiB = 128 * 1024;
// The cache of a store while a one-pass run is open: pages read or rewritten once need no room,
// a few thousand serve what the run goes back to (the inner pages of the trees, the index pages
// its writes keep coming back to). Posting a year of 100 000 transactions or writing its SAF-T
// file takes under 1 % more work with it than with the whole cache, in well under half the
// memory (the pages the pass reads again come from the system's file cache).
constexpr int kPassCacheKiB = 8 * 1024;

// Maps an SQLite result code to the status of an operation; busyStatus is 84 for record
// writes and 85 for transactions and opens.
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

class SqliteStmt final : public Stmt {
public:
    SqliteStmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~SqliteStmt() override { sqlite3_finalize(s_); }
    Stmt& reset() override {
        // A statement is reset when its reader is done and again when it is taken up: the
        // second finds nothing to undo.
        if (!used_) return *this;
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        used_ = false;
        return *this;
    }
    Stmt& resetForRebinding() override {
        if (!used_) return *this;
        sqlite3_reset(s_);
        used_ = false;
        return *this;
    }
    Stmt& bind(int i, int64_t v) override {
        used_ = true;
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& blob) override {
        used_ = true;
        sqlite3_bind_blob(s_, i, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindStatic(int i, const std::string& blob) override {
        used_ = true;
        sqlite3_bind_blob(s_, i, blob.data(), int(blob.size()), SQLITE_STATIC);
        return *this;
    }
    Stmt& bindText(int i, const std::string& text) override {
        used_ = true;
        sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindNull(int i) override {
        used_ = true;
        sqlite3_bind_null(s_, i);
        return *this;
    }
    bool step(CallKind kind, int16_t busy) override {
        used_ = true;
        if (int16_t injected = faultFor(kind, busy)) {
            sqlite3_reset(s_);
            throw StoreFailure{injected};
        }
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        rc = sqlite3_reset(s_);
        throw StoreFailure{mapSqliteError(rc, busy)};
    }
    int64_t int64(int col) const override { return sqlite3_column_int64(s_, col); }
    void blobInto(int col, std::string& out) const override {
        // One look-up of the column for both its bytes and their length; the connection is never
        // shared between threads, so its unprotected value may be read.
        sqlite3_value* v = sqlite3_column_value(s_, col);
        const void* p = sqlite3_value_blob(v);
        if (!p) {
            out.clear();
            return;
        }
        // Images of one key have one length: a walk's rows keep the size they had.
        assignBytes(out, p, size_t(sqlite3_value_bytes(v)));
    }
    bool isNull(int col) const override { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    int changes() const override { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    bool used_ = false;  // stepped or bound since it was last reset
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection() {
        configureSqlite();
        // The main database is private memory: every store is attached under its own name.
        // URI names let a store of a read-only folder be attached read-only.
        int rc = sqlite3_open_v2(":memory:", &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                 nullptr);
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
    ~SqliteConnection() override {
        forgetStatements();
        sqlite3_close_v2(db_);
    }

    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    bool keepsTransactionOnFailure() const override { return true; }
    const char* insertTail() const override { return ""; }
    bool rowsAsStepped() const override { return true; }
    int64_t insertedId(Stmt&, bool) override { return sqlite3_last_insert_rowid(db_); }
    const char* lockRow() const override { return ""; }
    // A writer takes the store's write lock at once: it never waits for it mid-transaction.
    const char* beginWrite() const override { return "BEGIN IMMEDIATE"; }
    const char* beginRead() const override { return "BEGIN"; }
    void lockStores(std::vector<std::string>, int16_t) override {}

    void createCatalogue(const std::string& schema) override {
        if (hasCatalogue(schema)) return;
        exec("CREATE TABLE IF NOT EXISTS " + schema +
             ".vx_catalogue(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE NOT NULL,"
             " spec BLOB NOT NULL, records INTEGER NOT NULL, dist BLOB NOT NULL, owner BLOB,"
             " changed INTEGER NOT NULL DEFAULT 0)");
        exec("PRAGMA " + schema + ".user_version=" + std::to_string(kLayoutVersion));
    }
    void addChangedColumn(const std::string& schema) override {
        exec("ALTER TABLE " + schema + ".vx_catalogue ADD COLUMN changed INTEGER NOT NULL DEFAULT 0");
        exec("PRAGMA " + schema + ".user_version=" + std::to_string(kLayoutVersion));
    }
    int layoutVersion(const std::string& schema) override {
        Stmt& s = prepare("PRAGMA " + schema + ".user_version");
        const int v = s.step(CallKind::Read) ? int(s.int64(0)) : 0;
        s.reset();
        return v;
    }
    bool unnamedRecordTable(const std::string& schema) override {
        Stmt& s = prepare("SELECT 1 FROM " + schema + ".sqlite_master WHERE type='table' AND name GLOB 'r[0-9]*'"
                          " AND substr(name, 2) NOT IN (SELECT CAST(id AS TEXT) FROM " + schema + ".vx_catalogue)");
        const bool found = s.step(CallKind::Read);
        s.reset();
        return found;
    }
    std::vector<std::string> columns(const std::string& schema, const std::string& table) override {
        Stmt& s = prepare("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid");
        s.bindText(1, table).bindText(2, schema);
        std::vector<std::string> names;
        while (s.step(CallKind::Read)) names.push_back(s.blob(0));
        s.reset();
        return names;
    }
    bool hasCatalogue(const std::string& schema) override {
        Stmt& has = prepare("SELECT 1 FROM " + schema + ".sqlite_master WHERE name='vx_catalogue'");
        const bool ok = has.step();
        has.reset();
        return ok;
    }
    void createRowTable(const std::string& schema, const std::string& table, const FileSpec& spec) override {
        std::string ddl = "CREATE TABLE " + schema + "." + table +
                          "(id INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL, rec BLOB NOT NULL";
        for (const std::string& c : recordTableColumns(spec, true))
            if (c != "id" && c != "ver" && c != "rec") ddl.append(", ").append(c).append(" BLOB");
        exec(ddl + ")", CallKind::Create);
    }
    void createKeyIndexes(const std::string& schema, const std::string& table, const FileSpec& spec) override {
        for (size_t k = 0; k < spec.keys.size(); ++k) {
            // A unique index holds the row id too, so it also orders (image, id).
            const bool unique = !spec.keys[k].dup;
            const bool value = keepsKeyValue(spec, spec.keys[k]);
            const std::string col = keyImageColumn(k);
            const std::string index = schema + "." + table + "_" + col;
            const std::string covered = col + ", id, " + keyValueColumn(k) + ")";
            if (unique) {
                exec("CREATE UNIQUE INDEX " + index + " ON " + table + "(" + col + ")");
                // A unique index here carries no other column: the value's reads get an index of their own.
                if (value) exec("CREATE INDEX " + index + "_v ON " + table + "(" + covered);
            } else {
                exec("CREATE INDEX " + index + " ON " + table + "(" + (value ? covered : col + ", id)"));
            }
        }
    }

    // AUTOINCREMENT keeps the highest address of each table in sqlite_sequence; an insert with
    // an explicit address above it moves it on by itself.
    int64_t lastId(const std::string& schema, const std::string& table) override {
        Stmt& s = prepare("SELECT seq FROM " + schema + ".sqlite_sequence WHERE name=?1");
        s.bindText(1, table);
        const int64_t last = s.step(CallKind::Read) ? s.int64(0) : 0;
        s.reset();
        return last;
    }
    void followId(const std::string& schema, const std::string& table, int64_t last) override {
        if (last <= lastId(schema, table)) return;
        Stmt& up = prepare("UPDATE " + schema + ".sqlite_sequence SET seq=?2 WHERE name=?1");
        up.bindText(1, table).bind(2, last);
        up.step();
        const bool had = up.changes() > 0;
        up.reset();
        if (had) return;
        Stmt& ins = prepare("INSERT INTO " + schema + ".sqlite_sequence(name, seq) VALUES(?1, ?2)");
        ins.bindText(1, table).bind(2, last);
        ins.step();
        ins.reset();
    }

    sqlite3* db() const { return db_; }

protected:
    std::unique_ptr<Stmt> makeStmt(const std::string& sql) override {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            throw StoreFailure{mapSqliteError(rc, kFileInUse)};
        }
        return std::make_unique<SqliteStmt>(db_, s);
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> openSqlite() { return std::make_unique<SqliteConnection>(); }

void attachSqlite(Connection& conn, const std::string& schema, bool readOnly) {
    if (!readOnly) {
        Stmt& wal = conn.prepare("PRAGMA " + schema + ".journal_mode=WAL");
        while (wal.step(CallKind::Other, kFileInUse)) {
        }
        wal.reset();
    }
    conn.exec("PRAGMA " + schema + ".synchronous=FULL");
    // A run over a year's ledger dirties more than the cache in one transaction; SQLite then
    // writes dirty pages to the log mid-transaction. The cache is bounded (kStoreCacheKiB), so
    // the memory of a run stops growing with the books there.
    conn.exec("PRAGMA " + schema + ".cache_size=" + std::to_string(-kStoreCacheKiB));
}

void sizeSqliteCache(Connection& conn, const std::string& schema, bool aOnePass) {
    conn.exec("PRAGMA " + schema + ".cache_size=" + std::to_string(-(aOnePass ? kPassCacheKiB : kStoreCacheKiB)));
}

// A report's walk reads more of a large store than its cache holds, every page anew in each
// run; through the map a page the cache lacks costs no read call and no copy. The map goes
// with the snapshot, so what stays with the program is the cache.
void mapSqliteReads(Connection& conn, const std::string& schema, bool aOn) {
    constexpr int64_t kMappedBytes = int64_t(1) << 30;
    conn.exec("PRAGMA " + schema + ".mmap_size=" + std::to_string(aOn ? kMappedBytes : 0));
}

void detachSqlite(Connection& conn, const std::string& schema) {
    conn.forgetStatements();
    conn.exec("DETACH DATABASE " + schema);
}

void makeStoreFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd >= 0) ::close(fd);
}

std::string readOnlyUri(const std::string& file) {
    std::string uri = "file:";
    for (char ch : file) {
        if (ch == '%' || ch == '?' || ch == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[uint8_t(ch) >> 4];
            uri += hex[uint8_t(ch) & 15];
        } else {
            uri += ch;
        }
    }
    return uri + "?mode=ro";
}

}  // namespace vx::btr
