#pragma once
/* The record manager's two C entries, loaded at run time from libvxbtrieve.so.
 * Every call names an operation, a 128-byte position block that the engine owns
 * between open and close, a data buffer with its in/out length, a key buffer, and
 * a 0-based key number; the answer is a status (Status below, 0 = success). Callers are the
 * system's file wrappers only; nothing above them sees the store behind. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* The operation codes of the calls. */
namespace vxbtr {
enum Op : uint16_t {
    opOpen = 0,
    opClose = 1,
    opInsert = 2,
    opUpdate = 3,
    opDelete = 4,
    opGetEqual = 5,
    opGetNext = 6,
    opGetPrevious = 7,
    opGetGreater = 8,
    opGetGreaterOrEqual = 9,
    opGetLess = 10,
    opGetLessOrEqual = 11,
    opGetFirst = 12,
    opGetLast = 13,
    opCreate = 14,
    opStat = 15,
    opBeginTransaction = 19,
    opEndTransaction = 20,
    opAbortTransaction = 21,
    opGetPosition = 22,
    opGetDirect = 23,
    opStepNext = 24,
    opVersion = 26,
    opUnlock = 27,
    opReset = 28,
    opSetOwner = 29,
    opClearOwner = 30,
    opStepFirst = 33,
    opStepLast = 34,
    opStepPrevious = 35,
    opContinuous = 42,
    opKeyOnly = 50,  /* added to a get operation: move along the index alone */
    /* The client's reads outside a transaction come from one snapshot of its stores until the
       matching end (held ones nest); a write, a begin or an open in between ends the snapshot,
       and the reads after it take a new one. */
    opBeginReadSnapshot = 70,
    opEndReadSnapshot = 71,
    /* The file's change stamp, 24 bytes into the data buffer: two stamps of one client are equal
       only when no commit of any client (of any program) and no write of this client changed the
       file between them; a failed write or another's commit that changed no record may move it.
       Read as the client's other reads are, in its transaction or held read snapshot. 1 for a
       file of a read-only store that keeps no dates of change. */
    opChangeStamp = 72,
    /* A run that reads or rewrites each page of the stores about once (an export of the year, a
       posting) holds a pass until the matching end (passes nest): meanwhile each of the client's
       store files keeps a small page cache, and the read snapshots it begins read without the
       file's map, so that the run's memory stays near what it works on. Nothing else changes. */
    opBeginOnePass = 73,
    opEndOnePass = 74,
};
/* The statuses the calls answer; the numbers are the callers' contract. */
enum Status : int16_t {
    kOk = 0,
    kInvalidOperation = 1,   /* unknown operation or an unsupported lock bias */
    kIoError = 2,            /* the store failed to read or write */
    kFileNotOpen = 3,        /* the position block holds no open file */
    kKeyNotFound = 4,        /* get-equal found no such key value */
    kDuplicateKey = 5,       /* a unique key value already exists */
    kBadKeyNumber = 6,       /* key number outside the file's keys */
    kDifferentKey = 7,       /* next/previous on a key path the position cannot switch to */
    kNoPosition = 8,         /* no current record for this operation */
    kEndOfFile = 9,          /* no record before or after, or the file is empty */
    kModifiableKey = 10,     /* a key without the modifiable flag changed */
    kBadFileName = 11,       /* the path names no valid file */
    kFileNotFound = 12,      /* no such file in the folder's store */
    kDiskFull = 18,          /* the store's disk is full */
    kNoEngine = 20,          /* the engine library could not be loaded (the caller's side answers it) */
    kKeyBufferShort = 21,    /* key buffer shorter than the key */
    kDataBufferLength = 22,  /* data buffer too short, or a record of a wrong length */
    kPageSize = 24,          /* page size in a create buffer is not allowed */
    kKeyPosition = 27,       /* a segment lies outside the record */
    kRecordLength = 28,      /* record length in a create buffer is not allowed */
    kKeyLength = 29,         /* a segment or key has a length the type forbids */
    kNotBtrieveFile = 30,    /* the store or its catalogue entry is unreadable */
    kDirectoryError = 35,    /* the folder does not exist */
    kTransactionError = 36,  /* the transaction was lost by a failure of the store */
    kTransactionActive = 37, /* begin while this client's transaction is running */
    kNoTransaction = 39,     /* end or abort without a begin (of a transaction, read snapshot or pass) */
    kInvalidAddress = 43,    /* get direct to a deleted or never-used position */
    kNullKeyPath = 44,       /* the key path holds no value for the current record */
    kInconsistentFlags = 45, /* segments of one key disagree on their flags */
    kAccessDenied = 46,      /* a write to a file of a folder that may only be read */
    kBadAltSequence = 48,    /* collating sequence block missing or malformed */
    kDamagedRecord = 54,     /* a stored record is shorter than its file's records */
    kKeyType = 49,           /* a key type the engine does not know */
    kOwnerAlreadySet = 50,   /* set owner on a file that has one */
    kInvalidOwner = 51,      /* open without the file's owner name */
    kFileExists = 59,        /* create of a file that already exists */
    kConflict = 80,          /* the record changed since this position read it */
    kFileHeld = 88,          /* a file function on a file an open position of this program holds */
    kLostPosition = 82,      /* the current key value is gone (another client) */
    kRecordInUse = 84,       /* the store stayed busy for a write past the wait */
    kFileInUse = 85,         /* the store stayed busy for a transaction or open */
    kServerError = 91,       /* the folder's server cannot be reached or refused the login, or its
                                connection file is unreadable */
    kOtherServer = 94,       /* a folder on another server than the one this client's files are on */
    kSessionLost = 95,       /* the connection to the server was lost; its transaction is undone */
    kNoMemory = 101,         /* the store ran out of memory */
};
}  // namespace vxbtr

extern "C" {
#endif

#if defined(__GNUC__)
#define VXBTR_EXPORT __attribute__((visibility("default")))
#else
#define VXBTR_EXPORT
#endif

/* The call of a caller without a client identifier: one default client per process. */
VXBTR_EXPORT int16_t BTRCALL(uint16_t operation, void* positionBlock, void* dataBuffer,
                             uint32_t* dataLength, void* keyBuffer, uint8_t keyLength,
                             int8_t keyNumber);

/* The same with a 16-byte client identifier: files, transactions and the positions
 * opened under one identifier belong together, whichever thread makes the call. */
VXBTR_EXPORT int16_t BTRCALLID(uint16_t operation, void* positionBlock, void* dataBuffer,
                               uint32_t* dataLength, void* keyBuffer, uint8_t keyLength,
                               int8_t keyNumber, void* clientId);

/* Test hook: makes a later store call of one kind fail, so that tests can prove
 * that a failed operation changes nothing. spec is "<kind>:<n>:<code>[:always]":
 * kind read, insert, update, delete or commit of records, or a step of the file functions
 * and copies: rename (a file renamed), drop (a file's table dropped, by a delete, a copy
 * replacing a file or a store replaced), create (a file's table made, by a create or a copy),
 * copy (a file's records copied, failing once they are written) or snapshot (a copy's source
 * taken in one snapshot, before anything is written); n counts calls of that kind from now
 * (1 = the next one); code ioerr, full, busy or cantopen. Three more kinds make files read
 * as damaged ones do: "count:<d>", a file's statistics report its registered count off by d
 * (a signed number; never below 0); "unreadable:<path>:<a>[,<a>...]", the records at those
 * addresses (as get position answers them, in any file) answer 2 when read along path key
 * (whole records by a key), keyonly (keys only), next (step first and next) or prev (step
 * last and previous), the position left where it stood, while every other path reads them,
 * or along copy, left behind by a copy of a whole file between two store files, as by a
 * copy that came short;
 * "loop:<n>", from now every physical step next (previous) after the n-th goes back to the
 * first (last) record instead of on, and the count starts again, so a walk never ends.
 * One spec holds at a time; NULL or "" clears it.
 * Returns 0, or -1 for a spec it cannot read. The environment variable
 * VEXADOR_BTRIEVE_FAULT, read when the library loads, sets the same. */
VXBTR_EXPORT int vxbtrieve_fault(const char* spec);

/* File functions on the files of a folder's store. A path names a file by its whole name in any
 * case, as an open does. Each runs in the client's transaction when one runs, and so commits
 * or rolls back with it; else it is a transaction of its own. Each answers a status: 0; 12 no
 * such file (or no store in the folder); 35 no such folder; 88 an open position of this program
 * holds the file (the source of a copy may be open); else the store's failure.
 * rename: within one folder only (1 otherwise), 59 when the new name is taken.
 * copy: the file with its specification, owner, counts and every record (address, version, key
 * images) into to, in the same or another folder's store of either kind, replacing a file of
 * that name; the source is read through the client's own connection where it reaches the
 * folder already, so a copy sees the client's uncommitted work. A copy that fails inside the
 * client's transaction loses it: the later writes answer 36, and the end 36 with nothing of the
 * transaction written. */
VXBTR_EXPORT int16_t vxbtrieve_file_exists(const char* path, void* clientId);
VXBTR_EXPORT int16_t vxbtrieve_file_delete(const char* path, void* clientId);
VXBTR_EXPORT int16_t vxbtrieve_file_rename(const char* from, const char* to, void* clientId);
VXBTR_EXPORT int16_t vxbtrieve_file_copy(const char* from, const char* to, void* clientId);

/* Takes the folder's store for this program alone (take 1) or gives it back (take 0). Every
 * program holds a shared claim on each store it has open; taking one succeeds only while no
 * other program has it open (85 otherwise) and keeps the others out until it is given back:
 * their opens wait and answer 85 after the bounded wait. Files of this program stay usable. */
VXBTR_EXPORT int16_t vxbtrieve_exclusive(const char* folder, int take);

/* Examines a store file that came from outside (an archive, a transfer set) on a read-only,
 * defensive connection of its own, never attached, a log beside it ignored: 0 when it is whole
 * (a quick check of its pages), of a layout this program reads, holds exactly the engine's own
 * tables and indexes (no view, trigger or other table) and every record has its file's length
 * and the catalogue's count; else 30 (or 12 when there is no such file). Nothing is written. */
VXBTR_EXPORT int16_t vxbtrieve_verify_store(const char* file);

/* Replaces the whole store of folder by the store file of fromFolder (vexador.sqlite, examined
 * as by vxbtrieve_verify_store first: 30 when refused): every file of the store goes and the
 * source's come, in one transaction of the store, so that the folder holds the old books or the
 * new ones, never a mix, on either kind of store. Refused, nothing changed, while a file of the
 * folder is open in this program (88), a transaction runs (37) or another program has the store
 * open (85). message receives a Lithuanian line. Test hook: the environment variable
 * VEXADOR_BTRIEVE_KILL kills the process outright at one of its steps: replace-claimed (the
 * store taken alone), replace-dropped (the old files dropped), replace-copied (after each file
 * copied), replace-commit (before the commit), replace-committed (after it). */
VXBTR_EXPORT int16_t vxbtrieve_replace_store(const char* folder, const char* fromFolder, char* message,
                                             size_t messageSize);

/* Replaces every file of folder's store by those of the store file of fromFolder (examined as by
 * vxbtrieve_verify_store first: 30 when refused) inside the client's running transaction, so that
 * they commit or roll back with the rest of its work; folders of one server written in it commit
 * as one. The transaction must reach the folder's store: begun with a file of the folder open (41
 * otherwise for a store file's folder). Refused, nothing changed, without a running transaction
 * (39), while a file of the folder is open in this program (88), another client's transaction
 * runs (37) or this program does not hold the store alone (vxbtrieve_exclusive; 85). message
 * receives a Lithuanian line on a failure; one that fails once the files are being replaced
 * loses the transaction, as a failed copy does. The kill hook (see vxbtrieve_replace_store) stops
 * at replace-dropped and replace-copied. */
VXBTR_EXPORT int16_t vxbtrieve_replace_files(const char* folder, const char* fromFolder, char* message,
                                             size_t messageSize, void* clientId);

/* Every client of this program lets go of the folder's store (a store file is then open nowhere in
 * this program and may be moved as a file while the caller holds it alone, vxbtrieve_exclusive):
 * 0; 88 while a file of the folder is open, 37 while a transaction holds the store; 35 no such
 * folder. */
VXBTR_EXPORT int16_t vxbtrieve_let_go_store(const char* folder);

/* One file of a folder's list. */
typedef struct vxbtrieve_file_info {
    char name[256];        /* as the catalogue holds it (lower case), NUL-ended */
    uint32_t recordLength;
    int64_t records;
    uint8_t version;       /* the format byte of the statistics */
    int64_t changedMs;     /* milliseconds since 1970 (UTC) of the commit that last wrote it; 0: unknown */
    int64_t bytes;         /* its stored record bytes */
} vxbtrieve_file_info;

/* The folder's files whose names match mask ('*' any run, '?' one character, letters in either
 * case; NULL or "" all), by name. count receives how many match, of which up to capacity go to
 * out: 22 when more match than fit. A folder without a store has none. */
VXBTR_EXPORT int16_t vxbtrieve_file_list(const char* folder, const char* mask, vxbtrieve_file_info* out,
                                         uint32_t capacity, uint32_t* count, void* clientId);

/* Test hook: a tally of the successful writes of every client, per file name (the
 * name without its folder, in any case, e.g. "vexaDCLN.DB"), so that tests can prove
 * that a save writes only what changed. vxbtrieve_write_mark starts the tally afresh (none
 * is kept before the first mark); vxbtrieve_write_count answers the writes of kind
 * "insert", "update" or "delete" (NULL: all three) made to the file since, or -1 for a
 * kind it cannot read. */
VXBTR_EXPORT void vxbtrieve_write_mark(void);
VXBTR_EXPORT long vxbtrieve_write_count(const char* file, const char* kind);

/* Test hook: the exchanges this process has had with servers so far, each a wait for the
 * answers to what was sent (one statement, or several sent together), so that tests can prove
 * that statements whose answers can wait go together. */
VXBTR_EXPORT long vxbtrieve_server_exchanges(void);

/* Benchmark hook: waits until the log of every store that a commit of this process left long
 * (so that it was handed to the checkpoint thread) is written back into its store, and the log
 * emptied, so that what runs next reads the store file alone rather than the log beside it
 * while it is being copied. Returns 0, or 85 when another connection's reader or writer held a
 * log past the bounded wait (that log may then be written back only in part). A server folder
 * has no log; stores whose commits stayed short are left as they are. */
VXBTR_EXPORT int16_t vxbtrieve_settle(void);

/* Why the last status 91 of this process was answered: a Lithuanian cause in UTF-8 (the
 * connection file names a password, cannot be read, the server cannot be reached, refused
 * the password, asks one the password file lacks, refused the login), cut to size with its
 * NUL; "" when no 91 was answered. It never holds a password, a user or a host. Returns the
 * length of the whole text. */
VXBTR_EXPORT size_t vxbtrieve_server_fault(char* text, size_t size);

/* Copies the whole store of the folder fromFolder into the store of toFolder, which must hold
 * no files: a SQLite store into a server folder's schema, or back, or between two schemas.
 * Every file keeps its specification, owner and counts, every record its address, version and
 * key images. All or nothing: the copy commits only when every file holds the source's number
 * of records; after any failure the target is as it was. progress (may be NULL) is called per
 * file as its records are copied. message receives a Lithuanian line, also on success, cut to
 * messageSize. Returns 0, or a status: 59 target not empty, 12 no store in fromFolder, 35 a
 * folder missing, else the store's failure. */
VXBTR_EXPORT int vxbtrieve_copy_store(const char* fromFolder, const char* toFolder,
                                      void (*progress)(const char* file, long done, long total, void* ctx),
                                      void* ctx, char* message, size_t messageSize);

/* The store that folder names, as text that is equal for two folders exactly when they name one
 * store: a store file's folder with its links resolved, or a server folder's server and schema
 * (two folders may name one schema). Returns 0, 35 when there is no such folder, 91 when its
 * server file cannot be read, 22 when the text does not fit in size bytes with its NUL. */
VXBTR_EXPORT int16_t vxbtrieve_store_identity(const char* folder, char* out, size_t size);

#ifdef __cplusplus
}
#endif
