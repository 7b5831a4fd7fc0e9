// Claims of this process on the stores it has open. Every program holds a shared claim on each
// store it reaches, so that a maintenance run (a restore, a replacement) can take one store for
// itself only while no other program has it open, and keep the others out until it is done.
// A store file's claim is a lock of its folder's "vexador.LOC" (never archived); a server
// schema's is a session-level advisory lock, held by a session of its own so that the process's
// clients, each on its own connection, share the one claim.
#include "platform/btrieve/BtrInternal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>

namespace vx::btr {
namespace {

constexpr char kLockFile[] = "vexador.LOC";
constexpr int kClaimSpace = 0x5643;  // beside the writers' lock space of a server

struct Claim {
    int holders = 0;
    bool exclusive = false;
    int fd = -1;                         // a store file's lock file
    std::unique_ptr<Connection> session;  // a server schema's claim
    std::string schema;                   // as the lock names it (unquoted)
    std::string server;                   // ServerFile::server of the session
};

std::map<std::string, Claim>& claims() {
    static auto* all = new std::map<std::string, Claim>;
    return *all;
}

// A session whose claim was given back, by server, kept for the next claim there: a new
// session costs the server a process of its own, and programs open and close folders all day.
std::map<std::string, std::unique_ptr<Connection>>& idleSessions() {
    static auto* idle = new std::map<std::string, std::unique_ptr<Connection>>;
    return *idle;
}

std::unique_ptr<Connection> sessionFor(const ServerFile& server) {
    auto it = idleSessions().find(server.server());
    if (it != idleSessions().end()) {
        std::unique_ptr<Connection> kept = std::move(it->second);
        idleSessions().erase(it);
        if (kept->alive()) return kept;
    }
    return openServer(server);
}

// The session gives up every claim it holds before it waits for the next; one that cannot
// is closed, which gives them up as well.
void keepIdle(const std::string& server, std::unique_ptr<Connection> session) {
    try {
        session->exec("SELECT pg_advisory_unlock_all()", CallKind::Other, kFileInUse);
    } catch (const StoreFailure&) {
        return;
    }
    idleSessions()[server] = std::move(session);
}

// Tries a lock again until the busy time has passed: false when it never came.
template <typename Fn>
bool within(Fn&& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs());
    for (;;) {
        if (attempt()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool serverLock(Connection& session, const std::string& fn, const std::string& schema) {
    Stmt& s = session.prepare("SELECT " + fn + "(" + std::to_string(kClaimSpace) + ", hashtext(?1))");
    s.bindText(1, schema);
    const bool got = s.step(CallKind::Other, kFileInUse) && s.int64(0) != 0;
    s.reset();
    return got;
}

void serverCall(Connection& session, const std::string& fn, const std::string& schema) {
    Stmt& s = session.prepare("SELECT " + fn + "(" + std::to_string(kClaimSpace) + ", hashtext(?1))");
    s.bindText(1, schema);
    s.step(CallKind::Other, kFileInUse);
    s.reset();
}

}  // namespace

int16_t claimStore(const std::string& folder, const ServerFile* server) {
    Claim& c = claims()[folder];
    if (c.holders > 0) {
        ++c.holders;
        return kOk;
    }
    if (server) {
        std::unique_ptr<Connection> session = sessionFor(*server);
        if (!within([&] { return serverLock(*session, "pg_try_advisory_lock_shared", server->schema); })) {
            claims().erase(folder);
            keepIdle(server->server(), std::move(session));
            return kFileInUse;
        }
        c.session = std::move(session);
        c.schema = server->schema;
        c.server = server->server();
    } else {
        const std::string path = folder + "/" + kLockFile;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A folder that cannot hold the lock file is one the user may only read: nobody can
        // take such a store for a maintenance run either, so it needs no claim.
        if (fd >= 0 && !within([&] { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; })) {
            ::close(fd);
            claims().erase(folder);
            return kFileInUse;
        }
        c.fd = fd;
    }
    c.holders = 1;
    return kOk;
}

void releaseStore(const std::string& folder) {
    auto it = claims().find(folder);
    if (it == claims().end() || --it->second.holders > 0) return;
    if (it->second.fd >= 0) ::close(it->second.fd);  // the lock goes with the descriptor
    if (it->second.session) keepIdle(it->second.server, std::move(it->second.session));
    claims().erase(it);
}

int16_t takeExclusive(const std::string& folder, const ServerFile* server) {
    if (int16_t st = claimStore(folder, server)) return st;
    Claim& c = claims()[folder];
    if (c.exclusive) {
        releaseStore(folder);
        return kOk;
    }
    // Another program may be closing its files this moment: the same wait as any open.
    bool got;
    if (c.session) {
        // The session's shared lock is given up for the exclusive one; when that is refused, the
        // shared one is taken again.
        serverCall(*c.session, "pg_advisory_unlock_shared", c.schema);
        got = within([&] { return serverLock(*c.session, "pg_try_advisory_lock", c.schema); });
        if (!got && !within([&] { return serverLock(*c.session, "pg_try_advisory_lock_shared", c.schema); })) {
            claims().erase(folder);  // the claim is lost to whoever took the store meanwhile
            return kFileInUse;
        }
    } else {
        got = c.fd < 0 || within([&] { return ::flock(c.fd, LOCK_EX | LOCK_NB) == 0; });
    }
    if (!got) {
        releaseStore(folder);
        return kFileInUse;
    }
    c.exclusive = true;
    return kOk;
}

void releaseExclusive(const std::string& folder) {
    auto it = claims().find(folder);
    if (it == claims().end() || !it->second.exclusive) return;
    Claim& c = it->second;
    c.exclusive = false;
    if (c.session) {
        serverCall(*c.session, "pg_advisory_lock_shared", c.schema);
        serverCall(*c.session, "pg_advisory_unlock", c.schema);
    } else if (c.fd >= 0) {
        ::flock(c.fd, LOCK_SH);
    }
    releaseStore(folder);
}

bool holdsExclusive(const std::string& folder) {
    const auto it = claims().find(folder);
    return it != claims().end() && it->second.exclusive;
}

}  // namespace vx::btr
