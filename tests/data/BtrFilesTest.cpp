// The maintenance tools' file functions as the data layer gives them: a company's files listed,
// copied, renamed and deleted through the record manager, on a folder's store file and on a
// folder kept on the test server; a file a window holds open is refused with its message.
#include "data/BtrFiles.h"

#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "data/MyErrors.h"
#include "support/CompanyFolders.h"
#include "support/PgServer.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The parameter says where the company's store is kept: true puts it on the test server, false
// leaves it in the folder. Each test starts from a fresh install whose customer file holds K1, K2
// and K3, so counts and orders below are exact.
class BtrFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The folder must be tied to its new schema before the first Open, so that the three
        // inserts below land in the server's store.
        if (GetParam()) {
            const auto& server = vxtest::PgServer::instance();
            server.makeServerFolder(install_.company().toStdString(), server.freshSchema());
        }
        TVexaBtrieve f(dbCUST);
        f.Open();
        for (const char* code : {"K1", "K2", "K3"}) {
            // The buffer is cleared before each insert so that nothing of the previous record
            // stays in it. Only two bytes of the code are copied, without a terminator, and the
            // zeros behind them end it.
            std::memset(f.Data(), 0, DbRecordLength[dbCUST]);
            std::memcpy(f.Data(), code, 2);
            f.InsertRecord();
        }
        f.Close();
    }

    QString file(const QString& name) const { return install_.company() + QLatin1Char('/') + name; }

    vxtest::TempInstall install_;
    // Built from install_, so it must be declared after it; it is also destroyed first, while the
    // install still stands.
    vxtest::CompanyFolders folders_{install_};
};

TEST_P(BtrFiles, ACopyRenamedAndDeletedIsListedAsItGoes)
{
    // The mask is given in capitals and the name comes back in small letters, so matching takes no
    // notice of case.
    const QList<vx::BtrFileInfo> before = vx::btrListFiles(install_.company(), QStringLiteral("VEXACUST.*"));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0].name, QStringLiteral("vexacust.db"));
    EXPECT_EQ(before[0].records, 3);
    // The size is counted from the records, not read from a disk file, which lets one expectation
    // hold for both kinds of store.
    EXPECT_EQ(before[0].bytes, 3 * int64_t(before[0].recordLength));
    EXPECT_TRUE(before[0].changed.isValid());

    vx::btrCopyFile(file(QStringLiteral("vexaCUST.DB")), file(QStringLiteral("vexaCUST.NEW")));
    vx::btrRenameFile(file(QStringLiteral("vexaCUST.NEW")), file(QStringLiteral("vexaCUST.OLD")));
    EXPECT_TRUE(vx::btrFileExists(file(QStringLiteral("vexaCUST.OLD"))));
    EXPECT_FALSE(vx::btrFileExists(file(QStringLiteral("vexaCUST.NEW"))));
    const QList<vx::BtrFileInfo> copied = vx::btrListFiles(install_.company(), QStringLiteral("vexacust.*"));
    ASSERT_EQ(copied.size(), 2);
    // The index relies on the listing's order, in which vexacust.db comes before vexacust.old.
    EXPECT_EQ(copied[1].name, QStringLiteral("vexacust.old"));
    EXPECT_EQ(copied[1].records, 3);
    vx::btrDeleteFile(file(QStringLiteral("vexaCUST.OLD")));
    EXPECT_EQ(vx::btrListFiles(install_.company(), QStringLiteral("vexacust.*")).size(), 1);
}

TEST_P(BtrFiles, AFileAWindowHoldsIsRefusedWithItsMessageAndKept)
{
    // This handle stays open over the delete and the rename, and both must fail because of it.
    TVexaBtrieve held(dbCUST);
    held.Open();
    const QString path = file(QStringLiteral("vexaCUST.DB"));
    try {
        vx::btrDeleteFile(path);
        FAIL() << "deleted a held file";
    } catch (const EVexadorException& e) {
        // The refusal carries code 5 and names the path just as the caller wrote it, capitals
        // included.
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_EQ(e.message(), QStringLiteral("Failas ") + path + QStringLiteral(" neprieinamas."));
    }
    EXPECT_THROW(vx::btrRenameFile(path, file(QStringLiteral("vexaCUST.X"))), EVexadorException);
    EXPECT_TRUE(vx::btrFileExists(path));
    // The hold ends here, so the next error can only come from the missing file: it arrives as an
    // EBtrieveException with code 12.
    held.Close();
    try {
        vx::btrRenameFile(file(QStringLiteral("vexaNONE.DB")), file(QStringLiteral("vexaX.DB")));
        FAIL() << "renamed a file that is not there";
    } catch (const EBtrieveException& e) {
        EXPECT_EQ(e.ErrorCode(), 12);
    }
}

TEST_P(BtrFiles, AFileCopiedIntoAStoreOfTheOtherKindKeepsItsRecords)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // The target is the opposite of the source: a folder store is copied to a new server schema,
    // and a server store into a plain temporary folder.
    if (!GetParam()) {
        const auto& server = vxtest::PgServer::instance();
        server.makeServerFolder(other.path().toStdString(), server.freshSchema());
    }
    const QString target = other.path() + QStringLiteral("/vexaCUST.DB");
    vx::btrCopyFile(file(QStringLiteral("vexaCUST.DB")), target);
    std::unique_ptr<TxBtrieve> copy;
    OpenOrCreateDataFile(dbCUST, target, copy);
    QStringList codes;
    // Stepping goes through the records without a key, so the check covers their stored order as
    // well as their number. The loop ends at the first step that finds no record.
    for (bool ok = copy->StepFirstRecord(); ok; ok = copy->StepNextRecord())
        codes << QString::fromLatin1(static_cast<const char*>(copy->Data()), 2);
    copy->Close();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}));
}

TEST_P(BtrFiles, ASnapshotIsAStoreFileOfTheCompanysFilesAndRefusesAFolderThatHoldsOne)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    vx::btrSnapshot(install_.company(), target.path());
    EXPECT_TRUE(QFile::exists(target.path() + QStringLiteral("/vexador.sqlite")));
    const QList<vx::BtrFileInfo> copied = vx::btrListFiles(target.path());
    // Sizes are compared with the source's own listing, so the test holds however many files the
    // company has.
    ASSERT_EQ(copied.size(), vx::btrListFiles(install_.company()).size());
    EXPECT_EQ(copied[0].name, QStringLiteral("vexacust.db"));
    EXPECT_EQ(copied[0].records, 3);
    try {
        // The first snapshot left a store in the target, so the same call now fails with status 59
        // and says that nothing was changed.
        vx::btrSnapshot(install_.company(), target.path());
        FAIL() << "a snapshot went over a store";
    } catch (const vx::StoreError& e) {
        EXPECT_EQ(e.status(), 59);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Niekas nepakeista"))) << e.message().toStdString();
    }
}

TEST_P(BtrFiles, TheStoreIsTakenAloneOnlyWhenNoOtherProgramHasItOpen)
{
    // The hold has to come from a separate process, because this program's own use of the store
    // does not count against it, as the end of the test shows.
    QProcess other;  // the record manager's test peer: another program on the same books
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/btrieve_peer"), {});
    ASSERT_TRUE(other.waitForStarted());
    other.write(("open " + file(QStringLiteral("vexaCUST.DB")).toStdString() + "\n").c_str());
    ASSERT_TRUE(other.waitForReadyRead(10000));
    // The peer's "0" means its open succeeded. Without waiting for this answer, the attempt below
    // could run before the file is held.
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("0"));
    try {
        vx::ExclusiveStore taken(install_.company());
        FAIL() << "taken while another program has it open";
    } catch (const vx::StoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Negalima: įmonės duomenis naudoja kita programa."));
    }
    other.write("quit\n");
    // Waiting for the peer's exit makes sure its hold on the store is gone before the second
    // attempt.
    ASSERT_TRUE(other.waitForFinished(10000));
    {
        // The store is held until the end of this block, and file calls from the same program
        // still work meanwhile.
        vx::ExclusiveStore taken(install_.company());
        EXPECT_TRUE(vx::btrFileExists(file(QStringLiteral("vexaCUST.DB")))) << "this program goes on";
    }
}

// Bool() yields false and true, so each test above runs twice, with InAFolder or OnAServer at the
// end of its name.
INSTANTIATE_TEST_SUITE_P(Stores, BtrFiles, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAServer" : "InAFolder"; });

}  // namespace
