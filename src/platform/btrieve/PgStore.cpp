// The PostgreSQL store: each folder's files are tables of one schema of a server database,
// reached through libpq. Statements are prepared once per connection with bound parameters
// in binary form; results come back binary too, so record and key bytes pass unchanged.
// A round trip to the server costs more than most statements: a transaction's begin and a
// statement's preparation go in one exchange with the statement that follows them; the writes
// whose outcome the engine knows (an update in a transaction that holds off every other writer)
// and questions whose answers can wait are sent at once, to be run while the engine goes on,
// their answers read with the next exchange's; a read snapshot's end is sent without waiting
// for its answer.
#include "platform/btrieve/BtrInternal.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vx::btr {
namespace {

std::atomic<long> gExchanges{0};

// Type numbers of the server's catalogue: the parameters' types, given when a statement is
// prepared so that the binary values need no guessing.
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;

// The longest statement a caller may wait for, beyond lock waits: a statement held up longer
// is answered busy rather than hanging the program.
constexpr int kStatementTimeoutMs = 60000;

// The first half of the server's two-number locks that hold a schema's writers in turn.
constexpr int kLockSpace = 0x5658;

bool startsWith(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

int16_t mapPgError(const PGresult* r, PGconn* c, int16_t busy) {
    if (PQstatus(c) == CONNECTION_BAD) return kSessionLost;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return kIoError;
    const std::string s(state);
    if (s == "23505") return kDuplicateKey;
    // A lock not granted within lock_timeout, a deadlock broken by the server, a statement
    // stopped by statement_timeout: the store stayed busy.
    if (s == "55P03" || s == "40P01" || s == "40001" || s == "57014") return busy;
    if (s == "25P02") return kTransactionError;  // a statement in a transaction given up before
    if (s == "53100") return kDiskFull;
    if (s == "53200") return kNoMemory;
    if (s == "42501" || s == "25006") return kAccessDenied;
    if (s == "42P01" || s == "3F000") return kNotBtrieveFile;
    if (startsWith(state, "08") || startsWith(state, "57P")) return kSessionLost;
    return kIoError;
}

// ?N as the server writes it ($N), outside quoted names and literals; n gets the highest N.
std::string serverText(const std::string& sql, int& n) {
    std::string out;
    out.reserve(sql.size());
    n = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char ch = sql[i];
        if (quote) {
            if (ch == quote) quote = 0;  // a doubled quote closes and opens again
            out += ch;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
            out += ch;
        } else if (ch == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            int v = 0;
            out += '$';
            while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
                v = v * 10 + (sql[i + 1] - '0');
                out += sql[++i];
            }
            n = std::max(n, v);
        } else {
            out += ch;
        }
    }
    return out;
}

class PgConnection;

class PgStmt final : public Stmt {
public:
    PgStmt(PgConnection& conn, const std::string& sql);
    ~PgStmt() override;
    Stmt& reset() override {
        clearResult();
        std::fill(null_.begin(), null_.end(), true);
        return *this;
    }
    Stmt& bind(int i, int64_t v) override {
        std::string& b = slot(i, kInt8Oid);
        b.resize(8);
        for (int k = 0; k < 8; ++k) b[size_t(k)] = char(uint64_t(v) >> (56 - 8 * k));
        return *this;
    }
    Stmt& bind(int i, const std::string& blob) override {
        slot(i, kByteaOid) = blob;
        return *this;
    }
    Stmt& bindStatic(int i, const std::string& blob) override { return bind(i, blob); }
    Stmt& bindText(int i, const std::string& text) override {
        slot(i, kTextOid) = text;
        return *this;
    }
    // Every null the engine binds is a key image's or an owner's: bytes.
    Stmt& bindNull(int i) override {
        slot(i, kByteaOid);
        null_[size_t(i - 1)] = true;
        return *this;
    }
    bool step(CallKind kind, int16_t busy) override;
    void stepWithNext(CallKind kind, int16_t busy) override;
    int64_t int64(int col) const override {
        const auto* p = reinterpret_cast<const uint8_t*>(PQgetvalue(res_, row_, col));
        const int n = PQgetlength(res_, row_, col);
        uint64_t v = 0;
        for (int k = 0; k < n; ++k) v = v << 8 | p[k];
        // Binary integers are big-endian two's complement of 2, 4 or 8 bytes.
        if (n > 0 && n < 8 && (p[0] & 0x80)) v |= ~uint64_t(0) << (8 * n);
        return int64_t(v);
    }
    void blobInto(int col, std::string& out) const override {
        if (PQgetisnull(res_, row_, col))
            out.clear();
        else
            out.assign(PQgetvalue(res_, row_, col), size_t(PQgetlength(res_, row_, col)));
    }
    bool isNull(int col) const override { return PQgetisnull(res_, row_, col); }
    int changes() const override { return changes_; }

private:
    friend class PgConnection;
    std::string& slot(int i, Oid type) {
        if (i < 1 || i > nParams_) throw StoreFailure{kIoError};
        const size_t k = size_t(i - 1);
        null_[k] = false;
        if (!types_[k]) types_[k] = type;
        return values_[k];
    }
    void clearResult() {
        if (res_) PQclear(res_);
        res_ = nullptr;
        row_ = -1;
    }

    PgConnection& conn_;
    std::string sql_;
    std::string name_;
    int nParams_ = 0;
    bool prepared_ = false;
    std::vector<std::string> values_;
    std::vector<bool> null_;
    std::vector<Oid> types_;
    std::vector<const char*> ptrs_;
    std::vector<int> lengths_, formats_;  // every parameter is sent binary
    PGresult* res_ = nullptr;
    int row_ = -1;
    int changes_ = 0;
};

// What a failed connection says of its cause. The server's own words are only looked at,
// never passed on: a message of the server or the library may name the user or the host.
ServerFault connectFault(PGconn* pg) {
    if (!pg) return ServerFault::Unreachable;
    if (PQstatus(pg) == CONNECTION_OK) return ServerFault::LoginRefused;  // its settings were refused
    if (PQconnectionNeedsPassword(pg)) return ServerFault::PasswordMissing;
    // Only a server that answered reports a severity of its own; a password it took and a
    // database it then lacks is a refused login, not a refused password.
    const char* text = PQerrorMessage(pg);
    const bool answered = text && (std::strstr(text, "FATAL:") || std::strstr(text, "ERROR:"));
    if (PQconnectionUsedPassword(pg) && (!answered || std::strstr(text, "password")))
        return ServerFault::PasswordRefused;
    return answered ? ServerFault::LoginRefused : ServerFault::Unreachable;
}

class PgConnection final : public Connection {
public:
    explicit PgConnection(const ServerFile& f) {
        std::vector<const char*> keys, values;
        auto add = [&](const char* k, const char* v) {
            if (!*v) return;
            keys.push_back(k);
            values.push_back(v);
        };
        add("host", f.host.c_str());
        add("port", f.port.c_str());
        add("dbname", f.database.c_str());
        add("user", f.user.c_str());
        add("connect_timeout", "10");
        add("application_name", "vexador");
        // A session whose network went quiet is given up within about a minute rather than
        // holding a call (and the engine's lock) until the system's own time-out.
        add("keepalives", "1");
        add("keepalives_idle", "30");
        add("keepalives_interval", "10");
        add("keepalives_count", "3");
        add("tcp_user_timeout", "60000");
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // The password, when the server asks one, comes from the user's own password file.
        pg_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (!pg_ || PQstatus(pg_) != CONNECTION_OK || !settle()) {
            noteServerFault(connectFault(pg_));
            PQfinish(pg_);
            pg_ = nullptr;
            throw StoreFailure{kServerError};
        }
    }
    ~PgConnection() override {
        closing_ = true;
        flush_.reset();
        forgetStatements();
        PQfinish(pg_);
    }

    PGconn* pg() const { return pg_; }
    bool closing() const { return closing_; }
    std::string nextName() { return "vx" + std::to_string(++statements_); }

    bool inTransaction() const override {
        if (beginQueued_) return true;
        readUnanswered();
        const PGTransactionStatusType t = PQtransactionStatus(pg_);
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
    }
    // A failed statement spoils the server's whole transaction: a write that may break a
    // unique key runs under a savepoint inside one.
    bool keepsTransactionOnFailure() const override { return false; }
    bool transactionSpoiled() const override {
        if (beginQueued_) return false;
        readUnanswered();
        return PQtransactionStatus(pg_) == PQTRANS_INERROR;
    }
    // A begin takes no snapshot on the server, a savepoint's release is seen by no other
    // session: sent with the next statement, they cost no exchange of their own. Their
    // failures (a lost session) are the next statement's.
    void execBeforeNext(const std::string& sql, int16_t) override {
        if (!beginQueued_ && (sql == beginRead() || sql == beginWrite())) beginAt_ = queued_.size();
        beginQueued_ = beginQueued_ || sql == beginRead() || sql == beginWrite();
        queued_.push_back(Queued{sql, false, {}, {}, nullptr, nullptr});
    }
    // A prepared statement with its values, as PgStmt::stepWithNext leaves it.
    // A run of writes sent ahead goes once this many wait: their answers then never fill the
    // socket while the server waits for them to be read.
    // answer, where given, receives whether the statement answered a row once its exchange is read;
    // count, the number its row answered.
    // Sent at once with what waits before it, without a sync: the server runs it while the engine
    // goes on, and its answer is read with the next exchange's.
    void queuePrepared(const std::string& name, const std::vector<std::string>& values, const std::vector<bool>& null,
                       int16_t busy, char* answer = nullptr, int64_t* count = nullptr) {
        queued_.push_back(Queued{name, true, values, null, answer, count});
        sendAhead(busy);
        if (inFlight_.size() < kQueuedAtMost) return;
        readAnswers(busy);
    }
    void readAnswers(int16_t busy) override {
        if (inFlight_.empty()) return;
        if (!flush_) flush_ = std::make_unique<PgStmt>(*this, "SELECT 1");
        PQclear(exchange(*flush_, busy));
    }
    void forgetAnswers() override {
        std::erase_if(queued_, [](const Queued& q) { return q.answer != nullptr || q.count != nullptr; });
        for (Slot& a : inFlight_) a = Slot{};
    }
    void countInto(Stmt& st, int64_t* count, CallKind kind, int16_t busy) override;
    bool answersOnTheirWay() const { return !inFlight_.empty(); }
    bool sendsWritesAhead() const override { return true; }
    // Each but the last goes ahead of it with its answer kept: one exchange for them all, or one
    // for each kQueuedAtMost of them.
    std::vector<char> answersEach(Stmt& st, const std::vector<BytesAndNumber>& values, CallKind kind,
                                  int16_t busy) override;
    // The end of a read snapshot: nothing that was read can fail at it, and a failed commit
    // ends the transaction all the same, so only the session's loss could be learnt from its
    // answer, which the next statement learns as well. Sent at once, so that the tables'
    // locks it held go at once.
    void endSnapshot() override {
        if (beginQueued_ && queued_.size() == 1) {
            queued_.clear();  // nothing was read in it: the server never began it
            beginQueued_ = false;
            return;
        }
        if (!queued_.empty() || !inFlight_.empty() ||
            (PQpipelineStatus(pg_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(pg_))) {
            Connection::endSnapshot();
            return;
        }
        if (PQsendQueryParams(pg_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) && PQpipelineSync(pg_))
            ++unanswered_;
        else
            leavePipeline();  // the session is lost: its snapshot went with it
    }
    // An insert that meets a unique key inserts nothing and answers no row, which leaves the
    // transaction as it was: no savepoint is needed around it.
    const char* insertTail() const override { return " ON CONFLICT DO NOTHING RETURNING id"; }
    int64_t insertedId(Stmt& s, bool row) override {
        if (!row) throw StoreFailure{kDuplicateKey};
        return s.int64(0);
    }
    // Writers of one file take turns on its catalogue row: the counts they carry forward at
    // commit are then always the last committed ones.
    bool seeksPairs() const override { return true; }
    const char* lockRow() const override { return " FOR UPDATE"; }
    const char* beginWrite() const override { return "BEGIN"; }
    const char* beginRead() const override { return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"; }
    // One writer per schema at a time, as on a store file: a writer waits for the one before it
    // up to the lock time-out, then answers busy. Taken in one order, so two writers of the same
    // schemas never wait for each other.
    void lockStores(std::vector<std::string> schemas, int16_t busy) override { lock(std::move(schemas), busy, false); }
    void lockStoresWithNext(std::vector<std::string> schemas, int16_t busy) override {
        lock(std::move(schemas), busy, true);
    }
    void lock(std::vector<std::string> schemas, int16_t busy, bool withNext) {
        if (schemas.empty()) return;
        std::sort(schemas.begin(), schemas.end());
        std::string sql = "SELECT 1";
        for (size_t i = 0; i < schemas.size(); ++i)
            sql += ", pg_advisory_xact_lock(" + std::to_string(kLockSpace) + ", hashtext(?" + std::to_string(i + 1) + "))";
        Stmt& s = prepare(sql);
        for (size_t i = 0; i < schemas.size(); ++i) s.bindText(int(i) + 1, schemas[i]);
        if (withNext) {
            s.stepWithNext(CallKind::Other, busy);
            return;
        }
        s.step(CallKind::Other, busy);
        s.reset();
    }

    // Only what is missing is made: making a schema takes a right on the whole database, which a
    // role given no more than its company's schema lacks even when the schema is there.
    void createCatalogue(const std::string& schema) override {
        Stmt& has = prepare("SELECT 1 WHERE to_regnamespace(?1) IS NOT NULL");
        has.bindText(1, schema);
        const bool there = has.step();
        has.reset();
        if (!there) exec("CREATE SCHEMA IF NOT EXISTS " + schema);
        if (hasCatalogue(schema)) return;
        exec("CREATE TABLE IF NOT EXISTS " + schema +
             ".vx_catalogue(id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name text UNIQUE NOT NULL,"
             " spec bytea NOT NULL, records bigint NOT NULL, dist bytea NOT NULL, owner bytea,"
             " changed bigint NOT NULL DEFAULT 0)");
    }
    void addChangedColumn(const std::string& schema) override {
        exec("ALTER TABLE " + schema + ".vx_catalogue ADD COLUMN IF NOT EXISTS changed bigint NOT NULL DEFAULT 0");
    }
    bool hasCatalogue(const std::string& schema) override {
        Stmt& has = prepare("SELECT 1 WHERE to_regclass(?1) IS NOT NULL");
        has.bindText(1, schema + ".vx_catalogue");
        const bool ok = has.step();
        has.reset();
        return ok;
    }
    bool unnamedRecordTable(const std::string& schema) override {
        Stmt& s = prepare("SELECT 1 FROM pg_class WHERE relnamespace=to_regnamespace(?1) AND relkind='r'"
                          " AND relname ~ '^r[0-9]+$' AND substr(relname, 2) NOT IN (SELECT id::text FROM " +
                          schema + ".vx_catalogue)");
        s.bindText(1, schema);
        const bool found = s.step(CallKind::Read);
        s.reset();
        return found;
    }
    std::vector<std::string> columns(const std::string& schema, const std::string& table) override {
        Stmt& s = prepare("SELECT attname::text FROM pg_attribute WHERE attrelid=to_regclass(?1) AND attnum>0"
                          " AND NOT attisdropped ORDER BY attnum");
        s.bindText(1, schema + "." + table);
        std::vector<std::string> names;
        while (s.step(CallKind::Read)) names.push_back(s.blob(0));
        s.reset();
        return names;
    }
    void createRowTable(const std::string& schema, const std::string& table, const FileSpec& spec) override {
        std::string ddl = "CREATE TABLE " + schema + "." + table +
                          "(id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ver bigint NOT NULL,"
                          " rec bytea NOT NULL";
        for (const std::string& c : recordTableColumns(spec, true))
            if (c != "id" && c != "ver" && c != "rec") ddl.append(", ").append(c).append(" bytea");
        exec(ddl + ")", CallKind::Create);
    }
    void createKeyIndexes(const std::string& schema, const std::string& table, const FileSpec& spec) override {
        for (size_t k = 0; k < spec.keys.size(); ++k) {
            const bool unique = !spec.keys[k].dup;
            const std::string col = keyImageColumn(k);
            // The index orders (image, address) for the walks; a unique one is unique on the image.
            // It carries the address and the key's value, so key-only reads scan the index alone.
            std::string carried = unique ? "id" : "";
            if (keepsKeyValue(spec, spec.keys[k])) carried += (carried.empty() ? "" : ", ") + keyValueColumn(k);
            exec(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + table + "_" + col + " ON " +
                 schema + "." + table + "(" + col + (unique ? ")" : ", id)") +
                 (carried.empty() ? "" : " INCLUDE (" + carried + ")"));
        }
    }

    // The identity's sequence: explicit addresses leave it where it was, so a copy moves it on.
    int64_t lastId(const std::string& schema, const std::string& table) override {
        Stmt& s = prepare("SELECT pg_sequence_last_value(pg_get_serial_sequence(?1, 'id')::regclass)");
        s.bindText(1, schema + "." + table);
        const int64_t last = s.step(CallKind::Read) && !s.isNull(0) ? s.int64(0) : 0;
        s.reset();
        return last;
    }
    void followId(const std::string& schema, const std::string& table, int64_t last) override {
        if (last <= lastId(schema, table)) return;
        Stmt& s = prepare("SELECT setval(pg_get_serial_sequence(?1, 'id')::regclass, ?2)");
        s.bindText(1, schema + "." + table).bind(2, last);
        s.step();
        s.reset();
    }

    // A session the server ended (restarted, or stopped by its administrator) said so before it
    // closed. A session between statements, also one idle in a walk's snapshot, is sent nothing
    // unasked but that end (the error, then the close), so a socket with anything to read is a
    // session that is over, even while its close is still on the way: found without a round trip.
    // An answer still on its way (a snapshot's end) is read once it came, without waiting.
    bool alive() override {
        if (PQstatus(pg_) != CONNECTION_OK) return false;
        // Answers of statements sent ahead may be on the socket: they are no sign of an end.
        if (!inFlight_.empty()) return PQconsumeInput(pg_) && PQstatus(pg_) == CONNECTION_OK;
        if (unanswered_) {
            if (!PQconsumeInput(pg_)) return false;
            if (PQisBusy(pg_)) return PQstatus(pg_) == CONNECTION_OK;
            readUnanswered();
            if (PQstatus(pg_) != CONNECTION_OK) return false;
        }
        pollfd p{PQsocket(pg_), POLLIN, 0};
        return ::poll(&p, 1, 0) <= 0;
    }
    bool revive() override {
        if (alive()) return true;
        closing_ = true;  // the server forgot the prepared statements with the old session
        flush_.reset();
        forgetStatements();
        closing_ = false;
        queued_.clear();
        inFlight_.clear();
        beginQueued_ = false;
        leavePipeline();
        PQreset(pg_);
        return PQstatus(pg_) == CONNECTION_OK && PQpipelineStatus(pg_) == PQ_PIPELINE_OFF && settle();
    }

    // Sends s with whatever waits to go before it, in one exchange where anything does; the
    // answers of earlier exchanges are read first. Returns s's result; throws the mapped status
    // of a statement before s that failed.
    PGresult* exchange(PgStmt& s, int16_t busy);
    // Reads the answers of the snapshot ends sent.
    void readUnanswered() const;

protected:
    std::unique_ptr<Stmt> makeStmt(const std::string& sql) override { return std::make_unique<PgStmt>(*this, sql); }

private:
    // The session's waits: a lock not granted within the busy time answers busy.
    bool settle() {
        const std::string sql = "SET lock_timeout = " + std::to_string(busyTimeoutMs()) +
                                "; SET statement_timeout = " + std::to_string(kStatementTimeoutMs) +
                                "; SET client_min_messages = warning";
        gExchanges.fetch_add(1, std::memory_order_relaxed);
        PGresult* r = PQexec(pg_, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }

    // The next query's result, the null that ends it read too; null when the session is lost.
    PGresult* nextResult() const {
        PGresult* r = PQgetResult(pg_);
        if (!r) return nullptr;
        while (PGresult* extra = PQgetResult(pg_)) PQclear(extra);
        return r;
    }
    // Reads up to the end of the exchange; false when the session was lost before it.
    bool readSync() const {
        while (PGresult* r = PQgetResult(pg_)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) return true;
        }
        return false;
    }
    // A statement to go before the next one, in its exchange: a text, or a prepared statement's
    // name with the values bound to it.
    struct Queued {
        std::string text;
        bool prepared;
        std::vector<std::string> values;
        std::vector<bool> null;
        char* answer;  // of a question whose answer is kept (answersEach)
        int64_t* count;  // of a count whose answer is kept (countInto)
    };
    // Where the answer of a statement sent ahead goes, if anywhere.
    struct Slot {
        char* answer = nullptr;
        int64_t* count = nullptr;
    };
    // Back to single exchanges, once nothing is on its way: a lost session's answers are dropped.
    void leavePipeline() const {
        if (PQpipelineStatus(pg_) == PQ_PIPELINE_OFF) return;
        if (PQstatus(pg_) != CONNECTION_OK) {
            while (PGresult* r = PQgetResult(pg_)) PQclear(r);
            unanswered_ = 0;
            inFlight_.clear();
        }
        if (!unanswered_ && inFlight_.empty()) PQexitPipelineMode(pg_);
    }
    // Sends one statement that waits, without a sync.
    bool send(const Queued& q) {
        if (!q.prepared) return PQsendQueryParams(pg_, q.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        sendValues_.assign(q.values.size(), nullptr);
        sendLengths_.assign(q.values.size(), 0);
        sendFormats_.assign(q.values.size(), 1);
        for (size_t k = 0; k < q.values.size(); ++k) {
            if (!q.null[k]) sendValues_[k] = q.values[k].data();
            sendLengths_[k] = int(q.values[k].size());
        }
        return PQsendQueryPrepared(pg_, q.text.c_str(), int(q.values.size()), sendValues_.data(), sendLengths_.data(),
                                   sendFormats_.data(), 0);
    }
    // Everything that waits goes now, its answers read with the next exchange's. Handed to the
    // socket a few statements at a time, so that the server has them to run while more are made.
    void sendAhead(int16_t busy) {
        bool sent = PQpipelineStatus(pg_) != PQ_PIPELINE_OFF || PQenterPipelineMode(pg_);
        for (const Queued& q : queued_) {
            sent = sent && send(q);
            inFlight_.push_back(Slot{q.answer, q.count});
        }
        queued_.clear();
        beginQueued_ = false;
        if (sent && inFlight_.size() % kSentTogether == 0) sent = PQflush(pg_) == 0;
        if (!sent) {
            inFlight_.clear();
            unanswered_ = 0;
            leavePipeline();
            throw StoreFailure{mapPgError(nullptr, pg_, busy)};
        }
    }
    // Reads the answers of what was sent ahead, up to a sync sent for them: before a rollback,
    // which a failure among them must not keep from running. They are undone by it.
    void dropInFlight() {
        const bool synced = PQpipelineSync(pg_);
        readUnanswered();
        bool whole = synced;
        for (size_t i = 0; i < inFlight_.size() && whole; ++i) {
            PGresult* r = nextResult();
            whole = r != nullptr;
            PQclear(r);
        }
        inFlight_.clear();
        if (whole) readSync();
        leavePipeline();
    }

    PGconn* pg_ = nullptr;
    uint64_t statements_ = 0;
    bool closing_ = false;
    static constexpr size_t kQueuedAtMost = 1024;
    static constexpr size_t kSentTogether = 32;
    std::vector<Queued> queued_;
    // The statements sent ahead, their answers not read yet: each one's answer slots.
    mutable std::vector<Slot> inFlight_;
    std::vector<const char*> sendValues_;
    std::vector<int> sendLengths_, sendFormats_;
    std::unique_ptr<PgStmt> flush_;  // the statement that sends the writes waiting when they are many
    bool beginQueued_ = false;  // one of them begins a transaction, the one at beginAt_
    size_t beginAt_ = 0;
    mutable int unanswered_ = 0;       // snapshot ends sent, their answers not read yet
};

void PgConnection::readUnanswered() const {
    while (unanswered_ > 0) {
        PGresult* r = nextResult();
        PQclear(r);
        const bool whole = r && readSync();
        --unanswered_;
        if (!whole) unanswered_ = 0;  // the session is lost
    }
    leavePipeline();
}

PGresult* PgConnection::exchange(PgStmt& s, int16_t busy) {
    gExchanges.fetch_add(1, std::memory_order_relaxed);
    const bool prepare = s.nParams_ > 0 && !s.prepared_;
    if (queued_.empty() && inFlight_.empty() && !unanswered_ && !prepare) {
        if (s.nParams_ == 0) return PQexecParams(pg_, s.sql_.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
        return PQexecPrepared(pg_, s.name_.c_str(), s.nParams_, s.ptrs_.data(), s.lengths_.data(), s.formats_.data(), 1);
    }
    // The rollback of a transaction the server has not been sent yet: nothing to send.
    if (beginQueued_ && beginAt_ == 0 && !prepare && s.sql_ == "ROLLBACK") {
        queued_.clear();
        beginQueued_ = false;
        return PQmakeEmptyPGresult(pg_, PGRES_COMMAND_OK);
    }
    // What waits inside the transaction a rollback ends is undone with it: not sent, so that a
    // failure among it cannot keep the rollback from running; what went ahead is read first.
    if (!beginQueued_ && !prepare && s.sql_ == "ROLLBACK") {
        queued_.clear();
        if (!inFlight_.empty()) dropInFlight();
    }
    std::vector<Slot> answers = std::move(inFlight_);
    inFlight_.clear();
    for (const Queued& q : queued_) answers.push_back(Slot{q.answer, q.count});
    const size_t ahead = answers.size();
    bool sent = PQpipelineStatus(pg_) != PQ_PIPELINE_OFF || PQenterPipelineMode(pg_);
    for (const Queued& q : queued_) sent = sent && send(q);
    queued_.clear();
    beginQueued_ = false;
    if (prepare) sent = sent && PQsendPrepare(pg_, s.name_.c_str(), s.sql_.c_str(), s.nParams_, s.types_.data());
    if (s.nParams_ == 0)
        sent = sent && PQsendQueryParams(pg_, s.sql_.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
    else
        sent = sent && PQsendQueryPrepared(pg_, s.name_.c_str(), s.nParams_, s.ptrs_.data(), s.lengths_.data(),
                                           s.formats_.data(), 1);
    sent = sent && PQpipelineSync(pg_);
    if (!sent) {
        unanswered_ = 0;
        leavePipeline();
        throw StoreFailure{mapPgError(nullptr, pg_, busy)};
    }
    readUnanswered();
    // The first failure is the exchange's; the statements after it were not run.
    PGresult* failed = nullptr;
    auto keep = [&](PGresult* r, ExecStatusType ok) {
        if (r && PQresultStatus(r) == ok) return true;
        if (!failed && r && PQresultStatus(r) != PGRES_PIPELINE_ABORTED)
            failed = r;
        else
            PQclear(r);
        return false;
    };
    bool lost = false;
    for (size_t i = 0; i < ahead && !lost; ++i) {
        PGresult* r = nextResult();
        lost = !r;
        if (r && PQresultStatus(r) == PGRES_TUPLES_OK) {
            if (answers[i].answer) *answers[i].answer = PQntuples(r) > 0;
            // Sent ahead, its answer came as text.
            if (answers[i].count && PQntuples(r) > 0) *answers[i].count = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
        }
        if (keep(r, r && PQresultStatus(r) == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) PQclear(r);
    }
    if (prepare && !lost) {
        PGresult* r = nextResult();
        lost = !r;
        if (keep(r, PGRES_COMMAND_OK)) {
            PQclear(r);
            s.prepared_ = true;
        }
    }
    PGresult* own = lost ? nullptr : nextResult();
    if (own && !readSync()) {
        PQclear(own);
        own = nullptr;
    }
    leavePipeline();
    if (failed || !own) {
        const int16_t st = mapPgError(failed, pg_, busy);
        PQclear(failed);
        PQclear(own);
        throw StoreFailure{st};
    }
    return own;
}

std::vector<char> PgConnection::answersEach(Stmt& st, const std::vector<BytesAndNumber>& values, CallKind kind,
                                           int16_t busy) {
    auto& s = static_cast<PgStmt&>(st);
    std::vector<char> answers(values.size(), 0);
    try {
        for (size_t i = 0; i < values.size(); ++i) {
            s.bind(1, *values[i].first).bind(2, values[i].second);
            // The first is sent alone while the statement is not prepared yet.
            if (s.prepared_ && i + 1 < values.size()) {
                if (int16_t injected = faultFor(kind, busy)) throw StoreFailure{injected};
                queuePrepared(s.name_, s.values_, s.null_, busy, &answers[i]);
            } else {
                answers[i] = s.step(kind, busy);
            }
            s.reset();
        }
    } catch (...) {
        // Questions never sent ask nothing of the store: their answers are not waited for.
        s.reset();
        forgetAnswers();
        throw;
    }
    return answers;
}

// The first is asked alone while the statement is not prepared yet.
void PgConnection::countInto(Stmt& st, int64_t* count, CallKind kind, int16_t busy) {
    auto& s = static_cast<PgStmt&>(st);
    if (!s.prepared_) {
        Connection::countInto(st, count, kind, busy);
        return;
    }
    if (int16_t injected = faultFor(kind, busy)) {
        s.reset();
        throw StoreFailure{injected};
    }
    queuePrepared(s.name_, s.values_, s.null_, busy, nullptr, count);
    s.reset();
}

PgStmt::PgStmt(PgConnection& conn, const std::string& sql) : conn_(conn) {
    sql_ = serverText(sql, nParams_);
    if (nParams_ > 0) name_ = conn.nextName();
    values_.resize(size_t(nParams_));
    null_.assign(size_t(nParams_), true);
    types_.assign(size_t(nParams_), 0);
    ptrs_.assign(size_t(nParams_), nullptr);
    lengths_.assign(size_t(nParams_), 0);
    formats_.assign(size_t(nParams_), 1);
}

PgStmt::~PgStmt() {
    clearResult();
    if (!prepared_ || conn_.closing()) return;
    conn_.readUnanswered();
    if (PQstatus(conn_.pg()) == CONNECTION_OK && PQtransactionStatus(conn_.pg()) != PQTRANS_INERROR &&
        !conn_.answersOnTheirWay()) {
        gExchanges.fetch_add(1, std::memory_order_relaxed);
        PQclear(PQexec(conn_.pg(), ("DEALLOCATE " + name_).c_str()));
    }
}

// Only a statement prepared before goes with the next one: its values are copied, as the
// statement may be bound anew before the next one is sent.
void PgStmt::stepWithNext(CallKind kind, int16_t busy) {
    if (!prepared_ || nParams_ == 0 || res_) {
        step(kind, busy);
        reset();
        return;
    }
    if (int16_t injected = faultFor(kind, busy)) throw StoreFailure{injected};
    conn_.queuePrepared(name_, values_, null_, busy);
    reset();
}

bool PgStmt::step(CallKind kind, int16_t busy) {
    if (res_) return ++row_ < PQntuples(res_);
    if (int16_t injected = faultFor(kind, busy)) throw StoreFailure{injected};
    PGconn* pg = conn_.pg();
    if (!prepared_) {
        // A number the text skips (the read-ahead's limit is ?3 after one key) still needs a type.
        for (Oid& t : types_)
            if (!t) t = kByteaOid;
    }
    for (size_t k = 0; k < size_t(nParams_); ++k) {
        ptrs_[k] = null_[k] ? nullptr : values_[k].data();
        lengths_[k] = int(values_[k].size());
    }
    res_ = conn_.exchange(*this, busy);
    const ExecStatusType t = PQresultStatus(res_);
    if (t != PGRES_TUPLES_OK && t != PGRES_COMMAND_OK) {
        const int16_t st = mapPgError(res_, pg, busy);
        clearResult();
        throw StoreFailure{st};
    }
    // The server answers a commit of a transaction it gave up with a rollback, not an error.
    if (kind == CallKind::Commit && std::strcmp(PQcmdStatus(res_), "ROLLBACK") == 0) {
        clearResult();
        throw StoreFailure{kTransactionError};
    }
    changes_ = std::atoi(PQcmdTuples(res_));
    row_ = 0;
    return PQntuples(res_) > 0;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string quoteIdentifier(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + '"';
}

int16_t readServerFile(const std::string& path, ServerFile& out) {
    const auto refuse = [](ServerFault fault) {
        noteServerFault(fault);
        return kServerError;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(ServerFault::UnreadableFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 4096 || text.find('\0') != std::string::npos) return refuse(ServerFault::UnreadableFile);
    ServerFile f;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return refuse(ServerFault::UnreadableFile);
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        std::string* field = key == "host"       ? &f.host
                             : key == "port"     ? &f.port
                             : key == "database" ? &f.database
                             : key == "schema"   ? &f.schema
                             : key == "user"     ? &f.user
                                                 : nullptr;
        // Anything else, a password above all, has no place in a file that others may read.
        if (!field && key == "password") return refuse(ServerFault::PasswordInFile);
        if (!field || !field->empty()) return refuse(ServerFault::UnreadableFile);
        *field = value;
    }
    // The server cuts longer names short: two folders could then meet in one schema.
    if (f.database.empty() || f.schema.empty() || f.schema.size() > 63) return refuse(ServerFault::UnreadableFile);
    out = std::move(f);
    return kOk;
}

std::unique_ptr<Connection> openServer(const ServerFile& file) { return std::make_unique<PgConnection>(file); }

long serverExchanges() { return gExchanges.load(std::memory_order_relaxed); }

namespace {
std::atomic<ServerFault> gLastFault{ServerFault::None};
}  // namespace

const char* serverFaultText(ServerFault fault) {
    switch (fault) {
    case ServerFault::PasswordInFile: return "slaptažodis jungties faile neleidžiamas";
    case ServerFault::UnreadableFile: return "jungties failas neperskaitomas arba jame yra neleistina eilutė";
    case ServerFault::Unreachable: return "serveris nepasiekiamas";
    case ServerFault::PasswordRefused: return "serveris atmetė slaptažodį";
    case ServerFault::PasswordMissing: return "serveris reikalauja slaptažodžio, kurio nėra naudotojo slaptažodžių faile";
    case ServerFault::LoginRefused: return "serveris atmetė prisijungimą";
    case ServerFault::None: break;
    }
    return "";
}

void noteServerFault(ServerFault fault) { gLastFault.store(fault); }
ServerFault lastServerFault() { return gLastFault.load(); }

}  // namespace vx::btr
