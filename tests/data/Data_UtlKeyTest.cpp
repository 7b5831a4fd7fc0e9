// Key values against the real record manager: catalogue files in a temporary company.
#include "data/Data_Utl.h"

#include "data/KBL.h"
#include "data/Money.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"
#include "support/CompanyFolders.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// folders_ is built from install_, so install_ has to stay declared above it: members are
// constructed in declaration order and destroyed in reverse.
class DataUtlKeys : public ::testing::Test {
protected:
    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    vx::MoneyDisplayRateScope rate_{0};
};

// Leaves out catalogue entries that have no key to walk, or whose folder kind is neither Company
// nor Shared.
bool hasFile(db_type db)
{
    return DbKeyCount[db] > 0 && (DbFolderKind[db] == db_folder_kind::Company || DbFolderKind[db] == db_folder_kind::Shared);
}

// Record bytes drawn mostly from letters that collate alike or next to each other (cases,
// Š between S and T, Y between I and J), blanks, zeros and sign-bit bytes, so that keys
// collide, tie and straddle signs often.
std::vector<uint8_t> randomRecord(std::mt19937& rng, std::size_t size)
{
    // The length is given because the literal starts with a zero byte and would otherwise be taken
    // as empty. 23 also takes in the literal's closing zero, so zero is drawn twice as often as a
    // plain letter.
    static const QByteArray alphabet =
        QByteArray("\0\1 AaBbSsTtYyIiJj09\x7F\x80\xFF", 23) + String2Kbl(QStringLiteral("ŠšĄąŽž"));
    std::vector<uint8_t> r(size);
    // A coin of 0 to 6 takes a byte from the alphabet, 7 to 9 takes any byte, so about 70 percent
    // come from the alphabet.
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1), byte(0, 255), coin(0, 9);
    for (uint8_t& b : r)
        b = coin(rng) < 7 ? uint8_t(alphabet[pick(rng)]) : uint8_t(byte(rng));
    return r;
}

// Fills the file with random records; duplicates of unique keys are refused by the engine.
int fill(TxBtrieve& f, std::mt19937& rng, int count)
{
    int inserted = 0;
    f.BeginTransaction();
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> r = randomRecord(rng, f.RecSize());
        std::memcpy(f.Data(), r.data(), r.size());
        try {
            f.InsertRecord();
            ++inserted;
        } catch (const EBtrieveException& e) {
            // Status 5 is the engine's answer to a duplicate key value. Such a record is merely
            // not counted, so the result can be below count; any other status goes on to the
            // caller.
            if (e.ErrorCode() != 5)
                throw;
        }
    }
    f.EndTransaction();
    return inserted;
}

// Walks each key in the engine's own index order and rebuilds key and sort string from every
// record met. Comparing the sort strings as plain bytes must then give the order the engine used.
TEST_F(DataUtlKeys, SortStringsOrderAsTheIndexOnEveryCatalogueKey)
{
    int keysChecked = 0;
    for (int d = 1; d < db_type_count; ++d) {
        const db_type db = db_type(d);
        if (!hasFile(db))
            continue;
        SCOPED_TRACE(DbFileCode[db]);
        // Files without a field description are opened as plain cursor files.
        std::unique_ptr<TxBtrieve> file;
        if (DataDescrOf(db)) {
            file = std::make_unique<TVexaBtrieve>(db);
            file->Open();
        } else {
            OpenOrCreateDataFile(db, Kbl2String(vx::dataFilePath(db)), file);
            file->ldDb = db;
        }
        TxBtrieve& f = *file;
        // Seeded with the catalogue number, so a file gets the same records on each run and a
        // failure can be repeated.
        std::mt19937 rng{unsigned(d)};
        ASSERT_GT(fill(f, rng, 150), 20);
        TBtrieveAlternateFileStat stat{};
        // Read after the filling, since the unique value counts compared below must include the
        // new records.
        f.GetFileStatus(stat);
        std::vector<uint8_t> record(f.RecSize());
        for (uint8_t key = 1; key <= DbKeyCount[db]; ++key) {
            SCOPED_TRACE(int(key));
            std::vector<QByteArray> walked;
            TKeyBuff engineKey{}, ownKey{};
            int32_t ref = 0;
            // Each key's walk begins without a position; otherwise it would carry on from where
            // the previous key's walk ended.
            f.ldPosition = ldpNONE;
            for (f.xNextRecord(TKeyNumber(key), engineKey, ref, record.data()); f.IsamOK;
                 f.xNextRecord(TKeyNumber(key), engineKey, ref, record.data())) {
                Record2Key(db, record.data(), TKeyNumber(key), ownKey);
                // Only the key's own length is compared; what lies behind it in the two buffers
                // doesn't matter.
                ASSERT_EQ(std::memcmp(engineKey, ownKey, std::size_t(KeyLength(db, TKeyNumber(key)))), 0);
                QByteArray sort;
                Key2SortString(db, TKeyNumber(key), ownKey, sort);
                ASSERT_EQ(sort.size(), KeyLength(db, TKeyNumber(key)));
                if (!walked.empty()) {
                    // Less or equal, because neighbours in an index that allows duplicates may
                    // hold the same value.
                    ASSERT_LE(walked.back(), sort) << "entry " << walked.size();
                }
                walked.push_back(sort);
            }
            // Equal sort strings exactly where the index holds equal values.
            const std::set<QByteArray> distinct(walked.begin(), walked.end());
            // KeySegmentIndex counts from one and Keys from zero, hence the minus one. The count
            // is read at the key's first segment.
            EXPECT_EQ(int(distinct.size()), vxtest::fieldCopy(stat.Keys[KeySegmentIndex(db, TKeyNumber(key)) - 1].UniqueKeys));
            EXPECT_EQ(KeyValueCount(f, TKeyNumber(key)), int(distinct.size()));
            ++keysChecked;
        }
        f.Close();
    }
    // Guards against a loop that passes because it skipped nearly everything.
    EXPECT_GT(keysChecked, 80);
}

TEST_F(DataUtlKeys, RecordsInKeyRange)
{
    TVexaBtrieve f(dbACCT);
    f.Open();
    TKeyBuff from{}, to{};
    String2Key(dbACCT, keys::ACCT::Code, QStringLiteral("100"), from);
    String2Key(dbACCT, keys::ACCT::Code, QStringLiteral("999"), to);
    EXPECT_EQ(RecordsInKeyRange(f, keys::ACCT::Code, from, to), 0);  // an empty file

    f.BeginTransaction();
    for (int i = 0; i < 300; ++i) {
        // Clears what the buffer held, so that code and name end in zero bytes and the other
        // fields are empty.
        std::memset(f.Data(), 0, f.RecSize());
        const QByteArray code = QByteArray::number(1000 + i);
        std::memcpy(f.Data(), code.constData(), std::size_t(code.size()));
        // The remainder runs over 0 to 6, and 300 = 42 * 7 + 6, so the first six names get one
        // record more than N6.
        const QByteArray name = "N" + QByteArray::number(i % 7);
        std::memcpy(static_cast<char*>(f.Data()) + 10, name.constData(), std::size_t(name.size()));
        f.InsertRecord();
    }
    f.EndTransaction();

    TKeyBuff none{}, all{};
    // All zeros and all 0xFF lie around any value these keys hold, so the range must return the
    // whole file.
    std::memset(all, 0xFF, sizeof all);
    EXPECT_EQ(RecordsInKeyRange(f, keys::ACCT::Code, none, all), 300);
    EXPECT_EQ(RecordsInKeyRange(f, keys::ACCT::Name, none, all), 300);
    const struct {
        const char* from;
        const char* to;
        int count;
    } ranges[] = {{"1000", "1009", 10}, {"1100", "1299", 200}, {"1290", "9", 10}, {"0", "1000", 1}, {"2", "3", 0}};
    // Both ends belong to the range, and codes compare as text: "1290" to "9" finds 1290 to 1299,
    // since "9" sorts after every code starting with 1. For the same reason "2" to "3" finds none.
    for (const auto& r : ranges) {
        String2Key(dbACCT, keys::ACCT::Code, QString::fromLatin1(r.from), from);
        String2Key(dbACCT, keys::ACCT::Code, QString::fromLatin1(r.to), to);
        EXPECT_EQ(RecordsInKeyRange(f, keys::ACCT::Code, from, to), r.count) << r.from << ".." << r.to;
    }
    // A key with duplicates: 300 names over seven values, 43 of N0 to N5 each and 42 of N6.
    const struct {
        const char* from;
        const char* to;
        int count;
    } names[] = {{"N1", "N2", 86}, {"N3", "N3", 43}, {"N0", "N0", 43}, {"N5", "Z", 85}, {"A", "N1", 86}, {"N7", "Z", 0}};
    // The ends need not exist in the file: "N5" to "Z" counts 43 + 42 = 85, and "A" to "N1" counts
    // N0 and N1, 86.
    for (const auto& r : names) {
        String2Key(dbACCT, keys::ACCT::Name, QString::fromLatin1(r.from), from);
        String2Key(dbACCT, keys::ACCT::Name, QString::fromLatin1(r.to), to);
        EXPECT_EQ(RecordsInKeyRange(f, keys::ACCT::Name, from, to), r.count) << r.from << ".." << r.to;
    }
    f.Close();
}

}  // namespace
