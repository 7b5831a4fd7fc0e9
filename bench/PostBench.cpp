// Posting a year of books beside a plain-text ledger tool and a plain-SQLite twin. The shared
// generator (CompanyGenerator.h) makes 10 000 and 100 000 transactions of 2 to 6 lines over 500
// accounts, dated at random over the twelve periods, so that date order is far from the order they
// were stored in. Each size is built once; every run posts a fresh copy of it in a process of its
// own, so that the peak memory (ru_maxrss) is the run's alone. The posting runs of every size
// alternate with `ledger bal --flat` (Debian's ledger) over the same entries written as its
// journal, five of each, and the medians are compared: a change of the machine's speed between
// runs then falls on both. The twin does the posting run's store work on the same layout with
// prepared statements in one transaction: the unposted headers along the status-and-date key,
// then in the order they are stored as the run posts them, each header's lines along the header
// key, each line's and header's status and key image, the accounts' period amounts. Its floor does
// only the run's row rewrites, everything read before the clock starts, on the store file and on the
// server: what the stores themselves cost for them, below any record manager. The books up
// to 10 000 transactions are also posted with the company on a server: a throw-away PostgreSQL
// server of the tests' kind (its socket only, no fsync), the built books copied into one schema
// and from there into a fresh one. A server run's processor time is the program's; the server's
// own (its processes' time while the run lasts) is a column of its own. The server's runs
// alternate with the others, nine of them, each followed by the server's floor, so that the two
// are compared as medians of runs taken side by side: a pair's ratio swings with the machine's
// load far more than a store file's run does; the twin runs once a size. Beside them
// stands the trial balance of the posted year.
//
//   bench_PostBench [transactions ...]     the table (default: 10000 100000)
//   bench_PostBench post <folder> [pid]    one posting run over a built company; with the
//                                          server's process id, its processor time too
//   bench_PostBench twin <folder>          one twin run over a built company
//   bench_PostBench floor <folder>         the row rewrites alone over a built company
//   bench_PostBench srvfloor <conninfo> <schema> <pid>  the same on the server, over the books
//                                          of a schema, with the server's processor time
//   bench_PostBench build <folder> <n>     builds a company of n transactions
//   bench_PostBench count <folder>         the journal lines of a built company
//   bench_PostBench copy <from> <to>       copies a company's data folder whole
//   bench_PostBench journal <folder> <file> writes a built company's entries as a ledger journal
#include "BenchMain.h"
#include "ChildRun.h"
#include "CompanyGenerator.h"
#include "LedgerTool.h"
#include "PeakMemory.h"
#include "YearTrialBalance.h"
#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/Post.h"
#include "maintenance/CompanyCopy.h"
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace post_bench {


namespace {

constexpr int kRuns = 5;
constexpr int kServerRuns = 9;  // the pairs of a server posting and its floor
using Clock = std::chrono::steady_clock;

double since(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// ---- the twin ----

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct Sql {
    sqlite3* db;
    sqlite3_stmt* s = nullptr;
    Sql(sqlite3* d, const std::string& text) : db(d)
    {
        check(sqlite3_prepare_v2(db, text.c_str(), -1, &s, nullptr), db, text.c_str());
    }
    ~Sql() { sqlite3_finalize(s); }
    Sql& reset()
    {
        sqlite3_reset(s);
        return *this;
    }
    Sql& bind(int i, int64_t v)
    {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    Sql& bind(int i, const void* p, size_t n)
    {
        sqlite3_bind_blob(s, i, p, int(n), SQLITE_TRANSIENT);
        return *this;
    }
    bool row()
    {
        const int rc = sqlite3_step(s);
        check(rc, db, "step");
        return rc == SQLITE_ROW;
    }
    void run()
    {
        row();
        if (sqlite3_changes(db) != 1)
            throw std::runtime_error("twin: a row changed under the run");
        sqlite3_reset(s);
    }
    int64_t i64(int c) const { return sqlite3_column_int64(s, c); }
    const void* blob(int c) const { return sqlite3_column_blob(s, c); }
    int bytes(int c) const { return sqlite3_column_bytes(s, c); }
};

template <typename T>
T copyOf(const Sql& q, int c)
{
    T v{};
    std::memcpy(&v, q.blob(c), std::min<size_t>(sizeof v, size_t(q.bytes(c))));
    return v;
}

void exec(sqlite3* db, const char* text) { check(sqlite3_exec(db, text, nullptr, nullptr, nullptr), db, text); }

// The status-and-date key image of the engine: the status byte, then the date as a
// big-endian integer with its sign bit flipped.
std::string statusDateImage(char aStatus, int32_t aDate)
{
    const auto u = uint32_t(aDate) ^ 0x80000000u;
    return {aStatus, char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// The company's store file opened with the settings posting runs under: the engine's SQLite
// settings, the 8 MiB cache of a one-pass run, and no checkpoint inside the commit (the
// engine's checkpoint thread writes the log back later, outside the posting's time).
sqlite3* openStoreFile(const QString& aDir)
{
    const std::string file = (aDir + QStringLiteral("/FIRMA/vexador.sqlite")).toStdString();
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db, "open");
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192; PRAGMA temp_store=MEMORY");
    sqlite3_wal_autocheckpoint(db, 0);
    return db;
}

// Whether a record table keeps a key's value beside its image ("v<k>"), which an update that
// changes the key writes too.
bool keepsValue(sqlite3* db, const std::string& aTable, int aKey)
{
    Sql q(db, "SELECT 1 FROM pragma_table_info('" + aTable + "') WHERE name='v" + std::to_string(aKey) + "'");
    return q.row();
}

// The record table of a file in the store file's catalogue: "r<id>".
std::string storeTable(sqlite3* db, const char* aName)
{
    Sql q(db, "SELECT id FROM vx_catalogue WHERE name=?1");
    sqlite3_bind_text(q.s, 1, aName, -1, SQLITE_STATIC);
    if (!q.row())
        throw std::runtime_error(std::string("twin: no file ") + aName);
    std::string t = "r";
    t += std::to_string(q.i64(0));
    return t;
}

int twinRun(const QString& aDir)
{
    sqlite3* db = openStoreFile(aDir);
    auto table = [db](const char* name) { return storeTable(db, name); };
    const std::string th = table("vexaglth.db"), td = table("vexagltd.db"), ac = table("vexaacct.db");
    const auto start = Clock::now();
    const double cpu = vxbench::cpuSeconds();
    exec(db, "BEGIN IMMEDIATE");
    // The chart, read once along its code key, as the run collects its items.
    std::map<std::string, std::pair<int64_t, account_record_type>> chart;
    {
        Sql q(db, "SELECT id, rec FROM " + ac + " WHERE k0 IS NOT NULL ORDER BY k0, id");
        while (q.row()) {
            const auto a = copyOf<account_record_type>(q, 1);
            chart[std::string(a.Code.Chars, sizeof a.Code.Chars)] = {q.i64(0), a};
        }
    }
    std::vector<int64_t> headers;
    {
        Sql q(db, "SELECT id, rec FROM " + th + " WHERE k3>=?1 ORDER BY k3, id");
        const std::string from = statusDateImage('N', 20240101);
        q.bind(1, from.data(), from.size());
        while (q.row()) {
            const auto h = copyOf<gl_trans_header_record_type>(q, 1);
            if (h.Status != 'N' || h.TransDate > 20241231)
                break;
            headers.push_back(q.i64(0));
        }
    }
    std::sort(headers.begin(), headers.end());  // in the order they are stored, as the run posts them
    Sql header(db, "SELECT ver, rec, k3 FROM " + th + " WHERE id=?1");
    // The status key's kept value (the account and the status) is rewritten with its image.
    const bool lineValue = keepsValue(db, td, 3);
    if (keepsValue(db, th, 3))
        throw std::runtime_error("twin: the headers' status key keeps a value");
    Sql lines(db, "SELECT id, ver, rec, k3" + std::string(lineValue ? ", v3" : "") + " FROM " + td +
                      " WHERE k1=?1 ORDER BY k1, id");
    Sql lineUpdate(db, "UPDATE " + td + " SET ver=ver+1, rec=?1, k3=?2" + std::string(lineValue ? ", v3=?5" : "") +
                           " WHERE id=?3 AND ver=?4");
    Sql headerUpdate(db, "UPDATE " + th + " SET ver=ver+1, rec=?1, k3=?2 WHERE id=?3 AND ver=?4");
    std::map<std::string, std::array<int64_t, 12>> amounts;
    for (int64_t id : headers) {
        header.reset().bind(1, id);
        if (!header.row())
            throw std::runtime_error("twin: a header is gone");
        auto h = copyOf<gl_trans_header_record_type>(header, 1);
        const int64_t ver = header.i64(0);
        std::string image(static_cast<const char*>(header.blob(2)), size_t(header.bytes(2)));
        header.reset();
        const int month = (h.TransDate / 100) % 100;
        const auto no = uint32_t(h.HeaderNo);
        const char headerImage[4] = {char(no >> 24), char(no >> 16), char(no >> 8), char(no)};
        lines.reset().bind(1, headerImage, sizeof headerImage);
        while (lines.row()) {
            auto d = copyOf<trans_detail_record_type>(lines, 2);
            std::string lineImage(static_cast<const char*>(lines.blob(3)), size_t(lines.bytes(3)));
            const std::string code(d.Account.Chars, sizeof d.Account.Chars);
            auto it = chart.find(code);
            if (it == chart.end())
                throw std::runtime_error("twin: a line's account is not in the chart");
            amounts[code][size_t(month - 1)] +=
                vx::roundToCents(vx::signedLineAmount(it->second.second.Group, d.Bal));
            std::string lineValueBytes;
            if (lineValue) {
                lineValueBytes.assign(static_cast<const char*>(lines.blob(4)), size_t(lines.bytes(4)));
                if (lineValueBytes.empty() || lineValueBytes.back() != d.Status)
                    throw std::runtime_error("twin: a line's kept status value does not end with its status");
                lineValueBytes.back() = 'I';
            }
            d.Status = 'I';
            lineImage.back() = 'I';
            lineUpdate.reset()
                .bind(1, &d, sizeof d)
                .bind(2, lineImage.data(), lineImage.size())
                .bind(3, lines.i64(0))
                .bind(4, lines.i64(1));
            if (lineValue)
                lineUpdate.bind(5, lineValueBytes.data(), lineValueBytes.size());
            lineUpdate.run();
        }
        lines.reset();
        h.Status = 'I';
        image[0] = 'I';
        headerUpdate.reset().bind(1, &h, sizeof h).bind(2, image.data(), image.size()).bind(3, id).bind(4, ver);
        headerUpdate.run();
    }
    // Each detail account's amounts, and the same once more into its summary account.
    std::map<std::string, std::array<int64_t, 12>> rolled = amounts;
    for (const auto& [code, a] : amounts) {
        const account_record_type& rec = chart[code].second;
        auto& parent = rolled[std::string(rec.Parent.Chars, sizeof rec.Parent.Chars)];
        for (size_t q = 0; q < 12; ++q)
            parent[q] += a[q];
    }
    Sql accountUpdate(db, "UPDATE " + ac + " SET ver=ver+1, rec=?1 WHERE id=?2");
    for (const auto& [code, a] : rolled) {
        auto& [id, rec] = chart[code];
        for (size_t q = 0; q < 12; ++q) {
            rec.PeriodAmounts[q] += a[q];
            rec.CurrentBal += a[q];
        }
        accountUpdate.reset().bind(1, &rec, sizeof rec).bind(2, id);
        accountUpdate.run();
    }
    exec(db, "COMMIT");
    const double seconds = since(start);
    const double cpuUsed = vxbench::cpuSeconds() - cpu;
    sqlite3_close(db);
    std::printf("%.6f %.6f %ld %zu\n", seconds, cpuUsed, vxbench::peakKiB(), headers.size());
    return 0;
}

// ---- the floors ----

// One row as posting leaves it: the record and its status key's image with the status posted.
struct Rewrite {
    int64_t id = 0;
    int64_t ver = 0;
    std::string rec, image;
    std::string value;  // the status key's kept value, where the table keeps one
};

// Every row posting rewrites, in the run's order: each header's lines, then the header.
struct Rewrites {
    std::vector<Rewrite> rows;
    std::vector<bool> isHeader;
    void add(Rewrite aRow, bool aHeader)
    {
        rows.push_back(std::move(aRow));
        isHeader.push_back(aHeader);
    }
};

// A line's record and image (the account and status) posted; a header's (status and date) too.
void postLine(Rewrite& aRow)
{
    aRow.rec[offsetof(trans_detail_record_type, Status)] = 'I';
    aRow.image.back() = 'I';
    if (!aRow.value.empty())
        aRow.value.back() = 'I';
}

void postHeader(Rewrite& aRow)
{
    aRow.rec[offsetof(gl_trans_header_record_type, Status)] = 'I';
    aRow.image[0] = 'I';
}

// The rows of every header and line with the lines after their header's number, as a table
// of (id, ver, rec, status key image, header number) gives them.
template <typename Rows>
Rewrites orderRewrites(Rows aHeaders, Rows aLines)
{
    std::map<int32_t, std::vector<Rewrite>> byHeader;
    for (auto& [line, no] : aLines) {
        postLine(line);
        byHeader[no].push_back(std::move(line));
    }
    Rewrites r;
    for (auto& [header, no] : aHeaders) {
        for (Rewrite& line : byHeader[no])
            r.add(std::move(line), false);
        postHeader(header);
        r.add(std::move(header), true);
    }
    return r;
}

using RowsByHeader = std::vector<std::pair<Rewrite, int32_t>>;

// A row of a record table with its record's header number.
template <typename Record>
std::pair<Rewrite, int32_t> rewriteOf(int64_t aId, int64_t aVer, std::string aRec, std::string aImage,
                                      std::string aValue)
{
    Record rec{};
    std::memcpy(&rec, aRec.data(), std::min(sizeof rec, aRec.size()));
    const int32_t headerNo = rec.HeaderNo;
    return {Rewrite{aId, aVer, std::move(aRec), std::move(aImage), std::move(aValue)}, headerNo};
}

template <typename Record>
RowsByHeader storeRows(sqlite3* db, const std::string& aTable, bool aValue)
{
    RowsByHeader v;
    Sql q(db, "SELECT id, ver, rec, k3" + std::string(aValue ? ", v3" : "") + " FROM " + aTable + " ORDER BY id");
    auto bytes = [&q](int c) { return std::string(static_cast<const char*>(q.blob(c)), size_t(q.bytes(c))); };
    while (q.row())
        v.push_back(rewriteOf<Record>(q.i64(0), q.i64(1), bytes(2), bytes(3), aValue ? bytes(4) : std::string()));
    return v;
}

// Only the posting's row rewrites on the store file, everything read before the clock starts: what
// SQLite itself costs for them, below any record manager.
int floorRun(const QString& aDir)
{
    sqlite3* db = openStoreFile(aDir);
    const std::string th = storeTable(db, "vexaglth.db"), td = storeTable(db, "vexagltd.db");
    const bool lineValue = keepsValue(db, td, 3);
    if (keepsValue(db, th, 3))
        throw std::runtime_error("floor: the headers' status key keeps a value");
    Rewrites r = orderRewrites(storeRows<gl_trans_header_record_type>(db, th, false),
                               storeRows<trans_detail_record_type>(db, td, lineValue));
    Sql line(db, "UPDATE " + td + " SET ver=ver+1, rec=?1, k3=?2" + std::string(lineValue ? ", v3=?5" : "") +
                     " WHERE id=?3 AND ver=?4");
    Sql header(db, "UPDATE " + th + " SET ver=ver+1, rec=?1, k3=?2 WHERE id=?3 AND ver=?4");
    const auto start = Clock::now();
    const double cpu = vxbench::cpuSeconds();
    exec(db, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const Rewrite& w = r.rows[i];
        Sql& u = r.isHeader[i] ? header : line;
        u.reset().bind(1, w.rec.data(), w.rec.size()).bind(2, w.image.data(), w.image.size()).bind(3, w.id).bind(4, w.ver);
        if (!r.isHeader[i] && lineValue)
            u.bind(5, w.value.data(), w.value.size());
        u.run();
    }
    exec(db, "COMMIT");
    const double seconds = since(start);
    const double cpuUsed = vxbench::cpuSeconds() - cpu;
    sqlite3_close(db);
    std::printf("%.6f %.6f %ld %zu\n", seconds, cpuUsed, vxbench::peakKiB(),
                size_t(std::count(r.isHeader.begin(), r.isHeader.end(), true)));
    return 0;
}

// Processor seconds of the server's processes: the server itself and every process it
// started (the run's backend among them); 0 without a server.
double serverCpuSeconds(long aServerPid)
{
    if (aServerPid <= 0)
        return 0;
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string text;
        if (!std::getline(in, text))
            continue;  // gone meanwhile
        // After the name in parentheses: state, parent, ... user time (14th field), system time.
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (std::stol(name) != aServerPid && parent != aServerPid)
            continue;
        std::string skip;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        total += (user + system) / tick;
    }
    return total;
}

// The trial balance of the year over the books just posted, as its report reads them.
double trialBalanceSeconds()
{
    vxbench::YearTrialBalance report;
    const auto start = Clock::now();
    const vx::TrialBalance b = report.build();
    if (b.Rows->Count() == 0)
        throw std::runtime_error("the trial balance of the posted books has no rows");
    return since(start);
}

int postRun(long aServerPid)
{
    // The company's settings file stays open while the program runs (the main window's), and
    // with it the company's store.
    TVexaBtrieve settings(dbGNRL);
    settings.Open();
    const double serverCpu = serverCpuSeconds(aServerPid);
    const auto start = Clock::now();
    const double cpu = vxbench::cpuSeconds();
    const vx::PostResult r = vx::PostTransactions({20241231, true});
    const double seconds = since(start);
    const double cpuUsed = vxbench::cpuSeconds() - cpu;
    const double serverUsed = serverCpuSeconds(aServerPid) - serverCpu;
    // The posting's peak, before the report reads the books.
    const long peak = vxbench::peakKiB();
    const double trial = trialBalanceSeconds();
    std::printf("%.6f %.6f %ld %d %.6f %.6f\n", seconds, cpuUsed, peak, r.Headers, serverUsed, trial);
    return 0;
}

// ---- the table ----

struct Figures {
    double seconds = 0;
    double cpu = 0;
    double serverCpu = 0;  // the server's own, for a run on the server
    double trial = 0;      // the trial balance over the posted books, for a posting run
    long peak = 0;
};

void copyCompany(const std::string& aFrom, const std::string& aTo)
{
    std::filesystem::remove_all(aTo);
    std::filesystem::copy(aFrom, aTo, std::filesystem::copy_options::recursive);
}

// The server's main process, whose children are the server's processes.
long serverPid(const vxtest::PgServer& aServer)
{
    const std::string data = aServer.query("SELECT setting FROM pg_settings WHERE name = 'data_directory'");
    std::ifstream in(data + "/postmaster.pid");
    long pid = 0;
    if (!(in >> pid) || pid <= 0)
        throw std::runtime_error("no process id of the server in " + data);
    return pid;
}

// A copy of schema aFrom's tables in a new schema aTo: rows, indexes, and the address
// sequences where they stood, so that a copied company goes on as the original would.
// Vacuumed and analysed, as the server's own upkeep leaves books kept there: no run then pays
// for the first reading of rows just copied, which the floor's reads before its clock would
// otherwise take off the floor alone. The test server commits without waiting for its log, and
// rows whose insert's commit is not yet on disk can be marked neither committed nor visible to
// all: the copy commits waiting for it, and every table is vacuumed before any is analysed, as an
// analysis commits too, and would hold the marks back until the log caught up with it.
void copySchema(const vxtest::PgServer& aServer, const std::string& aFrom, const std::string& aTo)
{
    aServer.query("DO $copy$ DECLARE t text; seq text; last bigint; BEGIN"
                  " PERFORM set_config('synchronous_commit', 'on', true);"
                  " EXECUTE format('CREATE SCHEMA %I', '" + aTo + "');"
                  " FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = '" + aFrom + "' LOOP"
                  "  EXECUTE format('CREATE TABLE %I.%I (LIKE %I.%I INCLUDING ALL)', '" + aTo + "', t, '" + aFrom + "', t);"
                  "  EXECUTE format('INSERT INTO %I.%I SELECT * FROM %I.%I', '" + aTo + "', t, '" + aFrom + "', t);"
                  "  seq := pg_get_serial_sequence(format('%I.%I', '" + aFrom + "', t), 'id');"
                  "  IF seq IS NOT NULL THEN"
                  "   last := pg_sequence_last_value(seq::regclass);"
                  "   IF last IS NOT NULL THEN"
                  "    PERFORM setval(pg_get_serial_sequence(format('%I.%I', '" + aTo + "', t), 'id'), last);"
                  "   END IF;"
                  "  END IF;"
                  " END LOOP; END $copy$");
    const std::string tables =
        aServer.query("SELECT string_agg(tablename, ' ') FROM pg_tables WHERE schemaname = '" + aTo + "'");
    for (const char* upkeep : {"VACUUM", "ANALYZE"}) {
        std::istringstream names(tables);
        for (std::string t; names >> t;)
            aServer.query(std::string(upkeep) + " \"" + aTo + "\"." + t);
    }
}

void dropSchema(const vxtest::PgServer& aServer, const std::string& aSchema)
{
    aServer.query("SET client_min_messages = warning; DROP SCHEMA IF EXISTS \"" + aSchema + "\" CASCADE");
}

// The books of one size, built once: in a store file, on the server (up to kServerSizes) and as
// the plain-text tool's journal.
struct Books {
    int Transactions = 0;
    long Lines = 0;
    QTemporaryDir Dir;
    std::string Master, ServerMaster, MasterSchema, Run, Journal;
};

constexpr int kLargestServerSize = 10000;  // a server run of the year takes minutes

void buildBooks(const vxtest::PgServer& aServer, Books& aBooks)
{
    const QString dir = aBooks.Dir.path();
    aBooks.Master = (dir + QStringLiteral("/master")).toStdString();
    aBooks.ServerMaster = (dir + QStringLiteral("/server-master")).toStdString();
    aBooks.Run = (dir + QStringLiteral("/run")).toStdString();
    aBooks.Journal = (dir + QStringLiteral("/books.journal")).toStdString();
    std::filesystem::create_directories(aBooks.Master);
    std::sscanf(vxbench::runChild({"build", aBooks.Master, std::to_string(aBooks.Transactions)}).c_str(), "%ld",
                &aBooks.Lines);
    if (std::stoi(vxbench::runChild({"journal", aBooks.Master, aBooks.Journal})) != aBooks.Transactions)
        throw std::runtime_error("the journal holds another number of entries than were built");
    if (aBooks.Transactions > kLargestServerSize)
        return;
    // The same books on a server folder, copied there whole by the company copy: building
    // them again over the server took longer than all the runs of the size.
    aBooks.MasterSchema = aServer.freshSchema();
    copyCompany(aBooks.Master, aBooks.ServerMaster);
    for (const auto& entry : std::filesystem::directory_iterator(aBooks.ServerMaster + "/FIRMA"))
        if (entry.path().filename().string().rfind("vexador.", 0) == 0)
            std::filesystem::remove(entry.path());
    aServer.makeServerFolder(aBooks.ServerMaster + "/FIRMA", aBooks.MasterSchema);
    vxbench::runChild({"copy", aBooks.Master + "/FIRMA", aBooks.ServerMaster + "/FIRMA"});
    long serverLines = 0;
    std::sscanf(vxbench::runChild({"count", aBooks.ServerMaster}).c_str(), "%ld", &serverLines);
    if (serverLines != aBooks.Lines)
        throw std::runtime_error("the books on the server are not the books in the store file");
}

// One run of kind "post", "twin", "floor" or "server" over a fresh copy of the books.
Figures runOnce(const vxtest::PgServer& aServer, long aServerPid, const Books& aBooks, const std::string& aKind)
{
    const bool isServer = aKind == "server";
    std::string schema;
    copyCompany(isServer ? aBooks.ServerMaster : aBooks.Master, aBooks.Run);
    if (isServer) {
        schema = aServer.freshSchema();
        copySchema(aServer, aBooks.MasterSchema, schema);
        aServer.makeServerFolder(aBooks.Run + "/FIRMA", schema);
    }
    Figures f;
    long headers = 0;
    const std::vector<std::string> args = isServer ? std::vector<std::string>{"post", aBooks.Run, std::to_string(aServerPid)}
                                                   : std::vector<std::string>{aKind, aBooks.Run};
    std::sscanf(vxbench::runChild(args).c_str(), "%lf %lf %ld %ld %lf %lf", &f.seconds, &f.cpu, &f.peak, &headers,
                &f.serverCpu, &f.trial);
    if (isServer)
        dropSchema(aServer, schema);
    std::filesystem::remove_all(aBooks.Run);
    if (headers != aBooks.Transactions)
        throw std::runtime_error("a run did not post every transaction");
    return f;
}

// ---- the server's floor ----

struct PgConnection {
    PGconn* pg;
    explicit PgConnection(const std::string& aConninfo) : pg(PQconnectdb(aConninfo.c_str()))
    {
        if (PQstatus(pg) != CONNECTION_OK)
            throw std::runtime_error(std::string("server floor: ") + PQerrorMessage(pg));
    }
    ~PgConnection() { PQfinish(pg); }
    // A result of a statement with no parameters, its columns in binary.
    PGresult* query(const std::string& aSql) const
    {
        PGresult* r = PQexecParams(pg, aSql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string why = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("server floor: " + aSql + ": " + why);
        }
        return r;
    }
    void exec(const std::string& aSql) const { PQclear(query(aSql)); }
};

int64_t bigEndian(const char* aBytes)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | uint8_t(aBytes[i]);
    return int64_t(v);
}

template <typename Record>
RowsByHeader serverRows(const PgConnection& aPg, const std::string& aTable, bool aValue)
{
    PGresult* r = aPg.query("SELECT id, ver, rec, k3" + std::string(aValue ? ", v3" : "") + " FROM " + aTable +
                            " ORDER BY id");
    RowsByHeader v;
    auto bytes = [r](int row, int c) { return std::string(PQgetvalue(r, row, c), size_t(PQgetlength(r, row, c))); };
    for (int i = 0; i < PQntuples(r); ++i)
        v.push_back(rewriteOf<Record>(bigEndian(PQgetvalue(r, i, 0)), bigEndian(PQgetvalue(r, i, 1)), bytes(i, 2),
                                      bytes(i, 3), aValue ? bytes(i, 4) : std::string()));
    PQclear(r);
    return v;
}

// Whether a server record table ("schema.r<id>") keeps a key's value beside its image.
bool serverKeepsValue(const PgConnection& aPg, const std::string& aTable, int aKey)
{
    const size_t dot = aTable.find('.');
    PGresult* r = aPg.query("SELECT 1 FROM information_schema.columns WHERE table_schema='" + aTable.substr(0, dot) +
                            "' AND table_name='" + aTable.substr(dot + 1) + "' AND column_name='v" +
                            std::to_string(aKey) + "'");
    const bool kept = PQntuples(r) > 0;
    PQclear(r);
    return kept;
}

// Only the posting's row rewrites on the server, in one transaction, a statement each sent in a
// pipeline without waiting for its answer, everything read before the clock starts: what the
// server itself costs for them, below any record manager. A run over the books of schema aSchema,
// in a process of its own, as every other run: the rows it holds would otherwise stay in the
// peak memory of the runs started after it.
int serverFloorRun(const std::string& aConninfo, const std::string& aSchema, long aServerPid)
{
    const PgConnection c(aConninfo);
    auto table = [&](const char* aName) {
        PGresult* r = c.query("SELECT id::text FROM " + aSchema + ".vx_catalogue WHERE name='" + aName + "'");
        if (PQntuples(r) != 1)
            throw std::runtime_error(std::string("server floor: no file ") + aName);
        const std::string t = aSchema + ".r" + std::string(PQgetvalue(r, 0, 0), size_t(PQgetlength(r, 0, 0)));
        PQclear(r);
        return t;
    };
    const std::string th = table("vexaglth.db"), td = table("vexagltd.db");
    const bool lineValue = serverKeepsValue(c, td, 3);
    if (serverKeepsValue(c, th, 3))
        throw std::runtime_error("server floor: the headers' status key keeps a value");
    const Rewrites w = orderRewrites(serverRows<gl_trans_header_record_type>(c, th, false),
                                     serverRows<trans_detail_record_type>(c, td, lineValue));
    for (const auto& [name, t, value] : {std::tuple{"line", td, lineValue}, std::tuple{"header", th, false}}) {
        const std::string update = "UPDATE " + t + " SET ver=ver+1, rec=$1, k3=$2" + (value ? ", v3=$5" : "") +
                                   " WHERE id=$3 AND ver=$4";
        PGresult* r = PQprepare(c.pg, name, update.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            throw std::runtime_error(std::string("server floor: ") + PQresultErrorMessage(r));
        PQclear(r);
    }
    const double serverCpu = serverCpuSeconds(aServerPid);
    const auto start = Clock::now();
    const double cpu = vxbench::cpuSeconds();
    c.exec("BEGIN");
    if (!PQenterPipelineMode(c.pg))
        throw std::runtime_error("server floor: no pipeline");
    // Answers are read at each sync, so that neither side's buffers fill.
    auto readToSync = [&c] {
        for (;;) {
            PGresult* r = PQgetResult(c.pg);
            if (r == nullptr)
                continue;
            const ExecStatusType status = PQresultStatus(r);
            const bool changedOne = status == PGRES_COMMAND_OK && std::strcmp(PQcmdTuples(r), "1") == 0;
            PQclear(r);
            if (status == PGRES_PIPELINE_SYNC)
                return;
            if (!changedOne)
                throw std::runtime_error(std::string("server floor: a rewrite failed: ") + PQerrorMessage(c.pg));
        }
    };
    constexpr size_t kBetweenSyncs = 256;
    for (size_t i = 0; i < w.rows.size(); ++i) {
        const Rewrite& row = w.rows[i];
        const std::string id = std::to_string(row.id), ver = std::to_string(row.ver);
        const char* values[5] = {row.rec.data(), row.image.data(), id.c_str(), ver.c_str(), row.value.data()};
        const int lengths[5] = {int(row.rec.size()), int(row.image.size()), 0, 0, int(row.value.size())};
        const int formats[5] = {1, 1, 0, 0, 1};
        const int count = !w.isHeader[i] && lineValue ? 5 : 4;
        if (!PQsendQueryPrepared(c.pg, w.isHeader[i] ? "header" : "line", count, values, lengths, formats, 0))
            throw std::runtime_error(std::string("server floor: ") + PQerrorMessage(c.pg));
        if ((i + 1) % kBetweenSyncs == 0 || i + 1 == w.rows.size()) {
            PQpipelineSync(c.pg);
            readToSync();
        }
    }
    PQexitPipelineMode(c.pg);
    c.exec("COMMIT");
    const double seconds = since(start);
    const double cpuUsed = vxbench::cpuSeconds() - cpu;
    const double serverUsed = serverCpuSeconds(aServerPid) - serverCpu;
    std::printf("%.6f %.6f %ld %zu %.6f\n", seconds, cpuUsed, vxbench::peakKiB(),
                size_t(std::count(w.isHeader.begin(), w.isHeader.end(), true)), serverUsed);
    return 0;
}

std::string conninfoOf(const vxtest::PgServer& aServer)
{
    return "host=" + aServer.socketDir() + " port=" + std::to_string(aServer.port()) + " user=" + aServer.user() +
           " dbname=" + aServer.database();
}

// The server's floor over a fresh copy of the books.
Figures serverFloor(const vxtest::PgServer& aServer, long aServerPid, const Books& aBooks)
{
    const std::string schema = aServer.freshSchema();
    copySchema(aServer, aBooks.MasterSchema, schema);
    Figures f;
    long headers = 0;
    std::sscanf(vxbench::runChild({"srvfloor", conninfoOf(aServer), schema, std::to_string(aServerPid)}).c_str(),
                "%lf %lf %ld %ld %lf", &f.seconds, &f.cpu, &f.peak, &headers, &f.serverCpu);
    dropSchema(aServer, schema);
    if (headers != aBooks.Transactions)
        throw std::runtime_error("the server's floor did not rewrite every transaction");
    return f;
}

// Medians of the runs of one kind, the peak the largest.
Figures medianOf(const std::vector<Figures>& aRuns)
{
    auto of = [&](double Figures::*aField) { return vxbench::median(aRuns, aField); };
    Figures m;
    m.seconds = of(&Figures::seconds);
    m.cpu = of(&Figures::cpu);
    m.serverCpu = of(&Figures::serverCpu);
    m.trial = of(&Figures::trial);
    for (const Figures& f : aRuns)
        m.peak = std::max(m.peak, f.peak);
    return m;
}

int table(const std::vector<int>& aSizes)
{
    const vxtest::PgServer& server = vxtest::PgServer::instance();
    const long pid = serverPid(server);
    std::vector<std::unique_ptr<Books>> books;
    for (int n : aSizes) {
        books.push_back(std::make_unique<Books>());
        books.back()->Transactions = n;
        buildBooks(server, *books.back());
    }
    // The runs of every size and of the ledger tool in turn, so that a change of the machine's
    // speed falls on all of them alike; the twin runs once a size.
    std::vector<std::vector<Figures>> posts(books.size()), servers(books.size()), serverFloors(books.size());
    std::vector<std::vector<double>> plains(books.size());
    for (int i = 0; i < kServerRuns; ++i)
        for (size_t b = 0; b < books.size(); ++b) {
            if (i < kRuns) {
                posts[b].push_back(runOnce(server, pid, *books[b], "post"));
                plains[b].push_back(vxbench::plainLedgerSeconds(books[b]->Journal));
            }
            if (!books[b]->MasterSchema.empty()) {
                servers[b].push_back(runOnce(server, pid, *books[b], "server"));
                serverFloors[b].push_back(serverFloor(server, pid, *books[b]));
            }
        }
    std::printf("%-13s %-8s %8s %8s %8s %8s %6s %8s %6s %8s %6s %8s %6s %9s %9s %6s %6s %6s %8s %8s %6s\n",
                "transactions", "lines", "post s", "post cpu", "post MB", "ledger s", "ratio", "twin s", "ratio",
                "floor s", "ratio", "srv s", "ratio", "srv own", "srv floor", "ratio", "fl own", "srv/fl", "post us",
                "tb s", "tb/lg");
    struct Row {
        double ratio, perLine, serverRatio, serverFloorRatio;
        long peak;
    };
    std::vector<Row> rows;
    double serverOverFloor = 0;  // of the largest size on the server
    for (size_t b = 0; b < books.size(); ++b) {
        const Books& k = *books[b];
        const Figures post = medianOf(posts[b]);
        const double plain = vxbench::median(plains[b]);
        const Figures twin = runOnce(server, pid, k, "twin");
        const Figures floor = runOnce(server, pid, k, "floor");
        const bool onServer = !k.MasterSchema.empty();
        const Figures srv = onServer ? medianOf(servers[b]) : Figures{};
        const Figures srvFloor = onServer ? medianOf(serverFloors[b]) : Figures{};
        // Each server run over the floor run taken beside it: a change of the machine's load
        // between the pairs falls on both of a pair.
        std::vector<double> pairs;
        for (size_t i = 0; onServer && i < servers[b].size(); ++i)
            pairs.push_back(servers[b][i].seconds / serverFloors[b][i].seconds);
        for (size_t i = 0; onServer && i < servers[b].size(); ++i)
            std::fprintf(stderr, "%d pair %zu: server %.3f s (own %.3f), floor %.3f s (own %.3f), %.2f\n",
                         k.Transactions, i, servers[b][i].seconds, servers[b][i].serverCpu, serverFloors[b][i].seconds,
                         serverFloors[b][i].serverCpu, pairs[i]);
        const double overFloor = onServer ? vxbench::median(pairs) : 0.0;
        if (onServer)
            dropSchema(server, k.MasterSchema);
        const double lines = double(k.Lines);
        std::printf("%-13d %-8ld %8.3f %8.3f %8.1f %8.3f %6.2f %8.3f %6.2f %8.3f %6.2f %8.3f %6.2f %9.3f %9.3f %6.2f "
                    "%6.2f %6.2f %8.2f %8.3f %6.2f\n",
                    k.Transactions, k.Lines, post.seconds, post.cpu, double(post.peak) / 1024.0, plain,
                    post.seconds / plain, twin.seconds, post.seconds / twin.seconds, floor.seconds,
                    floor.seconds / plain, onServer ? srv.seconds : 0.0, onServer ? srv.seconds / post.seconds : 0.0,
                    onServer ? srv.serverCpu : 0.0, onServer ? srvFloor.seconds : 0.0,
                    onServer ? srvFloor.seconds / post.seconds : 0.0, onServer ? srvFloor.serverCpu : 0.0,
                    overFloor,
                    post.seconds / lines * 1e6, post.trial, post.trial / plain);
        if (onServer)
            serverOverFloor = overFloor;
        std::fflush(stdout);
        rows.push_back({post.seconds / twin.seconds, post.seconds / lines, onServer ? srv.seconds / post.seconds : 0.0,
                        onServer ? srvFloor.seconds / post.seconds : 0.0, post.peak});
    }
    std::printf("post: the posting run, the median of %d in a process of its own each (s by the clock, cpu the "
                "program's processor seconds, MB its peak MiB over the runs); ledger: `ledger bal --flat` over "
                "the same entries written as its journal, the median of %d runs alternating with the posting's; "
                "ratio: post over ledger, post over twin (its plain-SQLite twin, once), server over post (the "
                "books on a server folder up to %d transactions, the median of %d runs alternating with the "
                "others; srv own: the server's processes' processor seconds); floor: only the posting's row "
                "rewrites in plain SQLite, once, everything read before the clock starts, and its ratio over "
                "the ledger tool; srv floor: the same rewrites on the server, a statement each in a pipeline, "
                "the median of %d runs alternating with the server's, over the store file's posting; fl own: the "
                "server's processor seconds for it; srv/fl: the median of each server posting over the floor run beside it; us: microseconds a line; tb: the trial balance of the "
                "year over the posted books, and over the ledger tool's balance\n",
                kRuns, kRuns, kLargestServerSize, kServerRuns, kServerRuns);
    if (rows.size() > 1) {
        const Row& a = rows.front();
        const Row& z = rows.back();
        std::printf("largest over twin %.2f; a line, largest over smallest %.2f (at most 1.20); peak memory, "
                    "largest over smallest %.2f; on the server over the store file, smallest %.2f (at most 3; the "
                    "server's floor alone %.2f)\n",
                    z.ratio, z.perLine / a.perLine, double(z.peak) / double(a.peak), a.serverRatio,
                    a.serverFloorRatio);
    }
    if (serverOverFloor > 0)
        std::printf("on the server over its floor, the largest size there %.2f (at most 1.25)\n", serverOverFloor);
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if ((args.size() == 3 && args[0] == "build") || (args.size() == 2 && args[0] == "count")) {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            if (args[0] == "build")
                vxbench::generateBooks({.Transactions = std::stoi(args[2])});
            TVexaBtrieve gltd(dbGLTD);
            gltd.Open();
            std::printf("%d\n", gltd.RecordCount());
            return 0;
        }
        if (args.size() == 3 && args[0] == "copy") {
            vx::CompanyCopyRun copy;
            copy.From = QString::fromStdString(args[1] + "/");
            copy.To = QString::fromStdString(args[2] + "/");
            copy.All = true;
            vx::CopyCompany(copy);
            return 0;
        }
        if ((args.size() == 2 || args.size() == 3) && args[0] == "post") {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            return postRun(args.size() == 3 ? std::stol(args[2]) : 0);
        }
        if (args.size() == 4 && args[0] == "srvfloor")
            return serverFloorRun(args[1], args[2], std::stol(args[3]));
        if (args.size() == 3 && args[0] == "journal") {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            std::printf("%zu\n", vxbench::writeLedgerJournal(args[2]));
            return 0;
        }
        if (args.size() == 2 && (args[0] == "twin" || args[0] == "floor")) {
            vxbench::openInstallation(QString::fromStdString(args[1]));
            return args[0] == "twin" ? twinRun(QString::fromStdString(args[1])) : floorRun(QString::fromStdString(args[1]));
        }
        std::vector<int> sizes;
        for (const std::string& a : args)
            sizes.push_back(std::stoi(a));
        if (sizes.empty())
            sizes = {10000, 100000};
        return table(sizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_PostBench: %s\n", e.what());
        return 1;
    }
}

}  // namespace post_bench

VXBENCH_MAIN(post_bench::benchMain)
