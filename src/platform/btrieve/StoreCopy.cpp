// Copying a folder's whole store into an empty store of another folder, of either kind: every
// file with its specification, owner and counts, every record with its address, version and key
// images as they were (records may hold addresses of others). The source is read from one
// snapshot; the target is written in one transaction that commits only once every table holds
// the source's number of records, so a failed copy leaves the target as it was.
#include "platform/btrieve/BtrInternal.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vx::btr {
namespace {

constexpr size_t kBatchRows = 500;  // rows a read of the source brings at a time
// Parameters of one statement, below both stores' limits (SQLite's 32766, the server's 65535).
constexpr size_t kMaxParameters = 30000;
constexpr char kSqliteStoreFile[] = "vexador.sqlite";
// The source's store file attached to the target's connection too (two store files).
constexpr char kAlongside[] = "xsrc";

using CopyProgress = void (*)(const char* file, long done, long total, void* ctx);

struct CopyFailure {
    int16_t status;
    std::string message;
};

[[noreturn]] void fail(int16_t status, std::string message) { throw CopyFailure{status, std::move(message)}; }

std::string canonicalFolder(const char* path) {
    char resolved[PATH_MAX];
    struct stat st{};
    if (!path || !*path || !::realpath(path, resolved) || ::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return resolved;
}

std::string reason(int16_t status) {
    switch (status) {
    case kServerError:
        if (const char* cause = serverFaultText(lastServerFault()); *cause) return cause;
        return "serveris nepasiekiamas arba atmetė prisijungimą";
    case kSessionLost: return "nutrūko ryšys su serveriu";
    case kRecordInUse:
    case kFileInUse: return "saugyklą dabar naudoja kita programa";
    case kDiskFull: return "diske nebėra vietos";
    case kAccessDenied: return "nėra teisės rašyti";
    case kNoMemory: return "pritrūko atminties";
    case kNotBtrieveFile: return "saugykla pažeista arba neperskaitoma";
    case kDuplicateKey: return "rakto reikšmė kartojasi";
    default: return "saugyklos klaida " + std::to_string(status);
    }
}

// One folder's store, reached over a connection of the copy's own.
struct Side {
    std::string folder;
    std::string storeFile;  // a SQLite store's file
    std::string identity;   // the store itself: two folders may name one schema
    std::unique_ptr<Connection> conn;
    std::string schema;  // as SQL names it
    bool server = false;
};

void openSide(Side& side, const std::string& folder, const char* schema) {
    side.folder = folder;
    if (isFile(folder + "/" + kServerFileName)) {
        ServerFile f;
        if (readServerFile(folder + "/" + kServerFileName, f))
            fail(kServerError, "Neperskaitomas serverio aprašas " + folder + "/" + kServerFileName + ": " +
                                   reason(kServerError) + ".");
        try {
            side.conn = openServer(f);
        } catch (const StoreFailure& e) {
            fail(e.status, "Nepavyko prisijungti prie aplanko " + folder + " serverio: " + reason(e.status) + ".");
        }
        side.schema = quoteIdentifier(f.schema);
        side.identity = f.server() + '\n' + f.schema;
        side.server = true;
        return;
    }
    side.storeFile = folder + "/" + kSqliteStoreFile;
    side.identity = side.storeFile;
    side.schema = schema;
    side.conn = openSqlite();
    makeStoreFile(side.storeFile);
    Stmt& attach = side.conn->prepare("ATTACH DATABASE ?1 AS " + side.schema);
    attach.bindText(1, side.storeFile);
    attach.step(CallKind::Other, kFileInUse);
    attach.reset();
    attachSqlite(*side.conn, side.schema, false);
}

struct CatalogueRow {
    int64_t id = 0;
    std::string name, spec, dist, owner;
    bool ownerNull = true;
    int64_t records = 0;
    int64_t changed = 0;
    FileSpec parsed;
};

// One record as the source holds it: address, version, record and key images.
struct CopiedRow {
    int64_t id = 0, ver = 0;
    std::string rec;
    std::vector<std::string> key;
    std::vector<bool> null;
};

// "(?1, ?2, ...), (...)": n rows of width parameters each.
std::string valueRows(int n, size_t width) {
    std::string v;
    int p = 0;
    for (int r = 0; r < n; ++r) {
        v += r ? ", (" : "(";
        for (size_t c = 0; c < width; ++c) v += (c ? ", ?" : "?") + std::to_string(++p);
        v += ")";
    }
    return v;
}

std::string columnList(const std::vector<std::string>& names) {
    std::string cols;
    for (const std::string& c : names) cols += (cols.empty() ? "" : ", ") + c;
    return cols;
}

// Binds a batch of rows, each with the values its target keeps, made from its record (the
// source may be a table that keeps none).
void writeRows(Connection& to, const std::string& sql, const FileSpec& spec, const std::vector<CopiedRow>& rows,
               int n, std::string& value) {
    Stmt& out = to.prepare(sql);
    int p = 0;
    for (int r = 0; r < n; ++r) {
        const CopiedRow& row = rows[size_t(r)];
        out.bind(++p, row.id);
        out.bind(++p, row.ver);
        out.bindStatic(++p, row.rec);
        for (size_t k = 0; k < row.key.size(); ++k) {
            if (row.null[k])
                out.bindNull(++p);
            else
                out.bindStatic(++p, row.key[k]);
        }
        for (size_t k = 0; k < row.key.size(); ++k) {
            if (!keepsKeyValue(spec, spec.keys[k])) continue;
            if (row.null[k]) {
                out.bindNull(++p);
            } else {
                keyValueOf(spec.keys[k], row.rec, value);
                out.bind(++p, value);
            }
        }
    }
    out.step(CallKind::Insert, kRecordInUse);
    out.reset();
}

}  // namespace

int64_t copyRecordRows(Connection& from, const std::string& fromTable, Connection& to, const std::string& toTable,
                       const FileSpec& spec, int64_t& lastCopied, const std::function<void(int64_t)>& progress) {
    const size_t keys = spec.keys.size();
    const std::vector<std::string> toColumns = recordTableColumns(spec, true);
    const size_t width = toColumns.size();
    // A batch is read in one query and written in one statement of as many rows, within the
    // number of parameters either store takes in one statement.
    const int perBatch = int(std::clamp<size_t>(kMaxParameters / width, 1, kBatchRows));
    const std::string read = "SELECT " + columnList(recordTableColumns(spec, false)) + " FROM " + fromTable +
                             " WHERE id>?1 ORDER BY id LIMIT " + std::to_string(perBatch);
    const std::string into = "INSERT INTO " + toTable + "(" + columnList(toColumns) + ") VALUES";
    std::string value;
    std::string fullWrite;

    // Grown as rows come: most files hold far fewer records than a batch, and each row's key
    // strings cost an allocation apiece.
    std::vector<CopiedRow> rows;
    int64_t after = 0, done = 0;
    if (progress) progress(0);
    for (;;) {
        Stmt& in = from.prepare(read);
        in.bind(1, after);
        int batch = 0;
        while (in.step(CallKind::Read)) {
            if (size_t(batch) == rows.size()) rows.push_back(CopiedRow{0, 0, {}, std::vector<std::string>(keys), {}});
            CopiedRow& row = rows[size_t(batch++)];
            row.id = in.int64(0);
            row.ver = in.int64(1);
            in.blobInto(2, row.rec);
            row.null.assign(keys, false);
            for (size_t k = 0; k < keys; ++k) {
                row.null[k] = in.isNull(int(k) + 3);
                in.blobInto(int(k) + 3, row.key[k]);
            }
        }
        in.reset();
        if (batch > 0) {
            if (batch == perBatch && fullWrite.empty()) fullWrite = into + valueRows(batch, width);
            writeRows(to, batch == perBatch ? fullWrite : into + valueRows(batch, width), spec, rows, batch, value);
            after = rows[size_t(batch - 1)].id;
        }
        done += batch;
        if (progress) progress(done);
        if (batch < perBatch) break;
    }
    // The fault hook's copy fails once the file's records are written: what it wrote must go.
    if (int16_t injected = faultFor(CallKind::Copy, kRecordInUse)) throw StoreFailure{injected};
    lastCopied = after;
    return done;
}

namespace {

class StoreCopy {
public:
    StoreCopy(CopyProgress progress, void* ctx, bool replacing = false)
        : progress_(progress), ctx_(ctx), replacing_(replacing) {}

    void run(const std::string& from, const std::string& to) {
        context_ = "Nepavyko atverti aplanko " + from + " saugyklos";
        if (!isFile(from + "/" + kServerFileName) && !isFile(from + "/" + kSqliteStoreFile))
            fail(kFileNotFound, "Aplanke " + from + " nėra įmonės duomenų.");
        openSide(src_, from, "src");
        from_ = src_.conn.get();
        fromSchema_ = src_.schema;
        context_ = "Nepavyko perskaityti aplanko " + from + " duomenų";
        src_.conn->exec(src_.conn->beginRead(), CallKind::Snapshot, kFileInUse);
        if (!src_.conn->hasCatalogue(src_.schema)) fail(kFileNotFound, "Aplanke " + from + " nėra įmonės duomenų.");
        const std::vector<CatalogueRow> files = readCatalogue();

        // The target is reached only now: a source that cannot be read leaves no store behind.
        context_ = "Nepavyko atverti aplanko " + to + " saugyklos";
        openSide(dst_, to, "dst");
        if (src_.identity == dst_.identity)
            fail(kInvalidOperation, "Aplankai " + from + " ir " + to + " laiko duomenis toje pačioje saugykloje.");
        if (!src_.server && !dst_.server) attachAlongside();

        context_ = "Nepavyko pradėti rašyti į aplanką " + to;
        // A new store file is made an empty store, as the engine's first create leaves it: a
        // failed copy then leaves a store without files, not an unreadable one.
        if (!dst_.server) {
            dst_.conn->createCatalogue(dst_.schema);
            queue_ = std::make_unique<WriteQueue>(dst_.storeFile);
            if (!queue_->take(std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs())))
                throw StoreFailure{kFileInUse};
        }
        if (from_ == dst_.conn.get()) {
            // An immediate begin would take the source's write lock as well: the target's alone is
            // taken, by a write that changes nothing.
            dst_.conn->exec("BEGIN", CallKind::Other, kFileInUse);
            dst_.conn->exec("DELETE FROM " + dst_.schema + ".vx_catalogue WHERE id IS NULL", CallKind::Other,
                            kFileInUse);
        } else {
            dst_.conn->exec(dst_.conn->beginWrite(), CallKind::Other, kFileInUse);
        }
        dst_.conn->lockStores({dst_.schema}, kFileInUse);
        dst_.conn->createCatalogue(dst_.schema);
        if (replacing_) {
            dropFiles();
            killPoint("replace-dropped");
        }
        if (int64_t held = count("SELECT count(*) FROM " + dst_.schema + ".vx_catalogue"))
            fail(kFileExists, "Aplanke " + to + " jau yra duomenų failų (" + std::to_string(held) +
                                  "): kopijuojama tik į tuščią aplanką. Niekas nepakeista.");

        targetDated_ = dst_.conn->columns(dst_.schema, "vx_catalogue") == catalogueColumns();
        // Read again inside the target's transaction: everything copied comes from one picture.
        const std::vector<CatalogueRow> read = from_ == src_.conn.get() ? files : readCatalogue();
        int64_t lastFile = from_->lastId(fromSchema_, "vx_catalogue");
        for (const CatalogueRow& f : read) {
            copyFile(f);
            if (replacing_) killPoint("replace-copied");
            lastFile = std::max(lastFile, f.id);
        }
        context_ = "Nepavyko užbaigti kopijos į aplanką " + to;
        dst_.conn->followId(dst_.schema, "vx_catalogue", lastFile);
        // The source is read to its end: its snapshot is let go before the target commits, so that
        // nothing of the source can make a committed copy a failed one (a source session lost by
        // now took its snapshot with it).
        src_.conn->undo();
        if (replacing_) killPoint("replace-commit");
        dst_.conn->exec("COMMIT", CallKind::Commit, kFileInUse);
        if (replacing_) killPoint("replace-committed");
        if (queue_) queue_->pass();
        // A new store file stands alone: its log written back into it and emptied, so that the
        // file alone (an archive's entry, a replacement's source) holds every copied file. A
        // checkpoint the log's length asked for may hold the file open meanwhile, and then the
        // last close would leave the log as it is. The copy has committed: a checkpoint that
        // cannot finish now leaves the copy whole in the file and its log.
        if (!dst_.server) {
            try {
                Stmt& truncate = dst_.conn->prepare("PRAGMA " + dst_.schema + ".wal_checkpoint(TRUNCATE)");
                while (truncate.step(CallKind::Other, kFileInUse)) {
                }
                truncate.reset();
            } catch (const StoreFailure&) {
            }
        }
    }

    // After a failure: the target's transaction undone, its turn given up.
    void abandon() {
        for (Side* s : {&dst_, &src_}) {
            if (s->conn) s->conn->undo();
        }
        if (queue_) queue_->pass();
    }

    const std::string& context() const { return context_; }
    int64_t files() const { return files_; }
    int64_t records() const { return records_; }

private:
    // Between two store files the source is read through the target's connection as well, in the
    // target's transaction, so that a table alike on both sides is copied by SQLite itself: its
    // rows and each index in their order, where a copy row by row sorts every index anew. Its
    // cache stays small: the copy reads each page once.
    void attachAlongside() {
        Stmt& attach = dst_.conn->prepare(std::string("ATTACH DATABASE ?1 AS ") + kAlongside);
        attach.bindText(1, src_.storeFile);
        attach.step(CallKind::Other, kFileInUse);
        attach.reset();
        attachSqlite(*dst_.conn, kAlongside, false);
        sizeSqliteCache(*dst_.conn, kAlongside, true);
        from_ = dst_.conn.get();
        fromSchema_ = kAlongside;
    }

    // The table and its indexes as SQLite holds them, on one side.
    std::string tableSql(Connection& conn, const std::string& schema, const std::string& table) {
        Stmt& s = conn.prepare("SELECT group_concat(sql, ';') FROM (SELECT sql FROM " + schema +
                               ".sqlite_master WHERE tbl_name=?1 AND sql IS NOT NULL ORDER BY name)");
        s.bindText(1, table);
        std::string sql;
        if (s.step(CallKind::Read)) s.blobInto(0, sql);
        s.reset();
        return sql;
    }

    // The records of a table made alike on both sides, with its indexes, in one statement; false,
    // the target's table left without indexes, where the source's differs (made by an older
    // layout), which is then copied row by row.
    bool copiedWhole(const std::string& table, const FileSpec& spec, int64_t& done) {
        dst_.conn->createKeyIndexes(dst_.schema, table, spec);
        if (tableSql(*from_, fromSchema_, table) == tableSql(*dst_.conn, dst_.schema, table)) {
            const std::string source = fromSchema_ + "." + table;
            dst_.conn->exec("INSERT INTO " + dst_.schema + "." + table + " SELECT * FROM " + source + leftBehind(),
                            CallKind::Insert, kRecordInUse);
            if (int16_t injected = faultFor(CallKind::Copy, kRecordInUse)) throw StoreFailure{injected};
            // The source's rows, which the caller holds the target's against.
            done = count("SELECT count(*) FROM " + source);
            return true;
        }
        std::vector<std::string> indexes;
        Stmt& s = dst_.conn->prepare("SELECT name FROM " + dst_.schema +
                                     ".sqlite_master WHERE type='index' AND tbl_name=?1");
        s.bindText(1, table);
        while (s.step(CallKind::Read)) indexes.push_back(s.blob(0));
        s.reset();
        for (const std::string& index : indexes)
            dst_.conn->exec("DROP INDEX " + dst_.schema + "." + index, CallKind::Drop);
        return false;
    }

    // A test's damage: the rows a whole-table copy leaves behind, as one that came short.
    static std::string leftBehind() {
        std::string ids;
        for (int64_t id : unreadableOn(ReadPath::Copy)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return ids.empty() ? std::string() : " WHERE id NOT IN (" + ids + ")";
    }

    std::vector<CatalogueRow> readCatalogue() {
        std::vector<CatalogueRow> files;
        // A store of layout 1 has no last-change column: its files' dates are unknown (0).
        const bool dated = from_->columns(fromSchema_, "vx_catalogue") == catalogueColumns();
        Stmt& s = from_->prepare("SELECT id, name, spec, records, dist, owner, " +
                                 std::string(dated ? "changed" : "0") + " FROM " + fromSchema_ +
                                 ".vx_catalogue ORDER BY id");
        while (s.step(CallKind::Read)) {
            CatalogueRow f;
            f.id = s.int64(0);
            s.blobInto(1, f.name);
            s.blobInto(2, f.spec);
            f.records = s.int64(3);
            s.blobInto(4, f.dist);
            f.ownerNull = s.isNull(5);
            s.blobInto(5, f.owner);
            f.changed = s.int64(6);
            files.push_back(std::move(f));
        }
        s.reset();
        for (CatalogueRow& f : files)
            if (parseCreateBuffer(reinterpret_cast<const uint8_t*>(f.spec.data()), uint32_t(f.spec.size()), f.parsed))
                fail(kNotBtrieveFile, "Aplanko " + src_.folder + " failo " + f.name + " aprašas pažeistas: niekas nenukopijuota.");
        return files;
    }

    // The target's files go in the copy's transaction: what replaces them commits with them.
    void dropFiles() {
        context_ = "Nepavyko pašalinti aplanko " + dst_.folder + " senų failų";
        std::vector<int64_t> ids;
        Stmt& s = dst_.conn->prepare("SELECT id FROM " + dst_.schema + ".vx_catalogue");
        while (s.step(CallKind::Read)) ids.push_back(s.int64(0));
        s.reset();
        // A table dropped behind the engine's back leaves its entry, which goes all the same.
        for (int64_t id : ids)
            dst_.conn->exec("DROP TABLE IF EXISTS " + dst_.schema + ".r" + std::to_string(id), CallKind::Drop);
        dst_.conn->exec("DELETE FROM " + dst_.schema + ".vx_catalogue", CallKind::Delete);
    }

    int64_t count(const std::string& sql) {
        Stmt& s = dst_.conn->prepare(sql);
        const int64_t n = s.step(CallKind::Read) ? s.int64(0) : 0;
        s.reset();
        return n;
    }

    void copyFile(const CatalogueRow& f) {
        context_ = "Nepavyko nukopijuoti failo " + f.name;
        Stmt& cat = dst_.conn->prepare(
            "INSERT INTO " + dst_.schema + ".vx_catalogue(id, name, spec, records, dist, owner" +
            (targetDated_ ? ", changed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)" : ") VALUES(?1, ?2, ?3, ?4, ?5, ?6)"));
        cat.bind(1, f.id).bindText(2, f.name).bind(3, f.spec).bind(4, f.records).bind(5, f.dist);
        if (targetDated_) cat.bind(7, f.changed);
        if (f.ownerNull)
            cat.bindNull(6);
        else
            cat.bind(6, f.owner);
        cat.step(CallKind::Insert, kRecordInUse);
        cat.reset();

        const std::string table = "r" + std::to_string(f.id);
        dst_.conn->createRowTable(dst_.schema, table, f.parsed);

        int64_t after = 0, done = 0;
        const bool whole = from_ == dst_.conn.get() && copiedWhole(table, f.parsed, done);
        if (whole)
            report(f, done);
        else
            done = copyRecordRows(*from_, fromSchema_ + "." + table, *dst_.conn, dst_.schema + "." + table, f.parsed,
                                  after, [&](int64_t n) { report(f, n); });

        if (done != f.records)
            fail(kNotBtrieveFile, "Aplanko " + src_.folder + " failo " + f.name + " kataloge nurodyta " +
                                      std::to_string(f.records) + " įrašų, o saugykloje jų yra " + std::to_string(done) +
                                      ": šaltinis pažeistas, niekas nenukopijuota.");
        if (!whole) dst_.conn->createKeyIndexes(dst_.schema, table, f.parsed);
        const int64_t written = count("SELECT count(*) FROM " + dst_.schema + "." + table);
        if (written != done)
            fail(kIoError, "Į failą " + f.name + " įrašyta " + std::to_string(written) + " įrašų iš " +
                               std::to_string(done) + ": niekas nenukopijuota.");
        dst_.conn->followId(dst_.schema, table, std::max(after, from_->lastId(fromSchema_, table)));
        ++files_;
        records_ += done;
    }

    void report(const CatalogueRow& f, int64_t done) {
        if (progress_) progress_(f.name.c_str(), long(done), long(f.records), ctx_);
    }

    CopyProgress progress_;
    void* ctx_;
    bool replacing_;
    Side src_, dst_;
    Connection* from_ = nullptr;  // where the records are read: src_'s connection, or dst_'s alongside
    std::string fromSchema_;
    std::unique_ptr<WriteQueue> queue_;
    bool targetDated_ = true;
    std::string context_;
    int64_t files_ = 0, records_ = 0;
};

}  // namespace

int copyStore(const char* fromFolder, const char* toFolder, CopyProgress progress, void* ctx, std::string& message,
              bool replacing) {
    const std::string from = canonicalFolder(fromFolder), to = canonicalFolder(toFolder);
    if (from.empty()) {
        message = "Nėra aplanko " + std::string(fromFolder ? fromFolder : "") + ".";
        return kDirectoryError;
    }
    if (to.empty()) {
        message = "Nėra aplanko " + std::string(toFolder ? toFolder : "") + ".";
        return kDirectoryError;
    }
    if (from == to) {
        message = "Aplankas kopijuojamas į save patį: nurodykite kitą paskirties aplanką.";
        return kInvalidOperation;
    }
    StoreCopy copy(progress, ctx, replacing);
    int16_t status = kOk;
    try {
        copy.run(from, to);
        message = "Nukopijuota: " + std::to_string(copy.files()) + " failų, " + std::to_string(copy.records()) +
                  " įrašų.";
        return kOk;
    } catch (const CopyFailure& f) {
        status = f.status;
        message = f.message;
    } catch (const StoreFailure& f) {
        status = f.status;
        message = copy.context() + ": " + reason(f.status) + ". Niekas nepakeista.";
    } catch (const std::bad_alloc&) {
        status = kNoMemory;
        message = copy.context() + ": " + reason(kNoMemory) + ". Niekas nepakeista.";
    }
    copy.abandon();
    return status;
}

}  // namespace vx::btr

extern "C" int16_t vxbtrieve_store_identity(const char* folder, char* out, size_t size) {
    const std::string resolved = vx::btr::canonicalFolder(folder);
    if (resolved.empty()) return vx::btr::kDirectoryError;
    std::string identity;
    const std::string serverFile = resolved + "/" + vx::btr::kServerFileName;
    if (vx::btr::isFile(serverFile)) {
        vx::btr::ServerFile f;
        if (int16_t st = vx::btr::readServerFile(serverFile, f)) return st;
        identity = "server\n" + f.server() + '\n' + f.schema;
    } else {
        identity = "file\n" + resolved + "/" + vx::btr::kSqliteStoreFile;
    }
    if (!out || identity.size() >= size) return vx::btr::kDataBufferLength;
    std::memcpy(out, identity.c_str(), identity.size() + 1);
    return vx::btr::kOk;
}

extern "C" int vxbtrieve_copy_store(const char* fromFolder, const char* toFolder,
                                    void (*progress)(const char* file, long done, long total, void* ctx), void* ctx,
                                    char* message, size_t messageSize) {
    std::string text;
    const int status = vx::btr::copyStore(fromFolder, toFolder, progress, ctx, text, false);
    vx::btr::giveLine(text, message, messageSize);
    return status;
}
