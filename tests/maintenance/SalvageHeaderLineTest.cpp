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
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace salvage_test {

QString table(const char* aPrefix, db_type aDb) { return vx::salvageTableName(CompanyFolder, aPrefix, aDb); }

std::vector<QByteArray> plainRecords(const QString& aPath)
{
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    std::vector<QByteArray> out;
    for (bool more = f.StepFirstRecord(); more; more = f.StepNextRecord())
        out.push_back(QByteArray(static_cast<const char*>(f.Data()), f.RecSize()));
    return out;
}

// The records of a table in a comparable order, each line's number cleared when asked.
std::multiset<QByteArray> recordSet(const QString& aPath, bool aWithoutNumbers = false)
{
    std::multiset<QByteArray> out;
    for (QByteArray r : plainRecords(aPath)) {
        if (aWithoutNumbers)
            std::memset(r.data() + offsetof(invoice_detail_record_type, No), 0, sizeof(int32_t));
        out.insert(r);
    }
    return out;
}

int32_t lineNo(const QByteArray& aRecord)
{
    int32_t no = 0;
    std::memcpy(&no, aRecord.constData() + offsetof(invoice_detail_record_type, No), sizeof no);
    return no;
}

class SalvageHeaderLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        company = std::make_unique<vxtest::RunCompany>();
        // "A1" and "A12" share a prefix: each keeps its own lines. "B7" has none.
        addHeader("A1", 1);
        addHeader("A12", 2);
        addHeader("B7", 3);
        linePositions.push_back(addLine("A1", 1, 11));
        linePositions.push_back(addLine("A1", 2, 12));
        linePositions.push_back(addLine("A12", 1, 13));
        linePositions.push_back(addLine("A12", 2, 14));
        linePositions.push_back(addLine("B7", 1, 15));
        company->closeFiles();
        keep();
    }

    void keep()
    {
        headers = recordSet(table("vexa", dbINVC));
        lines = recordSet(table("vexa", dbINLN));
        unnumbered = recordSet(table("vexa", dbINLN), true);
        live = liveDump();
    }

    int32_t addHeader(const char* aCode, int32_t aTrans)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.TransNo = aTrans;
        return company->insert(dbINVC, h);
    }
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
        hooks.StopRequested = [this] { return stopAt > 0 && ++stepsSeen >= stopAt; };
        return vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, counts);
    }

    std::unique_ptr<vxtest::RunCompany> company;
    std::multiset<QByteArray> headers, lines, unnumbered;
    std::vector<int32_t> linePositions;
    std::string live;
    vx::SalvageCounts counts;
    QStringList questions, infos;
    std::map<int, QString> status;
    int stopAt = 0, stepsSeen = 0;
};

const QString kClean = QStringLiteral("Įrašai patikrinti - klaidų nerasta. Perrašyti duomenų bazę?");
const QString kMismatch =
    QStringLiteral("Nuskaitytų įrašų skaičius nesutampa su užregistruotu. Ar restauruoti duomenų bazę?");

TEST(SalvagePairs, AreTheNinePairsInTheirOrder)
{
    QStringList rows;
    for (const vx::SalvagePair& p : vx::SalvagePairs())
        rows << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(DbFileCode[p.Header])).arg(p.HeaderKey.number()).arg(QLatin1String(DbFileCode[p.Line])).arg(p.LineKey.number());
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
    EXPECT_EQ(recordSet(table("old", dbINVC)), headers);
    EXPECT_EQ(recordSet(table("old", dbINLN)), lines);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers) << "the headers unchanged";
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), recordSet(table("old", dbINLN), true))
        << "each line once, with its own header, apart from its number";
    std::set<int32_t> numbers;
    for (const QByteArray& r : plainRecords(table("vexa", dbINLN)))
        numbers.insert(lineNo(r));
    EXPECT_EQ(numbers, (std::set<int32_t>{1, 2, 3, 4, 5})) << "numbers given anew";
    EXPECT_FALSE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_TRUE(counts.LeftOut.isEmpty());

    // A second salvage replaces the old tables of the first.
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(recordSet(table("old", dbINLN), true), recordSet(table("vexa", dbINLN), true));
}

TEST_F(SalvageHeaderLine, AnEmptyHeaderTableIsReportedAndTheLinesLeftAlone)
{
    company->clearFile(dbINVC);
    company->closeFiles();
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
}

TEST_F(SalvageHeaderLine, LinesWithoutAHeaderAreDroppedWithAPercentage)
{
    addLine("Z9", 1, 16);
    company->closeFiles();
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kMismatch});
    EXPECT_EQ(counts.LinesRead, 5);
    EXPECT_EQ(counts.RegisteredLines, 6);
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
    ASSERT_GT(c3, *std::max_element(linePositions.begin(), linePositions.end()));
    {
        const vxtest::BtrieveFault fault(("unreadable:key:" + std::to_string(c3)).c_str());
        EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    }
    EXPECT_EQ(questions, QStringList{kMismatch}) << "the check stopped at the header";
    EXPECT_TRUE(counts.ReadError);
    EXPECT_EQ(counts.ByKey, 5);
    EXPECT_EQ(counts.Physical, 6);
    EXPECT_FALSE(counts.KeyOrder);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, ALoopingChainTripsTheGuardAndTheKeysDecide)
{
    {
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

TEST_F(SalvageHeaderLine, AHeaderWhoseLinesCannotBeReadIsLeftOutAndListed)
{
    // The second line of "A12", at an address no header has.
    {
        const vxtest::BtrieveFault fault(("unreadable:key:" + std::to_string(linePositions[3])).c_str());
        ASSERT_GT(linePositions[3], 3);
        EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    }
    EXPECT_EQ(questions, QStringList{kMismatch});
    ASSERT_EQ(counts.LeftOut.size(), 1);
    EXPECT_TRUE(counts.LeftOut[0].startsWith(QStringLiteral("A12"))) << qPrintable(counts.LeftOut[0]);
    EXPECT_EQ(vx::salvageResult(counts),
              QStringLiteral("Restauravimas užbaigtas. Atstatyta 2 (66.67%) įrašų, 3 (60.00%) įrašų eilučių, "));
    std::multiset<QByteArray> expected;
    for (const QByteArray& r : unnumbered)
        if (!QByteArray(r.constData() + offsetof(invoice_detail_record_type, InvCode)).startsWith("A12"))
            expected.insert(r);
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), expected);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)).size(), 2u);
}

TEST_F(SalvageHeaderLine, AStopLeavesTheNewTablesAndTheNextRunDropsThem)
{
    stopAt = 2;
    EXPECT_EQ(salvage(), vx::SalvageEnd::Stopped);
    EXPECT_EQ(liveDump(), live);
    EXPECT_TRUE(vx::btrFileExists(table("new", dbINVC)));
    EXPECT_TRUE(vx::btrFileExists(table("new", dbINLN)));
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINVC)));
    stopAt = 0;
    EXPECT_EQ(salvage(), vx::SalvageEnd::Swapped);
    EXPECT_EQ(recordSet(table("vexa", dbINVC)), headers) << "the first run's header not there twice";
    EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
}

TEST_F(SalvageHeaderLine, TheSwapRefusedLeavesEveryTableOfTheKindInPlace)
{
    vx::btrCopyFile(table("vexa", dbINVC), table("old", dbINVC));
    const auto oldHeaders = recordSet(table("old", dbINVC));
    {
        // The old table cannot be dropped.
        const vxtest::BtrieveFault fault("drop:1:ioerr");
        try {
            salvage();
            ADD_FAILURE() << "swapped";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1157);
            EXPECT_TRUE(e.message().contains(QStringLiteral("oldINVC.DB"))) << qPrintable(e.message());
        }
    }
    EXPECT_EQ(liveDump(), live);
    EXPECT_EQ(recordSet(table("old", dbINVC)), oldHeaders);
    EXPECT_FALSE(vx::btrFileExists(table("old", dbINLN)));

    // Another window holds the line table.
    TVexaBtrieve held(dbINLN);
    held.Open();
    try {
        salvage();
        ADD_FAILURE() << "swapped";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
    }
    held.Close();
    EXPECT_EQ(liveDump(), live);
    EXPECT_EQ(recordSet(table("old", dbINVC)), oldHeaders);
}

TEST_F(SalvageHeaderLine, ANewTableLeftBehindThatCannotBeDroppedEndsThePair)
{
    vx::btrCopyFile(table("vexa", dbINVC), table("new", dbINVC));
    {
        const vxtest::BtrieveFault fault("drop:1:ioerr");
        try {
            salvage();
            ADD_FAILURE() << "salvaged";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1157);
            EXPECT_TRUE(e.message().contains(QStringLiteral("newINVC.DB"))) << qPrintable(e.message());
        }
    }
    EXPECT_EQ(liveDump(), live);
    EXPECT_EQ(recordSet(table("new", dbINVC)), headers) << "the leftover as it was";
}

TEST_F(SalvageHeaderLine, AFailureAtAnyWriteLeavesTheLiveTablesAsTheyWere)
{
    // Tables an earlier run left under both names, for this one to drop.
    for (db_type db : {dbINVC, dbINLN}) {
        vx::btrCopyFile(table("vexa", db), table("old", db));
        vx::btrCopyFile(table("vexa", db), table("new", db));
    }
    QTemporaryDir kept;
    vx::btrSnapshot(CompanyFolder, kept.path());
    for (const char* kind : {"insert", "create", "drop", "rename", "commit"}) {
        const int failures = vxtest::faultLoop(
            {kind},
            [&] {
                try {
                    return salvage() == vx::SalvageEnd::Swapped;
                } catch (const vx::Error&) {
                    return false;
                }
            },
            [&] {
                EXPECT_EQ(liveDump(), live);
                EXPECT_EQ(recordSet(table("old", dbINLN)), lines) << "the earlier run's old table";
            },
            {.Prepare =
                 [&] {
                     if (liveDump() == live)
                         return;
                     SettingsFile->Close();
                     vx::btrReplaceStore(CompanyFolder, kept.path());
                     LoadGnrlSettings();
                 },
             .Completed =
                 [&] {
                     EXPECT_EQ(recordSet(table("vexa", dbINLN), true), unnumbered);
                     EXPECT_EQ(recordSet(table("old", dbINLN)), lines);
                 },
             .Limit = 200});
        EXPECT_GE(failures, 1) << kind;
    }
}

}  // namespace salvage_test
