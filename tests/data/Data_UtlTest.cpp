/*
 * Checks the conversions between typed text, the bytes of record fields and index keys, on records
 * built in memory without opening a data file. Most field tests put one described item into a
 * guarded record, store a text, compare the bytes, then read the text back, so both directions are
 * tested against fixed bytes and not only against each other. The key tests go from a record or a
 * typed text into a key buffer, and from there to a sort string or a shown text. Cases sit in
 * tables, and a trace names the failing row where the loop sets one.
 */
#include "data/Data_Utl.h"

#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Utl.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>

namespace {

// A description of one item at byte 1 of a 400-byte record that is filled with a guard
// byte, so that a write beyond the item shows.
constexpr uint8_t kGuard = 0xA5;

// Item number and db can be chosen because the meaning of a letter field depends on both; the
// items before the tested one only fill the description. The item lies at the very start of the
// record, so the guard can show writes behind it but there is nothing in front of it to check.
struct OneItem {
    data_descr_type descr{};
    std::array<uint8_t, 400> record{};

    OneItem(uint8_t type, uint16_t len, db_type db = dbNONE, int itemNo = 1)
    {
        descr.Fixed.DB = db;
        descr.Fixed.NItems = data_items_count_type(itemNo);
        // Every item gets the same offset and length, so the tested one sits at byte 1 whatever
        // its number.
        for (int i = 0; i < itemNo; ++i)
            descr.Items[i] = data_item_type{1, len, ditNONE, {}, 0};
        // Only the last item gets the type under test; the others stay ditNONE.
        descr.Items[itemNo - 1].Type = type;
        record.fill(kGuard);
        item = itemNo;
        length = len;
    }
    QString text() const { return vx::dataToString(descr, record.data(), item); }
    void store(const QString& s) { vx::stringToData(s, descr, item, record.data()); }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(record.data()), length); }
    // Checks from the end of the item to the end of the record. A stray write of the guard value
    // itself would not show.
    bool guardIntact() const
    {
        for (std::size_t i = length; i < record.size(); ++i)
            if (record[i] != kGuard)
                return false;
        return true;
    }
    int item = 1;
    uint16_t length = 0;
};

// Takes ints so that values above 127 can be written in a braced list, where a narrowing
// conversion to char would not compile.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

// Holds a display rate scope of 0 for the length of each test, so the money texts expected below
// don't depend on a rate set elsewhere.
class DataUtl : public ::testing::Test {
protected:
    vx::MoneyDisplayRateScope rate{0};
};

// Text stored and shown again, with what the field's bytes hold.
struct RoundTrip {
    uint8_t type;
    uint16_t len;
    QString typed;
    QByteArray stored;  // the field's bytes after String2Data
    QString shown;      // Data2String of them
};

TEST_F(DataUtl, TextItemsStayInsideTheirField)
{
    const QByteArray ten = "ABCDEFGHIJ";
    // The types use their bytes differently. ditTEXT fills all ten and needs no closing zero,
    // ditZTEXT keeps the last one for a zero and so holds nine characters, and ditCOUNTED spends
    // the first byte on the length, leaving five characters of six bytes. ditRAW has no end mark,
    // so its padding zeros come back as characters.
    const RoundTrip cases[] = {
        {ditTEXT, 10, "ABCDEFGHIJ", ten, "ABCDEFGHIJ"},
        {ditTEXT, 10, "ABCDEFGHIJKL", ten, "ABCDEFGHIJ"},
        {ditTEXT, 10, "ab", QByteArray("ab").leftJustified(10, '\0'), "ab"},
        {ditZTEXT, 10, "ABCDEFGHIJ", QByteArray("ABCDEFGHI").leftJustified(10, '\0'), "ABCDEFGHI"},
        {ditZTEXT, 10, QStringLiteral("Šiauliai"), String2Kbl(QStringLiteral("Šiauliai")).leftJustified(10, '\0'), QStringLiteral("Šiauliai")},
        {ditCOUNTED, 6, "ABCDEFGH", bytes({5}) + "ABCDE", "ABCDE"},
        {ditRAW, 4, QStringLiteral("ĄB"), String2Ansi(QStringLiteral("ĄB")) + QByteArray(2, '\0'), QStringLiteral("ĄB") + QString(2, QChar(0))},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        OneItem f(c.type, c.len);
        f.store(c.typed);
        EXPECT_EQ(f.bytes(), c.stored);
        EXPECT_EQ(f.text(), c.shown);
        EXPECT_TRUE(f.guardIntact());
    }
}

TEST_F(DataUtl, CountedNameTakesAtMostFiftyFourCharacters)
{
    // 55 bytes are one count byte and 54 characters, so six of the sixty typed are dropped.
    OneItem f(ditCOUNTED, 55);
    f.store(QString(60, u'N'));
    EXPECT_EQ(f.record[0], 54);
    EXPECT_EQ(f.text(), QString(54, u'N'));
    EXPECT_TRUE(f.guardIntact());
}

TEST_F(DataUtl, NumbersAndTheirWrongTexts)
{
    struct Case {
        uint8_t type;
        uint16_t len;
        QString typed;
        QByteArray stored;
        QString shown;
    };
    // Integers too large keep their low bits: 258 is 0x102 and leaves 2, 70000 is 0x11170 and
    // leaves 0x1170, which is 4464, stored low byte first. A text that is only partly a number
    // gives 0, not its leading digits. Money is held in ten-thousandths, so 12,5 becomes 125000,
    // or 0x1E848.
    const Case cases[] = {
        {ditUINT8, 1, "255", bytes({255}), "255"},
        {ditUINT8, 1, "258", bytes({2}), "2"},  // low eight bits
        {ditUINT16, 2, "70000", bytes({0x70, 0x11}), "4464"},
        {ditUINT16, 2, "x", bytes({0, 0}), "0"},
        {ditINT32, 4, "-5", bytes({0xFB, 0xFF, 0xFF, 0xFF}), "-5"},
        {ditINT32, 4, "5x", bytes({0, 0, 0, 0}), "0"},
        {ditMONEY, 8, "12,5", bytes({0x48, 0xE8, 0x01, 0, 0, 0, 0, 0}), "12,50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        OneItem f(c.type, c.len);
        f.store(c.typed);
        EXPECT_EQ(f.bytes(), c.stored);
        EXPECT_EQ(f.text(), c.shown);
        EXPECT_TRUE(f.guardIntact());
    }

    // For these types this text must raise an error instead of being stored as zero. The code
    // differs by type, and the message has to quote the typed text.
    const struct {
        uint8_t type;
        uint16_t len;
        int error;
    } refused[] = {{ditUINT8, 1, 106}, {ditMONEY, 8, 1086}, {ditEXTRA_PAYMENT, 9, 11}};
    for (const auto& r : refused) {
        OneItem f(r.type, r.len);
        try {
            f.store(QStringLiteral("1a%"));
            // Reached only when store returns without throwing.
            ADD_FAILURE() << "type " << int(r.type) << " took a wrong number";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), r.error);
            EXPECT_TRUE(e.message().contains(QStringLiteral("1a%"))) << e.message().toStdString();
        }
    }
}

// dataTextReads is stricter than storing: 256 does not read for a one-byte number, although store
// would keep the low bits of such a value.
TEST_F(DataUtl, ATextReadsWhenItsValueIsStoredWhole)
{
    struct Case {
        uint8_t type;
        uint16_t len;
        const char* text;
        bool reads;
    };
    // The integer rows sit on both sides of each type's limits. 1e39 is beyond a 32-bit float and
    // 1e400 beyond a 64-bit one, so they don't read although they are well-formed numbers. Blanks
    // around a number are allowed, and an empty text reads.
    const Case cases[] = {
        {ditUINT8, 1, "0", true},          {ditUINT8, 1, "255", true},        {ditUINT8, 1, "256", false},
        {ditUINT8, 1, "-1", false},        {ditUINT16, 2, "65535", true},     {ditUINT16, 2, "65536", false},
        {ditUINT16, 2, "x", false},        {ditUINT16, 2, " 7 ", true},       {ditINT32, 4, "-2147483648", true},
        {ditINT32, 4, "2147483648", false}, {ditINT32, 4, "5x", false},       {ditINT32, 4, "1.5", false},
        {ditFLOAT32, 4, "1,5", true},      {ditFLOAT32, 4, "1e39", false},    {ditFLOAT32, 4, "abc", false},
        {ditFLOAT64, 8, "-2.25", true},    {ditFLOAT64, 8, "1e400", false},   {ditDATE, 4, "24.01.05", true},
        {ditDATE, 4, "24.13.05", false},   {ditDATE, 4, "vakar", false},      {ditMONEY, 8, "12,5", true},
        {ditMONEY, 8, "1a%", false},       {ditSALE_PRICE, 8, "3,10", true},  {ditPRCH_PRICE, 8, "x", false},
        {ditEXTRA_PAYMENT, 9, "1a%", false}, {ditTEXT, 5, "x", true},         {ditUINT16, 2, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OneItem f(c.type, c.len);
        EXPECT_EQ(vx::dataTextReads(QString::fromLatin1(c.text), f.descr, 1), c.reads) << int(c.type);
    }
}

TEST_F(DataUtl, FloatsSwapTheSeparatorOnce)
{
    struct Case {
        uint8_t type;
        QString typed;
        double value;
        QString shown;
    };
    // Point and comma are both taken as the decimal separator, and the comma is shown. A second
    // separator makes the text no number, which stores 0. The value 0.1f is used because a 32-bit
    // float can't hold 0.1 exactly.
    const Case cases[] = {
        {ditFLOAT32, "2.5", 2.5, "2,5"},
        {ditFLOAT32, "3,25", 3.25, "3,25"},
        {ditFLOAT32, "0.1", 0.1f, "0,1"},
        {ditFLOAT32, "1,2,3", 0, "0"},
        {ditFLOAT32, "abc", 0, "0"},
        {ditFLOAT64, "1,5e3", 1500, "1500"},
        {ditFLOAT64, "-0,125", -0.125, "-0,125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const bool single = c.type == ditFLOAT32;
        OneItem f(c.type, single ? 4 : 8);
        f.store(c.typed);
        if (single) {
            // Copied out with memcpy, since the byte array promises no alignment for a float.
            float v;
            std::memcpy(&v, f.record.data(), 4);
            EXPECT_EQ(v, float(c.value));
        } else {
            double v;
            std::memcpy(&v, f.record.data(), 8);
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(f.text(), c.shown);
    }
    OneItem third(ditFLOAT64, 8);
    // 1/3 has no finite decimal form, so this fixes the number of digits after which the display
    // stops.
    const double v = 1.0 / 3;
    std::memcpy(third.record.data(), &v, 8);
    EXPECT_EQ(third.text(), QStringLiteral("0,333333333333"));
}

TEST_F(DataUtl, DatesByThePictureAndNoDateEmpty)
{
    OneItem f(ditDATE, 4);
    f.store(QStringLiteral("24.01.05"));
    // A date is the integer yyyymmdd, stored low byte first: 20240105 is 0x0134D6E9.
    EXPECT_EQ(f.bytes(), bytes({0xE9, 0xD6, 0x34, 0x01}));  // 20240105
    EXPECT_EQ(f.text(), QStringLiteral("24.01.05"));
    // A four-digit year is accepted as well, but is shown with two digits.
    f.store(QStringLiteral("2024.01.06"));
    EXPECT_EQ(f.text(), QStringLiteral("24.01.06"));
    // There is no month 13, so the field is cleared and the earlier date does not remain.
    f.store(QStringLiteral("24.13.05"));
    EXPECT_EQ(f.bytes(), QByteArray(4, '\0'));
    EXPECT_EQ(f.text(), QString());  // and an empty text stores no date again
}

TEST_F(DataUtl, PackedTelephoneNumbers)
{
    OneItem f(ditPHONE, 10);
    f.store(QStringLiteral("8 52 123-456"));
    // The 0xFF in front marks a packed number, followed by two digits to a byte. Nine digits are
    // an odd count, so the first half-byte is filled with F and the digits go in as F8 52 12 34
    // 56.
    EXPECT_EQ(f.bytes(), bytes({0xFF, 0xF8, 0x52, 0x12, 0x34, 0x56, 0, 0, 0, 0}));
    EXPECT_EQ(f.text(), QStringLiteral("(8-52) 123 456"));

    // A zero byte ends the number, so a pair of zeros can't be stored as 0x00.
    f.store(QStringLiteral("100"));  // the pair "00" is stored as 0xFE
    EXPECT_EQ(f.bytes(), bytes({0xFF, 0xF1, 0xFE, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.text(), QStringLiteral("( -  )     100"));

    // One mark byte and nine bytes of two digits make ten, so eighteen digits are the most that
    // fit.
    f.store(QStringLiteral("123456789012345678"));  // eighteen digits fill the field
    EXPECT_EQ(uint8_t(f.bytes()[9]), 0x78);
    EXPECT_EQ(f.text(), QStringLiteral("123456789 (0-12) 345 678"));  // shown whole, not cut to the picture
    EXPECT_TRUE(f.guardIntact());

    // One digit more is refused with an exception and not cut, and nothing is written behind the
    // field.
    EXPECT_THROW(f.store(QStringLiteral("1234567890123456789")), EVexadorException);
    EXPECT_TRUE(f.guardIntact());

    // A text without digits gives an all-zero field, without even the mark byte.
    f.store(QStringLiteral("tel."));
    EXPECT_EQ(f.bytes(), QByteArray(10, '\0'));

    // Four bytes are copied so that the closing zero of "123" goes in too. With no 0xFF in front,
    // the bytes are read as plain characters.
    std::memcpy(f.record.data(), "123", 4);  // an old unpacked number is shown as it is
    EXPECT_EQ(f.text(), QStringLiteral("( -  )     123"));
}

// Read from the whole stored field, as the payroll forms take it: the number ends at the
// field's first zero byte, whatever follows.
TEST_F(DataUtl, PhoneCharsOfAWholeField)
{
    struct Case {
        QByteArray field;
        QString chars;
    };
    // 8500123456 contains the pair 00, which must not end the number early. With an odd count of
    // digits the filler half-byte comes back as a leading blank. In the last two rows the bytes
    // behind the first zero must be ignored, both for plain and for packed numbers.
    const Case cases[] = {
        {vx::packPhone(QStringLiteral("8500123456"), 10).leftJustified(10, '\0'), QStringLiteral("8500123456")},
        {vx::packPhone(QStringLiteral("852111111"), 10).leftJustified(10, '\0'), QStringLiteral(" 852111111")},
        {QByteArray(10, '\0'), QString()},
        {QByteArray("123\0\xFF\x11\x22", 7), QStringLiteral("123")},
        {QByteArray("\xFF\x12\0\x34\x56", 5), QStringLiteral("12")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::phoneChars(c.field), c.chars) << c.field.toHex().toStdString();
}

TEST_F(DataUtl, LetterCodesAndTheirValues)
{
    struct Case {
        db_type db;
        int item;
        char letter;
        QString shown;
    };
    // The same kind of field is shown in three ways, depending on file and item: as a character
    // whose code is the number of a choice, as a word, or as the letter itself.
    const Case cases[] = {
        {dbACCT, 6, 'K', QString(QChar(6))},
        {dbACCT, 6, 'T', QString(QChar(0))},
        {dbACCT, 5, 'm', QString(QChar(1))},
        {dbMSG, 3, 'S', QString(QChar(2))},
        {dbWEXT, 6, 'I', QStringLiteral("Išmoka")},
        {dbWEXT, 6, 'B', "Be SODRA"},
        {dbGLTH, 5, 'N', "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        OneItem f(ditLETTER, 1, c.db, c.item);
        f.record[0] = uint8_t(c.letter);
        EXPECT_EQ(f.text(), c.shown);
        // Storing the shown form has to give back the letter it came from.
        f.store(c.shown);
        EXPECT_EQ(f.record[0], uint8_t(c.letter));
        EXPECT_TRUE(f.guardIntact());
    }
    // An unknown letter shows as choice 0, just as 'T' does in this item, so the shown form alone
    // does not tell them apart.
    OneItem other(ditLETTER, 1, dbACCT, 6);
    other.record[0] = 'Z';
    EXPECT_EQ(other.text(), QString(QChar(0)));
    other.store(QStringLiteral("K"));  // the letter itself is taken too
    EXPECT_EQ(other.record[0], 'K');
}

TEST_F(DataUtl, MultiLineTextsInTheirSlots)
{
    {
        // 198 bytes are three slots of 66, each a count byte and 65 characters. The second slot
        // therefore starts at byte 66.
        OneItem f(ditLINES3, 198);
        // Four lines go into three slots and still come back whole: the second slot holds only
        // "b", so the surplus line is kept with the third.
        f.store(QStringLiteral("a\r\nb\r\nc\r\nd"));
        EXPECT_EQ(f.bytes().mid(66, 2), bytes({1}) + "b");
        EXPECT_EQ(f.text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
        // Empty lines at the end are not shown again.
        f.store(QStringLiteral("a\r\n\r\n"));
        EXPECT_EQ(f.text(), QStringLiteral("a"));
        // A line of 70 is cut to the 65 characters of its slot; the rest does not spill into the
        // next one, which still starts with "y".
        f.store(QString(70, u'x') + QStringLiteral("\r\ny"));
        EXPECT_EQ(f.record[0], 65);
        EXPECT_EQ(f.bytes().mid(66, 2), bytes({1}) + "y");
        // The last slot, which can take more than one line, has the same limit of 65.
        f.store(QStringLiteral("a\r\nb\r\n") + QString(80, u'z'));
        EXPECT_EQ(f.record[132], 65);
        EXPECT_TRUE(f.guardIntact());
    }
    {
        OneItem f(ditLINES5, 330);
        // A lone line feed separates lines too, but comes back as carriage return and line feed.
        f.store(QStringLiteral("1\n2\r\n3\r\n4\r\n5\r\n6"));
        EXPECT_EQ(f.text(), QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
        // Five full lines come back whole.
        const QString full = QStringList(5, QString(65, u'q')).join(QStringLiteral("\r\n"));
        f.store(full);
        EXPECT_EQ(f.text(), full);
        EXPECT_TRUE(f.guardIntact());
    }
    {
        // Address slots are 41 bytes, a count and 40 characters, and five of them make 205.
        OneItem f(ditADDRESS5, 205);
        f.store(QString(45, u'g') + QStringLiteral("\r\nVilnius"));
        EXPECT_EQ(f.record[0], 40);
        EXPECT_EQ(f.text(), QString(40, u'g') + QStringLiteral("\r\nVilnius"));
        EXPECT_TRUE(f.guardIntact());
    }
    {
        // Unlike ditLINES3, an address drops the lines beyond its slots: "d" is gone.
        OneItem f(ditADDRESS3, 123);
        f.store(QStringLiteral("a\r\nb\r\nc\r\nd"));
        EXPECT_EQ(f.text(), QStringLiteral("a\r\nb\r\nc"));
        EXPECT_TRUE(f.guardIntact());
    }
}

TEST_F(DataUtl, PricesAndPaySpecifications)
{
    // The decimals are globals that other tests would see too, so they are put back once the price
    // checks are done.
    const uint8_t savedPurchase = PurchasePriceDecimals, savedSale = SalePriceDecimals;
    PurchasePriceDecimals = 4;
    SalePriceDecimals = 2;
    OneItem purchase(ditPRCH_PRICE, 8), sale(ditSALE_PRICE, 8);
    // Prices are stored as a double in cents. 123456.789 cents are 1234.56789, shown as 1234,5679
    // with four decimals and as 1234,57 with two. In the other direction 12,5 is stored as 1250.
    const double cents = 123456.789;
    std::memcpy(purchase.record.data(), &cents, 8);
    std::memcpy(sale.record.data(), &cents, 8);
    EXPECT_EQ(purchase.text(), QStringLiteral("1234,5679"));
    EXPECT_EQ(sale.text(), QStringLiteral("1234,57"));
    sale.store(QStringLiteral("12,5"));
    double stored;
    std::memcpy(&stored, sale.record.data(), 8);
    EXPECT_EQ(stored, 1250);
    // Unlike a money field, a price takes a wrong text without an exception and stores 0.
    sale.store(QStringLiteral("?"));
    std::memcpy(&stored, sale.record.data(), 8);
    EXPECT_EQ(stored, 0);
    PurchasePriceDecimals = savedPurchase;
    SalePriceDecimals = savedSale;

    OneItem spec(ditEXTRA_PAYMENT, 9);
    spec.store(QStringLiteral("5%"));
    EXPECT_EQ(spec.record[0], wpPERCENT);
    EXPECT_EQ(spec.text(), QStringLiteral("5,0%"));
    spec.store(QStringLiteral("x1,5"));
    EXPECT_EQ(spec.text(), QStringLiteral("x1,5"));
    EXPECT_TRUE(spec.guardIntact());

    // A pay specification takes nine bytes; an item described with eight is refused by an
    // assertion.
    OneItem wrong(ditEXTRA_PAYMENT, 8);
    EXPECT_THROW(wrong.text(), vx::AssertionFailure);
}

TEST_F(DataUtl, PaySpecificationTexts)
{
    struct Case {
        QString text;
        uint8_t kind;
        double value;  // fraction, factor or currency units
        QString shown;
    };
    // A percentage is held as a fraction, so 5% is 0.05. Specifications without effect, such as 0
    // percent, factor 1 or amount 0, are shown as empty text, while factor 0 has an effect and is
    // shown as x0.
    const Case cases[] = {
        {"5%", wpPERCENT, 0.05, "5,0%"},
        {" 12,5 % ", wpPERCENT, 0.125, "12,5%"},
        {"%", wpPERCENT, 0, ""},
        {"x2", wpTIMES, 2, "x2,0"},
        {"x1", wpTIMES, 1, ""},
        {"x 0", wpTIMES, 0, "x0"},
        {"12,50", wpAMOUNT, 12.5, "12,50"},
        {"", wpAMOUNT, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        new_extra_payment_type spec;
        // Filled with a nonzero pattern, so that bytes the conversion fails to set are noticed
        // below.
        std::memset(&spec, 0x77, sizeof spec);
        // Starts at -1 because the expected 0 must be written by the call.
        int32_t error = -1;
        String2ExtraPayment(c.text, spec, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(spec._Type, c.kind);
        switch (c.kind) {
        case wpPERCENT:
            EXPECT_FLOAT_EQ(spec.Percent, float(c.value));
            break;
        case wpTIMES:
            EXPECT_FLOAT_EQ(spec.Times, float(c.value));
            break;
        default:
            // Amounts are in ten-thousandths: 12.5 is 125000.
            EXPECT_EQ(vxtest::fieldCopy(spec.Amount), int64_t(c.value * 10000));
        }
        if (c.kind != wpAMOUNT) {  // the unused bytes are zero
            // The kind byte and a four-byte float take five of the nine bytes; the last four
            // belong to the longer amount only.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&spec) + 5, 4), QByteArray(4, '\0'));
        }
        EXPECT_EQ(ExtraPayment2String(spec), c.shown);
    }
    // On a wrong text, error is the position of the offending character, counted from one: the
    // second comma of "1,2,3" is the fourth. For "x2x" the count starts after the leading x, which
    // gives 2.
    const struct {
        QString text;
        int32_t position;
    } wrong[] = {{"5a%", 2}, {"x2x", 2}, {"1,2,3", 4}};
    for (const auto& w : wrong) {
        new_extra_payment_type spec{};
        int32_t error = 0;
        String2ExtraPayment(w.text, spec, error);
        EXPECT_EQ(error, w.position) << w.text.toStdString();
    }
}

TEST_F(DataUtl, NoTextTypesAndProgrammingErrors)
{
    // These types have no text form: they show as empty, and storing leaves the bytes as they
    // were.
    for (uint8_t type : {uint8_t(11), uint8_t(12), uint8_t(15), uint8_t(16), uint8_t(17)}) {
        OneItem f(type, 4);
        EXPECT_EQ(f.text(), QString());
        f.store(QStringLiteral("123"));
        EXPECT_EQ(f.bytes(), QByteArray(4, char(kGuard)));
    }
    OneItem f(ditTEXT, 4);
    // The description has one item, so numbers 0 and 2 are outside it. Storing to them does
    // nothing, without an error.
    vx::stringToData(QStringLiteral("x"), f.descr, 0, f.record.data());
    vx::stringToData(QStringLiteral("x"), f.descr, 2, f.record.data());
    EXPECT_EQ(f.bytes(), QByteArray(4, char(kGuard)));
    EXPECT_EQ(vx::dataToString(f.descr, f.record.data(), 2), QString());
    // A null record, by contrast, is a programming error and raises an assertion whose full
    // message is compared.
    try {
        vx::dataToString(f.descr, nullptr, 1);
        ADD_FAILURE();
    } catch (const vx::AssertionFailure& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ERROR in Data_Utl->Data2String: Item = NIL"));
    }
    try {
        vx::stringToData(QStringLiteral("x"), f.descr, 1, nullptr);
        ADD_FAILURE();
    } catch (const vx::AssertionFailure& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ERROR in Data_Utl->String2Data: Item = NIL"));
    }
}

TEST_F(DataUtl, ItemWidths)
{
    // Widths count characters, not bytes. ditZTEXT loses its closing zero and ditCOUNTED its count
    // byte; numbers have room for the digits of their largest value, such as 5 for 65535. A
    // telephone number needs 14, the length of "(8-52) 123 456", and a date 8. Width 0 is given
    // for ditRAW and ditEXTRA_PAYMENT.
    const struct {
        uint8_t type;
        uint16_t len;
        int width;
    } cases[] = {
        {ditTEXT, 10, 10}, {ditZTEXT, 10, 9}, {ditCOUNTED, 55, 54}, {ditDATE, 4, 8}, {ditPHONE, 10, 14},
        {ditLETTER, 1, 1}, {ditUINT8, 1, 3}, {ditUINT16, 2, 5}, {ditINT32, 4, 10}, {17, 4, 10},
        {ditFLOAT32, 4, 7}, {ditLINES3, 198, 80}, {ditLINES5, 330, 80}, {ditMONEY, 8, 12},
        {ditPRCH_PRICE, 8, 12}, {ditFLOAT64, 8, 12}, {ditRAW, 5, 0}, {ditEXTRA_PAYMENT, 9, 0},
    };
    for (const auto& c : cases) {
        OneItem f(c.type, c.len);
        EXPECT_EQ(vx::itemWidth(f.descr, 1), c.width) << int(c.type);
    }
}

TEST_F(DataUtl, DocumentReferences)
{
    // The prefix is left out when it does not fit: "SF 123" has six characters, so width 5 leaves
    // "123". It is also left out for an invoice number that begins with a letter, and blanks at
    // the end of a number are dropped.
    const struct {
        db_type db;
        const char* number;
        int width;
        QString text;
    } cases[] = {
        {dbMPTH, "17", 20, "MP 17"},
        {dbINVC, "123", 20, "SF 123"},
        {dbPCHD, "123", 20, "SF 123"},
        {dbINVC, "A123", 20, "A123"},
        {dbINVC, "123", 5, "123"},
        {dbPPK, "9", 20, "PPK 9"},
        {dbPPP, "9", 20, "PPP 9"},
        {dbCASH, "9", 20, "KIO 9"},
        {dbRCPT, "9", 20, "KPO 9"},
        {dbDMND, "9", 20, "DP 9"},
        {dbGLTH, "9", 20, "9"},
        {dbCASH, "12 ", 20, "KIO 12"},
    };
    for (const auto& c : cases) {
        long_doc_type ref{};
        ref.Db = c.db;
        ref.Code.setRaw(c.number);
        QString text;
        DocRef2String(ref, c.width, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DataUtl, IlnCodes)
{
    ILN_code_type code{};
    // Starts nonempty, so the test shows that an all-zero code clears the text.
    QString text = "x";
    ILN2String(code, text);
    EXPECT_EQ(text, QString());
    int32_t error = -1;
    String2ILN(QStringLiteral("4770123456789"), error, code);
    EXPECT_EQ(error, 0);
    // Each byte holds two digits as a plain number, 47 and not 0x47. Thirteen digits leave the
    // last byte half used, and its single 9 is stored as 90.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(code.Bytes), 7), bytes({47, 70, 12, 34, 56, 78, 90}));
    ILN2String(code, text);
    EXPECT_EQ(text, QStringLiteral("4770123456789"));
    // One digit too few, one too many, and a character that is no digit. Each sets the error and
    // must leave the code given to it unchanged.
    for (const char* wrong : {"477012345678", "47701234567890", "477012345678x"}) {
        ILN_code_type kept = code;
        String2ILN(QString::fromLatin1(wrong), error, kept);
        EXPECT_EQ(error, 1017) << wrong;
        EXPECT_EQ(std::memcmp(kept.Bytes, code.Bytes, sizeof kept.Bytes), 0);
    }
}

// Key values built in a key buffer from a record.
template <typename R>
QByteArray sortOf(db_type db, uint8_t key, const R& record)
{
    TKeyBuff buf;
    // The record is handed over as raw bytes, so R has to be the record type that belongs to db.
    Record2Key(db, &record, TKeyNumber(key), buf);
    QByteArray sort;
    Key2SortString(db, TKeyNumber(key), buf, sort);
    return sort;
}

customer_record_type customer(const char* code, const QString& name)
{
    customer_record_type c{};
    c.Code.setRaw(code);
    c.Name.setText(name);
    return c;
}

TEST_F(DataUtl, SortStringsOfCodesAndNames)
{
    // Codes sort without regard to case, so both spellings have to give the same bytes.
    EXPECT_EQ(sortOf(dbCUST, 1, customer("abc", {})), sortOf(dbCUST, 1, customer("ABC", {})));
    EXPECT_NE(sortOf(dbCUST, 1, customer("abc", {})), sortOf(dbCUST, 1, customer("abd", {})));
    auto name = [](const QString& n) { return sortOf(dbCUST, 2, customer("", n)); };
    EXPECT_LT(name(QStringLiteral("Szz")), name(QStringLiteral("Šaras")));
    EXPECT_LT(name(QStringLiteral("Šzz")), name(QStringLiteral("Tadas")));
    EXPECT_LT(name(QStringLiteral("Izz")), name(QStringLiteral("Yla")));
    EXPECT_LT(name(QStringLiteral("Yzz")), name(QStringLiteral("Jonas")));
    // A name that is the beginning of another sorts first.
    EXPECT_LT(name(QStringLiteral("Jo")), name(QStringLiteral("Jonas")));

    EXPECT_EQ(SortString("aB"), SortString("Ab"));
    code_type code{};
    code.setRaw("s1");
    // The fixed-size code gives the same bytes as its bare text, so its padding must not show up
    // in the result.
    EXPECT_EQ(Code2SortString(code), SortString("S1"));
}

TEST_F(DataUtl, NumberSortImages)
{
    // Numbers are turned high byte first and signed ones get their sign bit flipped, so that
    // comparing bytes gives numeric order: -1 is 0xFFFF and becomes 7F FF, 1 becomes 80 01. An
    // unsigned word keeps all its bits.
    EXPECT_EQ(SmallInt2SortKey(-1), bytes({0x7F, 0xFF}));
    EXPECT_EQ(SmallInt2SortKey(1), bytes({0x80, 0x01}));
    EXPECT_EQ(Word2SortKey(0x1234), bytes({0x12, 0x34}));
    EXPECT_EQ(LongInt2SortKey(20240105), bytes({0x81, 0x34, 0xD6, 0xE9}));
    EXPECT_LT(LongInt2SortKey(-5), LongInt2SortKey(3));
    EXPECT_LT(Comp2SortKey(-10000), Comp2SortKey(0));
    EXPECT_EQ(Comp2SortKey(0).size(), 8);
}

TEST_F(DataUtl, KeyTexts)
{
    gl_trans_header_record_type h{};
    h.Status = 'N';
    h.TransDate = 20240105;
    h.Journal.setRaw("AR");
    TKeyBuff buf;
    QString text;
    Record2Key(dbGLTH, &h, keys::GLTH::StatusTransDate, buf);
    Key2String(dbGLTH, keys::GLTH::StatusTransDate, buf, text);
    // The escape takes exactly four hex digits, so this is one bullet for the status, followed by
    // the date 24.01.05.
    EXPECT_EQ(text, QStringLiteral("\u202224.01.05"));
    Record2Key(dbGLTH, &h, keys::GLTH::HeaderNo, buf);
    Key2String(dbGLTH, keys::GLTH::HeaderNo, buf, text);
    EXPECT_EQ(text, QString(10, u' '));  // no number assigned yet
    h.HeaderNo = 42;
    Record2Key(dbGLTH, &h, keys::GLTH::HeaderNo, buf);
    Key2String(dbGLTH, keys::GLTH::HeaderNo, buf, text);
    // The number is right-aligned in ten characters, the same width that stays blank for number 0.
    EXPECT_EQ(text, QStringLiteral("        42"));

    std::array<uint8_t, 300> message{};
    message[10] = 'S';
    Record2Key(dbMSG, message.data(), keys::MSG::Warning, buf);
    Key2String(dbMSG, keys::MSG::Warning, buf, text);
    // The text still holds the number from above, so the call has to clear it.
    EXPECT_EQ(text, QString());

    account_record_type a{};
    a.Level = 'D';
    Record2Key(dbACCT, &a, keys::ACCT::Level, buf);
    Key2String(dbACCT, keys::ACCT::Level, buf, text);
    EXPECT_EQ(text, QStringLiteral("D"));
}

TEST_F(DataUtl, KeysFromTypedText)
{
    TKeyBuff buf;
    // Typed text is cut by column: ten characters, then thirteen, then the rest. Hence the first x
    // after 123456 ends the product code and the second begins the last segment. Letters become
    // capitals and the padding blanks become zeros; the middle segment has 14 bytes, the last one
    // a zero.
    String2Key(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore, QStringLiteral("2040      prekė-123456xxsand"), buf);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), 34),
              QByteArray("2040\0\0\0\0\0\0", 10) + String2Kbl(QStringLiteral("PREKĖ-123456X")) + QByteArray(1, '\0') +
                  QByteArray("XSAND\0\0\0\0\0", 10));
    // buf was never initialised, so this shows that the bytes behind the key are cleared too.
    EXPECT_TRUE(std::all_of(buf + 34, buf + sizeof buf, [](uint8_t b) { return b == 0; }));

    // A date, then a journal code; a piece that is no date leaves its segment zero.
    String2Key(dbGLTH, keys::GLTH::TransDate, QStringLiteral("24.01.05"), buf);
    int32_t date;
    std::memcpy(&date, buf, 4);
    EXPECT_EQ(date, 20240105);
    String2Key(dbGLTH, keys::GLTH::TransDate, QStringLiteral("xx"), buf);
    std::memcpy(&date, buf, 4);
    EXPECT_EQ(date, 0);
    String2Key(dbGLTH, keys::GLTH::HeaderNo, QStringLiteral("   17"), buf);
    int32_t number;
    std::memcpy(&number, buf, 4);
    EXPECT_EQ(number, 17);

    // Typed text comes back as it is shown.
    QString shown;
    // The blanks are needed to bring the date to column eleven, behind the ten characters of the
    // journal code. When shown, the eight unused characters of the code appear as bullets.
    String2Key(dbGLTH, keys::GLTH::JournalTransDate, QStringLiteral("ar        24.01.05"), buf);
    Key2String(dbGLTH, keys::GLTH::JournalTransDate, buf, shown);
    EXPECT_EQ(shown, QStringLiteral("AR\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u202224.01.05"));
}

TEST_F(DataUtl, EmptyKeysAndKeyShapes)
{
    // Goes over every key of the catalogue, whether or not the entry has a file, since only the
    // key descriptions are used.
    for (int d = 1; d < db_type_count; ++d)
        for (uint8_t key = 1; key <= DbKeyCount[d]; ++key) {
            TKeyBuff buf{};
            EXPECT_TRUE(IsKeyEmpty(db_type(d), TKeyNumber(key), buf)) << DbFileCode[d] << " " << int(key);
            const int n = KeyLength(db_type(d), TKeyNumber(key));
            ASSERT_GT(n, 0);
            // Setting only the last byte shows that the emptiness check reaches the end of the
            // key.
            buf[n - 1] = 1;
            EXPECT_FALSE(IsKeyEmpty(db_type(d), TKeyNumber(key), buf));
        }
    // Segments are numbered from one across all keys of a file, so a key's index is one more than
    // the segments of the keys before it. A key the file doesn't have gives 0.
    EXPECT_EQ(KeySegmentIndex(dbGLTH, keys::GLTH::HeaderNo), 1);
    EXPECT_EQ(KeySegmentIndex(dbGLTH, keys::GLTH::JournalTransDate), 6);
    EXPECT_EQ(KeySegmentIndex(dbGLTH, TKeyNumber{7}), 0);
    // 10 + 14 + 10 bytes, the three segments seen in KeysFromTypedText.
    EXPECT_EQ(KeyLength(dbPDHD, keys::PDHD::CtrlAcctProdCodeStore), 34);
}

}  // namespace
