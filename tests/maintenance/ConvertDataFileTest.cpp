// The re-creation of the data files in the current format, on a company kept in a folder's store
// file and on one kept on the test server (its shared folder of either kind): a table made from
// an older, shorter create buffer without the collating sequence gets the catalogue's layout
// with its records zero-filled and the former table kept as ".OLD", the settings records keep
// their tails, a missing table is passed over, the printer settings are never touched; a table
// held open by another window refuses the run; a run failing at any write leaves both stores as
// they were with no ".NEW" table behind.
#include "maintenance/ConvertDataFile.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Rate_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/StoreSetups.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace convert_test {

using vxtest::Stores;

// Every record of a table in physical order, each with its variable tail, read as it is.
std::vector<QByteArray> plainRecords(const QString& aPath)
{
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    std::vector<QByteArray> out;
    QByteArray tail;
    QBuffer buffer(&tail);
    buffer.open(QIODevice::ReadWrite);
    for (bool more = f.StepFirstRecord(&buffer); more; more = f.StepNextRecord(&buffer)) {
        out.push_back(QByteArray(static_cast<const char*>(f.Data()), f.RecSize()) + tail);
        tail.clear();
        buffer.seek(0);
    }
    return out;
}

uint16_t recordLengthOf(const QString& aPath)
{
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    return f.RecSize();
}

// A file's specification as the statistics give it back, laid out as a create buffer of
// aLength bytes: the counts and the format byte left out.
QByteArray withoutCounts(QByteArray aSpec, db_type aDb)
{
    std::memset(aSpec.data() + 5, 0, 5);
    for (int i = 0; i < int(DbSegmentCount(aDb)); ++i)
        std::memset(aSpec.data() + 16 + 16 * i + 6, 0, 4);
    return aSpec;
}

QByteArray specOf(const QString& aPath, db_type aDb, int aLength)
{
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    TBtrieveAlternateFileStat stat{};
    f.GetFileStatus(stat);
    return withoutCounts(QByteArray(reinterpret_cast<const char*>(&stat), aLength), aDb);
}

// The create buffer of an earlier program: the record as long as its keys need, no collating
// sequence and no segment asking for it.
QByteArray olderCreateBuffer(db_type aDb)
{
    QByteArray buf = vx::dataFileCreateBuffer(aDb);
    const int segments = int(DbSegmentCount(aDb));
    uint16_t end = 0;
    for (int i = 0; i < segments; ++i) {
        TKeyDescription k;
        std::memcpy(&k, buf.constData() + 16 + 16 * i, sizeof k);
        end = std::max<uint16_t>(end, uint16_t(k.KeyPosition + k.KeyLength - 1));
        k.KeyFlags &= uint16_t(~kfACS);
        std::memcpy(buf.data() + 16 + 16 * i, &k, sizeof k);
    }
    buf.truncate(16 + 16 * segments);
    buf[0] = char(end & 0xFF);
    buf[1] = char(end >> 8);
    return buf;
}

class ConvertDataFile : public ::testing::TestWithParam<Stores> {
protected:
    void SetUp() override
    {
        company = vxtest::companyOn(GetParam());
        for (const char* code : {"2410", "5000", "6000"})
            company->addAccount({.Code = code, .Name = "Sąskaita ąčęėįšųūž"});
        currency_rates_record_type rate{};
        rate.Date = 20240102;
        rate.Origin[0].Picture.setRaw("USD");
        rate.Origin[0].Rate2015 = 1.08f;
        company->insert(dbRATE, rate);
        company->file(dbOPF);
        company->closeFiles();
        {
            std::unique_ptr<TxBtrieve> printers;
            OpenOrCreateDataFile(dbPRNT, path(dbPRNT, ".DB"), printers);
            std::memset(printers->Data(), 'p', printers->RecSize());
            printers->InsertRecord();
        }
        if (vx::btrFileExists(path(dbWAYB, ".DB")))
            vx::btrDeleteFile(path(dbWAYB, ".DB"));
        makeOldAccounts();
        settings = plainRecords(path(dbGNRL, ".DB"));
        ASSERT_FALSE(settings.empty());
        before = dump(CompanyFolder);
        beforeShared = dump(GeneralFolder);
    }

    static QString path(db_type aDb, const char* aExtension)
    {
        const QString folder = DbFolderKind[aDb] == db_folder_kind::Shared ? GeneralFolder : CompanyFolder;
        return folder + QStringLiteral("vexa") + QLatin1String(DbFileCode[aDb]) + QLatin1String(aExtension);
    }
    static std::string dump(const QString& aFolder)
    {
        return vxtest::storeDump(aFolder.toStdString(), {.Changed = false});
    }

    // The chart of accounts as an earlier program kept it: shorter records, no collating sequence.
    void makeOldAccounts()
    {
        const QString accounts = path(dbACCT, ".DB");
        current = plainRecords(accounts);
        ASSERT_EQ(current.size(), 3u);
        vx::btrDeleteFile(accounts);
        const QByteArray spec = olderCreateBuffer(dbACCT);
        oldLength = uint8_t(spec[0]) | uint16_t(uint8_t(spec[1]) << 8);
        ASSERT_LT(oldLength, DbRecordLength[dbACCT]);
        ASSERT_TRUE(DbUsesAltColSeq(dbACCT));
        TBtrieve f;
        f.SetName(String2Kbl(accounts));
        f.CreateTable(spec.constData(), uint32_t(spec.size()));
        f.Open();
        for (QByteArray& r : current) {
            std::memcpy(f.Data(), r.constData(), oldLength);
            f.InsertRecord();
            // What the re-created table must hold: the old image, zeros after it.
            r = r.left(oldLength) + QByteArray(DbRecordLength[dbACCT] - oldLength, '\0');
        }
    }

    QList<db_type> convert()
    {
        return vx::ConvertDataFiles({.CompanyFolder = CompanyFolder, .GeneralFolder = GeneralFolder, .Hooks = {}});
    }

    bool noNewTables() const
    {
        return vx::btrListFiles(CompanyFolder, QStringLiteral("*.new")).isEmpty() &&
               vx::btrListFiles(GeneralFolder, QStringLiteral("*.new")).isEmpty();
    }

    std::unique_ptr<vxtest::RunCompany> company;
    std::vector<QByteArray> current, settings;
    uint16_t oldLength = 0;
    std::string before, beforeShared;
};

TEST(ConvertedKinds, AreEveryCataloguedFileButThePrinterSettingsInTheirOrder)
{
    QStringList codes;
    for (db_type db : vx::ConvertedKinds())
        codes << QLatin1String(DbFileCode[db]);
    EXPECT_EQ(codes, QStringLiteral("CUST ACCT GLJL GLTH GLTD OPF RATE MPTH BANK RPHD RPLN PDHD PDLN FAHD FALN TRAN "
                                    "OAHD OALN INVC WAYB PERS JOB WEXT WDED AVHD AVLN WPHD WPLN INLN MSG PCHD PCLN "
                                    "DCHD DCLN GNRL")
                         .split(u' '));
}

TEST_P(ConvertDataFile, AnOldTableGetsTheCataloguesLayoutAndTheFormerOneIsKept)
{
    // A copy an earlier run left behind.
    vx::btrCopyFile(path(dbACCT, ".DB"), path(dbACCT, ".NEW"));
    const QList<db_type> done = convert();
    EXPECT_FALSE(done.contains(dbWAYB)) << "a missing table is passed over";
    EXPECT_FALSE(vx::btrFileExists(path(dbWAYB, ".DB")));
    EXPECT_FALSE(done.contains(dbPRNT));
    EXPECT_FALSE(vx::btrFileExists(path(dbPRNT, ".OLD")));
    for (db_type db : {dbACCT, dbGNRL, dbOPF, dbRATE}) {
        EXPECT_TRUE(done.contains(db)) << DbFileCode[db];
        EXPECT_TRUE(vx::btrFileExists(path(db, ".OLD"))) << DbFileCode[db];
    }
    EXPECT_TRUE(noNewTables());

    const QByteArray spec = vx::dataFileCreateBuffer(dbACCT);
    EXPECT_EQ(specOf(path(dbACCT, ".DB"), dbACCT, int(spec.size())).toHex(), withoutCounts(spec, dbACCT).toHex())
        << "the catalogue's layout";
    EXPECT_EQ(plainRecords(path(dbACCT, ".DB")), current) << "the old records, zero-filled";
    EXPECT_EQ(recordLengthOf(path(dbACCT, ".OLD")), oldLength) << "the former table kept";
    ASSERT_EQ(plainRecords(path(dbACCT, ".OLD")).size(), current.size());
    EXPECT_EQ(plainRecords(path(dbGNRL, ".DB")), settings) << "the settings records with their tails";
    ASSERT_NE(SettingsFile, nullptr);
    EXPECT_TRUE(SettingsFile->Active()) << "the settings loaded again";
    company->account("5000");  // the chart reads through the catalogue's check

    // A second run finds the ".OLD" tables of the first and replaces them.
    company->closeFiles();
    EXPECT_EQ(convert(), done);
    EXPECT_EQ(recordLengthOf(path(dbACCT, ".OLD")), DbRecordLength[dbACCT]);
    EXPECT_EQ(plainRecords(path(dbACCT, ".OLD")), current);
    EXPECT_EQ(plainRecords(path(dbACCT, ".DB")), current);
    EXPECT_EQ(plainRecords(path(dbPRNT, ".DB")).size(), 1u);
}

TEST_P(ConvertDataFile, EveryTableKeepsItsRecordsWhateverItsLayout)
{
    // The rates as an earlier program kept them, of the catalogue's length: only a key's
    // collating sequence tells the layouts apart.
    const QString rates = path(dbRATE, ".DB");
    const std::vector<QByteArray> rateRecords = plainRecords(rates);
    ASSERT_FALSE(rateRecords.empty());
    ASSERT_TRUE(DbUsesAltColSeq(dbRATE));
    vx::btrDeleteFile(rates);
    {
        QByteArray spec = vx::dataFileCreateBuffer(dbRATE);
        const QByteArray older = olderCreateBuffer(dbRATE);
        std::memcpy(spec.data() + 16, older.constData() + 16, 16 * DbSegmentCount(dbRATE));
        spec.truncate(older.size());
        TBtrieve f;
        f.SetName(String2Kbl(rates));
        f.CreateTable(spec.constData(), uint32_t(spec.size()));
        f.Open();
        for (const QByteArray& r : rateRecords) {
            std::memcpy(f.Data(), r.constData(), std::size_t(r.size()));
            f.InsertRecord();
        }
    }
    // A table in the catalogue's layout with a gap where a record was deleted.
    {
        TVexaBtrieve messages(dbMSG);
        messages.Open();
        for (char c : {'a', 'b', 'c'}) {
            std::memset(messages.Data(), 0, messages.RecSize());
            std::memset(messages.Data(), c, 8);
            messages.InsertRecord();
        }
        ASSERT_TRUE(messages.StepFirstRecord());
        ASSERT_TRUE(messages.StepNextRecord());
        messages.DeleteRecord();
    }
    std::map<db_type, std::vector<QByteArray>> was;
    for (db_type db : vx::ConvertedKinds())
        if (vx::btrFileExists(path(db, ".DB")))
            was[db] = plainRecords(path(db, ".DB"));
    ASSERT_EQ(was[dbMSG].size(), 2u);

    convert();
    for (const auto& [db, records] : was) {
        const QByteArray spec = vx::dataFileCreateBuffer(db, db == dbGNRL);
        EXPECT_EQ(specOf(path(db, ".DB"), db, int(spec.size())).toHex(), withoutCounts(spec, db).toHex())
            << DbFileCode[db];
        EXPECT_EQ(plainRecords(path(db, ".DB")), db == dbACCT ? current : records) << DbFileCode[db];
        EXPECT_EQ(plainRecords(path(db, ".OLD")).size(), records.size()) << DbFileCode[db];
    }
    EXPECT_EQ(recordLengthOf(path(dbRATE, ".DB")), DbRecordLength[dbRATE]);
    EXPECT_TRUE(noNewTables());
}

TEST_P(ConvertDataFile, ATableAnotherWindowHoldsRefusesTheRunNamingIt)
{
    TVexaBtrieve held(dbCUST);
    held.Open();  // made empty here
    const std::string heldBefore = dump(CompanyFolder);
    try {
        convert();
        ADD_FAILURE() << "converted";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_TRUE(e.message().contains(QStringLiteral("vexaCUST.DB"))) << qPrintable(e.message());
    }
    held.Close();
    EXPECT_EQ(dump(CompanyFolder), heldBefore);
    EXPECT_EQ(dump(GeneralFolder), beforeShared);
    EXPECT_TRUE(noNewTables());
    ASSERT_NE(SettingsFile, nullptr);
    EXPECT_TRUE(SettingsFile->Active());
}

TEST_P(ConvertDataFile, ATableWhoseWalkDisagreesWithItsCountIsNotReplaced)
{
    {
        // Every table's statistics one short: the chart's three accounts registered as two.
        vxtest::BtrieveFault fault("count:-1");
        try {
            convert();
            ADD_FAILURE() << "converted";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 240);
            EXPECT_TRUE(e.message().contains(QStringLiteral("vexaACCT.NEW"))) << qPrintable(e.message());
        }
    }
    EXPECT_EQ(dump(CompanyFolder), before);
    EXPECT_EQ(dump(GeneralFolder), beforeShared);
    EXPECT_TRUE(noNewTables());
}

TEST_P(ConvertDataFile, AnotherProgramOnTheSharedFolderRefusesTheRun)
{
    QProcess other;  // the record manager's test peer: another program on the shared files
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/btrieve_peer"), {});
    ASSERT_TRUE(other.waitForStarted());
    other.write(("open " + path(dbOPF, ".DB").toStdString() + "\n").c_str());
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("0"));
    try {
        convert();
        ADD_FAILURE() << "converted while another program has the shared files open";
    } catch (const vx::StoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Negalima: įmonės duomenis naudoja kita programa."));
    }
    other.write("quit\n");
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(dump(CompanyFolder), before);
    EXPECT_EQ(dump(GeneralFolder), beforeShared);
}

TEST_P(ConvertDataFile, AFailureAtAnyWriteLeavesBothStoresAsTheyWere)
{
    // After an earlier run every table has its ".OLD" for this one to drop, and the chart is old again.
    convert();
    company->closeFiles();
    makeOldAccounts();
    before = dump(CompanyFolder);
    beforeShared = dump(GeneralFolder);
    ASSERT_TRUE(vx::btrFileExists(path(dbOPF, ".OLD")));
    // The books as they were, to put back after each clean run.
    QTemporaryDir keptCompany, keptShared;
    vx::btrSnapshot(CompanyFolder, keptCompany.path());
    vx::btrSnapshot(GeneralFolder, keptShared.path());
    // Across a server and a store file each store commits on its own, the server first: a
    // failing second commit leaves the company re-created and the shared store as it was.
    const bool twoCommits = GetParam().companyOnServer != GetParam().sharedOnServer;
    std::string converted;
    // The books are put back only after a run that changed them: the one that completed, or a
    // failed one whose second commit alone failed (or that the check below caught).
    bool changed = false;
    // Each kind on its own, so that each is seen to fail the run.
    for (const char* kind : {"insert", "copy", "create", "rename", "drop", "commit"}) {
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                try {
                    convert();
                    return true;
                } catch (const vx::Error&) {
                    return false;
                }
            },
            [&] {
                const std::string now = dump(CompanyFolder);
                const std::string shared = dump(GeneralFolder);
                changed = now != before || shared != beforeShared;
                if (!twoCommits || now != converted) {
                    EXPECT_EQ(now, before);
                }
                EXPECT_EQ(shared, beforeShared);
                EXPECT_TRUE(noNewTables());
                ASSERT_NE(SettingsFile, nullptr);
                EXPECT_TRUE(SettingsFile->Active()) << "the settings loaded again";
            },
            {.Prepare =
                 [&] {
                     if (!changed)
                         return;
                     changed = false;
                     company->closeFiles();
                     SettingsFile->Close();
                     vx::btrReplaceStore(CompanyFolder, keptCompany.path());
                     vx::btrReplaceStore(GeneralFolder, keptShared.path());
                     LoadGnrlSettings();
                 },
             .Completed =
                 [&] {
                     EXPECT_EQ(plainRecords(path(dbACCT, ".DB")), current);
                     converted = dump(CompanyFolder);
                     changed = true;
                 },
             .Limit = 2000});
        EXPECT_GE(failures, 1) << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ConvertDataFile, vxtest::storeSetups(), vxtest::storeSetupName);

}  // namespace convert_test
