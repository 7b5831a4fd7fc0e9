// Writing a store's log back into the store, on a thread of its own. A commit is durable once
// its log is synced; copying the log into the store (the checkpoint) is the costliest part of
// a long run's commit and nobody needs to wait for it, so a commit only asks for it here.
#include "platform/btrieve/BtrInternal.h"
#include "platform/btrieve/SqliteStore.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace vx::btr {
namespace {

// The log's length, in pages, from which a commit asks for a checkpoint: SQLite's own.
constexpr int kCheckpointPages = 1000;

// Lives as long as the process: the thread may still run at exit.
std::mutex& wantedMutex = *new std::mutex;
std::condition_variable& wantedChanged = *new std::condition_variable;
std::set<std::string>& wanted = *new std::set<std::string>;
// Every store a checkpoint was asked for, for settleCheckpoints; a process has few stores.
std::set<std::string>& everWanted = *new std::set<std::string>;
// The log's length at each store's last ask: a checkpoint that could not end the log (a reader
// or the writer still on it) leaves it long, and every commit after it would ask again, each a
// connection opened and the schema read for a few pages.
std::map<std::string, int>& askedAt = *new std::map<std::string, int>;
bool checkpointRunning = false;

// A connection of its own for each checkpoint: it writes nothing but the log's pages, takes
// no lock that a writer or reader waits for when passive (the other modes wait for them, up to
// the busy wait), and a store gone meanwhile is not made anew. A checkpoint that cannot finish now is finished by a later one. Its close never ends
// the log as the last connection's close would: that takes the store whole for a while, and
// a program opening a file just then would wait for it.
int checkpoint(const std::string& file, int mode) {
    configureSqlite();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (mode != SQLITE_CHECKPOINT_PASSIVE) sqlite3_busy_timeout(db, busyTimeoutMs());
    // The log is found when the store is first read.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(db, "main", mode, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

void checkpointer() {
    for (;;) {
        std::string file;
        {
            std::unique_lock lock(wantedMutex);
            wantedChanged.wait(lock, [] { return !wanted.empty(); });
            file = *wanted.begin();
            wanted.erase(wanted.begin());
            checkpointRunning = true;
        }
        checkpoint(file, SQLITE_CHECKPOINT_PASSIVE);
        {
            std::lock_guard lock(wantedMutex);
            checkpointRunning = false;
        }
        wantedChanged.notify_all();
    }
}

}  // namespace

int checkpointLater(void*, sqlite3* db, const char* schema, int logPages) {
    if (logPages < kCheckpointPages) return SQLITE_OK;
    const char* file = sqlite3_db_filename(db, schema);
    if (!file || !*file) return SQLITE_OK;
    static std::once_flag started;
    std::call_once(started, [] { std::thread(checkpointer).detach(); });
    {
        std::lock_guard lock(wantedMutex);
        int& last = askedAt[file];
        // Asked again once the log has restarted or grown by as much again.
        if (logPages >= last && logPages < last + kCheckpointPages) return SQLITE_OK;
        last = logPages;
        wanted.insert(file);
        everWanted.insert(file);
    }
    // The thread and settleCheckpoints both wait on it.
    wantedChanged.notify_all();
    return SQLITE_OK;
}

int16_t settleCheckpoints() {
    std::set<std::string> files;
    {
        std::unique_lock lock(wantedMutex);
        // Two checkpoints of one store do not run at once: the thread's is let finish first.
        wantedChanged.wait(lock, [] { return wanted.empty() && !checkpointRunning; });
        files = everWanted;
    }
    int16_t status = kOk;
    for (const std::string& file : files) {
        const int rc = checkpoint(file, SQLITE_CHECKPOINT_TRUNCATE);
        // A store gone meanwhile has nothing left to settle.
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_CANTOPEN && status == kOk)
            status = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? int16_t(kFileInUse) : int16_t(kIoError);
    }
    return status;
}

}  // namespace vx::btr

extern "C" int16_t vxbtrieve_settle(void) { return vx::btr::settleCheckpoints(); }
