#pragma once
// Internals of the record manager: file specifications, the key encoder, the store
// connection. Nothing outside src/platform/btrieve/ includes this header.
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
//  (6) All files opened under one client identifier share one connection and so one
//      transaction; stores of other folders are attached to that connection.
//  (7) The record count and per-key distinct counts in the catalogue always equal
//      the table's contents at every commit; statistics read them in O(1).
//  (8) An update or delete changes a record only if its version is the one this
//      position read; otherwise the answer is a conflict and nothing is written.
//  (9) A walk (next/previous calls in a row) reads from one snapshot for at most
//      100 ms; any other operation, and any commit in this process, ends it. Entries
//      read ahead are served only inside the snapshot they were read in.
// (10) Writers of one store ask for its write lock in the order they came (WriteQueue),
//      across processes; a turn not passed on within 50 ms is skipped, so the queue never
//      makes a writer wait longer than the lock itself would.
#include "btrieve.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx::btr {

// The statuses are declared in the public header; the engine answers with these names.
using Status = vxbtr::Status;
using enum vxbtr::Status;

constexpr uint32_t kMaxRecord = 12287;  // longest record a caller may write or read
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

// ---- store ----

enum class CallKind : uint8_t { Other, Read, Insert, Update, Delete, Commit };

// A failure of the store carried to the operation's single exit; status is mapped.
struct StoreFailure {
    int16_t status;
};

// Maps an SQLite result code to the status of an operation; busyStatus is 84 for
// record writes and 85 for transactions and opens.
int16_t mapSqliteError(int rc, int16_t busyStatus);

// How long a write waits for the store's write lock before it answers busy.
int busyTimeoutMs();

// The queue of the writers of one store (inv. 10), kept in "<store file>-queue". Without
// that file (a folder that cannot hold it) every turn is given at once.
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

// The commit hook of every connection (sqlite3_wal_hook): a log grown long after a commit is
// written back into its store on the checkpoint thread, not inside the commit.
int checkpointLater(void*, sqlite3* db, const char* schema, int logPages);

// Test shim between the engine and SQLite (see vxbtrieve_fault).
int faultFor(CallKind kind);  // SQLITE_OK, or the code to fail this call with
int setFault(const char* spec);
// Test tally of successful writes per file name (see vxbtrieve_write_count).
void countWrite(const std::string& fileName, CallKind kind);
void markWrites();
long writesSinceMark(const char* fileName, const char* kind);

class Stmt;

// One SQLite connection with its cache of prepared statements.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    Stmt& prepare(const std::string& sql);  // cached; throws StoreFailure
    void exec(const std::string& sql, CallKind kind = CallKind::Other, int16_t busy = kFileInUse);
    void forgetStatements();  // before a store is detached
    // Grows whenever the cache is emptied: a Stmt pointer kept from an older generation is gone.
    uint64_t generation() const { return generation_; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<Stmt>> cache_;
    uint64_t generation_ = 0;
};

// A cached prepared statement; step() throws StoreFailure with the mapped status.
class Stmt {
public:
    Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt& reset() { sqlite3_reset(s_); sqlite3_clear_bindings(s_); return *this; }
    Stmt& bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); return *this; }
    Stmt& bind(int i, const std::string& blob);
    // Binds without a copy: the bytes must stay as they are until the statement is reset.
    Stmt& bindStatic(int i, const std::string& blob) {
        sqlite3_bind_blob(s_, i, blob.data(), int(blob.size()), SQLITE_STATIC);
        return *this;
    }
    Stmt& bindText(int i, const std::string& text);
    Stmt& bindNull(int i) { sqlite3_bind_null(s_, i); return *this; }
    bool step(CallKind kind = CallKind::Other, int16_t busy = kRecordInUse);  // true: a row
    int64_t int64(int col) const { return sqlite3_column_int64(s_, col); }
    std::string blob(int col) const;
    // The column's bytes into out, reusing its storage.
    void blobInto(int col, std::string& out) const;
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
};

}  // namespace vx::btr
