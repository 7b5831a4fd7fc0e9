#pragma once
// The SQLite store's parts that its files share; only src/platform/btrieve/ includes this.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace vx::btr {

// The commit hook of every connection (sqlite3_wal_hook): a log grown long after a commit is
// written back into its store on the checkpoint thread, not inside the commit.
int checkpointLater(void*, sqlite3* db, const char* schema, int logPages);
// vxbtrieve_settle: kOk once every log handed to the checkpoint thread is in its store and
// emptied; kFileInUse when a reader or writer held one past the busy wait.
int16_t settleCheckpoints();

// Whether the store file (and its log) can be attached: kOk, kFileNotFound when there is no
// file, kNotBtrieveFile for a damaged or foreign one. empty: no file, or one holding nothing yet.
// Reads only; cheap, whatever the store's size.
int16_t checkStoreFile(const std::string& file, bool& empty);

// SQLite's settings for the process (SqliteMemory.cpp), made by the first call: no count of its
// memory and an allocator that keeps small freed blocks for their next use. They take only
// before SQLite starts in the process, so every open of this library calls this first; where
// something else started it, SQLite's own allocator stays.
void configureSqlite();

// The file as a read-only URI ("file:…?mode=ro"), the characters a URI gives a meaning escaped.
std::string readOnlyUri(const std::string& file);

}  // namespace vx::btr
