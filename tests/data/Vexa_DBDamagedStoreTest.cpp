// What a user reads when a company's store is damaged: the data file wrapper's open (or its
// first read) names the file, the folder and what to do, and leaves the store as it was,
// never making the file anew over a store that lost it. On a folder's store file and on a
// folder kept on the test server.
#include "data/Vexa_DB.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/lBtrErr.h"
#include "support/CompanyFolders.h"
#include "support/PgServer.h"
#include "support/Python.h"
#include "support/TempInstall.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Store { File, Server };

const QString kStoreFile = QStringLiteral("vexador.sqlite");

struct StoreAt {
    Store kind;
    QString folder;
    std::string schema;  // on the server
};

// Runs sql on the store behind the damage: the file through Python's own SQLite module (the
// program's store library is loaded at run time, not linked here), the server directly.
void storeSql(const StoreAt& at, const std::string& sql)
{
    if (at.kind == Store::Server) {
        vxtest::PgServer::instance().query("SET search_path TO \"" + at.schema + "\"; " + sql);
        return;
    }
    QProcess py;
    py.start(vxtest::pythonProgram(),
             {QStringLiteral("-c"),
              QStringLiteral("import sqlite3, sys\n"
                             "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                             "c.executescript(sys.argv[2])\n"
                             "c.close()\n"),
              at.folder + QLatin1Char('/') + kStoreFile, QString::fromStdString(sql)});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Everything the store holds: the folder's files and, on the server, the schema's tables and rows.
std::string contents(const StoreAt& at)
{
    std::string all;
    QDirIterator it(at.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext()) entries << it.next();
    entries.sort();
    for (const QString& e : entries) {
        // The shared-memory index and the writers' queue belong to the running programs.
        if (e.endsWith(QStringLiteral("-shm")) || e.endsWith(QStringLiteral("-queue"))) continue;
        all += e.toStdString() + " " +
               QCryptographicHash::hash(readAll(e), QCryptographicHash::Sha1).toHex().toStdString() + "\n";
    }
    if (at.kind == Store::Server) {
        const auto& server = vxtest::PgServer::instance();
        all += server.query("SELECT string_agg(table_name || '.' || column_name, ',' ORDER BY table_name, "
                            "ordinal_position) FROM information_schema.columns WHERE table_schema = '" +
                            at.schema + "'");
        for (const char* table : {"vx_catalogue", "r1"})
            if (all.find(std::string(table) + ".") != std::string::npos)
                all += "|" + server.query("SELECT string_agg(t::text, ',' ORDER BY t::text) FROM \"" + at.schema +
                                          "\"." + table + " t");
    }
    return all;
}

struct Damage {
    const char* name;
    bool fileOnly;  // a damage only a folder's store file can have
    std::function<void(const StoreAt&)> apply;
    int32_t status;
    bool atRead;  // the open succeeds, the first read answers
};

QString storePath(const StoreAt& at) { return at.folder + QLatin1Char('/') + kStoreFile; }

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> cases{
        {"garbage", true, [](const StoreAt& at) { writeAll(storePath(at), QByteArray(8192, 'x')); }, 30, false},
        {"a later layout", true,
         [](const StoreAt& at) {
             // The store's user_version, big-endian at byte 60 of its header.
             QByteArray bytes = readAll(storePath(at));
             ASSERT_GT(bytes.size(), 64);
             bytes.replace(60, 4, QByteArray("\0\0\0\x63", 4));
             writeAll(storePath(at), bytes);
         },
         30, false},
        {"a garbage log", true,
         [](const StoreAt& at) { writeAll(storePath(at) + QStringLiteral("-wal"), QByteArray(4096, 'g')); }, 30, false},
        {"a directory in the store's place", true,
         [](const StoreAt& at) {
             ASSERT_TRUE(QFile::remove(storePath(at)));
             ASSERT_TRUE(QDir(at.folder).mkdir(kStoreFile));
         },
         30, false},
        {"an extra column in the catalogue", false,
         [](const StoreAt& at) { storeSql(at, "ALTER TABLE vx_catalogue ADD COLUMN extra INTEGER"); }, 30, false},
        {"a dropped record table", false, [](const StoreAt& at) { storeSql(at, "DROP TABLE r1"); }, 30, false},
        {"an empty catalogue", false, [](const StoreAt& at) { storeSql(at, "DELETE FROM vx_catalogue"); }, 30, false},
        {"a long record", false,
         [](const StoreAt& at) {
             const std::string bytes(DbRecordLength[dbCUST] + 8, 'L');
             storeSql(at, at.kind == Store::Server ? "UPDATE r1 SET rec = convert_to('" + bytes + "', 'UTF8')"
                                                   : "UPDATE r1 SET rec = CAST('" + bytes + "' AS BLOB)");
         },
         54, true},
    };
    return cases;
}

struct Case {
    Damage damage;
    Store store;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.damage.name << (c.store == Store::Server ? " on a server" : ""); }

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Damage& d : damages())
        for (Store s : {Store::File, Store::Server})
            if (s == Store::File || !d.fileOnly) all.push_back({d, s});
    return all;
}

class DamagedStoreOpen : public ::testing::TestWithParam<Case> {
protected:
    // A company folder holding the customers' file with one customer, every file closed.
    void SetUp() override
    {
        at_ = {GetParam().store, install_.company(), {}};
        if (at_.kind == Store::Server) {
            const auto& server = vxtest::PgServer::instance();
            at_.schema = server.freshSchema();
            server.makeServerFolder(at_.folder.toStdString(), at_.schema);
        }
        TVexaBtrieve f(dbCUST);
        f.Open();
        std::memcpy(f.Data(), "K1", 2);
        f.InsertRecord();
        f.Close();
    }

    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    StoreAt at_;
};

TEST_P(DamagedStoreOpen, NamesTheFileAndWhatToDoAndWritesNothing)
{
    const Damage& d = GetParam().damage;
    d.apply(at_);
    if (HasFatalFailure()) return;
    const std::string before = contents(at_);
    // The user is told of the folder's real file, not of the table inside it.
    const QString file = QDir::toNativeSeparators(
        install_.company() +
        (at_.kind == Store::Server ? QStringLiteral("/vexador.server") : QStringLiteral("/vexador.sqlite")));
    const QString folder = QDir::toNativeSeparators(install_.company());
    const QString expected =
        d.status == 54
            ? QStringLiteral("Failas \"") + file + QStringLiteral("\" sugadintas. Atkurkite katalogą \"") + folder +
                  QStringLiteral("\" iš atsarginės kopijos (Priežiūra -> Atkūrimas) arba pasirinkite kitą įmonę "
                                 "(Paruošimas -> Įmonė).")
            : QStringLiteral("Failas \"") + file +
                  QStringLiteral("\" sugadintas, tai ne duomenų failas arba jį padarė naujesnė programos versija. "
                                 "Jei įmonę jau atidarė naujesnė programos versija, dirbkite ja; kitaip atkurkite "
                                 "katalogą \"") +
                  folder + QStringLiteral("\" iš atsarginės kopijos.");
    const QString technical = vx::btrieveStatusText(d.status) + QStringLiteral(" (#") + QString::number(d.status) +
                              QStringLiteral(") -> \"") +
                              QDir::toNativeSeparators(install_.company() + QStringLiteral("/vexaCUST.DB")) +
                              QStringLiteral("\".");
    {
        TVexaBtrieve f(dbCUST);
        try {
            f.Open();
            if (d.atRead) f.StepFirstRecord();
            ADD_FAILURE() << "no failure";
        } catch (const EBtrieveException& e) {
            EXPECT_EQ(e.ErrorCode(), d.status);
            EXPECT_EQ(e.message(), expected);
            EXPECT_EQ(e.technical(), technical);
        }
        EXPECT_EQ(f.Active(), d.atRead);
    }
    EXPECT_EQ(contents(at_), before) << "the open wrote to the store";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (char ch : std::string(info.param.damage.name)) n += std::isalnum(uint8_t(ch)) ? ch : '_';
    return n + (info.param.store == Store::Server ? "_on_a_server" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoreOpen, ::testing::ValuesIn(cases()), caseName);

}  // namespace
