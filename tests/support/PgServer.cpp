#include "PgServer.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vxtest {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);

// The server programs refuse to run as root; a root test program runs them as this user.
struct ServerUser {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// An argument list built before fork, so that the child only calls exec.
class Args {
public:
    Args(std::initializer_list<std::string> args) : mArgs(args) {
        for (auto& a : mArgs)
            mPtrs.push_back(a.data());
        mPtrs.push_back(nullptr);
    }
    char* const* argv() const { return mPtrs.data(); }
    const char* path() const { return mPtrs[0]; }

private:
    std::vector<std::string> mArgs;
    std::vector<char*> mPtrs;
};

// In a forked child: the signal set-up of a program just started, whatever the test
// program ignored or blocked.
void plainSignals() {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGCHLD, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
}

void writeRaw(int fd, const char* text) {
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

// In a forked child: becomes the server user when the parent is root. Only calls
// that are safe after fork in a threaded program.
void becomeServerUser(const ServerUser& user) {
    if (!user.drop)
        return;
    if (::setgroups(1, &user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
        writeRaw(2, "cannot switch to the postgres user\n");
        ::_exit(127);
    }
}

// In a forked child: stdin from /dev/null, stdout and stderr into the log, no other
// descriptor of the test program kept open, then the program.
[[noreturn]] void execChild(const Args& args, const ServerUser& user, int nullFd, int logFd,
                            const char* cwd) {
    ::dup2(nullFd, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::close_range(3, ~0U, 0);
    plainSignals();
    becomeServerUser(user);
    if (::chdir(cwd) != 0)
        ::_exit(127);
    ::execv(args.path(), args.argv());
    writeRaw(2, "cannot start ");
    writeRaw(2, args.path());
    writeRaw(2, "\n");
    ::_exit(127);
}

int openLog(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("PostgreSQL test server: cannot write " + path + ": " +
                                 std::strerror(errno));
    return fd;
}

int openNull() {
    int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(std::string("PostgreSQL test server: cannot open /dev/null: ") +
                                 std::strerror(errno));
    return fd;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

std::string logTail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kTail = 3000;
    if (text.size() > kTail)
        text = "..." + text.substr(text.size() - kTail);
    return text.empty() ? "(" + path + " is empty)" : text;
}

// Runs a server program to its end with its output in `logPath`; its exit status.
int runToEnd(const Args& args, const ServerUser& user, const std::string& logPath,
             const std::string& cwd) {
    int logFd = openLog(logPath);
    int nullFd = openNull();
    pid_t pid = ::fork();
    if (pid == 0)
        execChild(args, user, nullFd, logFd, cwd.c_str());
    ::close(logFd);
    ::close(nullFd);
    if (pid < 0)
        throw std::runtime_error(std::string("PostgreSQL test server: fork failed: ") +
                                 std::strerror(errno));
    return waitFor(pid);
}

bool isExecutable(const fs::path& p) {
    return ::access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p);
}

// "15" or "9.6" as numbers, so that 10 sorts above 9.6; empty when not a version.
std::vector<int> versionOf(const std::string& name) {
    std::vector<int> parts;
    std::istringstream in(name);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (part.empty() ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            return {};
        parts.push_back(std::stoi(part));
    }
    return parts;
}

fs::path inPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream in(path ? path : "");
    std::string dir;
    while (std::getline(in, dir, ':')) {
        if (!dir.empty() && isExecutable(fs::path(dir) / program))
            return fs::path(dir) / program;
    }
    return {};
}

struct Binaries {
    fs::path initdb, postgres;
};

// pg_config names the client's folder, which need not hold the server, so the server's
// own folders come first: the newest version under /usr/lib/postgresql, then PATH.
Binaries findBinaries() {
    std::vector<std::pair<std::vector<int>, fs::path>> versions;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        auto version = versionOf(entry.path().filename().string());
        if (!version.empty())
            versions.emplace_back(version, entry.path() / "bin");
    }
    std::sort(versions.begin(), versions.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& [version, bin] : versions) {
        if (isExecutable(bin / "initdb") && isExecutable(bin / "postgres"))
            return {bin / "initdb", bin / "postgres"};
    }
    fs::path initdb = inPath("initdb");
    if (initdb.empty())
        throw std::runtime_error("PostgreSQL server not installed: initdb not found in "
                                 "/usr/lib/postgresql/*/bin or PATH; run scripts/setup");
    fs::path beside = fs::canonical(initdb, ec).parent_path() / "postgres";
    fs::path postgres = !ec && isExecutable(beside) ? beside : inPath("postgres");
    if (postgres.empty())
        throw std::runtime_error("PostgreSQL server not installed: postgres not found beside " +
                                 initdb.string() + " or in PATH; run scripts/setup");
    return {initdb, postgres};
}

ServerUser serverUser() {
    ServerUser user;
    if (::geteuid() != 0)
        return user;
    const passwd* pw = ::getpwnam("postgres");
    if (!pw)
        throw std::runtime_error("PostgreSQL test server: running as root needs the postgres "
                                 "system user to run the server; run scripts/setup");
    user.drop = true;
    user.uid = pw->pw_uid;
    user.gid = pw->pw_gid;
    return user;
}

// The socket's path must fit sockaddr_un; the server user must reach the folder, which
// a root's private TMPDIR need not allow.
std::string tempRoot(const ServerUser& user) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp && !user.drop ? tmp : "/tmp";
    if (root.size() + std::strlen("/vxpg-XXXXXX/sock/.s.PGSQL.5432") >= 100)
        root = "/tmp";
    return root;
}

void giveTo(const ServerUser& user, const std::string& path) {
    if (user.drop && ::chown(path.c_str(), user.uid, user.gid) != 0)
        throw std::runtime_error("PostgreSQL test server: cannot hand " + path +
                                 " to the postgres user: " + std::strerror(errno));
}

void ownAll(const ServerUser& user, const fs::path& root) {
    if (!user.drop)
        return;
    giveTo(user, root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (::lchown(entry.path().c_str(), user.uid, user.gid) != 0)
            throw std::runtime_error("PostgreSQL test server: cannot hand " + entry.path().string() +
                                     " to the postgres user: " + std::strerror(errno));
    }
}

// initdb takes most of the start, and its cluster is the same every time: the first
// test program of a build keeps one beside the build and later ones copy it. One per
// server version and initdb arguments, so that an upgrade of the server makes a new one.
fs::path templateDir(const fs::path& initdb, const Args& args) {
#ifdef VX_PG_TEMPLATE_ROOT
    std::error_code ec;
    const fs::path real = fs::canonical(initdb, ec);
    struct stat st {};
    if (ec || ::stat(real.c_str(), &st) != 0)
        return {};
    std::string key = real.string() + '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtime);
    for (auto arg = args.argv() + 3; *arg; ++arg)  // past the program and its -D folder
        key += std::string("|") + *arg;
    return fs::path(VX_PG_TEMPLATE_ROOT) / std::to_string(std::hash<std::string>{}(key));
#else
    (void)initdb;
    (void)args;
    return {};
#endif
}

// True when `dataDir` is now a copy of the template.
bool copyTemplate(const fs::path& initdb, const Args& args, const ServerUser& user,
                  const std::string& dataDir) {
    const fs::path dir = templateDir(initdb, args);
    std::error_code ec;
    if (dir.empty() || !fs::exists(dir / "data" / "PG_VERSION", ec))
        return false;
    try {
        fs::copy(dir / "data", dataDir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        ownAll(user, dataDir);
        return true;
    } catch (const fs::filesystem_error&) {
        fs::remove_all(dataDir, ec);  // initdb starts over
        return false;
    }
}

// Publishes a fresh cluster as the template: copied aside, then renamed in place, so that
// a program starting at the same time sees all of it or none.
void keepTemplate(const fs::path& initdb, const Args& args, const std::string& dataDir) {
    const fs::path dir = templateDir(initdb, args);
    if (dir.empty())
        return;
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    if (!fs::is_directory(dir.parent_path(), ec))
        return;
    std::string aside = (dir.parent_path() / "new-XXXXXX").string();
    if (!::mkdtemp(aside.data()))
        return;
    try {
        fs::copy(dataDir, fs::path(aside) / "data", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (::rename(aside.c_str(), dir.c_str()) == 0)
            return;
    } catch (const fs::filesystem_error&) {
    }
    fs::remove_all(aside, ec);  // another program kept its own first, or the copy failed
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

std::string runSql(const std::string& host, int port, const std::string& user,
                   const std::string& database, const std::string& sql) {
    const std::string portText = std::to_string(port);
    const char* keys[] = {"host", "port", "user", "dbname", "client_encoding", nullptr};
    const char* values[] = {host.c_str(), portText.c_str(), user.c_str(), database.c_str(), "UTF8",
                            nullptr};
    std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdbParams(keys, values, 0));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("PostgreSQL test server: cannot connect: " +
                                 std::string(conn ? PQerrorMessage(conn.get()) : "out of memory"));
    std::unique_ptr<PGresult, ResultDeleter> res(PQexec(conn.get(), sql.c_str()));
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL test server: " + sql + ": " +
                                 PQerrorMessage(conn.get()));
    if (PQntuples(res.get()) == 0 || PQnfields(res.get()) == 0 || PQgetisnull(res.get(), 0, 0))
        return {};
    return PQgetvalue(res.get(), 0, 0);
}

PgServer* gServer = nullptr;

}  // namespace

PgServer& PgServer::instance() {
    static std::mutex lock;
    static std::string failure;
    std::lock_guard guard(lock);
    if (gServer)
        return *gServer;
    if (!failure.empty())
        throw std::runtime_error(failure);
    auto server = std::unique_ptr<PgServer>(new PgServer);
    try {
        server->start();
    } catch (const std::exception& e) {
        server->stop();
        failure = e.what();
        throw;
    }
    gServer = server.release();
    std::atexit(&PgServer::atExit);
    return *gServer;
}

PgServer::PgServer() : mOwnerPid(static_cast<int>(::getpid())) {}

void PgServer::atExit() {
    if (gServer)
        gServer->stop();
}

void PgServer::start() {
    const Binaries bin = findBinaries();
    const ServerUser user = serverUser();

    std::string pattern = tempRoot(user) + "/vxpg-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("PostgreSQL test server: cannot make a folder under " +
                                 tempRoot(user) + ": " + std::strerror(errno));
    mBaseDir = pattern;
    giveTo(user, mBaseDir);
    mSocketDir = mBaseDir + "/sock";
    if (::mkdir(mSocketDir.c_str(), 0700) != 0)
        throw std::runtime_error("PostgreSQL test server: cannot make " + mSocketDir + ": " +
                                 std::strerror(errno));
    giveTo(user, mSocketDir);
    const std::string dataDir = mBaseDir + "/data";

    const Args initdb{bin.initdb.string(), "-D", dataDir, "--auth=trust", "-U", mUser,
                      "--encoding=UTF8", "--locale=C", "--no-sync"};
    if (!copyTemplate(bin.initdb, initdb, user, dataDir)) {
        const std::string initLog = mBaseDir + "/initdb.log";
        const int initStatus = runToEnd(initdb, user, initLog, mBaseDir);
        if (initStatus != 0)
            throw std::runtime_error("PostgreSQL test server: initdb failed:\n" + logTail(initLog));
        keepTemplate(bin.initdb, initdb, dataDir);
    }

    // The role vx_password, and only it, is asked for its password, so that the tests can
    // see a password refused; every other role is trusted on the socket.
    const std::string hbaFile = mBaseDir + "/pg_hba.conf";
    {
        std::ofstream hba(hbaFile);
        hba << "local all vx_password scram-sha-256\nlocal all all trust\n";
    }
    giveTo(user, hbaFile);

    // The server is a child of a watcher, which stops it and removes the folder as soon
    // as the pipe from this process closes: at exit, but also when this process crashes
    // or is killed.
    const Args postgres{bin.postgres.string(), "-D", dataDir, "-k", mSocketDir,
                        "-p", std::to_string(mPort), "-c", "listen_addresses=",
                        "-c", "fsync=off", "-c", "synchronous_commit=off",
                        "-c", "full_page_writes=off", "-c", "max_connections=60",
                        "-c", "hba_file=" + hbaFile};
    const Args remove{"/bin/rm", "-rf", "--", mBaseDir};
    const std::string serverLog = mBaseDir + "/server.log";
    int logFd = openLog(serverLog);
    int nullFd = openNull();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::close(logFd);
        ::close(nullFd);
        throw std::runtime_error(std::string("PostgreSQL test server: pipe failed: ") +
                                 std::strerror(errno));
    }
    pid_t watcher = ::fork();
    if (watcher == 0) {
        ::setsid();  // keeps a terminal's Ctrl-C for the test program; the pipe tells the rest
        ::dup2(nullFd, 0);
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
        ::dup2(pipeFds[0], 3);
        ::close_range(4, ~0U, 0);
        plainSignals();
        // Only the pipe ends the watcher: a signal meant for the test program (by name,
        // by its group) would leave the folder behind.
        ::signal(SIGTERM, SIG_IGN);
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        ::prctl(PR_SET_NAME, "vxpg-watcher");
        const pid_t self = ::getpid();
        pid_t server = ::fork();
        if (server == 0) {
            ::close(3);
            plainSignals();
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
            becomeServerUser(user);
            // Also gone when the watcher is killed outright.
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (::getppid() != self)
                ::_exit(127);
            if (::chdir(mBaseDir.c_str()) != 0)
                ::_exit(127);
            ::execv(postgres.path(), postgres.argv());
            writeRaw(2, "cannot start the postgres program\n");
            ::_exit(127);
        }
        if (server < 0)
            ::_exit(126);
        for (;;) {
            pollfd watch{3, POLLIN, 0};
            if (::poll(&watch, 1, 200) > 0) {
                char c;
                ssize_t got = ::read(3, &c, 1);
                if (got == 0 || (got < 0 && errno != EINTR))
                    break;
            }
            // A server that ends by itself leaves its log to the test program.
            if (::waitpid(server, nullptr, WNOHANG) == server)
                ::_exit(1);
        }
        ::kill(server, SIGQUIT);  // immediate shutdown: nothing of the cluster is kept
        waitFor(server);
        ::execv(remove.path(), remove.argv());
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    ::close(logFd);
    ::close(nullFd);
    if (watcher < 0) {
        ::close(pipeFds[1]);
        throw std::runtime_error(std::string("PostgreSQL test server: fork failed: ") +
                                 std::strerror(errno));
    }
    mWatcherPid = watcher;
    mWatchFd = pipeFds[1];

    const std::string portText = std::to_string(mPort);
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {mSocketDir.c_str(), portText.c_str(), mUser.c_str(), "postgres",
                            nullptr};
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (PQpingParams(keys, values, 0) != PQPING_OK) {
        if (::waitpid(mWatcherPid, nullptr, WNOHANG) == mWatcherPid) {
            mWatcherPid = -1;
            throw std::runtime_error("PostgreSQL test server did not start:\n" + logTail(serverLog));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("PostgreSQL test server did not answer within 60 s:\n" +
                                     logTail(serverLog));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runSql(mSocketDir, mPort, mUser, "postgres", "CREATE DATABASE " + mDatabase);
}

void PgServer::stop() noexcept {
    // A forked child that exits (a death test) leaves the server to its parent.
    if (::getpid() != mOwnerPid)
        return;
    if (mWatchFd >= 0) {
        ::close(mWatchFd);
        mWatchFd = -1;
    }
    if (mWatcherPid > 0) {
        waitFor(mWatcherPid);
        mWatcherPid = -1;
    }
    if (!mBaseDir.empty()) {
        std::error_code ec;
        fs::remove_all(mBaseDir, ec);
        mBaseDir.clear();
    }
}

void PgServer::makeServerFolder(const std::string& folder, const std::string& schema) const {
    if (!fs::is_directory(folder))
        throw std::runtime_error("PostgreSQL test server: no folder " + folder);
    if (schema.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("PostgreSQL test server: a schema name on more than one line");
    const std::string path = folder + "/vexador.server";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "host=" << mSocketDir << '\n'
        << "port=" << mPort << '\n'
        << "database=" << mDatabase << '\n'
        << "schema=" << schema << '\n'
        << "user=" << mUser << '\n';
    out.close();
    if (!out)
        throw std::runtime_error("PostgreSQL test server: cannot write " + path);
}

std::string PgServer::freshSchema() const {
    static std::atomic<unsigned> next{0};
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) inside the string's operator+.
    std::string name = "t";
    name += std::to_string(::getpid());
    name += '_';
    name += std::to_string(++next);
    return name;
}

std::string PgServer::query(const std::string& sql) const {
    return runSql(mSocketDir, mPort, mUser, mDatabase, sql);
}

}  // namespace vxtest
