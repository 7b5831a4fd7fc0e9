// The throw-away PostgreSQL server of the tests: one per program, answering SQL, and the
// server folder it writes naming a server that a client reaches.
#include "support/PgServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

using vxtest::PgServer;

// Checks the shared PostgreSQL server that other tests lean on, first through its own query call
// and then as a stranger would reach it. The second test has the server write its settings file
// into a temporary folder, parses that text and connects with libpq using nothing else. Both tests
// use the one instance of the program, so what they create there must not clash; schema names are
// therefore made fresh.
TEST(PgServerSupport, StartsOncePerProgramAndAnswersSql) {
    PgServer& server = PgServer::instance();
    EXPECT_EQ(&server, &PgServer::instance());
    // PostgreSQL names its Unix socket after the port, so port 5432 would give .s.PGSQL.5432 in
    // the socket folder.
    EXPECT_TRUE(std::filesystem::exists(server.socketDir() + "/.s.PGSQL." + std::to_string(server.port())));
    EXPECT_EQ(server.query("SELECT 1"), "1");
    EXPECT_EQ(server.query("SELECT current_database()"), "vexador");
    EXPECT_EQ(server.query("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), "t");
    // No row and a NULL both come back as an empty string, so a caller of query cannot tell them
    // apart.
    EXPECT_EQ(server.query("SELECT 1 WHERE false"), "");
    EXPECT_EQ(server.query("SELECT NULL"), "");
    EXPECT_EQ(server.query("SHOW server_encoding"), "UTF8");
    try {
        server.query("SELECT * FROM pgserversupport_missing");
        ADD_FAILURE() << "a failing command returned";
    } catch (const std::runtime_error& e) {
        // The exception has to carry the server's own message, down to the name of the missing
        // table.
        EXPECT_NE(std::string(e.what()).find("pgserversupport_missing\" does not exist"), std::string::npos)
            << e.what();
    }
}

TEST(PgServerSupport, ServerFolderNamesAReachableServer) {
    PgServer& server = PgServer::instance();
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/pgserversupport-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string schema = server.freshSchema();
    // The process number keeps programs apart and the counter keeps calls apart: process 4711 gets
    // names such as t4711_3.
    EXPECT_TRUE(std::regex_match(schema, std::regex("t" + std::to_string(getpid()) + "_[0-9]+")))
        << schema;
    EXPECT_NE(server.freshSchema(), schema);

    server.makeServerFolder(folder, schema);
    std::ifstream in(folder + "/vexador.server", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "host=" + server.socketDir() + "\nport=" + std::to_string(server.port()) +
                              "\ndatabase=vexador\nschema=" + schema + "\nuser=vexador\n");

    // A client that knows only the file reaches the database and the schema made there.
    server.query("CREATE SCHEMA " + schema);
    std::map<std::string, std::string> values;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    // The file says "database" where libpq says "dbname"; the null at the end of both arrays tells
    // libpq where they stop.
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* vals[] = {values["host"].c_str(), values["port"].c_str(), values["database"].c_str(),
                          values["user"].c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, vals, 0);
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    const std::string sql = "SELECT count(*) FROM pg_namespace WHERE nspname = '" + values["schema"] + "'";
    PGresult* res = PQexec(conn, sql.c_str());
    ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(conn);
    EXPECT_STREQ(PQgetvalue(res, 0, 0), "1");
    PQclear(res);
    PQfinish(conn);

    // The subfolder was never made, and makeServerFolder reports that by throwing.
    EXPECT_THROW(server.makeServerFolder(folder + "/missing", schema), std::runtime_error);
    std::filesystem::remove_all(folder);
}

}  // namespace
