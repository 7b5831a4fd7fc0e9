/*
 * Pins the bytes of the field types that the stored records are built from: texts padded with
 * NULs, texts led by a length byte, views sharing the same bytes, and little-endian numbers. Tests
 * either write through a setter and compare the whole image, or place raw bytes and read them
 * through the getter, so both directions are held. setRaw and raw pass stored bytes as they are,
 * while setText and text convert to and from the stored code page. A typed suite at the end proves
 * that empty braces clear the records containing unions.
 */
#include "data/Fld_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Rep_Dat.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

// Copies every byte of the object, padding included, so an exact comparison suits only types laid
// out without gaps. The returned array owns its copy.
template <typename T>
QByteArray bytesOf(const T& v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

TEST(FldDatFixedText, CodeWritesAndReadsByTheCodeForm)
{
    struct Case {
        const char* name;
        QByteArray written;
        QByteArray read;
        QByteArray image;
    };
    // A code may use all ten bytes and then has no terminator; a shorter one is filled up with
    // NULs.
    const Case cases[] = {
        {"empty", "", "", QByteArray(10, '\0')},
        {"short", "ABC", "ABC", QByteArray("ABC") + QByteArray(7, '\0')},
        {"exactly ten fills without NUL", "0123456789", "0123456789", "0123456789"},
        {"longer is cut to ten", "0123456789XY", "0123456789", "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        code_type code;
        std::memset(&code, 'Z', sizeof code);  // stale bytes must not survive a write
        code.setRaw(c.written);
        EXPECT_EQ(bytesOf(code), c.image);
        EXPECT_EQ(code.raw(), c.read);
        EXPECT_EQ(code.isEmpty(), c.read.isEmpty());
    }
}

TEST(FldDatFixedText, ReadingStopsAtTheFirstNul)
{
    code_type code;
    // Copied directly so that a NUL lands in the middle with other bytes behind it; those seven
    // bytes must not be read.
    std::memcpy(code.Chars, "AB\0CDEFGHI", 10);
    EXPECT_EQ(code.raw(), QByteArray("AB"));
}

TEST(FldDatFixedText, OtherTextsKeepRoomForTheTerminator)
{
    phone_number_type phone;  // text[10], not a code
    // Twelve characters are cut to nine, because the tenth byte is kept for the NUL. A code of the
    // same size would hold ten.
    phone.setRaw("0123456789AB");
    EXPECT_EQ(phone.raw(), QByteArray("012345678"));
    EXPECT_EQ(phone.Chars[9], '\0');

    // A full field written by another program still reads as at most N - 1 characters.
    std::memcpy(phone.Chars, "ABCDEFGHIJ", 10);
    EXPECT_EQ(phone.raw(), QByteArray("ABCDEFGHI"));

    name_type name;
    name.setRaw(QByteArray(60, 'x'));
    EXPECT_EQ(name.raw().size(), 53);
}

TEST(FldDatFixedText, TextGoesThroughTheStoredCodePage)
{
    struct Case {
        const char* name;
        QString written;
        QString read;
        QByteArray stored;
    };
    // Each of these letters takes one stored byte though two or three in UTF-8, so the cut at ten
    // never splits a letter. The literal "\xFD" "A" is split because A is a hex digit and would
    // join the escape.
    const Case cases[] = {
        {"Lithuanian letters", QStringLiteral("ŠIAULIŲ"), QStringLiteral("ŠIAULIŲ"),
         QByteArray("\xF6IAULI\xF8")},
        {"ten letters fill the code", QStringLiteral("ĄČĘĖĮŠŲŪŽ€"), QStringLiteral("ĄČĘĖĮŠŲŪŽ€"),
         QByteArray("\xDC\xDE\xF0\xF2\xF4\xF6\xF8\xFA\xFC\xD5")},
        {"a longer code is cut to ten", QStringLiteral("ąčęėįšųūžAB"), QStringLiteral("ąčęėįšųūžA"),
         QByteArray("\xDD\xDF\xF1\xF3\xF5\xF7\xF9\xFB\xFD" "A")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        code_type code{};
        code.setText(c.written);
        EXPECT_EQ(code.raw(), c.stored);
        EXPECT_EQ(code.text(), c.read);
    }
}

TEST(FldDatCountedText, TextGoesThroughTheStoredCodePage)
{
    description_string_type d{};
    d.setText(QStringLiteral("Įmonės pastaba"));
    // The length counts stored bytes, one for each letter here; the UTF-8 form would be longer.
    EXPECT_EQ(d.Length, 14);
    EXPECT_EQ(d.raw(), QByteArray("\xF4mon\xF3s pastaba"));
    EXPECT_EQ(d.text(), QStringLiteral("Įmonės pastaba"));

    currency_picture_string_type cur{};
    cur.setText(QStringLiteral("€UR0"));
    EXPECT_EQ(cur.text(), QStringLiteral("€UR"));
}

TEST(FldDatCountedText, StoresLengthAndBytes)
{
    struct Case {
        const char* name;
        QByteArray written;
        QByteArray read;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "EUR", "EUR"},
        {"longer is cut to N", "EURO", "EUR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currency_picture_string_type cur;
        // The pattern makes leftovers visible: the expected image has zeros behind the counted
        // bytes, so a write must clear the rest of the field as well.
        std::memset(&cur, 0x55, sizeof cur);
        cur.setRaw(c.written);
        EXPECT_EQ(cur.Length, c.read.size());
        EXPECT_EQ(cur.raw(), c.read);
        QByteArray image(4, '\0');
        image[0] = char(c.read.size());
        image.replace(1, c.read.size(), c.read);
        EXPECT_EQ(bytesOf(cur), image);
    }
}

TEST(FldDatCountedText, OnlyTheCountedBytesCount)
{
    description_string_type d{};
    std::memcpy(d.Chars, "abcdef", 6);
    // The bytes "def" stay in the field but lie beyond the count.
    d.Length = 3;
    EXPECT_EQ(d.raw(), QByteArray("abc"));
}

TEST(FldDatCountedText, DamagedLengthNeverReadsBeyondTheField)
{
    currency_picture_string_type cur{};
    // The length byte claims 200 where the field holds three characters, so reading must stop at
    // the field's capacity.
    cur.Length = 200;
    std::memcpy(cur.Chars, "LTL", 3);
    EXPECT_EQ(cur.raw(), QByteArray("LTL"));
}

TEST(FldDatExtraPayment, KindChoosesTheViewAtOffsetOne)
{
    // Byte 0 is the kind and the eight bytes after it are shared: a float view uses the first
    // four, the amount all eight.
    QByteArray image(9, '\0');
    image[0] = char(wpPERCENT);
    const float percent = 12.5f;
    std::memcpy(image.data() + 1, &percent, 4);

    new_extra_payment_type p;
    std::memcpy(&p, image.constData(), 9);
    EXPECT_EQ(p._Type, wpPERCENT);
    EXPECT_FLOAT_EQ(p.Percent, 12.5f);
    EXPECT_FLOAT_EQ(p.Times, 12.5f);  // the same four bytes under the other float view

    const int64_t amount = -1234500;  // -123.45 as money
    image[0] = char(wpAMOUNT);
    std::memcpy(image.data() + 1, &amount, 8);
    std::memcpy(&p, image.constData(), 9);
    EXPECT_EQ(p._Type, wpAMOUNT);
    // The amount lies at an odd offset, and EXPECT_EQ takes its arguments by reference, so the
    // test compares a copy of the field.
    EXPECT_EQ(vxtest::fieldCopy(p.Amount), amount);

    new_extra_payment_type q{};
    q._Type = wpAMOUNT;
    q.Amount = amount;
    EXPECT_EQ(bytesOf(q), image);
}

TEST(FldDatEmbedded, AddressLinesAreCountedTextsOfForty)
{
    address_record_type a{};
    a.Address[1].setRaw("Gedimino pr. 1");
    a.Country.setRaw("LIETUVA");
    const QByteArray image = bytesOf(a);
    // A line is one length byte and forty characters, so the second line begins at byte 41 with
    // its length, 14, and its text follows at 42.
    EXPECT_EQ(image[41], char(14));
    EXPECT_EQ(image.mid(42, 14), QByteArray("Gedimino pr. 1"));
    EXPECT_EQ(image.mid(143, 7), QByteArray("LIETUVA"));
}

TEST(FldDatEmbedded, NumbersAreLittleEndianInPlace)
{
    wage_type w{};
    w._Type = 'U';
    w.Code.setRaw("ALGA");
    w.Amount = 0x0102030405060708;
    const QByteArray image = bytesOf(w);
    // One byte of kind and ten of code put the amount at offset 11. Taking everything from there
    // also pins the end of the record.
    EXPECT_EQ(image.mid(11), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));

    general_record_type g{};
    g.KeyWord.setRaw("DEFAULT INVOICE");
    g.VarLen = 0x0102;
    // Fifteen letters and a NUL fill the 16-byte keyword, and the low byte of the length follows.
    // The size 18 is given because the literal contains a NUL and would otherwise end there.
    EXPECT_EQ(bytesOf(g), QByteArray("DEFAULT INVOICE\0\x02\x01", 18));
}

// The records whose views share bytes in a union. `{}` sets only a union's first member; with a
// narrower member first, clang left the rest as it was, and a sale line came out with a stale
// discount amount behind a zero percent.
template <typename T>
class FldDatEmptyBraces : public ::testing::Test {};
using FldDatUnionRecords = ::testing::Types<new_extra_payment_type, invoice_detail_record_type, product_line_record_type,
                                            report_line_record_type, mp_trans_header_record_type>;
TYPED_TEST_SUITE(FldDatEmptyBraces, FldDatUnionRecords);

TYPED_TEST(FldDatEmptyBraces, RegressEveryByteIsClearedOverAStaleBuffer)
{
    // The buffer needs the type's own alignment, since a record is constructed in it.
    alignas(TypeParam) unsigned char place[sizeof(TypeParam)];
    std::memset(place, 0xA5, sizeof place);
    // Placement new builds the record on top of the 0xA5 bytes, so a byte the braces skip keeps
    // that value. An ordinary local could happen to lie on zeroed memory and pass by chance.
    const TypeParam* record = new (place) TypeParam{};
    EXPECT_EQ(bytesOf(*record), QByteArray(int(sizeof(TypeParam)), '\0'));
}

}  // namespace
