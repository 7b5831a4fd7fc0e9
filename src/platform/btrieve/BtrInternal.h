#pragma once
// Internals of the record manager: file specifications, the key encoder, the store
// connections. Nothing outside src/platform/btrieve/ includes this header.
//
// Invariants (code refers to them as "inv. N"):
//  (1) A key's byte image sorts by plain byte comparison exactly as the key must
//      sort; every segment image has the segment's fixed width, so images of
//      segmented keys never overlap. One encoder (encodeKey) makes every image.
//  (2) A record whose key bytes all equal the segments' null values has no image
//      (SQL NULL) in a null key's column: it is left out of that key's order.
//  (3) Equal images of a key with duplicates order by record address, which only
//      grows: duplicates stay in insertion order.
//  (4) A record address is the row id: never 0, never reused after a delete.
//  (5) Every write runs in a store transaction: the client's own one, or one of its
//      own per operation. An operation that fails leaves the store as before it.
//  (6) All files opened under one client identifier share one connection per kind of store
//      and so one transaction: stores of other folders are attached to the SQLite connection,
//      schemas of other server folders are reached over the one server connection (a folder
//      on a second server is refused).
//  (7) The record count and per-key distinct counts in the catalogue always equal
//      the table's contents at every commit; statistics read them in O(1).
//  (8) An update or delete changes a record only if its version is the one this
//      position read; otherwise the answer is a conflict and nothing is written.
//  (9) A walk (next/previous calls in a row) reads from one snapshot for at most
//      100 ms; any other operation, and any commit in this process, ends it. Entries
//      read ahead are served only inside the snapshot they were read in. While the client
//      holds a read snapshot (operation 70), every read outside a transaction is such a
//      walk, on each store it reads, without the time limit; only a write, a begin, an
//      open or the snapshot's end ends it.
// (10) Writers of one store ask for its write lock in the order they came (WriteQueue),
//      across processes; a turn not passed on within 50 ms is skipped, so the queue never
//      makes a writer wait longer than the lock itself would. On a server, a writer holds
//      a lock of each schema it writes, taken in one order, as a store file's write lock.
#include "platform/btrieve/btrieve.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::btr {

// The statuses are declared in the public header; the engine answers with these names.
using Status = vxbtr::Status;
using enum vxbtr::Status;

constexpr uint32_t kMaxRecord = 12287;  // longest record a caller may write or read

// A regular file (not a folder) at path.
inline bool isFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The bytes into out, reusing its storage: where the size stays, as cheap as the copy itself.
inline void assignBytes(std::string& out, const void* p, size_t n) {
    if (out.size() != n) out.resize(n);
    if (n) std::memcpy(out.data(), p, n);
}

inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr int kMaxKeyLength = 255;

// Key flags of a segment specification.
enum KeyFlag : uint16_t {
    kfDup = 0x0001,        // duplicates allowed
    kfMod = 0x0002,        // modifiable
    kfBin = 0x0004,        // unsigned binary when the type byte does not apply
    kfNull = 0x0008,       // null key: all-null values are left out of the index
    kfSegment = 0x0010,    // another segment of the same key follows
    kfAcs = 0x0020,        // compare through the file's collating sequence
    kfDesc = 0x0040,       // descending
    kfExtType = 0x0100,    // the type byte applies
};

enum class SegKind : uint8_t { String, Integer, Date, LString, ZString, Unsigned, AutoInc };

struct Segment {
    uint16_t pos = 0;  // 0-based offset in the record
    uint16_t len = 0;
    uint16_t flags = 0;
    uint8_t nullValue = 0;
    SegKind kind = SegKind::String;
};

struct Key {
    std::vector<Segment> segs;
    uint16_t length = 0;  // sum of the segment lengths: the key buffer's part
    bool dup = false, mod = false, nullable = false, autoinc = false;
    // A key of one four-byte number (the commonest: document numbers, dates): its image is its
    // bytes turned round with the bits of numberFlip flipped, decoded in one step.
    bool oneNumber = false;
    uint32_t numberFlip = 0;
};

struct FileSpec {
    uint16_t recordLength = 0;
    uint16_t pageSize = 0;
    uint16_t fileFlags = 0;
    bool variable = false;
    std::vector<Key> keys;
    std::string segmentSpecs;  // the 16-byte specifications as given, in order
    std::string acsBlock;      // 265 bytes or empty
    const uint8_t* weights() const { return reinterpret_cast<const uint8_t*>(acsBlock.data()) + 9; }
};

// Reads a create buffer. Returns a status; spec is filled only on success.
int16_t parseCreateBuffer(const uint8_t* buf, uint32_t len, FileSpec& spec);

// Where the encoder reads a key's segments: at their places in a record, or one after
// another as a key buffer holds them. A plain value: the encoder runs on every write.
struct SegmentSource {
    const uint8_t* bytes;
    bool packed;  // the segments follow one another (a key buffer)
};
inline SegmentSource recordSource(const Key&, const uint8_t* record) { return {record, false}; }
inline SegmentSource keyBufferSource(const Key&, const uint8_t* keyBuffer) { return {keyBuffer, true}; }

// The byte image of a key (inv. 1); false when the key is null (inv. 2).
bool encodeKey(const FileSpec& spec, const Key& key, const SegmentSource& src, std::string& image);
// Whether every image of the key gives back the key's bytes exactly (decodeKey): not when a
// segment goes through the collating sequence (it weighs letters of either case alike), nor
// for texts cut at their length (the bytes after the end are not in the image).
bool keyDecodable(const FileSpec& spec, const Key& key);
// The key's bytes, segment after segment as a key buffer holds them, from its image: the
// inverse of encodeKey for a decodable key. out holds key.length bytes.
void decodeKey(const Key& key, const std::string& image, uint8_t* out);
// Whether a record table keeps a key's value (its bytes as a key buffer holds them) beside its
// image, in column v<k> that the key's index covers: for a key whose image does not give them
// back, so that key-only reads need no record. Tables made before keep none (a null key's row
// keeps none either); their key-only reads of such a key read the records.
inline bool keepsKeyValue(const FileSpec& spec, const Key& key) { return !keyDecodable(spec, key); }
// The key's value from a record: the segments' bytes one after another; bytes past the
// record's end are zeros.
void keyValueOf(const Key& key, const std::string& rec, std::string& out);
// The columns of a record table in order: address, version, record, an image per key and,
// withValues, a value per key that keeps one.
std::vector<std::string> recordTableColumns(const FileSpec& spec, bool withValues);
// Built by insert, not "k" + to_string: g++'s optimiser warns (-Wrestrict) on the latter.
inline std::string keyColumnName(char aPrefix, size_t k) { return std::to_string(k).insert(0, 1, aPrefix); }
inline std::string keyImageColumn(size_t k) { return keyColumnName('k', k); }
inline std::string keyValueColumn(size_t k) { return keyColumnName('v', k); }

// ---- store ----
//
// The engine speaks to its stores through Connection and Stmt only. SQL is written once, with
// parameters as ?N; a store's connection translates what its dialect writes otherwise, and the
// few statements that differ come from the connection (DDL, transaction starts, catalogue checks).
// Two stores stand behind it: a SQLite database per folder (SqliteStore.cpp) and a schema of a
// PostgreSQL database per folder (PgStore.cpp).

// What a store call does, for the fault hook: record reads and writes, a commit, and the steps
// of the file functions and copies (a record table renamed in the catalogue, dropped or made, a
// file's records copied, a copy's source read in one snapshot).
enum class CallKind : uint8_t { Other, Read, Insert, Update, Delete, Commit, Rename, Drop, Create, Copy, Snapshot };

// A failure of the store carried to the operation's single exit; status is mapped.
struct StoreFailure {
    int16_t status;
};

// How long a write waits for a lock before it answers busy.
int busyTimeoutMs();

// The queue of the writers of one SQLite store (inv. 10), kept in "<store file>-queue".
// Without that file (a folder that cannot hold it) every turn is given at once.
class WriteQueue {
public:
    explicit WriteQueue(const std::string& storeFile);
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;
    // Waits for this writer's turn, at most until the deadline; false when it passed.
    bool take(std::chrono::steady_clock::time_point deadline);
    // Ends the turn taken; nothing when none is held.
    void pass();

private:
    void* tickets_ = nullptr;  // the shared mapping of the file
    uint32_t ticket_ = 0;
    bool holding_ = false;
};

// Whether a fault or a damage is set at all: every store call asks (every entry of a walk), and
// outside the tests the answer is no, without a call or a lock.
extern std::atomic<bool> faultArmed, damageArmed;
int16_t armedFaultFor(CallKind kind, int16_t busy);
// Test shim between the engine and its stores (see vxbtrieve_fault): kOk, or the status to
// fail this call with (busy: the call's busy status).
inline int16_t faultFor(CallKind kind, int16_t busy) { return faultArmed ? armedFaultFor(kind, busy) : int16_t(kOk); }
int setFault(const char* spec);
// Test shims of a damaged file (see vxbtrieve_fault): what a file's statistics add to its
// registered count; whether the record at address id is unreadable along path; whether this
// physical step next (previous) goes back to the first (last) record instead of on.
// Copy: the whole-table copy between two store files, which leaves those records behind.
enum class ReadPath : uint8_t { Key, KeyOnly, StepForward, StepBackward, Copy };
int64_t countSkew();
bool armedUnreadableAlong(ReadPath path, int64_t id);
inline bool unreadableAlong(ReadPath path, int64_t id) { return damageArmed && armedUnreadableAlong(path, id); }
// The addresses unreadable along path, in order; none when no damage is set on it.
std::vector<int64_t> unreadableOn(ReadPath path);
bool stepLoopsBack();
// Test hook: the process is killed outright (SIGKILL) at the named step when the environment
// variable VEXADOR_BTRIEVE_KILL names it, read at each step.
void killPoint(const char* step);
// A Lithuanian line into a caller's buffer of size bytes, cut short on a whole character.
void giveLine(const std::string& text, char* out, size_t size);
// Test tally of successful writes per file name (see vxbtrieve_write_count).
void countWrite(const std::string& fileName, CallKind kind);
void markWrites();
long writesSinceMark(const char* fileName, const char* kind);

// A cached prepared statement; step() throws StoreFailure with the mapped status.
class Stmt {
public:
    virtual ~Stmt() = default;
    virtual Stmt& reset() = 0;
    // Resets a statement whose every use binds all its parameters: they are not cleared (bytes
    // bound without a copy are then left unread until the next use binds them anew).
    virtual Stmt& resetForRebinding() { return reset(); }
    virtual Stmt& bind(int i, int64_t v) = 0;
    virtual Stmt& bind(int i, const std::string& blob) = 0;
    // Binds without a copy: the bytes must stay as they are until the statement is reset.
    virtual Stmt& bindStatic(int i, const std::string& blob) = 0;
    virtual Stmt& bindText(int i, const std::string& text) = 0;
    virtual Stmt& bindNull(int i) = 0;
    virtual bool step(CallKind kind = CallKind::Other, int16_t busy = kRecordInUse) = 0;  // true: a row
    // Steps a statement whose answer (rows, changes) no caller reads, then resets it: a store may
    // send it with the next statement, its failure then that one's.
    virtual void stepWithNext(CallKind kind = CallKind::Other, int16_t busy = kRecordInUse) {
        step(kind, busy);
        reset();
    }
    virtual int64_t int64(int col) const = 0;
    // The column's bytes into out, reusing its storage.
    virtual void blobInto(int col, std::string& out) const = 0;
    virtual bool isNull(int col) const = 0;
    virtual int changes() const = 0;  // rows the last write changed
    std::string blob(int col) const {
        std::string s;
        blobInto(col, s);
        return s;
    }
};

// One connection to a store, with its cache of prepared statements.
class Connection {
public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Stmt& prepare(const std::string& sql);  // cached; throws StoreFailure
    void exec(const std::string& sql, CallKind kind = CallKind::Other, int16_t busy = kFileInUse);
    void forgetStatements();  // before a store is detached
    // Undoes the open transaction (or, given a savepoint's name, the work since it) after a
    // failure; when the store cannot, it gave the work up itself, and the caller answers the
    // failure that led here.
    void undo(const char* savepoint = nullptr);
    // Grows whenever the cache is emptied: a Stmt pointer kept from an older generation is gone.
    uint64_t generation() const { return generation_; }

    // Whether a transaction is open on the connection: false after the store gave one up.
    virtual bool inTransaction() const = 0;
    // Whether a statement refused for a unique key leaves the transaction usable (else such a
    // write inside one runs under a savepoint).
    virtual bool keepsTransactionOnFailure() const = 0;
    // Whether the open transaction can only be rolled back now.
    virtual bool transactionSpoiled() const { return false; }
    // What an INSERT text ends with: insertedId then reads the new row's address.
    virtual const char* insertTail() const = 0;
    // Whether a reading statement makes its rows only as it is stepped, so that a read of a few
    // rows needs no LIMIT (it stops stepping); a server sends its result whole.
    virtual bool rowsAsStepped() const { return false; }
    // Whether a comparison of (image, address) pairs seeks in an index ordered so, making a
    // duplicate key's run on from a position one statement (SQLite scans the image's entries).
    virtual bool seeksPairs() const { return false; }
    // Whether a write whose outcome the engine knows beforehand is better sent with the next
    // statement than on its own (a round trip costs more than the write), and a question whose
    // answer can wait better asked later with others.
    virtual bool sendsWritesAhead() const { return false; }
    // Steps s once for each pair of values, bound as its parameters 1 (bytes) and 2, and tells
    // per pair whether it answered a row. A store may send them all in one exchange.
    using BytesAndNumber = std::pair<const std::string*, int64_t>;
    virtual std::vector<char> answersEach(Stmt& s, const std::vector<BytesAndNumber>& values, CallKind kind,
                                          int16_t busy);
    // Steps s, its values bound, for the count in its first column, into *count: at once, or
    // where questions wait, sent ahead and read with the next exchange (*count left as it was
    // where that exchange never answers it). s is left reset.
    virtual void countInto(Stmt& s, int64_t* count, CallKind kind, int16_t busy);
    // The answers of the questions sent ahead, read now.
    virtual void readAnswers(int16_t) {}
    // The questions sent ahead are no longer waited for: where their answers go is gone.
    virtual void forgetAnswers() {}
    // The address the insert just stepped by s gave its row (row: what the step answered);
    // throws StoreFailure{kDuplicateKey} for an insert the store refused for a unique key
    // without a failure.
    virtual int64_t insertedId(Stmt& s, bool row) = 0;
    // What a reading SELECT of the catalogue row ends with to hold it until commit.
    virtual const char* lockRow() const = 0;
    virtual const char* beginWrite() const = 0;  // a write transaction
    // Holds the schemas against other writers until the transaction ends (a SQLite store's
    // write transaction holds its stores itself).
    virtual void lockStores(std::vector<std::string> schemas, int16_t busy) = 0;
    // The same for a transaction whose next statement comes at once (a write's own): the lock
    // may go with it, its refusal then that statement's.
    virtual void lockStoresWithNext(std::vector<std::string> schemas, int16_t busy) { lockStores(std::move(schemas), busy); }
    virtual const char* beginRead() const = 0;   // a read snapshot
    // A statement whose answer no caller waits for (a transaction's begin, a savepoint, its
    // release): a store may send it with the next statement, its failure then that one's.
    virtual void execBeforeNext(const std::string& sql, int16_t busy) { exec(sql, CallKind::Other, busy); }
    // Ends the read snapshot open on the connection (a failure undoes it); a store may let the
    // end go without waiting for its answer.
    virtual void endSnapshot();
    // The catalogue and record tables of one folder's schema (already quoted for SQL).
    virtual void createCatalogue(const std::string& schema) = 0;
    virtual bool hasCatalogue(const std::string& schema) = 0;
    void createRecordTable(const std::string& schema, const std::string& table, const FileSpec& spec) {
        createRowTable(schema, table, spec);
        createKeyIndexes(schema, table, spec);
    }
    // The two halves of a record table: a copy fills the rows before it builds the key indexes,
    // since one sort is cheaper than as many scattered index inserts as rows.
    virtual void createRowTable(const std::string& schema, const std::string& table, const FileSpec& spec) = 0;
    virtual void createKeyIndexes(const std::string& schema, const std::string& table, const FileSpec& spec) = 0;
    // Whether the schema holds a record table that no catalogue row names.
    virtual bool unnamedRecordTable(const std::string& schema) = 0;
    // Gives a catalogue of layout 1 the last-change column of layout 2, as one statement.
    virtual void addChangedColumn(const std::string& schema) = 0;
    // The names of a table's columns in order; none when the schema has no such table.
    virtual std::vector<std::string> columns(const std::string& schema, const std::string& table) = 0;
    // The layout the store was made in (kLayoutVersion; 0: made before layouts were numbered).
    virtual int layoutVersion(const std::string&) { return 0; }
    // The highest address the table ever gave a row (0: none yet), also of rows since deleted.
    virtual int64_t lastId(const std::string& schema, const std::string& table) = 0;
    // Makes the table's next address follow last at least: a copied table goes on where its
    // source left off, so no address is given twice (inv. 4).
    virtual void followId(const std::string& schema, const std::string& table, int64_t last) = 0;
    // Whether the connection still reaches its store; revive makes it reach it again (false
    // when it cannot), its prepared statements forgotten.
    virtual bool alive() { return true; }
    virtual bool revive() { return true; }

protected:
    Connection() = default;
    virtual std::unique_ptr<Stmt> makeStmt(const std::string& sql) = 0;

private:
    std::map<std::string, std::unique_ptr<Stmt>> cache_;
    uint64_t generation_ = 0;
};

// The layout of the catalogue and record tables this program makes and reads; a store made
// in a later one is refused, not read as if it were this one. Layout 2 added the catalogue's
// `changed` (milliseconds since 1970 of the commit that last wrote the file, 0: unknown); a
// store of layout 1 is given it when first opened where it may be written. Every commit that
// writes a file raises it, by 1 past a clock that stands still or went back, so that it also
// tells one commit from the next.
constexpr int kLayoutVersion = 2;
// The catalogue's columns in layout 1 and in the current layout.
const std::vector<std::string>& catalogueColumnsV1();
const std::vector<std::string>& catalogueColumns();
// Now, as the catalogue's `changed` holds it.
int64_t changeStamp();

// Copies every row of the record table fromTable (schema-qualified) into the empty toTable of
// the same specification, made as createRowTable makes it, each with its address, version,
// record and key images, and the values its keys keep, in batches; lastCopied receives the
// highest address copied (0: none). Returns the number of rows.
int64_t copyRecordRows(Connection& from, const std::string& fromTable, Connection& to, const std::string& toTable,
                       const FileSpec& spec, int64_t& lastCopied, const std::function<void(int64_t)>& progress = {});

// ---- the SQLite store ----

// A connection of private memory to which each folder's store file is attached.
std::unique_ptr<Connection> openSqlite();
// Makes the store file when there is none yet, for its owner and group only: SQLite gives its log
// and shared-memory files the store file's mode, and would make the file itself for everyone.
void makeStoreFile(const std::string& file);

// Sets up a store just attached as schema: its log, syncing and cache (none of the log for a
// store of a folder the user may only read).
void attachSqlite(Connection& conn, const std::string& schema, bool readOnly);
void detachSqlite(Connection& conn, const std::string& schema);
// The store's page cache for a one-pass run (small) or for any other (kStoreCacheKiB).
void sizeSqliteCache(Connection& conn, const std::string& schema, bool aOnePass);
// While aOn, the store's pages past its cache are read through a map of the file (outside any
// transaction of the connection only).
void mapSqliteReads(Connection& conn, const std::string& schema, bool aOn);

// ---- the PostgreSQL store ----

// A folder's connection file: which server, database and schema hold its files.
struct ServerFile {
    std::string host, port, database, schema, user;
    // The server this client's connection reaches: folders alike in it share one connection.
    std::string server() const { return host + '\n' + port + '\n' + database + '\n' + user; }
};
constexpr char kServerFileName[] = "vexador.server";
// Reads <folder>/vexador.server; kServerError when it cannot be read or names a password.
int16_t readServerFile(const std::string& path, ServerFile& out);
// Connects to the file's server; throws StoreFailure{kServerError} when it cannot.
std::unique_ptr<Connection> openServer(const ServerFile& file);
// Test tally: the exchanges with servers so far (see vxbtrieve_server_exchanges).
long serverExchanges();

// The whole store of fromFolder into toFolder's (StoreCopy.cpp), all or nothing; replacing: the
// files toFolder holds go in the same transaction, else it must hold none. message: a Lithuanian
// line, also on success.
int copyStore(const char* fromFolder, const char* toFolder, void (*progress)(const char*, long, long, void*),
              void* ctx, std::string& message, bool replacing);
// Examines a store file from outside (OutsideStore.cpp): kOk or the status refusing it.
int16_t verifyStoreFile(const std::string& file);

// ---- claims (StoreClaim.cpp) ----
// A shared claim of this process on the folder's store (server: the folder's server file),
// counted: kFileInUse when another program holds it exclusively past the busy wait.
int16_t claimStore(const std::string& folder, const ServerFile* server);
void releaseStore(const std::string& folder);
// The store for this process alone: kFileInUse while another program has it open. Counted as
// a claim of its own until releaseExclusive.
int16_t takeExclusive(const std::string& folder, const ServerFile* server);
void releaseExclusive(const std::string& folder);
// Whether this process holds the folder's store alone.
bool holdsExclusive(const std::string& folder);

// Why the last kServerError of this process was answered, for the message the caller shows
// with the status. Each cause is a fixed Lithuanian text: nothing the file, the server or
// the password file holds ever goes into it.
enum class ServerFault : uint8_t {
    None,
    PasswordInFile,   // a password= line in the connection file
    UnreadableFile,   // the connection file cannot be read or holds a line it may not
    Unreachable,      // no server answered
    PasswordRefused,  // the server refused the password of the user's password file
    PasswordMissing,  // the server asks a password the user's password file does not hold
    LoginRefused,     // the server answered and refused the connection (user, database)
};
const char* serverFaultText(ServerFault fault);
void noteServerFault(ServerFault fault);
ServerFault lastServerFault();
// The schema's name as an SQL identifier.
std::string quoteIdentifier(const std::string& name);

}  // namespace vx::btr
