#pragma once
// Counts the record manager's successful writes per data file from the moment it is made
// (see vxbtrieve_write_count in src/platform/btrieve/btrieve.h), so that a test can prove
// that a save wrote only what changed. The library must already be loaded (any open file
// loads it).
#include "data/Vexa_Dat.h"

namespace vxtest {

class BtrieveWrites {
public:
    BtrieveWrites();  // the mark: counting starts afresh
    BtrieveWrites(const BtrieveWrites&) = delete;
    BtrieveWrites& operator=(const BtrieveWrites&) = delete;

    void mark();
    long inserts(db_type db) const { return count(db, "insert"); }
    long updates(db_type db) const { return count(db, "update"); }
    long deletes(db_type db) const { return count(db, "delete"); }
    long all(db_type db) const { return count(db, nullptr); }

private:
    long count(db_type db, const char* kind) const;

    void (*mark_)() = nullptr;
    long (*count_)(const char*, const char*) = nullptr;
};

}  // namespace vxtest
