// The company restore through its run, on a company kept in a folder's store file and on one
// kept on the test server (its shared folder of either kind): an archive of the backup brings
// back the books, the settings and the folder's files, keeps what it lacks as ".dbo", and the
// shared rates only when asked; a hostile or damaged archive is refused naming it with nothing
// changed; a run failing at any write leaves the company as it was.
#include "maintenance/RestoreArchive.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Rate_Dat.h"
#include "data/NewCompanyMark.h"
#include "data/lBtrieve.h"
#include "ledger/CompanySwitch.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/StoreSetups.h"
#include "platform/zip/ZipArchive.h"
#include "shell/BesideRun.h"
#include "support/FaultLoop.h"
#include "support/Python.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <utime.h>

namespace restore_test {

using vxtest::Stores;

void writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

QByteArray readFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void backup(const QString& aArchive)
{
    vx::WriteBackup({.Archive = aArchive, .CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder,
                     .GoOn = {}, .WhileWaiting = {}});
}

currency_rates_record_type usdRate(int32_t aDate, float aRate)
{
    currency_rates_record_type rate{};
    rate.Date = aDate;
    rate.Origin[0].Picture.setRaw("USD");
    rate.Origin[0].Rate2015 = aRate;
    return rate;
}

QStringList folderList(const QString& aFolder)
{
    return QDir(aFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder's files but the old store file a restore keeps aside (and its log).
QStringList withoutKeptStore(QStringList aNames)
{
    aNames.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("vexador.sqlite-dbo")); });
    return aNames;
}

class RestoreArchive : public ::testing::TestWithParam<Stores> {
protected:
    void SetUp() override
    {
        company = vxtest::companyOn(GetParam());
        company->addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company->insert(dbRATE, usdRate(20240102, 1.09f));
        writeFile(folder() + QStringLiteral("Pastabos.txt"), "archyvo");
        archive = archives() + QStringLiteral("FIRMA.001");
        backup(archive);
        archivedCompany = dump(folder());
        archivedShared = dump(GeneralFolder);
        archivedBackup = DefaultBackup;
        company->closeFiles();
    }

    static std::string dump(const QString& aFolder)
    {
        return vxtest::storeDump(aFolder.toStdString(), {.Changed = false});
    }

    // The books after the archive: another account, a rate, a changed settings record and file.
    void changeEverything()
    {
        ++changes;
        company->addAccount({.Code = changes == 1 ? "5000" : "5001", .Group = 'P', .Name = "Pardavimai"});
        company->insert(dbRATE, usdRate(20240300 + changes, 1.08f));
        QByteArray backup = DefaultBackup;
        backup[30] = 'Z';
        PutGnrl(backup);
        LoadGnrlSettings();
        ASSERT_NE(DefaultBackup, archivedBackup);
        writeFile(folder() + QStringLiteral("Pastabos.txt"), "vėlesnės");
        changedCompany = dump(folder());
        changedShared = dump(GeneralFolder);
        ASSERT_NE(changedCompany, archivedCompany);
        ASSERT_NE(changedShared, archivedShared);
        company->closeFiles();
    }

    vx::RestoreRun run(bool aRates = false) const
    {
        company->closeFiles();
        return {.Archive = archive, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = aRates};
    }

    QString folder() const { return CompanyFolder; }
    QString archives() const { return ArchiveFolder; }

    std::unique_ptr<vxtest::RunCompany> company;
    QString archive;
    std::string archivedCompany, archivedShared, changedCompany, changedShared;
    QByteArray archivedBackup;
    int changes = 0;
};

TEST_P(RestoreArchive, TheArchiveBringsBackTheBooksTheSettingsAndTheFilesAndTheRatesOnlyWhenAsked)
{
    changeEverything();
    const QStringList folderBefore = folderList(folder());
    vx::RestoreArchive(run(false));
    EXPECT_EQ(dump(folder()), archivedCompany);
    EXPECT_EQ(DefaultBackup, archivedBackup) << "the archive's settings are loaded";
    EXPECT_EQ(readFile(folder() + QStringLiteral("Pastabos.txt")), "archyvo");
    EXPECT_EQ(withoutKeptStore(folderList(folder())), folderBefore) << "no temporary file stays, no shared file comes";
    EXPECT_EQ(QFileInfo::exists(folder() + QStringLiteral("vexador.sqlite-dbo")), !GetParam().companyOnServer)
        << "the old store file kept aside";
    EXPECT_EQ(dump(GeneralFolder), changedShared) << "the rates stay without the option";

    changeEverything();
    vx::RestoreArchive(run(true));
    EXPECT_EQ(dump(folder()), archivedCompany);
    EXPECT_EQ(dump(GeneralFolder), archivedShared) << "the archive's rates, the printer settings kept";
    EXPECT_FALSE(vx::RatesRestorePending(folder()));
}

TEST_P(RestoreArchive, ATableTheArchiveLacksIsKeptUnderItsDboName)
{
    vx::btrCopyFile(folder() + QStringLiteral("vexaACCT.DB"), folder() + QStringLiteral("vexaMSG.DB"));
    const int64_t records = vx::btrListFiles(folder(), QStringLiteral("vexamsg.db")).value(0).records;
    ASSERT_GT(records, 0);
    vx::RestoreArchive(run());
    EXPECT_FALSE(vx::btrFileExists(folder() + QStringLiteral("vexaMSG.DB")));
    ASSERT_TRUE(vx::btrFileExists(folder() + QStringLiteral("vexaMSG.DBO")));
    EXPECT_EQ(vx::btrListFiles(folder(), QStringLiteral("vexamsg.dbo")).value(0).records, records);
}

TEST_P(RestoreArchive, ArchivesAreListedWithTheirKinds)
{
    writeFile(archives() + QStringLiteral("FIRMA.002"), QByteArray("\x1a" "DOS archyvas"));
    writeFile(archives() + QStringLiteral("FIRMA.003"), "kita");
    writeFile(archives() + QStringLiteral("FIRMA.004"), "tik skaityti");
    QFile::setPermissions(archives() + QStringLiteral("FIRMA.004"), QFile::ReadOwner);
    writeFile(archives() + QStringLiteral("KITA.001"), "kita įmonė");
    QDir(archives()).mkdir(QStringLiteral("FIRMA.005"));
    // What a writer of the program leaves under its process's name while it writes: no archive.
    writeFile(archives() + QStringLiteral("FIRMA.006.4242.tmp"), readFile(archive).left(100));
    QStringList rows;
    for (const vx::ArchiveRow& r : vx::ListArchives(archives(), QStringLiteral("FIRMA.*")))
        rows << QFileInfo(r.FullName).fileName() + u' ' + vx::ArchiveKindText(r.Kind) + u' ' + QString::number(r.SizeKB);
    const qint64 kb = QFileInfo(archive).size() / 1024;
    // A read-only file is passed over only where the mode keeps the user from writing.
    const bool readOnly = !QFileInfo(archives() + QStringLiteral("FIRMA.004")).isWritable();
    QStringList expected{QStringLiteral("FIRMA.001 Win %1").arg(kb), QStringLiteral("FIRMA.002 DOS 0"),
                         QStringLiteral("FIRMA.003 ? 0")};
    if (!readOnly)
        expected << QStringLiteral("FIRMA.004 ? 0");
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(vx::ListArchives(archives(), QStringLiteral("NIEKO.*")).isEmpty());
}

void setModified(const QString& aFile, const QDateTime& aWhen)
{
    utimbuf times{aWhen.toSecsSinceEpoch(), aWhen.toSecsSinceEpoch()};
    ASSERT_EQ(utime(QFile::encodeName(aFile).constData(), &times), 0);
}

TEST_P(RestoreArchive, DataOfALaterDayAreAskedAbout)
{
    company->addAccount({.Code = "6000", .Name = "Sąnaudos"});  // today's commit
    setModified(archive, QDateTime::currentDateTime());
    EXPECT_EQ(vx::NewerDataQuestion(QStringLiteral("X/"), archive, folder()), QString()) << "the same day";
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    setModified(archive, yesterday);
    EXPECT_EQ(vx::NewerDataQuestion(QStringLiteral("X/"), archive, folder()),
              QStringLiteral("Archyvo X/ data %1 ankstesnė už duomenų (%2). Ar jūs įsitikinęs ?")
                  .arg(IntDate2Str4(DateTime2IntDate(yesterday)), IntDate2Str4(DateTime2IntDate(QDateTime::currentDateTime()))));
}

// Hostile and damaged archives, each written by python3 from the real one (its store as
// vexador.sqlite, the folder's file as Pastabos.txt) by a few lines.
struct Hostile {
    const char* name;
    const char* script;  // z: the new archive (zipfile.ZipFile, 'w'); s: the store's bytes; a: the real archive's path
    const char* reason;  // in the refusal
};

const Hostile kHostile[] = {
    {"ParentStep", "z.writestr('vexador.sqlite', s); z.writestr('../x', b'x')", "../x"},
    {"Absolute", "z.writestr('vexador.sqlite', s); z.writestr('/tmp/vx-restore-x', b'x')", "/tmp/vx-restore-x"},
    {"SubFolder", "z.writestr('vexador.sqlite', s); z.writestr('sub/x', b'x')", "sub/x"},
    {"FolderEntry", "z.writestr('vexador.sqlite', s); z.writestr('sub/', b'')", "sub/"},
    {"Link",
     "z.writestr('vexador.sqlite', s)\n"
     "i = zipfile.ZipInfo('nuoroda'); i.create_system = 3; i.external_attr = (0o120777 << 16)\n"
     "z.writestr(i, '/etc/passwd')",
     "nuoroda"},
    {"Duplicate", "z.writestr('vexador.sqlite', s); z.writestr('a.txt', b'1'); z.writestr('A.TXT', b'2')", "A.TXT"},
    {"StoreLog", "z.writestr('vexador.sqlite', s); z.writestr('vexador.sqlite-wal', b'x')", "vexador.sqlite-wal"},
    {"ServerFile", "z.writestr('vexador.server', b'host=kitas'); z.writestr('vexador.sqlite', s)", "vexador.server"},
    {"LockFile", "z.writestr('vexador.sqlite', s); z.writestr('X.LOC', b'x')", "X.LOC"},
    {"NoStore", "z.writestr('Pastabos.txt', b'x')", "vexador.sqlite"},
    {"LongName", "z.writestr('vexador.sqlite', s); z.writestr('a' * 60000, b'x')",
     "įrašo „aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…“ vardas ilgesnis nei 255 baitų (60000)."},
    {"LongLink",
     "z.writestr('vexador.sqlite', s)\n"
     "i = zipfile.ZipInfo('b' * 60000); i.create_system = 3; i.external_attr = (0o120777 << 16)\n"
     "z.writestr(i, '/etc/passwd')",
     "įrašas „bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb…“ yra nuoroda."},
    {"Trigger",
     "import sqlite3, tempfile, os\n"
     "d = tempfile.mkdtemp(); p = os.path.join(d, 'v'); open(p, 'wb').write(s)\n"
     "c = sqlite3.connect(p); t = c.execute(\"select name from sqlite_master where type='table'\").fetchone()[0]\n"
     "c.execute('create trigger t after delete on \"%s\" begin select 1; end' % t); c.commit(); c.close()\n"
     "z.writestr('vexador.sqlite', open(p, 'rb').read())",
     "duomenų bazė"},
    {"RecordLength",
     "import sqlite3, tempfile, os\n"
     "d = tempfile.mkdtemp(); p = os.path.join(d, 'v'); open(p, 'wb').write(s)\n"
     "c = sqlite3.connect(p)\n"
     "for (t,) in c.execute(\"select name from sqlite_master where type='table' and name glob 'r[0-9]*'\").fetchall():\n"
     "    if c.execute('select count(*) from \"%s\"' % t).fetchone()[0]:\n"
     "        c.execute('update \"%s\" set rec = substr(rec, 1, 10) where id = (select min(id) from \"%s\")' % (t, t)); break\n"
     "c.commit(); c.close()\n"
     "z.writestr('vexador.sqlite', open(p, 'rb').read())",
     "duomenų bazė"},
};

TEST_P(RestoreArchive, AHostileOrDamagedArchiveIsRefusedNamingItWithNothingChanged)
{
    changeEverything();
    const QStringList folderBefore = folderList(folder());
    const QStringList rootBefore = folderList(company->install.root());
    const QString bad = archives() + QStringLiteral("BLOGAS.001");
    // A server company's own connection file, which an archive's "vexador.server" must not reach.
    const QByteArray connection = readFile(folder() + QStringLiteral("vexador.server"));
    ASSERT_EQ(connection.isEmpty(), !GetParam().companyOnServer);
    const auto refused = [&](const char* aCase, const QString& aReason) {
        SCOPED_TRACE(aCase);
        try {
            vx::RestoreArchive({.Archive = bad, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = true});
            ADD_FAILURE() << "restored";
        } catch (const vx::EArchiveRefused& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Archyvas %1 netinkamas: ").arg(bad))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(aReason)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QStringLiteral(".restore-"))) << "the program's work folder named";
            EXPECT_LT(e.message().size(), 500) << "a message no one can read";
        }
        EXPECT_EQ(dump(folder()), changedCompany);
        EXPECT_EQ(dump(GeneralFolder), changedShared);
        EXPECT_EQ(folderList(folder()), folderBefore);
        EXPECT_EQ(folderList(company->install.root()), rootBefore);
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/vx-restore-x")));
        EXPECT_EQ(readFile(folder() + QStringLiteral("vexador.server")), connection);
        QFile::remove(bad);
    };
    for (const Hostile& h : kHostile) {
        const QString out = vxtest::runPython(
            QStringLiteral("import sys, zipfile\n"
                           "s = zipfile.ZipFile(sys.argv[1]).read('vexador.sqlite')\n"
                           "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n") +
                QString::fromUtf8(h.script) + QStringLiteral("\nz.close()\n"),
            {archive, bad});
        ASSERT_EQ(out, QString()) << h.name;
        refused(h.name, QString::fromUtf8(h.reason));
    }

    // A bomb: what it declares does not fit on the data folder's disk (a stand-in of 64 MB). How
    // well an entry compresses is no reason: books and their side files may compress 1 000:1.
    {
        struct ProbeGone {
            ~ProbeGone() { vx::SetFreeSpaceProbe({}); }
        } probeGone;
        vx::SetFreeSpaceProbe([](const QString&) { return qint64(64) << 20; });
        ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile\n"
                                                   "s = zipfile.ZipFile(sys.argv[1]).read('vexador.sqlite')\n"
                                                   "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                                   "z.writestr('vexador.sqlite', s); z.writestr('nulis', bytes(70 << 20))\n"
                                                   "z.close()\n"),
                                    {archive, bad}),
                  QString());
        refused("Bomb", QStringLiteral("diske nepakanka vietos"));
    }

    // A size that lies: the entry holds more than its headers declare.
    ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile, struct\n"
                                               "s = zipfile.ZipFile(sys.argv[1]).read('vexador.sqlite')\n"
                                               "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                               "z.writestr('vexador.sqlite', s); z.writestr('melas', b'y' * 100000); z.close()\n"
                                               "b = bytearray(open(sys.argv[2], 'rb').read())\n"
                                               "for sig, off in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                                               "    i = b.rfind(sig)\n"
                                               "    struct.pack_into('<I', b, i + off, 10)\n"
                                               "open(sys.argv[2], 'wb').write(b)\n"),
                                {archive, bad}),
              QString());
    refused("LyingSize", QStringLiteral("melas"));

    // Half an archive, and a file of no kind.
    const QByteArray whole = readFile(archive);
    writeFile(bad, whole.left(whole.size() / 2));
    refused("Truncated", QString());
    writeFile(bad, "ne archyvas");
    refused("NoZip", QString());
}

// Books archived without their settings file: the company's own kept as ".dbo", the settings made
// from the program's template, the archive's rates in place, on every kind of store.
TEST_P(RestoreArchive, BooksArchivedWithoutTheirSettingsComeBackWithTheDefaults)
{
    changeEverything();
    const QString bare = archives() + QStringLiteral("BE.001");
    ASSERT_EQ(vxtest::runPython(
                  QStringLiteral("import sys, zipfile, sqlite3, tempfile, os\n"
                                 "a = zipfile.ZipFile(sys.argv[1])\n"
                                 "d = tempfile.mkdtemp(); p = os.path.join(d, 'v')\n"
                                 "open(p, 'wb').write(a.read('vexador.sqlite'))\n"
                                 "c = sqlite3.connect(p)\n"
                                 "(i,) = c.execute(\"select id from vx_catalogue where name='vexagnrl.db'\").fetchone()\n"
                                 "c.execute('delete from vx_catalogue where id=?', (i,)); c.execute('drop table r%d' % i)\n"
                                 "c.commit(); c.close()\n"
                                 "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                 "for n in a.namelist():\n"
                                 "    z.writestr(n, open(p, 'rb').read() if n == 'vexador.sqlite' else a.read(n))\n"
                                 "z.close()\n"),
                  {archive, bare}),
              QString());
    vx::RestoreArchive({.Archive = bare, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = true});
    EXPECT_TRUE(vx::btrFileExists(folder() + QStringLiteral("vexaGNRL.DB")));
    EXPECT_TRUE(vx::btrFileExists(folder() + QStringLiteral("vexaGNRL.DBO")));
    EXPECT_NE(DefaultBackup, QByteArray()) << "the template's settings are loaded";
    EXPECT_EQ(dump(GeneralFolder), archivedShared);
    EXPECT_FALSE(vx::RatesRestorePending(folder()));
}

// The disk filling up while the archive is unpacked: a file size limit below one of its entries
// makes that entry's write fail as a full disk would.
TEST_P(RestoreArchive, ADiskFullWhileUnpackingLeavesEverythingAsItWas)
{
    changeEverything();
    const QString big = archives() + QStringLiteral("DIDELIS.001");
    ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys, os, zipfile\n"
                                               "s = zipfile.ZipFile(sys.argv[1]).read('vexador.sqlite')\n"
                                               "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                               "z.writestr('vexador.sqlite', s); z.writestr('priedas.bin', os.urandom(6 << 20))\n"
                                               "z.close()\n"),
                                {archive, big}),
              QString());
    const QStringList folderBefore = folderList(folder());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 4 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        vx::RestoreArchive({.Archive = big, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = true});
    } catch (const vx::EArchiveRefused& e) {
        ADD_FAILURE() << "a fit archive refused: " << qPrintable(e.message());
    } catch (const vx::Error& e) {
        failed = true;
        // Told by the user's archive and company, not by the work folder it was unpacked into.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(big))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(folder()))) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains(QStringLiteral(".restore-"))) << qPrintable(e.message());
    } catch (const std::exception&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed) << "restored past a full disk";
    EXPECT_EQ(dump(folder()), changedCompany);
    EXPECT_EQ(dump(GeneralFolder), changedShared);
    EXPECT_EQ(folderList(folder()), folderBefore) << "no temporary file left";
}

// No more entries than a company holds: a backup of a data folder at the bound restores with
// every file, a folder of one file more is refused by its backup before anything is written, and
// an archive of one entry more is refused by the restore before anything is written.
TEST_P(RestoreArchive, AnArchiveOfMoreEntriesThanACompanyHoldsIsRefusedBeforeAnythingIsWritten)
{
    const int most = vx::MaxArchiveEntries();
    ASSERT_GE(most, 1000);
    // The store is one entry of the archive, the rest the folder's files.
    const QStringList sides = folderList(folder()).filter(QStringLiteral(".txt"));
    for (int i = int(sides.size()); i < most - 1; ++i)
        writeFile(folder() + QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0')), "x");
    const QString full = archives() + QStringLiteral("FIRMA.002");
    backup(full);
    EXPECT_EQ(vx::zip::ZipReader(full).entries().size(), most);
    changeEverything();
    vx::RestoreArchive({.Archive = full, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = false});
    EXPECT_EQ(readFile(folder() + QStringLiteral("Pastabos.txt")), QByteArray("archyvo"));
    EXPECT_EQ(readFile(folder() + QStringLiteral("f%1.txt").arg(most - 2, 5, 10, QLatin1Char('0'))), QByteArray("x"));

    writeFile(folder() + QStringLiteral("viena-per-daug.txt"), "x");
    const QStringList archivesBefore = folderList(archives());
    try {
        backup(archives() + QStringLiteral("FIRMA.003"));
        ADD_FAILURE() << "a backup the restore would refuse";
    } catch (const vx::EArchiveRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Įmonės kataloge %1 per daug failų (%2): archyve jų gali būti ne daugiau kaip %3.")
                                   .arg(folder())
                                   .arg(most)
                                   .arg(most - 1));
    }
    EXPECT_EQ(folderList(archives()), archivesBefore);

    changeEverything();
    const QStringList folderBefore = folderList(folder());
    const QString many = archives() + QStringLiteral("DAUG.001");
    ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys, zipfile\n"
                                               "s = zipfile.ZipFile(sys.argv[1]).read('vexador.sqlite')\n"
                                               "z = zipfile.ZipFile(sys.argv[2], 'w')\n"
                                               "z.writestr('vexador.sqlite', s)\n"
                                               "for i in range(int(sys.argv[3])): z.writestr('d%05d' % i, b'x')\n"
                                               "z.close()\n"),
                                {archive, many, QString::number(most)}),
              QString());
    try {
        vx::RestoreArchive({.Archive = many, .CompanyFolder = folder(), .GeneralFolder = GeneralFolder, .Rates = true});
        ADD_FAILURE() << "restored";
    } catch (const vx::EArchiveRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Archyvas %1 netinkamas: jame per daug įrašų (%2): įmonės archyve jų būna "
                                              "ne daugiau kaip %3.")
                                   .arg(many)
                                   .arg(most + 1)
                                   .arg(most));
    }
    EXPECT_EQ(dump(folder()), changedCompany);
    EXPECT_EQ(dump(GeneralFolder), changedShared);
    EXPECT_EQ(folderList(folder()), folderBefore);
}

// A restore unpacks beside the window, on a bar: stopped there (held at its first check until the
// stop, however fast the machine), the books, the shared rates and the folder stay as they were;
// not stopped, the bar runs to its end and the archive's books come back.
TEST_P(RestoreArchive, AStoppedRestoreLeavesEverythingAsItWas)
{
    changeEverything();
    const QStringList folderBefore = folderList(folder());
    struct Unheld {
        ~Unheld() { vx::holdBesideWorkUntilStopped(false); }
    } unheld;
    QStringList titles;
    int steps = 0;
    vx::RestoreRun r = run(true);
    r.Hooks.progressStart = [&](int, const QString& aTitle) { titles << aTitle; };
    r.Hooks.progressStep = [&] { ++steps; };
    r.Hooks.stopRequested = [] { return vx::besideWorkIsHeld(); };
    vx::holdBesideWorkUntilStopped(true);
    EXPECT_THROW(vx::RestoreArchive(r), vx::RunStopped);
    vx::holdBesideWorkUntilStopped(false);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Išskleidžiamas archyvas")});
    EXPECT_EQ(dump(folder()), changedCompany);
    EXPECT_EQ(dump(GeneralFolder), changedShared);
    EXPECT_EQ(folderList(folder()), folderBefore) << "nothing of the unpacking stays";

    steps = 0;
    r.Hooks.stopRequested = [] { return false; };
    vx::RestoreArchive(r);
    EXPECT_EQ(steps, 1000) << "the bar's every step";
    EXPECT_EQ(dump(folder()), archivedCompany);
    EXPECT_EQ(dump(GeneralFolder), archivedShared);
}

// The entries must fit on the data folder's disk: asked of that disk before anything is written,
// a byte short refuses the archive, the exact room is enough.
TEST_P(RestoreArchive, AnArchiveLargerThanTheFreeSpaceIsRefusedWithNothingChanged)
{
    changeEverything();
    qint64 total = 0;
    const vx::zip::ZipReader reader(archive);  // entries() refers into the reader
    for (const vx::zip::ZipEntry& e : reader.entries())
        total += e.size;
    ASSERT_GT(total, 0);
    QStringList asked;
    qint64 free = total - 1;
    struct ProbeGone {
        ~ProbeGone() { vx::SetFreeSpaceProbe({}); }
    } probeGone;
    vx::SetFreeSpaceProbe([&](const QString& aFolder) {
        asked << aFolder;
        return free;
    });
    const QStringList folderBefore = folderList(folder());
    try {
        vx::RestoreArchive(run(true));
        ADD_FAILURE() << "restored past the free space";
    } catch (const vx::EArchiveRefused& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Archyvas %1 netinkamas: diske nepakanka vietos jam išskleisti.").arg(archive));
    }
    EXPECT_EQ(dump(folder()), changedCompany);
    EXPECT_EQ(dump(GeneralFolder), changedShared);
    EXPECT_EQ(folderList(folder()), folderBefore);
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& f : asked)
        EXPECT_EQ(QFileInfo(f).canonicalFilePath(), QFileInfo(folder()).canonicalFilePath()) << "the data folder's disk";

    free = total;
    vx::RestoreArchive(run(true));
    EXPECT_EQ(dump(folder()), archivedCompany);
    EXPECT_EQ(dump(GeneralFolder), archivedShared);
}

// Damage of the current books, as SQLite itself reads the store file: the pages of one table
// overwritten, the store file cut in half, and a salvaged company (its damaged table kept under
// another name that the archive lacks). The restore reads nothing of the old books that it needs:
// the archive's books come back exactly, and the old store file stays aside whole.
struct Damage {
    const char* name;
    const char* script;  // sys.argv[1]: the company's store file, written back into it first
    bool storeFileOnly;
};

const Damage kDamages[] = {
    {"PagesOverwritten",
     "import sys, sqlite3, os\n"
     "c = sqlite3.connect(sys.argv[1]); c.execute('pragma wal_checkpoint(truncate)')\n"
     "(i,) = c.execute(\"select id from vx_catalogue where name='vexaacct.db'\").fetchone()\n"
     "(root,) = c.execute(\"select rootpage from sqlite_master where name='r%d'\" % i).fetchone()\n"
     "(size,) = c.execute('pragma page_size').fetchone(); c.close()\n"
     "f = open(sys.argv[1], 'r+b'); f.seek((root - 1) * size); f.write(os.urandom(size)); f.close()\n",
     true},
    {"Truncated",
     "import sys, sqlite3, os\n"
     "c = sqlite3.connect(sys.argv[1]); c.execute('pragma wal_checkpoint(truncate)'); c.close()\n"
     "os.truncate(sys.argv[1], os.path.getsize(sys.argv[1]) // 2)\n",
     true},
    {"Salvaged", "", false},
};

TEST_P(RestoreArchive, AHealthyArchiveRestoresOverAnyDamageOfTheCurrentBooks)
{
    for (const Damage& d : kDamages) {
        if (d.storeFileOnly && GetParam().companyOnServer)
            continue;
        SCOPED_TRACE(d.name);
        changeEverything();
        if (d.script[0] == '\0') {
            // What a salvage leaves: the damaged table under the "old" name beside the new one.
            vx::btrCopyFile(folder() + QStringLiteral("vexaACCT.DB"), folder() + QStringLiteral("oldACCT.DB"));
            company->closeFiles();
        }
        vx::freeSettingsFile();
        TBtrieve().Reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (d.script[0] != '\0') {
            ASSERT_EQ(vxtest::runPython(QString::fromUtf8(d.script), {folder() + QStringLiteral("vexador.sqlite")}),
                      QString());
        } else if (!GetParam().companyOnServer) {
            ASSERT_EQ(vxtest::runPython(QString::fromUtf8(kDamages[0].script).replace(QStringLiteral("vexaacct.db"),
                                                                                      QStringLiteral("oldacct.db")),
                                        {folder() + QStringLiteral("vexador.sqlite")}),
                      QString());
        }
        if (!GetParam().companyOnServer) {
            QTemporaryDir copy;
            EXPECT_ANY_THROW(vx::btrSnapshot(folder(), copy.path())) << "the books are damaged for the store too";
        }
        const vx::RestoreResult result = vx::RestoreArchive(run(true));
        if (GetParam().companyOnServer && vx::btrFileExists(folder() + QStringLiteral("oldACCT.DBO"))) {
            // A server's tables are never damaged pages: the salvaged one is kept, readable.
            vx::btrDeleteFile(folder() + QStringLiteral("oldACCT.DBO"));
        }
        EXPECT_EQ(dump(folder()), archivedCompany);
        EXPECT_EQ(dump(GeneralFolder), archivedShared);
        EXPECT_EQ(DefaultBackup, archivedBackup);
        EXPECT_FALSE(vx::RatesRestorePending(folder()));
        if (GetParam().companyOnServer) {
            EXPECT_EQ(result.KeptStore, QString());
        } else {
            EXPECT_EQ(result.KeptStore, folder() + QStringLiteral("vexador.sqlite-dbo"));
            EXPECT_TRUE(vx::RestoreNote(result).contains(result.KeptStore));
            QFile kept(result.KeptStore);
            EXPECT_GT(kept.size(), 0) << "the old store file kept whole";
        }
    }
}

// Books whose tables went behind the record manager's back: the settings table or a ledger table
// dropped with its catalogue entry left, or all of them (a server folder's schema dropped, a store
// file removed). The archive's books come back whole, and the company opens as them.
struct Dropped {
    const char* name;
    const char* file;  // the dropped table's file; empty: the whole store
};

const Dropped kDropped[] = {{"SettingsTable", "vexagnrl.db"}, {"LedgerTable", "vexaacct.db"}, {"Everything", ""}};

std::string serverSchemaOf(const QString& aFolder)
{
    for (const QString& line : QString::fromUtf8(readFile(aFolder + QStringLiteral("vexador.server"))).split(u'\n'))
        if (line.startsWith(QStringLiteral("schema=")))
            return line.mid(7).trimmed().toStdString();
    return {};
}

void dropBehindTheStore(const QString& aFolder, const Dropped& aDrop)
{
    vx::freeSettingsFile();
    TBtrieve().Reset();
    vx::btrLetGoOfStore(aFolder);
    const std::string schema = serverSchemaOf(aFolder);
    if (!schema.empty()) {
        const vxtest::PgServer& pg = vxtest::PgServer::instance();
        const std::string quoted = "\"" + schema + "\"";
        if (aDrop.file[0] == '\0')
            pg.query("DROP SCHEMA " + quoted + " CASCADE");
        else
            pg.query("DROP TABLE " + quoted + ".r" +
                     pg.query("SELECT id FROM " + quoted + ".vx_catalogue WHERE name='" + aDrop.file + "'"));
        return;
    }
    const QString store = aFolder + QStringLiteral("vexador.sqlite");
    if (aDrop.file[0] == '\0') {
        for (const QString& f : {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm")})
            QFile::remove(f);
        return;
    }
    ASSERT_EQ(vxtest::runPython(QStringLiteral("import sys, sqlite3\n"
                                               "c = sqlite3.connect(sys.argv[1])\n"
                                               "(i,) = c.execute(\"select id from vx_catalogue where name=?\", (sys.argv[2],)).fetchone()\n"
                                               "c.execute('drop table r%d' % i); c.commit(); c.close()\n"),
                                {store, QString::fromLatin1(aDrop.file)}),
              QString());
}

TEST_P(RestoreArchive, RegressARestoreOverDroppedTablesOrADroppedStoreGivesTheArchivesBooks)
{
    for (const Dropped& d : kDropped) {
        SCOPED_TRACE(d.name);
        changeEverything();
        dropBehindTheStore(folder(), d);
        EXPECT_NO_THROW(vx::NewerDataQuestion(archives(), archive, folder())) << "the restore dialog asks it first";
        try {
            vx::RestoreArchive(run(true));
        } catch (const vx::Error& e) {
            ADD_FAILURE() << "refused: " << qPrintable(e.message());
        }
        EXPECT_EQ(dump(folder()), archivedCompany);
        EXPECT_EQ(dump(GeneralFolder), archivedShared);
        EXPECT_EQ(DefaultBackup, archivedBackup);
        EXPECT_FALSE(vx::RatesRestorePending(folder()));
        // Opened again as the program opens it: nothing of the damage stands in the way.
        vx::freeSettingsFile();
        TBtrieve().Reset();
        EXPECT_NO_THROW(LoadGnrlSettings());
        EXPECT_EQ(DefaultBackup, archivedBackup);
        EXPECT_EQ(dump(folder()), archivedCompany);
        company->closeFiles();
    }
}

// A registered company whose books are gone behind the program's back (its store file removed,
// its server schema dropped) is refused at its opening naming its folder, never opened as a new,
// empty company, and refused again (the refusal made nothing); its archive brings it back.
TEST_P(RestoreArchive, RegressACompanyWhoseBooksAreGoneIsRefusedNamingItsFolderAndRestored)
{
    changeEverything();
    const QString own = folder();
    dropBehindTheStore(own, kDropped[2]);
    open_file_record_type firm{};
    firm.Path.setRaw(String2Kbl(own));
    for (const char* attempt : {"first", "again"}) {
        SCOPED_TRACE(attempt);
        try {
            vx::openCompany(firm);
            ADD_FAILURE() << "opened as a new company: " << qPrintable(Kbl2String(vx::countedTextAt(CompanyInfo, 18, 40)));
        } catch (const vx::EBooksMissing& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(own))) << qPrintable(e.message());
        }
        EXPECT_FALSE(vx::btrFileExists(own + QStringLiteral("vexaGNRL.DB"))) << "settings made";
        vx::freeSettingsFile();
    }
    CompanyFolder = own;
    vx::RestoreArchive(run(true));
    EXPECT_EQ(dump(own), archivedCompany);
    EXPECT_EQ(dump(GeneralFolder), archivedShared);
    vx::freeSettingsFile();
    EXPECT_NO_THROW(vx::openCompany(firm));
    EXPECT_EQ(DefaultBackup, archivedBackup);
}

// The archive of another company (its settings name it) is asked about, naming both, before
// anything is replaced; "Ne" leaves the company as it was. The company's own archive is not.
TEST_P(RestoreArchive, AnotherCompanysArchiveIsAskedAboutNamingBothCompanies)
{
    const QByteArray ownInfo = CompanyInfo;
    const QString own = Kbl2String(vx::countedTextAt(ownInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax));
    ASSERT_FALSE(own.trimmed().isEmpty());
    QByteArray other = ownInfo;
    vx::setCountedTextAt(other, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax, "Kita UAB");
    PutGnrl(other);
    LoadGnrlSettings();
    const QString otherArchive = archives() + QStringLiteral("KITA.001");
    backup(otherArchive);
    const std::string otherBooks = dump(folder());
    PutGnrl(ownInfo);
    LoadGnrlSettings();
    changeEverything();
    const QStringList folderBefore = folderList(folder());

    QStringList asked;
    const auto runOf = [&](const QString& aArchive, bool aAnswer) {
        vx::RestoreRun r = run(true);
        r.Archive = aArchive;
        r.OtherCompany = [&asked, aAnswer](const QString& aQuestion) {
            asked << aQuestion;
            return aAnswer;
        };
        return vx::RestoreArchive(r);
    };
    EXPECT_FALSE(runOf(otherArchive, false).Restored);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("„Kita UAB“"))) << qPrintable(asked.front());
    EXPECT_TRUE(asked.front().contains(QStringLiteral("„%1“").arg(own.trimmed()))) << qPrintable(asked.front());
    EXPECT_EQ(dump(folder()), changedCompany);
    EXPECT_EQ(dump(GeneralFolder), changedShared);
    EXPECT_EQ(folderList(folder()), folderBefore) << "nothing of the archive stays";

    EXPECT_TRUE(runOf(otherArchive, true).Restored);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(dump(folder()), otherBooks);

    // Back to the company's own name: its own archive restores without a question.
    PutGnrl(ownInfo);
    LoadGnrlSettings();
    company->closeFiles();
    EXPECT_TRUE(runOf(archive, false).Restored);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(dump(folder()), archivedCompany);
}

// A company folder that holds no books yet (a new store file's folder, a server folder of an empty
// schema) takes the archive as any other.
TEST_P(RestoreArchive, AnArchiveRestoresIntoAnEmptyCompanyFolder)
{
    company->closeFiles();
    const QString empty = QDir(company->install.root()).filePath(QStringLiteral("TUSCIA")) + u'/';
    ASSERT_TRUE(QDir().mkpath(empty));
    if (GetParam().companyOnServer) {
        const vxtest::PgServer& server = vxtest::PgServer::instance();
        server.makeServerFolder(empty.toStdString(), server.freshSchema());
    }
    const QString own = CompanyFolder;
    vx::freeSettingsFile();
    CompanyFolder = empty;
    try {
        vx::RestoreArchive({.Archive = archive, .CompanyFolder = empty, .GeneralFolder = GeneralFolder, .Rates = false});
    } catch (const vx::Error& e) {
        ADD_FAILURE() << qPrintable(e.message());
    }
    EXPECT_EQ(dump(empty), archivedCompany);
    EXPECT_EQ(readFile(empty + QStringLiteral("Pastabos.txt")), "archyvo");
    EXPECT_EQ(DefaultBackup, archivedBackup);
    vx::freeSettingsFile();
    CompanyFolder = own;
    LoadGnrlSettings();
}

TEST_P(RestoreArchive, AFailureAtAnyWriteLeavesTheCompanyAndTheSharedRatesAsTheyWere)
{
    changeEverything();
    const QByteArray changedBackup = DefaultBackup;
    // The changed books in an archive of their own, to put them back after each clean run.
    const QString changedArchive = archives() + QStringLiteral("FIRMA.002");
    backup(changedArchive);
    const QStringList folderBefore = folderList(folder());
    const int failures = vxtest::faultLoop(
        {"insert", "update", "delete", "commit", "rename", "drop", "create", "copy", "snapshot"},
        [&] {
            try {
                vx::RestoreArchive(run(true));
                return true;
            } catch (const vx::Error&) {
                return false;
            }
        },
        [&] {
            const bool oneServer = GetParam().companyOnServer && GetParam().sharedOnServer;
            EXPECT_FALSE(oneServer && vx::RatesRestorePending(folder())) << "one commit leaves no marker";
            if (vx::RatesRestorePending(folder())) {
                // Only the marker's drop failed: books and rates are the archive's, and the next
                // opening finishes.
                vx::FinishRatesRestore(folder(), GeneralFolder);
                EXPECT_EQ(dump(folder()), archivedCompany);
                EXPECT_EQ(dump(GeneralFolder), archivedShared);
                return;
            }
            EXPECT_EQ(dump(folder()), changedCompany);
            EXPECT_EQ(dump(GeneralFolder), changedShared);
            EXPECT_EQ(withoutKeptStore(folderList(folder())), withoutKeptStore(folderBefore));
            EXPECT_EQ(DefaultBackup, changedBackup);
        },
        {.Prepare =
             [&] {
                 if (dump(folder()) != changedCompany)
                     vx::RestoreArchive({.Archive = changedArchive, .CompanyFolder = folder(),
                                         .GeneralFolder = GeneralFolder, .Rates = true});
             },
         .Completed =
             [&] {
                 EXPECT_EQ(dump(folder()), archivedCompany);
                 EXPECT_EQ(dump(GeneralFolder), archivedShared);
                 EXPECT_EQ(DefaultBackup, archivedBackup);
             }});
    EXPECT_GE(failures, 8);
}

INSTANTIATE_TEST_SUITE_P(Stores, RestoreArchive, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace restore_test
