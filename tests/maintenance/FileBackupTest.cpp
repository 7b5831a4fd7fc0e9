// The company backup as a user runs it, on a company kept in a folder's store file and on one
// kept on the test server (its shared folder of either kind): the archive that python3's
// zipfile reads holds the folder's own files and a store that opens in the engine with the
// company's books and the shared printer and rate files, while both stores stay as they were;
// a run that fails at any step leaves no archive and no temporary file; the window's run
// button, folder browser and archive kinds.
#include "maintenance/FileBcku.h"
#include "shell/WrittenFile.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/Rate_Dat.h"
#include "data/lBtrErr.h"
#include "maintenance/StoreSetups.h"
#include "platform/zip/ZipArchive.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "support/BtrieveFault.h"
#include "support/FailingFile.h"
#include "support/FaultLoop.h"
#include "support/Python.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using vxtest::Stores;

void writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

class FileBackup : public ::testing::TestWithParam<Stores> {
protected:
    void SetUp() override
    {
        company = vxtest::companyOn(GetParam());
        company->records(dbCUST);  // the customers' file, empty
        company->addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company->addAccount({.Code = "5000", .Group = 'P', .Name = "Pardavimai"});
        for (char c : {'A', 'B'}) {
            currency_rates_record_type rate{};
            rate.Date = c == 'A' ? 20240102 : 20240301;
            rate.Origin[0].Picture.setRaw("USD");
            rate.Origin[0].Rate2015 = c == 'A' ? 1.09f : 1.08f;
            company->insert(dbRATE, rate);
        }
        // The printer settings (of no layout the tests need), and a copy under another extension.
        for (const char* name : {"vexaPRNT.DB", "vexaPRNT.BAK"})
            vx::btrCopyFile(GeneralFolder + QStringLiteral("vexaRATE.DB"), GeneralFolder + QLatin1String(name));
        for (const char* name : {"X.LOC", "x.loc", ".hidden", "Pastabos.txt"})
            writeFile(folder() + QLatin1String(name), QByteArray(name) + " turinys");
        ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sub")));
        writeFile(folder() + QStringLiteral("sub/inside.txt"), "x");
        companyBefore = vxtest::storeDump(folder().toStdString());
        sharedBefore = vxtest::storeDump(GeneralFolder.toStdString());
        folderBefore = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    void TearDown() override
    {
        vx::zip::ZipWriter::setOpenerForTests({});
        delete form.data();
    }

    QString folder() const { return CompanyFolder; }
    QString archives() const { return ArchiveFolder; }
    QStringList archiveFolder() const
    {
        return QDir(archives()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TFileBackupForm& open()
    {
        if (!form)
            form = new TFileBackupForm(nullptr);
        return *form;
    }

    // F10 as the user gives it; the error the global handler would show, or empty.
    QString run()
    {
        try {
            open().F10Click();
            return {};
        } catch (const vx::Error& e) {
            return e.message();
        }
    }

    // The store of an archive entry, extracted by python3's zipfile into a folder of its own.
    QString extractStore(const QString& aArchive, QTemporaryDir& aInto)
    {
        const QString out = vxtest::runPython(QStringLiteral("import sys,zipfile\n"
                                                  "z=zipfile.ZipFile(sys.argv[1])\n"
                                                  "assert z.testzip() is None\n"
                                                  "z.extract('vexador.sqlite', sys.argv[2])"),
                                   {aArchive, aInto.path()});
        EXPECT_EQ(out, QString());
        return aInto.path();
    }

    void expectNothingChanged()
    {
        EXPECT_EQ(vxtest::storeDump(folder().toStdString()), companyBefore);
        EXPECT_EQ(vxtest::storeDump(GeneralFolder.toStdString()), sharedBefore);
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  folderBefore);
    }

    void expectFailedRun(const QString& aError)
    {
        EXPECT_FALSE(aError.isEmpty()) << "the failure is shown";
        EXPECT_EQ(archiveFolder(), QStringList()) << "no archive and no temporary file";
        EXPECT_FALSE(form->im_OK->isVisibleTo(form));
        expectNothingChanged();
    }

    std::unique_ptr<vxtest::RunCompany> company;
    QPointer<TFileBackupForm> form;
    std::string companyBefore, sharedBefore;
    QStringList folderBefore;
};

// The server's sessions of this program.
int serverSessions()
{
    return std::stoi(vxtest::PgServer::instance().query(
        "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'vexador'"));
}

TEST_P(FileBackup, TheArchiveHoldsTheFolderAndAStoreOfTheBooksWithTheSharedFiles)
{
    const int sessions = GetParam().companyOnServer ? serverSessions() : 0;
    ASSERT_EQ(run(), QString());
    if (GetParam().companyOnServer) {
        // A session the program ended leaves the server's list a moment later.
        int left = serverSessions();
        for (int i = 0; i < 6000 && left > sessions; ++i, left = serverSessions())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(left, sessions) << "the run's sessions end with it";
    }
    const QString archive = archives() + QStringLiteral("FIRMA.001");
    EXPECT_TRUE(form->im_OK->isVisibleTo(form));
    EXPECT_EQ(archiveFolder(), QStringList{QStringLiteral("FIRMA.001")});
    // The window names the archive and its size.
    EXPECT_EQ(form->Note(), QStringLiteral("Archyvas: %1 (%2)")
                                .arg(QDir::toNativeSeparators(archive), FileSizeText(QFileInfo(archive).size())));
    // The status line keeps the note's end alone; the box shows it whole, within the window.
    EXPECT_EQ(form->lStatus->text(), form->Note());
    form->show();
    QCoreApplication::processEvents();
    EXPECT_GE(form->lStatus->height(), form->lStatus->heightForWidth(form->lStatus->width()));
    EXPECT_LE(form->lStatus->mapTo(form, QPoint(0, form->lStatus->height())).y(), form->height());

    // Every entry Deflate compressed, by its bare name; the store's own files, the lock files
    // and the server description left out.
    const QString entries = vxtest::runPython(QStringLiteral("import sys,zipfile\n"
                                                  "z=zipfile.ZipFile(sys.argv[1])\n"
                                                  "assert all(i.compress_type==8 for i in z.infolist())\n"
                                                  "print(' '.join(sorted(z.namelist())))"),
                                   {archive});
    EXPECT_EQ(entries, QStringLiteral(".hidden Pastabos.txt vexador.sqlite x.loc"));

    QTemporaryDir restored;
    const QString store = extractStore(archive, restored);
    EXPECT_EQ(vx::btrListFiles(store, QStringLiteral("vexaprnt.*")).size(), 2);
    EXPECT_EQ(vx::btrListFiles(store, QStringLiteral("vexarate.*")).size(), 1);
    // Without the shared files the archive's store is the company's, file for file and record
    // for record; the shared files alone are the shared folder's.
    QTemporaryDir own, shared;
    ASSERT_TRUE(QFile::copy(store + QStringLiteral("/vexador.sqlite"), own.filePath(QStringLiteral("vexador.sqlite"))));
    ASSERT_TRUE(QFile::copy(store + QStringLiteral("/vexador.sqlite"), shared.filePath(QStringLiteral("vexador.sqlite"))));
    for (const vx::BtrFileInfo& f : vx::btrListFiles(own.path())) {
        if (f.name.startsWith(QStringLiteral("vexaprnt.")) || f.name.startsWith(QStringLiteral("vexarate.")))
            vx::btrDeleteFile(own.filePath(f.name));
        else
            vx::btrDeleteFile(shared.filePath(f.name));
    }
    vxtest::StoreDumpOptions sameBooks{.Changed = false};
    EXPECT_EQ(vxtest::storeDump(own.path().toStdString(), sameBooks),
              vxtest::storeDump(folder().toStdString(), sameBooks));
    EXPECT_EQ(vxtest::storeDump(shared.path().toStdString(), sameBooks),
              vxtest::storeDump(GeneralFolder.toStdString(), sameBooks));
    expectNothingChanged();

    // The next run takes the next number.
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(archiveFolder(), (QStringList{QStringLiteral("FIRMA.001"), QStringLiteral("FIRMA.002")}));
}

// Customer cards of the store file of aStore, in key order, by their codes' first bytes.
QStringList customerCodes(const QString& aStore)
{
    TBtrieve f;
    f.SetName(QFile::encodeName(aStore + QStringLiteral("/vexaCUST.DB")));
    f.Open();
    QStringList codes;
    for (bool more = f.FirstRecord(); more; more = f.NextRecord())
        codes << QString::fromLatin1(static_cast<const char*>(f.Data()), 4);
    f.Close();
    return codes;
}

void putCustomer(TBtrieve& aFile, const QByteArray& aCode)
{
    std::memset(aFile.Data(), 0, DbRecordLength[dbCUST]);
    std::memcpy(aFile.Data(), aCode.constData(), size_t(aCode.size()));
    aFile.InsertRecord();
}

TEST_P(FileBackup, AnotherWindowsOpenTransactionIsNotInTheArchive)
{
    TVexaBtrieve cust(dbCUST);
    cust.Open();
    cust.BeginTransaction();
    putCustomer(cust, "NEW1");
    const QString error = run();
    cust.AbortTransaction();
    cust.Close();
    ASSERT_EQ(error, QString());
    QTemporaryDir restored;
    EXPECT_EQ(customerCodes(extractStore(archives() + QStringLiteral("FIRMA.001"), restored)), QStringList());
}

TEST_P(FileBackup, WhileAnotherClientCommitsTheArchiveHoldsAWholeRunOfItsCommits)
{
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::thread writer([&] {
        TVexaBtrieve cust(dbCUST);
        cust.Open();
        for (int i = 0; !stop && i < 1000; ++i) {
            putCustomer(cust, QByteArray::number(i).rightJustified(3, '0') + 'W');
            ++committed;
        }
        cust.Close();
    });
    const QString error = run();
    stop = true;
    writer.join();
    ASSERT_EQ(error, QString());

    QTemporaryDir restored;
    const QString store = extractStore(archives() + QStringLiteral("FIRMA.001"), restored);
    const QStringList codes = customerCodes(store);
    QStringList prefix;
    for (int i = 0; i < codes.size(); ++i)
        prefix << QString::number(i).rightJustified(3, u'0') + u'W';
    EXPECT_EQ(codes, prefix) << "the first commits, in order, none missing";
    EXPECT_LE(codes.size(), committed.load());
    EXPECT_EQ(vx::btrListFiles(store, QStringLiteral("vexacust.db")).value(0).records, codes.size())
        << "the catalogue's count agrees";
}

TEST_P(FileBackup, AFailureAtAnyStepLeavesNoArchiveAndBothStoresAsTheyWere)
{
    open();
    // The store's steps: the snapshot, the shared files' tables made and their records copied
    // into the run's own store, and its commits.
    const int storeFailures = vxtest::faultLoop(
        {"snapshot", "create", "copy", "drop", "commit"},
        [&] {
            const QString error = run();
            if (error.isEmpty())
                return true;
            expectFailedRun(error);
            return false;
        },
        [&] {},
        {.Prepare = [&] { QDir(archives()).removeRecursively(), QDir().mkpath(archives()); }});
    EXPECT_GE(storeFailures, 5) << "the snapshot, a table made and records copied for each shared file, the commits";

    // The archive's writes, one after another until the run completes.
    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        QDir(archives()).removeRecursively();
        QDir().mkpath(archives());
        int writes = 0;
        vx::zip::ZipWriter::setOpenerForTests(
            [&](const QString& temp) { return std::make_unique<vxtest::FailingFile>(temp, n, &writes); });
        const QString error = run();
        if (error.isEmpty())
            break;
        ++failures;
        EXPECT_TRUE(error.contains(QStringLiteral("diske nebėra vietos"))) << qPrintable(error);
        expectFailedRun(error);
        ASSERT_LT(n, 5000);
    }
    EXPECT_GT(failures, 2);
    EXPECT_TRUE(form->im_OK->isVisibleTo(form));
}

// The schema a server folder names.
std::string schemaOf(const QString& aFolder)
{
    QFile f(aFolder + QStringLiteral("vexador.server"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("schema="))
            return line.mid(7).trimmed().toStdString();
    return {};
}

TEST_P(FileBackup, ASessionTheServerEndsMidRunLeavesNoArchive)
{
    if (!GetParam().companyOnServer)
        GTEST_SKIP() << "a store file has no session";
    // Another session holds the company's catalogue until the run waits for it, then the server
    // ends the run's session: the one waiting, so that the test's own client, which reads the
    // books afterwards, keeps its session.
    const std::string schema = schemaOf(folder());
    ASSERT_FALSE(schema.empty());
    std::thread cut([&] {
        vxtest::PgServer::instance().query(
            "BEGIN; LOCK TABLE \"" + schema + "\".vx_catalogue IN ACCESS EXCLUSIVE MODE;"
            " DO $$ BEGIN FOR i IN 1..6000 LOOP PERFORM pg_stat_clear_snapshot(); EXIT WHEN EXISTS (SELECT 1 FROM pg_stat_activity WHERE"
            " application_name = 'vexador' AND wait_event_type = 'Lock'); PERFORM pg_sleep(0.01); END LOOP; END $$;"
            " SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'vexador'"
            " AND wait_event_type = 'Lock';"
            " COMMIT");
    });
    for (int i = 0; i < 6000 && std::stoi(vxtest::PgServer::instance().query(
                                   "SELECT count(*) FROM pg_locks WHERE mode = 'AccessExclusiveLock' AND "
                                   "relation = '\"" + schema + "\".vx_catalogue'::regclass")) == 0;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QString error = run();
    cut.join();
    EXPECT_TRUE(error.contains(QStringLiteral("nutrūko ryšys su serveriu"))) << qPrintable(error);
    expectFailedRun(error);
}

// The archive's first write waits until the window has been asked to close.
class GatedFile : public QFile {
public:
    GatedFile(const QString& aPath, std::shared_future<void> aGate) : QFile(aPath), gate_(std::move(aGate)) {}

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        gate_.wait();
        return QFile::writeData(data, len);
    }

private:
    std::shared_future<void> gate_;
};

TEST_P(FileBackup, ClosingTheWindowDuringARunStopsItWithNothingWritten)
{
    open().show();
    std::promise<void> asked;
    std::shared_future<void> gate = asked.get_future().share();
    vx::zip::ZipWriter::setOpenerForTests([gate](const QString& temp) { return std::make_unique<GatedFile>(temp, gate); });
    bool closed = true;
    QTimer::singleShot(0, form, [&] {
        closed = form->close();
        asked.set_value();
    });
    const QString error = run();
    EXPECT_FALSE(closed) << "the window stays until its run has stopped";
    EXPECT_EQ(error, QStringLiteral("Archyvo %1 rašymas nutrauktas: niekas neįrašyta.")
                         .arg(archives() + QStringLiteral("FIRMA.001")));
    expectFailedRun(error);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled()) << "ready for the next run";
}

TEST_P(FileBackup, AMissingFolderIsShownWithNothingWritten)
{
    open().elPath->setText(archives() + QStringLiteral("nėra/"));
    const QString missing = run();
    EXPECT_EQ(missing, QStringLiteral("Nepavyko įrašyti archyvo %1: nėra tokio aplanko.")
                           .arg(archives() + QStringLiteral("nėra/FIRMA.001")));
    expectFailedRun(missing);
}

TEST_P(FileBackup, LinksAndPipesOfTheFolderArePassedOver)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), folder() + QStringLiteral("nuoroda")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + QStringLiteral("kanalas")).constData(), 0600), 0);
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(vxtest::runPython(QStringLiteral("import sys,zipfile\nprint(' '.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))"),
                     {archives() + QStringLiteral("FIRMA.001")}),
              QStringLiteral(".hidden Pastabos.txt vexador.sqlite x.loc"));
}

TEST_P(FileBackup, The000ArchiveIsReplacedOnlyWhenTheUserSaysSo)
{
    writeFile(archives() + QStringLiteral("FIRMA.999"), "older");
    writeFile(archives() + QStringLiteral("FIRMA.000"), "oldest");
    company->boxes.queueAnswer(vx::mrNo);
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(company->boxes.texts().last(),
              QStringLiteral("Archyvas %1 jau yra. Ar jį perrašyti?").arg(archives() + QStringLiteral("FIRMA.000")));
    QFile kept(archives() + QStringLiteral("FIRMA.000"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("oldest"));
    kept.close();
    EXPECT_FALSE(form->im_OK->isVisibleTo(form));

    company->boxes.queueAnswer(vx::mrYes);
    ASSERT_EQ(run(), QString());
    EXPECT_TRUE(vx::zip::isValidZip(archives() + QStringLiteral("FIRMA.000")));
    EXPECT_TRUE(form->im_OK->isVisibleTo(form));
}

INSTANTIATE_TEST_SUITE_P(Stores, FileBackup, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace
