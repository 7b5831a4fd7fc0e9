// The numbering of money documents over a company's MPTH file: the next number of an order
// type after its newest document, the prefix and digit rules, both key modes, the two
// collision steps, the numbers without a trailing number, and the wrapper's record and place
// kept through it all.
#include "cashbank/MP_Number.h"

#include "data/Gnrl_Dat.h"
#include "data/MP_Dat.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks how the next number of a money document follows from the documents already in dbMPTH, in
// both key modes. A fixture test fills the run company's file through docs, asks for a number of
// one order type and compares the exact text, leading blanks included. Right-aligned numbers are
// the default; keyAsTyped() switches the setting for the rest of a test, so the default mode has
// to be checked first. The last fixture test looks at the record buffer and the cursor as well,
// and a plain test at the end covers captions, which need no company.
class MoneyNumbers : public vxtest::RunCompanyTest {
protected:
    int32_t add(char aType, const char* aCode, int32_t aDate)
    {
        return docs.addMoneyDocument({.OrderType = aType, .Code = aCode, .Date = aDate});
    }
    // Passes 0 as the record position; RecordBufferAndPlaceAreKept calls the function itself
    // because it needs a real one.
    QString next(char aType, bool* aOk = nullptr)
    {
        QString text;
        const bool ok = vx::nextMoneyNumber(file(dbMPTH), aType, 0, text);
        if (aOk)
            *aOk = ok;
        return text;
    }
    void keyAsTyped()
    {
        changeSettings("DEFAULT MP2", [](QByteArray& r) { r[vx::gnrl::MoneyKeyModeAt] = 'N'; });
    }

    vxtest::CustomerFiles docs{*this};
};

TEST_F(MoneyNumbers, SuccessorOfTheNewestNumber)
{
    struct Case {
        const char* Newest;
        const char* Default;  // right-aligned to 10
        const char* AsTyped;  // "DEFAULT MP2" byte 115 'N'
    };
    // Prefix and leading zeros stay only while the number keeps its count of significant digits:
    // 98 to 99 keeps "KIO-00", 99 to 100 leaves a bare 100, and "0009" gives 10, not "0010". Small
    // letters become capitals in the default mode alone.
    const Case cases[] = {
        {"KIO-0098", "  KIO-0099", "KIO-0099"}, {"KIO-0099", "       100", "100"}, {"0008", "      0009", "0009"},
        {"0009", "        10", "10"},           {"125", "       126", "126"},     {"kio-7", "     KIO-8", "kio-8"},
        {"A0099", "       100", "100"},
    };
    // The default mode comes first because keyAsTyped() has no way back within a test.
    for (bool asTyped : {false, true}) {
        if (asTyped)
            keyAsTyped();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Newest);
            // The cases share their dates, so a document left from the case before would take part
            // in the choice of the newest.
            clearFile(dbMPTH);
            add('R', "900", 20240601);  // another type, newer and higher
            add('C', c.Newest, 20240501);
            bool ok = false;
            EXPECT_EQ(next('C', &ok), QString::fromLatin1(asTyped ? c.AsTyped : c.Default));
            EXPECT_TRUE(ok);
        }
    }
}

TEST_F(MoneyNumbers, NoDocumentOfTheTypeGivesOneInTheFormOfTheLaterNumbers)
{
    // A bare "1" sorts after "         2" on key 1, which put the first order last in a range.
    add('R', "  KPO-0005", 20240601);
    bool ok = false;
    EXPECT_EQ(next('C', &ok), QStringLiteral("         1"));
    EXPECT_TRUE(ok);
    keyAsTyped();
    EXPECT_EQ(next('C', &ok), QStringLiteral("1"));
}

TEST_F(MoneyNumbers, TypedNumbersTakeTheStoredForm)
{
    // By default trailing blanks go, letters become capitals and the text is right-aligned to 10,
    // so "kio-8  " gets five blanks before KIO-8. Blank input gives an empty text rather than ten
    // blanks, and twelve characters stay whole. As typed, only the trailing blanks are cut.
    const struct {
        const char* typed;
        const char* stored;
        const char* asTyped;
    } cases[] = {{"2", "         2", "2"},
                 {"         2", "         2", "         2"},
                 {"kio-8  ", "     KIO-8", "kio-8"},
                 {"   ", "", ""},
                 {"ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL"}};
    for (bool asTyped : {false, true}) {
        if (asTyped)
            keyAsTyped();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            EXPECT_EQ(vx::moneyStoredNumber(QString::fromLatin1(c.typed)),
                      QString::fromLatin1(asTyped ? c.asTyped : c.stored));
        }
    }
}

TEST_F(MoneyNumbers, NumberWithoutATrailingNumberIsGivenBackRefused)
{
    // "A000" does end in digits, but their value is zero and counts as no number, so it is refused
    // like "ABC".
    for (const char* code : {"ABC", "A000", "  KIO-"}) {
        SCOPED_TRACE(code);
        clearFile(dbMPTH);
        add('C', code, 20240501);
        bool ok = true;
        EXPECT_EQ(next('C', &ok), QString::fromLatin1(code).trimmed());
        EXPECT_FALSE(ok);
    }
}

TEST_F(MoneyNumbers, NewestIsChosenByDateNotByNumber)
{
    add('C', "         5", 20240301);
    add('C', "         9", 20240201);
    add('C', "         3", 20240301);  // same date, inserted last
    // 5 and 3 share the newest date and the one inserted last wins, so 3 gives 4 although 9 is the
    // highest number.
    EXPECT_EQ(next('C'), QStringLiteral("         4"));
}

TEST_F(MoneyNumbers, TakenSuccessorContinuesFromTheHighestNumberOfTheType)
{
    add('C', "         7", 20240101);
    add('C', "         4", 20240102);
    add('C', "         3", 20240601);
    add('R', "        50", 20240101);  // higher, of another type
    // The newest is 3 and its successor 4 is taken, so the count goes on from 7, the highest of
    // type C. The 50 of type R does not raise it.
    EXPECT_EQ(next('C'), QStringLiteral("         8"));
}

TEST_F(MoneyNumbers, SecondCollisionOffersTheHighestExistingNumber)
{
    // "ZZ9" is the highest on key 1; its successor drops the prefix and is "10", which exists.
    add('C', "       ZZ9", 20240101);
    add('C', "        10", 20240102);
    add('C', "         2", 20240103);
    add('C', "         1", 20240601);
    bool ok = false;
    // The newest is 1 and its successor 2 is taken, then 10 is taken too. There is no third step:
    // the highest number itself comes back with a true result, so true does not promise a free
    // number.
    EXPECT_EQ(next('C', &ok), QStringLiteral("       ZZ9"));
    EXPECT_TRUE(ok);
}

TEST_F(MoneyNumbers, KeyImageOfATypedNumber)
{
    TKeyBuff key;
    // Filled with a non-zero pattern so that the zeros checked below must have been written by the
    // call, over the whole buffer.
    std::memset(key, 0xAA, sizeof key);
    vx::moneyNumberKey(QStringLiteral("   "), 'C', key);
    EXPECT_TRUE(std::all_of(std::begin(key), std::end(key), [](uint8_t b) { return b == 0; }))
        << "blank: all zero, no type byte";

    vx::moneyNumberKey(QStringLiteral("kio-1  "), 'C', key);
    // The number takes 21 bytes, filled up with zero bytes (10 + 11 here, 6 + 15 below), and the
    // type byte follows at offset 21.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 22), QByteArray("     KIO-1", 10) + QByteArray(11, '\0') + "C");
    keyAsTyped();
    vx::moneyNumberKey(QStringLiteral(" kio-1  "), 'P', key);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key), 22), QByteArray(" kio-1", 6) + QByteArray(15, '\0') + "P");
}

TEST_F(MoneyNumbers, RecordBufferAndPlaceAreKept)
{
    add('C', "         1", 20240101);
    const int32_t second = add('C', "         2", 20240102);
    add('C', "         3", 20240103);
    add('R', "         9", 20240601);
    TVexaBtrieve& f = file(dbMPTH);
    // Set before the record is read, because the last check walks to the next record along this
    // key.
    f.SetKeyNumber(keys::MPTH::CodeOrderType);
    ASSERT_TRUE(f.GetDirect(second));
    f.ldPosition = ldpMIDDLE;
    auto& shown = *static_cast<mp_trans_header_record_type*>(f.Data());
    // An unsaved change: reading the record again from the file would lose it, so the comparison
    // tells a kept buffer from a reread one.
    shown.PersonName.setRaw("typed, not saved");
    const std::vector<uint8_t> before(static_cast<uint8_t*>(f.Data()), static_cast<uint8_t*>(f.Data()) + f.RecSize());

    QString text;
    ASSERT_TRUE(vx::nextMoneyNumber(f, 'C', second, text));
    EXPECT_EQ(text, QStringLiteral("         4"));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(f.Data()), static_cast<uint8_t*>(f.Data()) + f.RecSize()), before);
    EXPECT_EQ(f.ldPosition, ldpMIDDLE);
    ASSERT_TRUE(f.NextRecord()) << "the cursor stands on the record it stood on";
    // A cursor left on 3, the document the new number came from, would have moved past it.
    EXPECT_EQ(static_cast<mp_trans_header_record_type*>(f.Data())->Code.raw(), QByteArray("         3"));
}

TEST(MoneyDocumentTexts, CaptionsOfTypesAndStatuses)
{
    EXPECT_EQ(vx::moneyOrderCaption('R'), QStringLiteral("Kasos pajamų orderis"));
    EXPECT_EQ(vx::moneyOrderCaption('C'), QStringLiteral("Kasos išlaidų orderis"));
    EXPECT_EQ(vx::moneyOrderCaption('P'), QStringLiteral("Pinigų priėmimo kvitas"));
    EXPECT_EQ(vx::moneyOrderCaption('A'), QString()) << "'A' means all types and is no type of a record";
    EXPECT_EQ(vx::moneyStatusBanner('A'), QStringLiteral("UŽFIKSUOTAS"));
    EXPECT_EQ(vx::moneyStatusBanner('P'), QStringLiteral("PANAIKINTAS"));
    EXPECT_EQ(vx::moneyStatusBanner('I'), QString());
}

}  // namespace
