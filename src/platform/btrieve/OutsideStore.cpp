// A store file that came from outside (an archive to restore, a transfer set) is examined on a
// connection of its own, read-only and defensive, never attached to a client's: it is taken
// only when it is whole and holds the engine's own objects and nothing else, so that nothing
// in it (a trigger, a view, a damaged page, a record of a wrong length) can act or be read
// as the books.
#include "platform/btrieve/BtrInternal.h"
#include "platform/btrieve/SqliteStore.h"

#include <sqlite3.h>

#include <set>
#include <string>

namespace vx::btr {
namespace {

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

// Each row's first column as text; false when the statement fails.
bool rows(sqlite3* db, const std::string& sql, std::vector<std::vector<std::string>>& out, int columns) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            row.emplace_back(t ? t : "");
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

bool one(sqlite3* db, const std::string& sql, std::string& value) {
    std::vector<std::vector<std::string>> r;
    if (!rows(db, sql, r, 1) || r.size() != 1) return false;
    value = r[0][0];
    return true;
}

int16_t verify(const std::string& file) {
    bool empty = true;
    if (int16_t st = checkStoreFile(file, empty)) return st;
    if (empty) return kNotBtrieveFile;
    Db d;
    // Immutable: a log left beside the file is never replayed into what is examined.
    const std::string uri = readOnlyUri(file) + "&immutable=1";
    configureSqlite();
    if (sqlite3_open_v2(uri.c_str(), &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return kNotBtrieveFile;
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    for (const char* pragma : {"PRAGMA trusted_schema=OFF", "PRAGMA cell_size_check=ON", "PRAGMA mmap_size=0"})
        if (sqlite3_exec(d.db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) return kNotBtrieveFile;
    std::string value;
    if (!one(d.db, "PRAGMA quick_check", value) || value != "ok") return kNotBtrieveFile;
    if (!one(d.db, "PRAGMA user_version", value) || std::stoi(value) > kLayoutVersion) return kNotBtrieveFile;

    std::vector<std::vector<std::string>> cols;
    if (!rows(d.db, "SELECT name FROM pragma_table_info('vx_catalogue') ORDER BY cid", cols, 1)) return kNotBtrieveFile;
    std::vector<std::string> names;
    for (const auto& c : cols) names.push_back(c[0]);
    if (names != catalogueColumns() && names != catalogueColumnsV1()) return kNotBtrieveFile;

    // The engine's own objects: the catalogue with its name index, the address counters, and per
    // file its record table with one index per key.
    std::set<std::string> expected{"table vx_catalogue", "index sqlite_autoindex_vx_catalogue_1", "table sqlite_sequence"};
    struct Table {
        std::string name;
        FileSpec spec;
        std::string records;
    };
    std::vector<Table> tables;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d.db, "SELECT id, spec, records FROM vx_catalogue", -1, &s, nullptr) != SQLITE_OK)
            return kNotBtrieveFile;
        while (sqlite3_step(s) == SQLITE_ROW) {
            Table t;
            t.name = "r" + std::to_string(sqlite3_column_int64(s, 0));
            const auto* spec = static_cast<const uint8_t*>(sqlite3_column_blob(s, 1));
            if (!spec || parseCreateBuffer(spec, uint32_t(sqlite3_column_bytes(s, 1)), t.spec)) {
                sqlite3_finalize(s);
                return kNotBtrieveFile;
            }
            t.records = std::to_string(sqlite3_column_int64(s, 2));
            tables.push_back(std::move(t));
        }
        sqlite3_finalize(s);
    }
    for (const Table& t : tables) {
        // A table keeps its keys' values, or is of before they were kept; a unique key that keeps
        // one has a second index, carrying it.
        cols.clear();
        if (!rows(d.db, "SELECT name FROM pragma_table_info('" + t.name + "') ORDER BY cid", cols, 1)) return kNotBtrieveFile;
        names.clear();
        for (const auto& c : cols) names.push_back(c[0]);
        const bool withValues = names == recordTableColumns(t.spec, true);
        if (!withValues && names != recordTableColumns(t.spec, false)) return kNotBtrieveFile;
        expected.insert("table " + t.name);
        for (size_t k = 0; k < t.spec.keys.size(); ++k) {
            const Key& key = t.spec.keys[k];
            expected.insert("index " + t.name + "_" + keyImageColumn(k));
            if (withValues && !key.dup && keepsKeyValue(t.spec, key))
                expected.insert("index " + t.name + "_" + keyImageColumn(k) + "_v");
        }
    }
    std::vector<std::vector<std::string>> objects;
    if (!rows(d.db, "SELECT type, name, coalesce(sql, '') FROM sqlite_schema", objects, 3)) return kNotBtrieveFile;
    std::set<std::string> found;
    for (const auto& o : objects) {
        if (o[2].rfind("CREATE VIRTUAL", 0) == 0) return kNotBtrieveFile;
        found.insert(o[0] + " " + o[1]);
    }
    if (found != expected) return kNotBtrieveFile;

    for (const Table& t : tables) {
        // Every record of its file's length (a variable part may follow), and as many as the
        // catalogue says.
        const std::string len = std::to_string(t.spec.recordLength);
        const std::string wrong = t.spec.variable ? "length(rec) < " + len : "length(rec) <> " + len;
        if (!one(d.db, "SELECT count(*) FROM " + t.name + " WHERE typeof(rec) <> 'blob' OR " + wrong, value) ||
            value != "0")
            return kNotBtrieveFile;
        if (!one(d.db, "SELECT count(*) FROM " + t.name, value) || value != t.records) return kNotBtrieveFile;
    }
    return kOk;
}

}  // namespace

int16_t verifyStoreFile(const std::string& file) {
    try {
        return verify(file);
    } catch (...) {
        return kNotBtrieveFile;
    }
}

}  // namespace vx::btr

extern "C" int16_t vxbtrieve_verify_store(const char* file) {
    if (!file || !*file) return vxbtr::kBadFileName;
    return vx::btr::verifyStoreFile(file);
}
