// The copy between companies through its run, from a company in a folder's store file or on the
// test server into the open company of either kind, and from the open company into another:
// a data-set copy replaces exactly its tables, "Likučius" = "Ne" zeroes exactly the balances,
// documents copied without the journal lose exactly their links, "Viską" brings the books,
// the settings and the folder's files; one store under two names is refused; a run failing at
// any write, or stopped by a close request, leaves the target as it was; the source is only read;
// a one-file set comes from a company whose other tables are damaged.
#include "maintenance/CompanyCopy.h"

#include "data/Acct_Dat.h"
#include "data/BtrFiles.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/StoreDamage.h"
#include "maintenance/StoreSettle.h"
#include "support/FaultLoop.h"
#include "support/PgServer.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace company_copy_test {

// One combination of where the two stores are kept: false means a store file in the folder, true
// the test server. The name becomes the suffix of the test instance, so it may hold only letters,
// digits and underscores.
struct Pairing {
    const char* name;
    bool sourceOnServer;
    bool targetOnServer;
};

// The parent folder is made first because some names carry a subfolder, such as
// "Šablonai/sąskaita.txt". A failed ASSERT here returns from this helper only, so the calling test
// goes on with the failure recorded.
void writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QDir().mkpath(QFileInfo(aPath).path());
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
}

// A file that cannot be opened gives the text "(nėra)" instead of empty bytes, so missing and
// empty files stay distinct in a comparison. Two missing files compare equal, which lets the check
// of vexador.server also hold for a folder that has none before and after the copy.
QByteArray readFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nėra)");
}

// Two dumps may be compared only when both were taken with the same flag: sourceBefore is taken
// with false, targetBefore with true.
std::string dump(const QString& aFolder, bool aChanged = false)
{
    return vxtest::storeDump(aFolder.toStdString(), {.Changed = aChanged});
}

// A store's dump by file: a line that does not begin with a blank begins a file.
std::map<std::string, std::string> byFile(const std::string& aDump)
{
    std::map<std::string, std::string> files;
    std::istringstream lines(aDump);
    std::string line, name;
    while (std::getline(lines, line)) {
        // The key is the text up to the first blank, or the whole line when it has none. An empty
        // line does not begin a file and stays with the one above it, so no text of the dump is
        // lost.
        if (!line.empty() && line[0] != ' ')
            name = line.substr(0, line.find(' '));
        files[name] += line + '\n';
    }
    return files;
}

// The store dump names its files in lower case while dataFileName gives mixed case such as
// "vexaACCT.DB", so keys for byFile have to pass through here.
std::string lower(db_type aDb) { return vx::dataFileName(aDb).toLower().toStdString(); }

// Every record of a folder's file, in physical order; none when there is no such file.
std::vector<QByteArray> recordsOf(const QString& aFolder, db_type aDb)
{
    if (!vx::btrFileExists(aFolder + vx::dataFileName(aDb)))
        return {};  // opening would make it
    // Each record is copied out of the file's buffer at its full record length, so the result
    // outlives the closed file and can be compared byte by byte, padding included. The file is
    // closed again because a table left open in the target makes a later copy refuse.
    TVexaBtrieve f(aDb);
    f.SetName(String2Kbl(aFolder + vx::dataFileName(aDb)));
    f.Open();
    std::vector<QByteArray> out;
    for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
        out.emplace_back(static_cast<const char*>(f.Data()), f.RecSize());
    f.Close();
    return out;
}

// The bytes of the link field of a file: the first segment of its journal-entry key.
std::pair<int, int> linkField(const vx::CopyLink& aLink)
{
    // Both the segment index and KeyPosition count from one, so each is lowered by one. A segment
    // at position 5 with length 4 gives {4, 4}, the bytes 4 to 7 of the record.
    const auto seg = DbIndDescr(aLink.File)[size_t(KeySegmentIndex(aLink.File, aLink.Key) - 1)].Specs;
    return {seg.KeyPosition - 1, seg.KeyLength};
}

// Gives the link at index 0 the number 501, the next 502 and so on. The numbers differ and are
// never zero, so a cut link shows in the record and its status text points to one link. SetUp and
// the checks must walk copyLinks() in the same order for the numbers to match.
int32_t linkNumber(int aIndex) { return 501 + aIndex; }

// Fills every balance with its own nonzero value, so a field the clearing misses cannot pass by
// chance. With seed 1 BalanceYTD is 12, TotalLY is 18 and the period amounts run from 2000 to
// 2059. The record is zeroed first to make its bytes predictable, and Pad gets 0xAB so that a
// write into it is seen.
account_record_type accountWithBalances(const char* aCode, int aSeed)
{
    account_record_type a;
    std::memset(&a, 0, sizeof a);
    a.Code.setRaw(aCode);
    a.Name.setText(QStringLiteral("Sąskaita"));
    a.Level = '1';
    a.AccType = 'D';
    a.Group = 'T';
    a.Reconcilable = 'N';
    a.BalanceYTD = 11 + aSeed;
    a.BegBal = 12 + aSeed;
    a.BegBalLY = 13 + aSeed;
    a.CurrentBal = 14 + aSeed;
    a.ThisPerLY = 15 + aSeed;
    a.ThisPeriod = 16 + aSeed;
    a.TotalLY = 17 + aSeed;
    std::memset(a.Pad, 0xAB, sizeof a.Pad);
    for (int i = 0; i < 60; ++i)
        a.PeriodAmounts[i] = 1000 * (aSeed + 1) + i;
    return a;
}

// SetUp builds both companies from one: the open company is filled with the source's books,
// snapshotted into KITA, then altered to serve as the target. Tables it does not alter are
// therefore alike on both sides, and a test must rely on those that differ, chiefly the accounts.
// The dumps taken at the end are what the tests and TearDown compare with.
class CompanyCopy : public ::testing::TestWithParam<Pairing> {
protected:
    void SetUp() override
    {
        company = std::make_unique<vxtest::RunCompany>(vxtest::CompanySetup{.OnServer = GetParam().targetOnServer});
        source = company->install.root() + QStringLiteral("/KITA/");
        ASSERT_TRUE(QDir().mkpath(source));
        if (GetParam().sourceOnServer) {
            const auto& server = vxtest::PgServer::instance();
            // The source folder is tied to a fresh schema before the snapshot below is written to
            // it, so the books land on the server and not in a store file.
            server.makeServerFolder(source.toStdString(), server.freshSchema());
        }

        // The source's books, made in the open company and taken over whole.
        company->putCompanyName(QStringLiteral("Šaltinis"));
        company->insert(dbACCT, accountWithBalances("2410", 1));
        company->insert(dbACCT, accountWithBalances("5000", 2));
        account_record_type zero = accountWithBalances("6000", 3);
        zero.BalanceYTD = zero.BegBal = zero.BegBalLY = zero.CurrentBal = zero.ThisPerLY = zero.ThisPeriod =
            zero.TotalLY = 0;
        std::memset(zero.oPeriodAmounts, 0, sizeof zero.oPeriodAmounts);
        company->insert(dbACCT, zero);
        int i = 0;
        for (const vx::CopyLink& link : vx::copyLinks()) {
            // A record of zeros with only the link and one marker byte set is enough, since the
            // tests compare raw bytes. The link must be four bytes long because an int32_t is
            // copied over it; another length would spill into the next field or leave part of the
            // link unset.
            QByteArray record(DbRecordLength[link.File], '\0');
            const auto [at, length] = linkField(link);
            ASSERT_EQ(length, 4) << vx::dataFileName(link.File).toStdString();
            const int32_t number = linkNumber(i++);
            std::memcpy(record.data() + at, &number, sizeof number);
            record[at + length] = 'S';  // a byte after the link that must stay
            company->insertRecord(link.File, record.constData());
        }
        company->addAccount({.Code = "2710", .Name = "Kasa"});
        company->closeFiles();
        vx::btrSnapshot(CompanyFolder, source);
        writeFile(source + QStringLiteral("Pastabos.txt"), "šaltinio");
        writeFile(source + QStringLiteral("Šablonai/sąskaita.txt"), "šablonas");
        writeFile(source + QStringLiteral("X.LOC"), "užraktas");

        // The target's own books.
        company->putCompanyName(QStringLiteral("Tikslas"));
        // The source's accounts are still in the open company here, so they are cleared before the
        // target gets its single account 2420. Emptying the invoices makes that table differ too,
        // as the source holds a record there if the table has a link.
        company->clearFile(dbACCT);
        company->addAccount({.Code = "2420", .Name = "Kitos skolos", .CurrentBal = 7});
        company->clearFile(dbINVC);
        // The files are closed before any test runs because a copy refuses a target table that is
        // still held open, with error code 5.
        company->closeFiles();
        writeFile(CompanyFolder + QStringLiteral("Pastabos.txt"), "tikslo");

        sourceBefore = dump(source);
        targetBefore = dump(CompanyFolder, true);
        // If both charts were equal, a copy that did nothing would pass the tests, so the
        // difference is required before they start.
        ASSERT_NE(byFile(sourceBefore)[lower(dbACCT)], byFile(dump(CompanyFolder))[lower(dbACCT)]);
    }

    void TearDown() override
    {
        // Runs after each test of the fixture. A test that writes into this folder on purpose has
        // to renew sourceBefore before it ends, as FromTheOpenCompanyIntoAnotherOne does.
        EXPECT_EQ(dump(source), sourceBefore) << "the source is only read";
    }

    // Builds a run from the source into the open company with none of its options switched on; the
    // tests set All, ClearBalances, CutLinks and Step themselves. The status texts are gathered in
    // the fixture, so a second run in one test adds to those of the first unless the list is
    // cleared.
    vx::CompanyCopyRun run(std::initializer_list<db_type> aFiles)
    {
        vx::CompanyCopyRun r;
        r.From = source;
        r.To = CompanyFolder;
        for (const db_type db : aFiles)
            r.Files.include(db);
        r.Status = [this](const QString& aText) { statuses << aText; };
        return r;
    }
    vx::CompanyCopyRun whole()
    {
        vx::CompanyCopyRun r = run({});
        r.All = true;
        return r;
    }

    // Every file of the target that the copy did not name as it was before, to the byte.
    void expectOthersUnchanged(const std::set<std::string>& aCopied)
    {
        auto before = byFile(targetBefore), now = byFile(dump(CompanyFolder, true));
        for (const std::string& name : aCopied) {
            before.erase(name);
            now.erase(name);
        }
        // Comparing the whole maps also catches a table that appeared or vanished, not only one
        // whose contents changed.
        EXPECT_EQ(now, before);
    }

    std::unique_ptr<vxtest::RunCompany> company;
    QString source;
    std::string sourceBefore, targetBefore;
    QStringList statuses;
};

TEST_P(CompanyCopy, ADataSetCopyReplacesExactlyItsTables)
{
    vx::CopyCompany(run({dbACCT, dbINVC, dbINLN}));
    const auto from = byFile(sourceBefore), to = byFile(dump(CompanyFolder));
    // A table missing from a dump counts as empty text, so one that neither store has is equal,
    // while one missing on a single side fails.
    for (const db_type db : {dbACCT, dbINVC, dbINLN})
        EXPECT_EQ(to.count(lower(db)) ? to.at(lower(db)) : "", from.count(lower(db)) ? from.at(lower(db)) : "")
            << lower(db);
    expectOthersUnchanged({lower(dbACCT), lower(dbINVC), lower(dbINLN)});
    EXPECT_EQ(readFile(CompanyFolder + QStringLiteral("Pastabos.txt")), "tikslo") << "no file of the folder";
    EXPECT_FALSE(QFile::exists(CompanyFolder + QStringLiteral("Šablonai")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Kopijuojam failą ") + source + QStringLiteral("vexaACCT.DB")));
}

// Sixty-seven is the seven single balances plus the sixty period amounts. The expected record is
// the source's own with just these set to zero, and it is compared whole, so a change to the name,
// the type or the 0xAB padding fails as well.
TEST_P(CompanyCopy, NoBalancesZeroesExactlyTheSixtySevenFieldsOfEachAccount)
{
    vx::CompanyCopyRun r = run({dbACCT});
    r.ClearBalances = true;
    // Starting at -1 tells a BalancesStart that was never called from one called with a count of
    // zero.
    int started = -1, steps = 0;
    r.BalancesStart = [&](int aCount) { started = aCount; };
    // The counter is raised before it is compared, so the answer is true each time and the run
    // goes on. An answer of false would end it with ECopyStopped.
    r.Step = [&] { return ++steps > 0; };
    vx::CopyCompany(r);
    const std::vector<QByteArray> from = recordsOf(source, dbACCT), to = recordsOf(CompanyFolder, dbACCT);
    ASSERT_EQ(to.size(), from.size());
    EXPECT_EQ(started, int(from.size()));
    EXPECT_EQ(steps, int(from.size()));
    // Records are paired by their physical position, so the copy has to keep the source's order as
    // well as its contents.
    for (size_t i = 0; i < from.size(); ++i) {
        account_record_type expected;
        std::memcpy(&expected, from[i].constData(), sizeof expected);
        const std::string code = expected.Code.text().toStdString();
        expected.BalanceYTD = expected.BegBal = expected.BegBalLY = expected.CurrentBal = expected.ThisPerLY =
            expected.ThisPeriod = expected.TotalLY = 0;
        for (int p = 0; p < 60; ++p)
            expected.PeriodAmounts[p] = 0;
        EXPECT_EQ(to[i], QByteArray(reinterpret_cast<const char*>(&expected), sizeof expected)) << code;
        EXPECT_TRUE(statuses.contains(QStringLiteral("Išvalom likučius: ") + QString::fromStdString(code))) << code;
    }
    expectOthersUnchanged({lower(dbACCT)});
}

TEST_P(CompanyCopy, DocumentsCopiedWithoutTheJournalLoseExactlyTheirLinks)
{
    // A table with a link is copied with all the tables of its data set, as the sets are defined,
    // so each set that holds a linked table is gathered whole.
    std::vector<db_type> linkSets;
    for (const vx::CopyDataSet& set : vx::copyDataSets())
        for (const vx::CopyLink& link : vx::copyLinks())
            if (std::find(set.Files.begin(), set.Files.end(), link.File) != set.Files.end())
                linkSets.insert(linkSets.end(), set.Files.begin(), set.Files.end());
    vx::CompanyCopyRun r = run({});
    for (const db_type db : linkSets)
        r.Files.include(db);
    r.CutLinks = true;
    vx::CopyCompany(r);
    int i = 0;
    for (const vx::CopyLink& link : vx::copyLinks()) {
        const std::string name = lower(link.File);
        const std::vector<QByteArray> from = recordsOf(source, link.File), to = recordsOf(CompanyFolder, link.File);
        ASSERT_EQ(to.size(), 1u) << name;
        // Only the link's bytes are zeroed in the expected record. The 'S' that SetUp placed right
        // after them must survive, which catches a cut that writes too far.
        QByteArray expected = from.front();
        const auto [at, length] = linkField(link);
        std::memset(expected.data() + at, 0, size_t(length));
        EXPECT_EQ(to.front(), expected) << name;
        EXPECT_TRUE(statuses.contains(QStringLiteral("Nutraukiam ryšį: ") + QString::number(linkNumber(i++))))
            << name << " " << statuses.join(u'|').toStdString();
    }
    // A line of the invoices keeps its data.
    EXPECT_EQ(recordsOf(CompanyFolder, dbINLN), recordsOf(source, dbINLN));

    // With the journal's entries copied too, no link is cut.
    r.CutLinks = false;
    // The first run left its "Nutraukiam" texts in the list, and they would fail the last check.
    // The target's links are zero at this point, so finding them equal to the source's again
    // proves that the second run brought them over.
    statuses.clear();
    vx::CopyCompany(r);
    for (const vx::CopyLink& link : vx::copyLinks())
        EXPECT_EQ(recordsOf(CompanyFolder, link.File), recordsOf(source, link.File)) << lower(link.File);
    EXPECT_TRUE(statuses.filter(QStringLiteral("Nutraukiam")).isEmpty());
}

TEST_P(CompanyCopy, EverythingBringsTheBooksTheSettingsAndTheFolderFiles)
{
    // Read before the copy, because the source may have a connection file of its own; taking that
    // one over would point the target at the source's store.
    const QByteArray serverFile = readFile(CompanyFolder + QStringLiteral("vexador.server"));
    vx::CopyCompany(whole());
    EXPECT_EQ(dump(CompanyFolder), sourceBefore);
    // CompanyInfo is the copy of the settings held in memory, so this checks that the run loaded
    // them anew, beyond the store having changed.
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, 40)), QStringLiteral("Šaltinis"))
        << "the source's settings are loaded";
    EXPECT_EQ(readFile(CompanyFolder + QStringLiteral("Pastabos.txt")), "šaltinio");
    EXPECT_EQ(readFile(CompanyFolder + QStringLiteral("Šablonai/sąskaita.txt")), "šablonas");
    EXPECT_FALSE(QFile::exists(CompanyFolder + QStringLiteral("X.LOC"))) << "a lock file stays where it is";
    EXPECT_EQ(readFile(CompanyFolder + QStringLiteral("vexador.server")), serverFile)
        << "each folder keeps its own connection file";
    EXPECT_TRUE(statuses.contains(QStringLiteral("Kopijuojam failus ") + source));
}

TEST_P(CompanyCopy, FromTheOpenCompanyIntoAnotherOne)
{
    // Here the open company is the source and the register's other company the target.
    vx::CompanyCopyRun r = run({dbACCT});
    std::swap(r.From, r.To);
    // Taken anew because the roles are swapped: the folder KITA is now written to, and the
    // fixture's dump of it was made with the other flag.
    const std::string targetNow = dump(source, true), openBefore = dump(CompanyFolder);
    vx::CopyCompany(r);
    EXPECT_EQ(byFile(dump(source))[lower(dbACCT)], byFile(openBefore)[lower(dbACCT)]);
    auto before = byFile(targetNow), after = byFile(dump(source, true));
    before.erase(lower(dbACCT));
    after.erase(lower(dbACCT));
    EXPECT_EQ(after, before);

    // The same run is used again with All set, so the whole store and the folder's files follow
    // although Files still names the accounts alone.
    r.All = true;
    vx::CopyCompany(r);
    EXPECT_EQ(dump(source), openBefore);
    EXPECT_EQ(readFile(source + QStringLiteral("Pastabos.txt")), "tikslo");
    EXPECT_EQ(dump(CompanyFolder), openBefore);
    sourceBefore = dump(source);  // the target of this test
}

TEST_P(CompanyCopy, OneStoreUnderTwoNamesIsRefused)
{
    // The same folder spelled so that a plain comparison of the two texts would find them
    // different. The symbolic link below is a further case, where tidying the text is not enough
    // and the link has to be followed.
    const QString twoWays = company->install.root() + QStringLiteral("/./FIRMA/../FIRMA");
    EXPECT_TRUE(vx::sameStore(CompanyFolder, twoWays));
    const QString link = company->install.root() + QStringLiteral("/nuoroda");
    ASSERT_TRUE(QFile::link(company->install.company(), link));
    EXPECT_TRUE(vx::sameStore(CompanyFolder, link + u'/'));
    EXPECT_FALSE(vx::sameStore(CompanyFolder, source));
    EXPECT_FALSE(vx::sameStore(CompanyFolder, company->install.root() + QStringLiteral("/NERA/")));
    for (const bool all : {false, true}) {
        vx::CompanyCopyRun r = run({dbACCT});
        r.All = all;
        r.From = twoWays + u'/';
        EXPECT_THROW(vx::CopyCompany(r), vx::ECopyRefused);
        r.From = link + u'/';
        EXPECT_THROW(vx::CopyCompany(r), vx::ECopyRefused);
    }
    EXPECT_EQ(dump(CompanyFolder, true), targetBefore);

    if (GetParam().sourceOnServer) {
        // Another folder naming the source's schema.
        const QString other = company->install.root() + QStringLiteral("/KITA2/");
        // The two folders differ on disk, but their connection files are the same, so the stores
        // must be compared by the schema they name and not by path alone.
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("vexador.server"), other + QStringLiteral("vexador.server")));
        EXPECT_TRUE(vx::sameStore(source, other));
        vx::CompanyCopyRun r = run({dbACCT});
        r.To = other;
        EXPECT_THROW(vx::CopyCompany(r), vx::ECopyRefused);
    }
}

// The target put back as it was before, when a clean run changed it.
class TargetBackup {
public:
    explicit TargetBackup(const QString& aFolder) : folder_(aFolder)
    {
        vx::btrSnapshot(folder_, kept_.path());
        vx::settleStoreFile(kept_.path());
    }
    void putBack()
    {
        // The settings file is closed before the store under it is replaced, and the settings are
        // loaded afterwards. Without the reload CompanyInfo would still hold the copied company's
        // data and the next comparison with nameBefore would fail.
        if (SettingsFile)
            SettingsFile->Close();
        vx::btrReplaceStore(folder_, kept_.path() + u'/');
        LoadGnrlSettings();
    }

private:
    QString folder_;
    QTemporaryDir kept_;
};

TEST_P(CompanyCopy, AFailureAtAnyWriteOrACloseRequestLeavesTheTargetAsItWas)
{
    TargetBackup backup(CompanyFolder);
    const std::string before = dump(CompanyFolder);
    const QByteArray nameBefore = CompanyInfo;
    // Turns a vx::Error into false, which tells the fault loop that the run failed. An exception
    // of another kind is not caught and ends the test.
    const auto attempt = [](const vx::CompanyCopyRun& aRun) {
        try {
            vx::CopyCompany(aRun);
            return true;
        } catch (const vx::Error&) {
            return false;
        }
    };
    // The target is put back only after a run that changed it: the one that completed, or a
    // failed one the check below caught.
    bool changed = false;
    // An EXPECT that fails does not stop the loop, so a target found altered is remembered in
    // changed. The next round then starts from the backup, and one bad round does not make the
    // following ones fail too.
    const auto unchanged = [&] {
        const std::string target = dump(CompanyFolder);
        EXPECT_EQ(target, before);
        changed = changed || target != before;
        EXPECT_EQ(CompanyInfo, nameBefore) << "the open company's settings as they were";
        EXPECT_EQ(dump(source), sourceBefore);
    };
    const vxtest::FaultLoopOptions options{.Prepare =
                                               [&] {
                                                   if (changed)
                                                       backup.putBack();
                                                   changed = false;
                                               },
                                           .Completed = [&] { changed = true; }};
    const std::initializer_list<const char*> kinds = {"insert", "update", "delete", "commit", "rename",
                                                      "drop",   "create", "copy",   "snapshot"};

    // Clearing balances and cutting links are both switched on, so that faults can strike those
    // steps as well as the copying of tables.
    vx::CompanyCopyRun sets = run({dbACCT, dbINVC, dbINLN, dbMPTH, dbGLJL, dbGLTH, dbGLTD});
    sets.ClearBalances = true;
    sets.CutLinks = true;
    // The lower bound keeps the test from passing when the loop comes back with next to nothing
    // done.
    EXPECT_GE(vxtest::faultLoop(kinds, [&] { return attempt(sets); }, unchanged, options), 6);

    vx::CompanyCopyRun all = whole();
    all.ClearBalances = true;
    EXPECT_GE(vxtest::faultLoop(kinds, [&] { return attempt(all); }, unchanged, options), 6);

    // A close request in the balance step: the run stops, nothing of it reaches the target.
    backup.putBack();
    // Step answers true the first time and false the second, so the run must stop there; a count
    // of exactly 2 shows that it was not asked again. Each r is a copy, and its counter is new for
    // each of the two runs.
    for (vx::CompanyCopyRun r : {sets, all}) {
        int steps = 0;
        r.Step = [&] { return ++steps < 2; };
        EXPECT_THROW(vx::CopyCompany(r), vx::ECopyStopped);
        EXPECT_EQ(steps, 2);
        unchanged();
    }
}

TEST_P(CompanyCopy, ATableAnotherDialogHoldsOpenIsRefusedWithNothingCopied)
{
    // The held table is the second one named, so a copy that went table by table would already
    // have replaced the accounts when it met it. The unchanged dump shows that nothing was written
    // first.
    TVexaBtrieve held(dbINVC);
    held.Open();
    try {
        vx::CopyCompany(run({dbACCT, dbINVC, dbINLN}));
        ADD_FAILURE() << "copied";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
    }
    held.Close();
    EXPECT_EQ(dump(CompanyFolder, true), targetBefore);
}

// A data set of one file is read from its own table: a company whose other tables the store can
// no longer read still gives its notes, and the target's other tables stay as they were.
TEST(CompanyCopyFromDamage, AOneFileSetComesFromACompanyWhoseOtherTablesAreDamaged)
{
    vxtest::RunCompany company;
    // Each note is filled with its own number as a byte, 1 to 40, so a lost, repeated or misplaced
    // note shows in the comparison.
    for (int i = 1; i <= 40; ++i) {
        const QByteArray note(DbRecordLength[dbMSG], char(i));
        company.insertRecord(dbMSG, note.constData());
    }
    company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
    company.closeFiles();
    const QString source = company.install.root() + QStringLiteral("/KITA/");
    ASSERT_TRUE(QDir().mkpath(source));
    vx::btrSnapshot(CompanyFolder, source);
    const std::vector<QByteArray> notes = recordsOf(source, dbMSG);
    ASSERT_EQ(notes.size(), 40u);
    // The snapshot left the same notes in both companies; they are cleared here so that the target
    // can only have them from the copy.
    company.clearFile(dbMSG);
    company.closeFiles();
    const std::string accounts = byFile(dump(CompanyFolder))[lower(dbACCT)];

    vxtest::damageLeavesAndRead(source, {QStringLiteral("vexaacct.db")});
    QTemporaryDir whole;
    // Checks that the damage is real: a snapshot of the whole source has to fail, or the copy
    // below would prove nothing about reading a single table.
    EXPECT_ANY_THROW(vx::btrSnapshot(source, whole.path() + u'/')) << "the store still reads the damaged table";

    vx::CompanyCopyRun run;
    run.From = source;
    run.To = CompanyFolder;
    run.Files.include(dbMSG);
    vx::CopyCompany(run);
    EXPECT_EQ(recordsOf(CompanyFolder, dbMSG), notes);
    EXPECT_EQ(byFile(dump(CompanyFolder))[lower(dbACCT)], accounts);
}

INSTANTIATE_TEST_SUITE_P(Stores, CompanyCopy,
                         ::testing::Values(Pairing{"FolderToFolder", false, false},
                                           Pairing{"FolderToServer", false, true},
                                           Pairing{"ServerToFolder", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace company_copy_test
