#pragma once
// The SQLite store's parts that its files share; only src/platform/btrieve/ includes this.
#include <sqlite3.h>

namespace vx::btr {

// The commit hook of every connection (sqlite3_wal_hook): a log grown long after a commit is
// written back into its store on the checkpoint thread, not inside the commit.
int checkpointLater(void*, sqlite3* db, const char* schema, int logPages);

}  // namespace vx::btr
