// The salvage of a header and line pair on an invoice fixture in a folder's store file: a
// healthy pair rewritten with new line numbers and the former tables kept; damage made with the
// record manager's hooks (lines without a header, a header one path cannot read, a looping
// chain, a line search that fails); the leftovers of a stop dropped by the next run; an old
// table that cannot be dropped and a table held open refuse the swap; a failure at any write
// leaves the live tables as they were.
#include "maintenance/SalvageHeaderLine.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/KeptStoreCopy.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/StoreDamage.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace salvage_test {

// Names a table in the live company folder's store. The tests use the prefix "vexa" for the live
// pair, and "old" and "new" to check that no working tables are left beside it.
QString table(const char* aPrefix, db_type aDb) { return vx::salvageTableName(CompanyFolder, aPrefix, aDb); }

// Steps through the table physically, with no key involved, so the order of the result is the
// table's own. liveDump() relies on that order, while recordSet() sorts it away.
std::vector<QByteArray> plainRecords(const QString& aPath)
{
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    std::vector<QByteArray> out;
    // QByteArray copies the bytes it is given, so each record outlives the step to the next one
    // and the end of f.
    for (bool more = f.StepFirstRecord(); more; more = f.StepNextRecord())
        out.push_back(QByteArray(static_cast<const char*>(f.Data()), f.RecSize()));
    return out;
}

// The records of a table in a comparable order, each line's number cleared when asked.
std::multiset<QByteArray> recordSet(const QString& aPath, bool aWithoutNumbers = false)
{
    // A multiset rather than a set: a record written twice or lost from a pair of equal ones still
    // makes the comparison fail.
    std::multiset<QByteArray> out;
    for (QByteArray r : plainRecords(aPath)) {
        // A salvage numbers the lines anew, so their No bytes differ before and after. With those
        // four bytes zeroed, the rest of the record can be compared byte for byte.
        if (aWithoutNumbers)
            std::memset(r.data() + offsetof(invoice_detail_record_type, No), 0, sizeof(int32_t));
        out.insert(r);
    }
    return out;
}

// Reads No out of the raw record with memcpy, because a byte array promises no alignment for an
// int32_t.
int32_t lineNo(const QByteArray& aRecord)
{
    int32_t no = 0;
    std::memcpy(&no, aRecord.constData() + offsetof(invoice_detail_record_type, No), sizeof no);
    return no;
}

// Each test gets a fresh company of three headers and five lines, with its contents noted before
// the salvage. A test calls salvage() and then compares the live tables, the kept store and the
// counts with those notes. A test that changes the books first must close the files, and must call
// keep() again if the changed books are what it expects to find afterwards.
class SalvageHeaderLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        company = std::make_unique<vxtest::RunCompany>();
        // "A1" and "A12" share a prefix: each keeps its own lines. "B7" has none.
        addHeader("A1", 1);
        addHeader("A12", 2);
        addHeader("B7", 3);
        // The numbers 11 to 15 lie outside the 1 to 5 a salvage gives out, so a rewritten line
        // table can be told from the former one.
        linePositions.push_back(addLine("A1", 1, 11));
        linePositions.push_back(addLine("A1", 2, 12));
        linePositions.push_back(addLine("A12", 1, 13));
        linePositions.push_back(addLine("A12", 2, 14));
        linePositions.push_back(addLine("B7", 1, 15));
        // The salvage throws when a table of the pair is held open, so the files are closed before
        // it runs.
        company->closeFiles();
        keep();
    }

    // Takes the expected values from the tables as they are now. The three sets ignore record
    // order; live also holds the order and the line numbers, so it only matches an untouched pair.
    void keep()
    {
        headers = recordSet(table("vexa", dbINVC));
        lines = recordSet(table("vexa", dbINLN));
        unnumbered = recordSet(table("vexa", dbINLN), true);
        live = liveDump();
    }

    // Returns the new record's address, which a test can hand to a fault to make just that record
    // unreadable. Fields not set here stay zero through h{}.
    int32_t addHeader(const char* aCode, int32_t aTrans)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.TransNo = aTrans;
        return company->insert(dbINVC, h);
    }
    // aLineNo is the line's place within its invoice; aNo is the number the salvage replaces and
    // recordSet() can clear.
    int32_t addLine(const char* aCode, uint16_t aLineNo, int32_t aNo)
    {
        invoice_detail_record_type l{};
        l.No = aNo;
        l.InvCode.setRaw(aCode);
        l.LineNo = aLineNo;
        return company->insert(dbINLN, l);
    }

    std::string liveDump() const
    {
        std::string out;
        for (db_type db : {dbINVC, dbINLN})
            for (const QByteArray& r : plainRecords(table("vexa", db)))
                out += r.toHex().toStdString() + "\n";
        return out;
    }

    // aDb's table in the store file the last salvage kept aside, read through a copy of it.
    QString keptTable(db_type aDb)
    {
        // Valid only after a salvage that swapped, since a declined one leaves KeptStore empty.
        // The copy is held in a member so that the returned path stays usable after the return;
        // the next call replaces it, so read one table before asking for another.
        EXPECT_FALSE(counts.KeptStore.isEmpty());
        keptCopy = std::make_unique<vxtest::KeptStoreCopy>(counts.KeptStore);
        return keptCopy->table(aDb);
    }
    static QStringList workFolders()
    {
        // Names that begin with a dot count as hidden on Unix, so without QDir::Hidden the list
        // would be empty there whatever was left behind.
        return QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden);
    }

    // Runs the salvage on the invoice pair, which is the first in SalvagePairs(), and answers its
    // question with aAnswer. Questions, infos and counts are cleared first, so they describe the
    // latest run only; stepsSeen is not cleared and goes on counting across runs.
    vx::SalvageEnd salvage(bool aAnswer = true)
    {
        questions.clear();
        infos.clear();
        counts = {};
        vx::SalvageHooks hooks;
        hooks.Status = [this](int aLine, const QString& aText) { status[aLine] = aText; };
        hooks.Confirm = [this, aAnswer](const QString& q) {
            questions << q;
            return aAnswer;
        };
        hooks.Info = [this](const QString& t) { infos << t; };
        // With stopAt at 0 the left side is false, so nothing is counted and no stop is asked for.
        // With stopAt at 2 the first poll gives 1 >= 2 and goes on, the second gives 2 >= 2 and
        // stops, and later polls keep answering true.
        hooks.StopRequested = [this] { return stopAt > 0 && ++stepsSeen >= stopAt; };
        return vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, counts);
    }

    // Members are destroyed in reverse order, so the kept copy declared last goes before the
    // company declared first.
    std::unique_ptr<vxtest::RunCompany> company;
    std::multiset<QByteArray> headers, lines, unnumbered;
    std::vector<int32_t> linePositions;
    std::string live;
    vx::SalvageCounts counts;
    QStringList questions, infos;
    std::map<int, QString> status;
    int stopAt = 0, stepsSeen = 0;
    std::unique_ptr<vxtest::KeptStoreCopy> keptCopy;
};

// The question asked when the check finds no errors. The other one, below, is asked when the
// number of records read differs from the registered number. Which one appears tells the tests how
// the check ended.
const QString kClean = QStringLiteral("Įrašai patikrinti - klaidų nerasta. Perrašyti duomenų bazę?");
const QString kMismatch =
    QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti duomenų bazę?");

// The order matters beyond this test: the others take the front pair and expect it to be the
// invoices.
TEST(SalvagePairs, AreTheNinePairsInTheirOrder)
{
    QStringList rows;
    for (const vx::SalvagePair& p : vx::SalvagePairs())
        rows << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(DbFileCode[p.Header])).arg(p.HeaderKey.number()).arg(QLatin1String(DbFileCode[p.Line])).arg(p.LineKey.number());
    // Each row reads header table, header key number, line table, line key number.
    EXPECT_EQ(rows, QStringList({"INVC 1 INLN 2", "RPHD 1 RPLN 2", "PCHD 1 PCLN 2", "PDHD 1 PDLN 2", "FAHD 2 FALN 2",
                                 "DCHD 2 DCLN 2", "OAHD 2 OALN 2", "AVHD 1 AVLN 3", "WPHD 1 WPLN 3"}));
}

TEST_F(SalvageHeaderLine, AHealthyPairIsRewrittenWithNewLineNumbersAndTheFormerTablesKept)
{
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kClean});
    EXPECT_FALSE(counts.KeyOrder) << "equal counts take the physical order";
    EXPECT_EQ(counts.Physical, 3);
    EXPECT_EQ(counts.ByKey, 3);
    EXPECT_EQ(vx::salvageResult(counts), QStringLiteral("Restauravimas užbaigtas. Atstatyta 3 įrašų, 5 įrašų eilučių, "));
    EXPECT_EQ(recordSet(keptTable(dbINVC)), headers) << "the former store kept whole";
    EXPECT_EQ(recordSet(keptTable(dbINLN)), lines);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers) << "the headers unchanged";
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered)
        << "each line once, with its own header, apart from its number";
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC))) << "nothing of the salvage left in the store";
    // Five distinct numbers, together with the five records compared above, show that no number
    // was given twice.
    std::set<int32_t> numbers;
    for (const QByteArray& r : plainRecords(table("vexa", dbINLN)))
        numbers.insert(lineNo(r));
    EXPECT_EQ(numbers, (std::set<int32_t>{1, 2, 3, 4, 5})) << "numbers given anew";
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_TRUE(counts.LeftOut.isEmpty());

    // A second salvage keeps the first one's books.
    const auto first = recordSet(table("vexa", dbINLN));
    // The store kept by the second run must hold the numbered lines the first run wrote, which is
    // why first is taken with the numbers in.
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(recordSet(keptTable(dbINLN)), first);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, AnEmptyHeaderTableIsReportedAndTheLinesLeftAlone)
{
    company->clearFile(dbINVC);
    company->closeFiles();
    // The cleared header table is now the state to be preserved, so the notes from SetUp() are
    // taken again.
    keep();
    EXPECT_EQ(salvage(), vx::SalvageEnd::Empty);
    EXPECT_EQ(infos, QStringList{QStringLiteral("Nėra nei vieno Sąskaitos įrašo.")});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(liveDump(), live);
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINLN)));
}

TEST_F(SalvageHeaderLine, ADeclinedQuestionWritesNothing)
{
    EXPECT_EQ(salvage(false), vx::SalvageEnd::Declined);
    EXPECT_EQ(liveDump(), live);
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC)));
    EXPECT_TRUE(counts.KeptStore.isEmpty());
}

TEST_F(SalvageHeaderLine, LinesWithoutAHeaderAreDroppedWithAPercentage)
{
    // No header has the code "Z9". keep() is deliberately not called after this, so unnumbered
    // still holds the five lines that should survive.
    addLine("Z9", 1, 16);
    company->closeFiles();
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kMismatch});
    EXPECT_EQ(counts.LinesRead, 5);
    EXPECT_EQ(counts.RegisteredLines, 6);
    // Five lines written of six registered is 5 / 6 = 83.33%. The percentage appears only for the
    // lines, as all three headers were saved.
    EXPECT_EQ(vx::salvageResult(counts),
              QStringLiteral("Restauravimas užbaigtas. Atstatyta 3 įrašų, 5 (83.33%) įrašų eilučių, "));
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, AHeaderUnreadableByKeyLetsThePhysicalOrderWin)
{
    // Addresses are the same in any table: the header's is one no line has.
    addHeader("C1", 4);
    addHeader("C2", 5);
    const int32_t c3 = addHeader("C3", 6);
    company->closeFiles();
    keep();
    // The fault strikes an address in every table. An address beyond the last line's makes sure
    // that only the header C3 is hit and no line is lost with it.
    ASSERT_GT(c3, *std::max_element(linePositions.begin(), linePositions.end()));
    {
        // The fault lasts as long as this object. The inner block ends it before the tables are
        // read for comparison, which would otherwise meet the same fault.
        const vxtest::BtrieveFault fault(("unreadable:key:" + std::to_string(c3)).c_str());
        EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    }
    EXPECT_EQ(questions, QStringList{kMismatch}) << "the check stopped at the header";
    EXPECT_TRUE(counts.ReadError);
    // Six headers less C3 leaves 5 by key against 6 by physical order. The larger count wins, so
    // KeyOrder stays false and C3 is saved.
    EXPECT_EQ(counts.ByKey, 5);
    EXPECT_EQ(counts.Physical, 6);
    EXPECT_FALSE(counts.KeyOrder);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, ALoopingChainTripsTheGuardAndTheKeysDecide)
{
    {
        // Here the counts fall the other way: 0 by physical order against 3 by key, so the key
        // order is taken.
        const vxtest::BtrieveFault fault("loop:2");
        EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    }
    EXPECT_EQ(questions, QStringList{kClean}) << "the keys are whole";
    EXPECT_EQ(counts.Physical, 0) << "both directions loop: the guard leaves nothing";
    EXPECT_EQ(counts.ByKey, 3);
    EXPECT_TRUE(counts.KeyOrder);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, AHeaderWhoseLineSearchFailsIsKeptWithTheLinesReadByAddress)
{
    // A second line of "B7", at an address no header and no settings record has (the fault
    // takes the address in every table).
    for (uint16_t n = 2; n <= 8; ++n)
        linePositions.push_back(addLine("B7", n, 14 + n));
    company->closeFiles();
    keep();
    {
        const vxtest::BtrieveFault fault(("unreadable:key:" + std::to_string(linePositions.back())).c_str());
        ASSERT_GT(linePositions.back(), 10);
        EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    }
    EXPECT_EQ(questions, QStringList{kMismatch}) << "the check's walk stopped at the line";
    EXPECT_TRUE(counts.LeftOut.isEmpty());
    // All 5 + 7 lines are counted although the key search fails at one of them, so the result text
    // carries no percentage.
    EXPECT_EQ(counts.LinesReadable, 12);
    EXPECT_EQ(vx::salvageResult(counts), QStringLiteral("Restauravimas užbaigtas. Atstatyta 3 įrašų, 12 įrašų eilučių, "));
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers);
}

TEST_F(SalvageHeaderLine, AStopLeavesTheCompanyAsItWasAndNothingBeside)
{
    stopAt = 2;
    EXPECT_EQ(salvage(), vx::SalvageEnd::Stopped);
    EXPECT_EQ(liveDump(), live);
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC)));
    EXPECT_TRUE(workFolders().isEmpty());
    // Needed before the second run: stepsSeen is already at 2 and keeps its value, so with stopAt
    // still 2 the first poll would stop that run as well.
    stopAt = 0;
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, LeftoversOfEarlierSalvagesStayOutOfTheNewStore)
{
    for (db_type db : {dbINVC, dbINLN}) {
        // Copies of the live tables stand in for what an interrupted salvage could leave under
        // both working names. A salvage that reused or carried them over would show up in the
        // checks below.
        vx::btrCopyFile(table("vexa", db), table("old", db));
        vx::btrCopyFile(table("vexa", db), table("new", db));
    }
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    for (db_type db : {dbINVC, dbINLN})
        for (const char* prefix : {"old", "new"})
            EXPECT_FALSE(vx::btrFileExists(table(prefix, db))) << prefix << DbFileCode[db];
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, ATableHeldOpenRefusesTheExchangeWithNothingChanged)
{
    // Only the line table is held, yet the whole exchange must be refused: swapping the headers
    // alone would leave the pair mismatched.
    TVexaBtrieve held(dbINLN);
    held.Open();
    EXPECT_THROW(salvage(), vx::Error);
    held.Close();
    EXPECT_EQ(liveDump(), live);
    EXPECT_TRUE(workFolders().isEmpty());
    // The refusal must also leave no former store set aside in the company folder.
    EXPECT_FALSE(QFileInfo::exists(CompanyFolder + vx::KeptStoreName()));
}

TEST_F(SalvageHeaderLine, AFailureAtAnyWriteLeavesTheLiveTablesAsTheyWere)
{
    QTemporaryDir kept;
    // A completed run swaps in renumbered lines, so the books are saved here to let the following
    // runs start from the former state again.
    vx::btrSnapshot(CompanyFolder, kept.path());
    for (const char* kind : {"insert", "create", "copy", "commit"}) {
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                try {
                    // Only a swap counts as success. A vx::Error becomes false, while an exception
                    // of another type escapes to the test.
                    return salvage() == vx::SalvageEnd::Swapped;
                } catch (const vx::Error&) {
                    return false;
                }
            },
            [&] {
                EXPECT_EQ(liveDump(), live);
                EXPECT_TRUE(workFolders().isEmpty());
            },
            {.Prepare =
                 [&] {
                     // After a failed run the tables should be unchanged and nothing needs
                     // restoring. After a completed one the lines are numbered 1 to 5 instead of
                     // 11 to 15, the dumps differ, and the snapshot is put back.
                     if (liveDump() == live)
                         return;
                     // The settings file is closed while the store is replaced, and the settings
                     // are then loaded from the restored store.
                     SettingsFile->Close();
                     vx::btrReplaceStore(CompanyFolder, kept.path());
                     LoadGnrlSettings();
                 },
             .Completed =
                 [&] {
                     EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
                     // lines still holds the numbers from SetUp(), which is right because .Prepare
                     // puts the former books back before a run.
                     EXPECT_EQ(recordSet(keptTable(dbINLN)), lines);
                 },
             .Limit = 200});
        // At least one failure proves that the salvage really performs this kind of write;
        // otherwise the loop would pass without having tested anything.
        EXPECT_GE(failures, 1) << kind;
    }
}

// 400 invoices of two lines each, the i-th line's units 7 i + its number.
void addTwoLineInvoices(vxtest::RunCompany& aCompany)
{
    for (int i = 0; i < 400; ++i) {
        invoice_header_record_type h{};
        // The codes run from S10000 to S10399, all of one length, so their text order is also
        // their numeric order.
        h.InvCode.setRaw("S" + QByteArray::number(10000 + i));
        h.TransNo = i;
        aCompany.insert(dbINVC, h);
        for (uint16_t n = 1; n <= 2; ++n) {
            invoice_detail_record_type l{};
            // Copied from the header so that the two fields match byte for byte; the damage test
            // pairs lines with headers by these raw bytes.
            l.InvCode = h.InvCode;
            l.LineNo = n;
            l.Item.Units = 7 * i + n;
            aCompany.insert(dbINLN, l);
        }
    }
}

// The expected result is worked out from what can still be read after the damage: the readable
// headers, and the readable lines whose invoice code is among them. The salvage must then write
// exactly those.
TEST(SalvageOfADamagedStore, KeepsEveryRecordTheStoreCanReadAndLeavesACompanyThatCanBeSavedAgain)
{
    vxtest::RunCompany company;
    addTwoLineInvoices(company);
    company.closeFiles();
    const vxtest::DamagedTables damaged =
        vxtest::damageLeavesAndRead(CompanyFolder, {QStringLiteral("vexainvc.db"), QStringLiteral("vexainln.db")});
    std::multiset<QByteArray> readableHeaders, readableLines;
    std::set<QByteArray> codes;
    const int leaves = damaged.Leaves;
    for (const auto& [name, records] : damaged.Readable)
        for (QByteArray rec : records) {
            if (name == QLatin1String("vexainvc.db")) {
                readableHeaders.insert(rec);
                codes.insert(QByteArray(rec.constData() + offsetof(invoice_header_record_type, InvCode),
                                        sizeof(invoice_header_record_type::InvCode)));
            } else {
                // Cleared here because the salvaged table is compared through recordSet() with its
                // numbers cleared too.
                std::memset(rec.data() + offsetof(invoice_detail_record_type, No), 0, sizeof(int32_t));
                readableLines.insert(rec);
            }
        }
    ASSERT_GT(leaves, 40);
    // These bounds keep the test meaningful: some headers must be lost, yet more than half must
    // remain.
    ASSERT_LT(readableHeaders.size(), 400u) << "the damage reached the headers";
    ASSERT_GT(readableHeaders.size(), 200u);
    std::multiset<QByteArray> keptLines;  // the readable lines of readable headers
    for (const QByteArray& l : readableLines)
        if (codes.count(QByteArray(l.constData() + offsetof(invoice_detail_record_type, InvCode),
                                   sizeof(invoice_detail_record_type::InvCode))))
            keptLines.insert(l);
    // Without at least one readable line whose header is gone, the count of lines without a header
    // would be checked only against zero.
    ASSERT_LT(keptLines.size(), readableLines.size()) << "some readable lines lost their header";

    vx::SalvageCounts counts;
    vx::SalvageHooks hooks;
    QStringList questions;
    hooks.Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    ASSERT_EQ(vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, counts),
              vx::SalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kMismatch});
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), readableHeaders) << "every readable header, none other";
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), keptLines) << "every readable line of a readable header";
    EXPECT_EQ(counts.HeadersReadable, int(readableHeaders.size()));
    EXPECT_EQ(counts.LinesReadable, int(readableLines.size()));
    EXPECT_EQ(counts.HeadersWritten, int(readableHeaders.size()));
    EXPECT_EQ(counts.LinesWithoutHeader, int(readableLines.size() - keptLines.size()));
    // Readable and damaged records must add up to what was inserted, 400 headers and 800 lines,
    // with none counted twice or passed over.
    EXPECT_EQ(counts.HeaderDamage.Addresses, 400 - int(readableHeaders.size()));
    EXPECT_EQ(counts.LineDamage.Addresses, 800 - int(readableLines.size()));
    const QString report = vx::salvageReport(counts);
    EXPECT_TRUE(report.contains(QStringLiteral("Perskaityta įrašų: %1 iš 400 užregistruotų, eilučių: %2 iš 800.")
                                    .arg(readableHeaders.size())
                                    .arg(readableLines.size())))
        << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("Neišsaugota eilučių be perskaityto įrašo: %1.")
                                    .arg(readableLines.size() - keptLines.size())))
        << qPrintable(report);
    ASSERT_FALSE(counts.KeptStore.isEmpty());
    EXPECT_TRUE(report.contains(counts.KeptStore));
    EXPECT_GT(QFileInfo(counts.KeptStore).size(), 0) << "the damaged store kept whole";

    // The company can be saved, copied and salvaged again.
    const QString copy = company.install.root() + QStringLiteral("/KOPIJA/");
    EXPECT_NO_THROW(vxtest::backUpAndCopy(CompanyFolder, copy));
    EXPECT_EQ(recordSet(vx::salvageTableName(copy, "vexa", dbINVC)), readableHeaders);
    // The hook appends to this same list, so it is emptied to show the second run's question
    // alone. That run must find the books clean, as the salvaged tables hold only what was read.
    questions.clear();
    vx::SalvageCounts again;
    EXPECT_EQ(vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, again),
              vx::SalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kClean});
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), readableHeaders);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), keptLines);
}

// The lines' last page damaged: every address past the table's end answers that page's damage
// too, yet only the lines the table holds and the store could not give are reported unread.
TEST(SalvageOfADamagedStore, RegressADamagedLastPageReportsOnlyTheRecordsItHeld)
{
    vxtest::RunCompany company;
    addTwoLineInvoices(company);
    company.closeFiles();
    const vxtest::DamagedTables damaged =
        vxtest::damageLeavesAndRead(CompanyFolder, {QStringLiteral("vexainln.db")}, vxtest::DamagedLeaves::Last);
    const std::vector<QByteArray>& readable = damaged.Readable.at(QStringLiteral("vexainln.db"));
    // Between 701 and 799 lines stay readable, so the damage took something but less than 100
    // lines.
    ASSERT_LT(readable.size(), 800u);
    ASSERT_GT(readable.size(), 700u);
    // Makes sure the damage is where the test needs it: the line with 2795 units was inserted last
    // and must not be among the readable ones.
    for (const QByteArray& r : readable)
        ASSERT_NE(reinterpret_cast<const invoice_detail_record_type*>(r.constData())->Item.Units, 7 * 399 + 2)
            << "the table's last line is on the damaged page";

    vx::SalvageCounts counts;
    vx::SalvageHooks hooks;
    hooks.Confirm = [](const QString&) { return true; };
    ASSERT_EQ(vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, counts),
              vx::SalvageEnd::Swapped);
    EXPECT_EQ(counts.LinesReadable, int(readable.size()));
    // Addresses past the table's end answer with damage too, and counting them would push this
    // above the true loss. With 780 lines readable, for example, it must be exactly 20.
    EXPECT_EQ(counts.LineDamage.Addresses, 800 - int(readable.size()));
    // Only the line table was damaged, so the headers must report no loss, and the report text
    // below names 0 for them.
    EXPECT_EQ(counts.HeaderDamage.Addresses, 0);
    const QString report = vx::salvageReport(counts);
    EXPECT_TRUE(report.contains(QStringLiteral("Pažeistose vietose neperskaityta įrašų: 0, eilučių: %1.")
                                    .arg(800 - readable.size())))
        << qPrintable(report);
}

}  // namespace salvage_test
