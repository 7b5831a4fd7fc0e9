// A server folder that cannot serve answers status 91 with its cause for the caller's
// message: a password in the connection file, a file that cannot be read, a server that
// cannot be reached, a password refused or missing, a login refused. No cause, and no
// message or log line of the server store, can hold the password.
#include "BtrTestKit.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

using namespace btrtest;

namespace {

const std::string kFaultSpec = createBuffer(32, {{{1, 8, MOD}}});
constexpr char kSecret[] = "Sl4ptas-Zodis";

std::string serverFault()
{
    char text[256];
    vxbtrieve_server_fault(text, sizeof text);
    return text;
}

std::string connectionFile(const std::string& aSchema, const std::string& aUser, const std::string& aExtra = "",
                           const std::string& aDatabase = "")
{
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    return "host=" + pg.socketDir() + "\nport=" + std::to_string(pg.port()) + "\ndatabase=" +
           (aDatabase.empty() ? pg.database() : aDatabase) + "\nschema=" + aSchema + "\nuser=" + aUser + "\n" + aExtra;
}

// The user's password file for the time of a case, as libpq reads it (owner only).
class PasswordFile {
public:
    explicit PasswordFile(const std::string& aLines)
    {
        std::ofstream(folder_.file("pgpass")) << aLines;
        ::chmod(folder_.file("pgpass").c_str(), 0600);
        const char* old = std::getenv("PGPASSFILE");
        if (old)
            old_ = old;
        had_ = old != nullptr;
        ::setenv("PGPASSFILE", folder_.file("pgpass").c_str(), 1);
    }
    ~PasswordFile()
    {
        if (had_)
            ::setenv("PGPASSFILE", old_.c_str(), 1);
        else
            ::unsetenv("PGPASSFILE");
    }

private:
    TempFolder folder_;
    std::string old_;
    bool had_ = false;
};

TEST(ServerFault, EachRefusalSaysItsCause)
{
    const vxtest::PgServer& pg = vxtest::PgServer::instance();
    // The test server asks this role, and only this one, for its password.
    pg.query("DO $$ BEGIN CREATE ROLE vx_password LOGIN PASSWORD 'right'; "
             "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    const std::string socket = pg.socketDir();
    struct Case {
        const char* name;
        std::string file;
        std::string passwords;  // the user's password file
        const char* cause;
    } cases[] = {
        {"a password line", connectionFile("flt_a", pg.user(), std::string("password=") + kSecret + "\n"), "",
         "slaptažodis jungties faile neleidžiamas"},
        {"an unknown line", connectionFile("flt_b", pg.user(), "sslmode=disable\n"), "",
         "jungties failas neperskaitomas arba jame yra neleistina eilutė"},
        {"no server there", "host=/nonexistent-socket-folder\ndatabase=vexador\nschema=flt_c\nuser=vexador\n", "",
         "serveris nepasiekiamas"},
        {"a refused password", connectionFile("flt_d", "vx_password"),
         "*:*:*:vx_password:" + std::string(kSecret) + "\n", "serveris atmetė slaptažodį"},
        {"no password for a role that needs one", connectionFile("flt_e", "vx_password"), "",
         "serveris reikalauja slaptažodžio, kurio nėra naudotojo slaptažodžių faile"},
        {"a database that is not there", connectionFile("flt_f", pg.user(), "", "no_such_database"), "",
         "serveris atmetė prisijungimą"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::ofstream(folder.file("vexador.server")) << c.file;
        PasswordFile passwords(c.passwords);
        File f(71);
        EXPECT_EQ(f.open(folder.file("vexaFLT.DB")), 91);
        EXPECT_EQ(serverFault(), c.cause);
        EXPECT_EQ(serverFault().find(kSecret), std::string::npos);
        EXPECT_EQ(serverFault().find(socket), std::string::npos) << "the cause names no host";
    }
    // The right password opens the folder: the cause above was the password's.
    TempFolder folder;
    std::ofstream(folder.file("vexador.server")) << connectionFile(pg.freshSchema(), "vx_password");
    PasswordFile passwords("*:*:*:vx_password:right\n");
    pg.query("GRANT CREATE ON DATABASE " + pg.database() + " TO vx_password");
    File f(72);
    EXPECT_EQ(f.create(folder.file("vexaFLT.DB"), kFaultSpec), 0);
}

TEST(ServerFault, ACauseCutShortEndsOnAWholeLetter)
{
    TempFolder folder;
    std::ofstream(folder.file("vexador.server")) << "password=x\n";
    File f(73);
    ASSERT_EQ(f.open(folder.file("vexaFLT.DB")), 91);
    const std::string whole = serverFault();
    // "slaptažodis": 'ž' is the two bytes 6 and 7; a buffer of 8 would end between them.
    char text[8];
    EXPECT_EQ(vxbtrieve_server_fault(text, sizeof text), whole.size());
    EXPECT_STREQ(text, "slapta");
}

// The server store's own words to the user and to any log: none takes a text of the server
// or the library (which may name the user or echo a connection string), the password file's
// or a password, and nothing of the server store writes a log line.
TEST(ServerFault, NoMessageOrLogLineOfTheServerStoreCanHoldThePassword)
{
    const std::filesystem::path root = VX_BTRIEVE_SOURCE;
    const std::regex output(R"(\b(f?printf|fputs|puts|perror|syslog|qDebug|qInfo|qWarning|qCritical)\s*\(|std::(cerr|cout|clog))");
    const std::regex serverText(R"(\bPQ(errorMessage|resultErrorMessage|resultVerboseErrorMessage)\s*\()");
    const std::regex secret(R"(\bPQ(pass|conninfo|conninfoParse)\s*\(|\bPGPASSWORD\b)");
    int files = 0, looks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int no = 1; std::getline(in, line); ++no) {
            SCOPED_TRACE(name + ":" + std::to_string(no) + ": " + line);
            EXPECT_FALSE(std::regex_search(line, output)) << "the record manager writes no log line";
            EXPECT_FALSE(std::regex_search(line, secret));
            if (std::regex_search(line, serverText)) {
                ++looks;
                // Read only to tell the cause apart, never kept or passed on.
                EXPECT_NE(line.find("const char* text = "), std::string::npos);
            }
        }
    }
    EXPECT_GE(files, 10);
    EXPECT_EQ(looks, 1);
}

}  // namespace
