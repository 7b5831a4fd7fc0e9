#pragma once
// A throw-away PostgreSQL server for the tests of companies kept on a server: a fresh
// cluster in a temporary folder, reachable only through its Unix socket, started at the
// first use in a test program and gone when the program ends, also when it crashes or
// is killed. A machine without the server makes the tests fail, never skip.
#include <string>

namespace vxtest {

class PgServer {
public:
    // Started at the first call, once per process; throws std::runtime_error (also at
    // every later call) when the server cannot be started.
    static PgServer& instance();

    const std::string& socketDir() const { return mSocketDir; }  // libpq's host
    int port() const { return mPort; }
    const std::string& user() const { return mUser; }          // superuser of the test cluster
    const std::string& database() const { return mDatabase; }  // "vexador"

    // Makes the existing `folder` a server folder: writes <folder>/vexador.server naming
    // this server and `schema`.
    void makeServerFolder(const std::string& folder, const std::string& schema) const;
    // A schema name unique in this process and run ("t<pid>_<n>"), for a fresh company.
    std::string freshSchema() const;
    // Runs `sql` in the database and returns the first column of the first row ("" when
    // there is none); throws std::runtime_error with the server's message on failure.
    std::string query(const std::string& sql) const;

    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

private:
    PgServer();
    void start();
    void stop() noexcept;
    static void atExit();

    std::string mBaseDir;  // the temporary folder: data/, sock/, the logs
    std::string mSocketDir;
    int mPort = 5432;
    std::string mUser = "vexador";
    std::string mDatabase = "vexador";
    int mWatcherPid = -1;  // parent of the server; stops it once mWatchFd closes
    int mWatchFd = -1;
    int mOwnerPid = -1;    // the process that started the server (not a forked child)
};

}  // namespace vxtest
