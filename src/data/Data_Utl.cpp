/*
 * Converts the fields of fixed-layout database records to text and back, and turns index keys into
 * texts, raw key bytes and sort strings. A field description gives the type, position and length,
 * and dataToString, stringToData, dataTextReads, itemWidth and itemSortString each switch on that
 * type. Keys are handled segment by segment through keySegments: Record2Key or String2Key fills
 * the raw buffer, Key2SortString makes bytes that compare in index order, and Key2String makes the
 * shown text. The range and count functions at the end walk an open file's index and compare those
 * sort strings. No state is kept here, but results depend on the loaded pictures, the date
 * settings and the collating table.
 */
#include "data/Data_Utl.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dsc.h"
#include "data/Wage_Utl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Each # takes one character of the number, filled from the right; this picture has nine places.
constexpr QLatin1StringView kDefaultPhonePicture("(#-##) ### ###");
const QString kLineBreak = QStringLiteral("\r\n");

// Item numbers start at 1. Null means there is no such item, and the check against data_items_max
// keeps a wrong count in the description from reading past the array.
const data_item_type* itemOf(const data_descr_type& d, int item)
{
    if (item < 1 || item > d.Fixed.NItems || item > data_items_max)
        return nullptr;
    return &d.Items[item - 1];
}

// Pos counts bytes from 1, so the first field of a record has Pos 1 and offset 0.
const uint8_t* fieldOf(const void* record, const data_item_type& it)
{
    return static_cast<const uint8_t*>(record) + (it.Pos - 1);
}
uint8_t* fieldOf(void* record, const data_item_type& it)
{
    return static_cast<uint8_t*>(record) + (it.Pos - 1);
}

// Copies the bytes instead of casting the pointer, because a packed record may hold a number at an
// address not aligned for its type.
template <typename T>
T readAs(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void writeAs(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// A text that fills its field has no NUL, so max bounds the search; a negative max, as from a
// zero-length field less one, counts as 0.
QByteArray bytesUpToNul(const uint8_t* p, int max)
{
    const auto* c = reinterpret_cast<const char*>(p);
    return QByteArray(c, qsizetype(StrLenA(c, std::size_t(std::max(max, 0)))));
}

// A counted text in a slot of `slot` bytes: at most slot - 1 characters.
QByteArray countedAt(const uint8_t* p, int slot)
{
    // A length byte larger than the slot allows is cut, so a damaged record cannot make the read
    // run into the next field.
    return QByteArray(reinterpret_cast<const char*>(p + 1), std::min<int>(p[0], slot - 1));
}
// Writes the length and the characters and leaves the rest of the slot as it was, so callers clear
// the slot first to have it padded with zeros.
void putCounted(uint8_t* p, int slot, const QByteArray& text)
{
    const int n = std::min<int>(int(text.size()), slot - 1);
    p[0] = uint8_t(n);
    std::memcpy(p + 1, text.constData(), std::size_t(n));
}

// Significant digits with the decimal comma, trailing zeros (and a bare comma) dropped.
QString significant(double v, int digits)
{
    // Infinity and NaN have no magnitude that fits an int, so they leave before the logarithm;
    // zero leaves next for the same reason.
    if (!std::isfinite(v))
        return QString::number(v);
    if (v == 0)
        return QStringLiteral("0");
    // The power of ten of the leading digit decides how many decimals remain. With 6 digits,
    // 1234.5 has magnitude 3 and gets 2 decimals, "1234.50", which ends as "1234,5".
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(digits - 1 - magnitude, 0, 17);
    QString text = QString::number(v, 'f', decimals);
    // Zeros are dropped only behind a point, so that 1200 does not become 12.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    text.replace(u'.', u',');
    return text;
}

// Decimal with "." as separator; a failure at "," or "." swaps that one character and
// tries once more. False when the text still is no number.
bool parseFloat(const QString& text, double& value)
{
    // "12,5" fails at position 3, the comma becomes a point and the second try gives 12.5.
    // "1.234,5" fails at its comma, becomes "1.234.5" and fails again, so grouped thousands are
    // refused.
    QString t = text;
    int pos = vx::valReal(t, value);
    if (pos > 0 && pos <= t.size() && (t[pos - 1] == u',' || t[pos - 1] == u'.')) {
        t[pos - 1] = t[pos - 1] == u',' ? u'.' : u',';
        pos = vx::valReal(t, value);
    }
    if (pos != 0)
        value = 0;
    return pos == 0;
}

// Blanks around the number are allowed. A text that is no number, or one beyond 32 bits, gives
// false and 0.
bool parseInt32(const QString& text, int32_t& value)
{
    bool ok = false;
    const QString t = text.trimmed();
    value = t.toInt(&ok, 10);
    if (!ok)
        value = 0;
    return ok;
}

// Pairs of letter and value for the one-letter items that show a value.
struct LetterMap {
    const char* Letters;  // the letter of value n at index n
};
// For dbMSG the item number is not looked at, so every letter item of that file uses the same map.
const LetterMap* letterMapOf(db_type db, int item)
{
    static const LetterMap accountGroup{"TlNPdbK"};
    static const LetterMap accountType{"Dm"};
    static const LetterMap messageKind{"NASP"};
    if (db == dbACCT && item == 6)
        return &accountGroup;
    if (db == dbACCT && item == 5)
        return &accountType;
    if (db == dbMSG)
        return &messageKind;
    return nullptr;
}

// A mapped letter is shown as the character whose code is its index: with "NASP", a stored S gives
// the character of code 2. A zero byte is tested before strchr, which would otherwise find the
// string's own terminator.
QString letterText(db_type db, int item, uint8_t stored)
{
    if (db == dbWEXT && item == 6)
        return vx::pay::paymentKindCaption(char(stored));
    if (const LetterMap* map = letterMapOf(db, item)) {
        const char* hit = stored ? std::strchr(map->Letters, char(stored)) : nullptr;
        return QString(QChar(char16_t(hit ? hit - map->Letters : 0)));
    }
    return stored ? Kbl2String(QByteArray(1, char(stored))) : QString();
}

// The letter for a shown value; the letter itself is taken too, and any other text gives
// its first character, so that what Data2String shows always comes back.
uint8_t letterOf(db_type db, int item, const QString& text)
{
    // The text must not be empty; stringToData returns earlier for an empty one. An index and a
    // letter cannot be confused, since the maps have at most 7 letters and the letters' own codes
    // are far above that.
    if (const LetterMap* map = letterMapOf(db, item)) {
        const char16_t c = text[0].unicode();
        if (c < std::strlen(map->Letters))
            return uint8_t(map->Letters[c]);
        // The test for codes below 128 comes before the cast to char, which would fold a wider
        // character onto some unrelated letter.
        if (c < 128 && c != 0 && std::strchr(map->Letters, char(c)))
            return uint8_t(c);
        return 0;
    }
    return uint8_t(String2Kbl(text.left(1)).at(0));
}

QString phoneText(const uint8_t* p, int len)
{
    return vx::phoneThroughPicture(vx::phoneChars(bytesUpToNul(p, len)), vx::phonePicture());
}

// Relies on packPhone to raise for a number too long for len, and on the caller to have cleared
// the field: the copied bytes may be fewer than len.
void storePhone(const QString& text, uint8_t* p, int len)
{
    const QByteArray packed = vx::packPhone(text, len);
    std::memcpy(p, packed.constData(), size_t(packed.size()));
}

// Empty lines at the end are dropped while those between filled ones stay, so lines "A", "" and
// "B" keep their places when splitLines reads them back.
QString joinLines(const uint8_t* p, int lines, int slot)
{
    QStringList texts;
    for (int i = 0; i < lines; ++i)
        texts << Kbl2String(countedAt(p + i * slot, slot));
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts.join(kLineBreak);
}

// Every line but the last takes the text up to the next line break; the last takes the
// rest (with its breaks), unless keepRest is false. A line longer than its slot is cut.
void splitLines(const QString& text, uint8_t* p, int lines, int slot, bool keepRest)
{
    qsizetype from = 0;
    for (int i = 0; i < lines && from <= text.size(); ++i) {
        const bool last = i == lines - 1;
        // Until a line break is found, the piece runs to the end of the text, and a next position
        // beyond the size ends the loop after it.
        qsizetype end = text.size(), next = text.size() + 1;
        if (!last || !keepRest) {
            const qsizetype lf = text.indexOf(u'\n', from);
            if (lf >= 0) {
                // Takes a break of either CR LF or LF alone. The lf > from test keeps the
                // look-back inside the current line.
                end = lf > from && text[lf - 1] == u'\r' ? lf - 1 : lf;
                next = lf + 1;
            }
        }
        putCounted(p + i * slot, slot, String2Kbl(text.mid(from, end - from)));
        from = next;
    }
}

double priceOf(const uint8_t* p) { return readAs<double>(p); }

// The payment specification is copied as a whole structure, so a description with another length
// would read or overwrite bytes of neighbouring fields.
void assertPaySpec(const data_item_type& it, const char* text)
{
    if (it.Len != sizeof(new_extra_payment_type))
        throw vx::AssertionFailure(QString::fromLatin1(text));
}

}  // namespace

namespace vx {

// Returns 0 for a number, else the position, counted from 1, of the character that stopped the
// reading, with value 0. Leading blanks are skipped but a trailing one is an error: "12 " gives 3.
// An empty text gives 1.
int valReal(const QString& text, double& value)
{
    value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    auto digit = [&](qsizetype k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; digit(i); ++i)
            ++digits;
    }
    // Digits may stand on either side of the point, so ".5" and "5." pass, while a lone sign or
    // point does not.
    if (digits == 0)
        return int(i + 1);
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digit(i))
            return int(i + 1);
        while (digit(i))
            ++i;
    }
    if (i < text.size())
        return int(i + 1);
    // The text holds nothing but ASCII by now, so the conversion loses nothing. A leading plus is
    // removed because std::from_chars does not accept one.
    QByteArray ascii = text.mid(start).toLatin1();
    if (ascii.startsWith('+'))
        ascii.remove(0, 1);
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // The form was checked above, so this catches chiefly numbers outside the range of a double,
    // such as 1e999. No single character is at fault then, and the text's length serves as the
    // position.
    if (ec != std::errc() || end != ascii.constData() + ascii.size()) {
        value = 0;
        return int(text.size());
    }
    return 0;
}

// Reads both stored forms: plain text, and digits packed two to a byte behind a 0xFF marker. The
// cut at the first NUL comes first, because the unused end of a field is zeros that would
// otherwise unpack as digits.
QString phoneChars(QByteArrayView aStored)
{
    if (const qsizetype end = aStored.indexOf('\0'); end >= 0)
        aStored.truncate(end);
    const qsizetype marker = aStored.indexOf(char(0xFF));
    if (marker < 0)
        return Kbl2String(aStored.toByteArray());
    QString chars;
    // A half byte of 15 is the blank that pads an odd count of digits; 10 to 14 stand for no
    // character and are skipped.
    auto half = [&chars](int nibble) {
        if (nibble <= 9)
            chars += QChar(u'0' + nibble);
        else if (nibble == 15)
            chars += u' ';
    };
    // 0xFE is the pair 00, which could not be stored as a zero byte because that ends the number.
    // The bytes FF F1 23 give " 123", and FF 12 FE gives "1200".
    for (qsizetype i = marker + 1; i < aStored.size(); ++i) {
        const uint8_t b = uint8_t(aStored[i]) == 0xFE ? 0 : uint8_t(aStored[i]);
        half(b >> 4);
        half(b & 0x0F);
    }
    return chars;
}

QString phoneThroughPicture(const QString& aChars, const QString& aPicture)
{
    // No number is no text: the picture's bare marks ("( -  )") would look like one.
    if (aChars.trimmed().isEmpty())
        return {};
    QString out = aPicture;
    qsizetype next = aChars.size();
    // Filled from the right, so that a short number leaves its blanks at the left: "123456"
    // through "(#-##) ### ###" gives "( -  ) 123 456". With the eleven characters "12345678901"
    // the last nine fill the places and "12" goes in front.
    for (qsizetype i = out.size(); i-- > 0;)
        if (out[i] == u'#')
            out[i] = next > 0 ? aChars[--next] : QChar(u' ');
    // Digits beyond the picture's places go in front of it: a stored number is shown whole.
    const QString surplus = aChars.left(next).trimmed();
    if (!surplus.isEmpty())
        out.prepend(surplus + u' ');
    return out;
}

// Keeps the digits and drops other characters, so a text shown through the picture packs back to
// the same number. A text without digits gives no bytes, which leaves a cleared field empty.
QByteArray packPhone(const QString& aText, int aFieldSize)
{
    QString digits;
    for (QChar c : aText)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty())
        return {};
    // Marker and pairs must leave the field whole: more digits are a wrong number.
    if (digits.size() > 2 * (aFieldSize - 1))
        throw EVexadorException(1085, aText);
    // Pairs need an even count. The blank goes in front, as half byte 15, so the digits keep their
    // order: "123" becomes FF F1 23.
    if (digits.size() % 2)
        digits.prepend(u' ');
    auto nibble = [](QChar c) { return c == u' ' ? 15 : c.unicode() - u'0'; };
    QByteArray packed(1, char(0xFF));
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const auto b = uint8_t(nibble(digits[i]) << 4 | nibble(digits[i + 1]));
        // A zero byte would end the number on reading, so the pair 00 is written as 0xFE. No other
        // pair gives that value, since a low half is at most 9.
        packed += char(b == 0 ? 0xFE : b);
    }
    return packed;
}

// Measures the longest number packPhone accepts for the field. Eight bytes hold 14 digits; the
// default picture of 14 characters takes nine of them, and the other five with a blank go in
// front, giving 20.
int phoneTextMax(int aFieldSize, int aAtLeast)
{
    const QString longest(2 * (aFieldSize - 1), u'0');
    return std::max(aAtLeast, int(phoneThroughPicture(longest, phonePicture()).size()));
}

// Read anew at each call, so a changed setting shows at once; an empty setting falls back to the
// built-in picture.
QString phonePicture()
{
    const QString loaded = Kbl2String(countedTextAt(DefaultPictures, gnrl::PhonePictureAt, gnrl::PhonePictureMax));
    return loaded.isEmpty() ? QString(kDefaultPhonePicture) : loaded;
}

// A missing record raises, while an item number outside the description gives an empty text, as
// does a type without a text form.
QString dataToString(const data_descr_type& d, const void* aRecord, int aItem)
{
    if (!aRecord)
        throw AssertionFailure(QStringLiteral("ERROR in Data_Utl->Data2String: Item = NIL"));
    const data_item_type* it = itemOf(d, aItem);
    if (!it)
        return {};
    const uint8_t* p = fieldOf(aRecord, *it);
    const int len = it->Len;
    switch (it->Type) {
    case ditTEXT: return Kbl2String(bytesUpToNul(p, len));
    // The last byte of this type is kept for the NUL, so it is not read as text even when it holds
    // something else.
    case ditZTEXT: return Kbl2String(bytesUpToNul(p, len - 1));
    case ditCOUNTED: return Kbl2String(countedAt(p, len));
    case ditDATE: {
        // No date shows empty: the picture's text of 0 would be stored back as a date.
        const int32_t date = readAs<int32_t>(p);
        return date == 0 ? QString() : IntDate2Str(date);
    }
    case ditPHONE: return phoneText(p, len);
    case ditLETTER: return letterText(db_type(d.Fixed.DB), aItem, p[0]);
    case ditUINT8: return QString::number(p[0]);
    case ditUINT16: return QString::number(readAs<uint16_t>(p));
    case ditINT32: return QString::number(readAs<int32_t>(p));
    // Six digits stay within what a 32-bit float carries, so a stored 0.1 shows as "0,1" and not
    // with its binary remainder; the 64-bit type below gets twelve.
    case ditFLOAT32: return significant(readAs<float>(p), 6);
    case ditRAW: return Ansi2String(QByteArray(reinterpret_cast<const char*>(p), len));
    // A slot of 66 bytes is a length byte and 65 characters; the address types below use 41 bytes,
    // for 40 characters.
    case ditLINES3: return joinLines(p, 3, 66);
    case ditLINES5: return joinLines(p, 5, 66);
    case ditPRCH_PRICE: return Float2MoneyStr(PurchasePriceDecimals, priceOf(p));
    case ditSALE_PRICE: return Float2MoneyStr(SalePriceDecimals, priceOf(p));
    case ditFLOAT64: return significant(readAs<double>(p), 12);
    case ditMONEY: return Money2Str(12, readAs<int64_t>(p));
    case ditADDRESS5: return joinLines(p, 5, 41);
    case ditEXTRA_PAYMENT: {
        assertPaySpec(*it, "DATA_UTL->Data2String-> Len<>new_extra_payment_type");
        new_extra_payment_type spec;
        std::memcpy(&spec, p, sizeof spec);
        return ExtraPayment2String(spec);
    }
    case ditADDRESS3: return joinLines(p, 3, 41);
    default: return {};
    }
}

// Writes one field in a fixed order: check the item, leave types without a text form, clear the
// bytes, then store. A text refused with an exception has by then already cleared the field, so a
// caller that needs the old value must keep it or ask dataTextReads first.
void stringToData(const QString& aText, const data_descr_type& d, int aItem, void* aRecord)
{
    if (!aRecord)
        throw AssertionFailure(QStringLiteral("ERROR in Data_Utl->String2Data: Item = NIL"));
    const data_item_type* it = itemOf(d, aItem);
    if (!it)
        return;
    switch (it->Type) {
    case ditNONE: case 12: case 15: case 16: case 17:
        return;  // no text form: the bytes stay as they are
    default:
        break;
    }
    uint8_t* p = fieldOf(aRecord, *it);
    const int len = it->Len;
    // Checked before the clearing below, so a wrong length leaves the record untouched.
    if (it->Type == ditEXTRA_PAYMENT)
        assertPaySpec(*it, "DATA_UTL->String2Data-> Len<>new_extra_payment_type");
    // Clearing the whole field pads short texts with zeros, leaves nothing of a longer earlier
    // value, and is all that an empty text needs.
    std::memset(p, 0, std::size_t(len));
    if (aText.isEmpty())
        return;
    auto putText = [&](const QByteArray& bytes, int max) {
        std::memcpy(p, bytes.constData(), std::size_t(std::clamp<qsizetype>(bytes.size(), 0, max)));
    };
    switch (it->Type) {
    case ditTEXT: putText(String2Kbl(aText), len); break;
    case ditZTEXT: putText(String2Kbl(aText), len - 1); break;
    case ditCOUNTED: putCounted(p, len, String2Kbl(aText)); break;
    case ditDATE: {
        int error = 0;
        // The two-digit-year form is tried first and the four-digit one only when it fails. A text
        // that neither can read is stored as 0, no date, without an exception.
        int32_t date = ShortStr2IntDate(aText, error);
        if (error != 0)
            date = Str2IntDate(aText, error);
        writeAs<int32_t>(p, error == 0 ? date : 0);
        break;
    }
    case ditPHONE: storePhone(aText, p, len); break;
    case ditLETTER: p[0] = letterOf(db_type(d.Fixed.DB), aItem, aText); break;
    // Unlike the wider whole numbers, which store 0, a text that is no number raises here. The
    // cast keeps the low byte, so 300 would be stored as 44; the range is tested in dataTextReads.
    case ditUINT8: {
        int32_t v = 0;
        if (!parseInt32(aText, v))
            throw EVexadorException(106, aText);
        p[0] = uint8_t(v);
        break;
    }
    case ditUINT16: {
        int32_t v = 0;
        parseInt32(aText, v);
        writeAs<uint16_t>(p, uint16_t(v));
        break;
    }
    case ditINT32: {
        int32_t v = 0;
        parseInt32(aText, v);
        writeAs<int32_t>(p, v);
        break;
    }
    case ditFLOAT32: {
        double v = 0;
        parseFloat(aText, v);
        // This one item passes through the payroll rule before it is stored, so the record may
        // hold something other than the number typed.
        if (d.Fixed.DB == dbPERS && aItem == items::PERS::DaysWorked)
            v = vx::pay::storedDaysWorked(float(v));
        writeAs<float>(p, float(v));
        break;
    }
    case ditRAW: putText(String2Ansi(aText), len); break;
    case ditLINES3: splitLines(aText, p, 3, 66, true); break;
    case ditLINES5: splitLines(aText, p, 5, 66, true); break;
    case ditPRCH_PRICE:
    case ditSALE_PRICE: {
        int32_t error = 0;
        const int64_t money = Str2Money(aText, error);
        // Str2Money counts in hundredths while prices are stored as doubles in whole units: 1250
        // becomes 12.5. A price that cannot be read is stored as 0, whereas a money field raises.
        writeAs<double>(p, error == 0 ? double(money) / 100 : 0.0);
        break;
    }
    case ditFLOAT64: {
        double v = 0;
        parseFloat(aText, v);
        writeAs<double>(p, v);
        break;
    }
    case ditMONEY: {
        int32_t error = 0;
        const int64_t money = Str2Money(aText, error);
        if (error != 0)
            throw EVexadorException(1086, aText);
        writeAs<int64_t>(p, money);
        break;
    }
    case ditADDRESS5: splitLines(aText, p, 5, 41, true); break;
    case ditEXTRA_PAYMENT: {
        // The specification is built aside and copied after the error test, so a half-read one
        // does not reach the record.
        new_extra_payment_type spec{};
        int32_t error = 0;
        String2ExtraPayment(aText, spec, error);
        if (error != 0)
            throw EVexadorException(11, aText);
        std::memcpy(p, &spec, sizeof spec);
        break;
    }
    // With keepRest false the third line ends at its own break and later lines are dropped; the
    // five-line types keep them inside their last line.
    case ditADDRESS3: splitLines(aText, p, 3, 41, false); break;
    default: break;
    }
}

// Tells whether a text suits an item without touching a record, including the cases where
// stringToData would quietly store 0 or a cut number. An empty text passes because it just clears
// the field, and an unknown item because nothing is stored for it.
bool dataTextReads(const QString& aText, const data_descr_type& d, int aItem)
{
    const data_item_type* it = itemOf(d, aItem);
    if (!it || aText.isEmpty())
        return true;
    // Parsed in 64 bits, so that 70000 for a 16-bit item is seen as out of range instead of being
    // wrapped.
    const auto whole = [&](std::int64_t aLow, std::int64_t aHigh) {
        bool ok = false;
        const std::int64_t v = aText.trimmed().toLongLong(&ok, 10);
        return ok && v >= aLow && v <= aHigh;
    };
    double real = 0;
    int32_t error = 0;
    switch (it->Type) {
    case ditUINT8: return whole(0, 255);
    case ditUINT16: return whole(0, 65535);
    case ditINT32: return whole(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // A larger double would turn into infinity when narrowed for storage.
    case ditFLOAT32: return parseFloat(aText, real) && std::abs(real) <= std::numeric_limits<float>::max();
    case ditFLOAT64: return parseFloat(aText, real) && std::isfinite(real);
    case ditDATE: {
        int dateError = 0;
        // The same two forms in the same order as in stringToData, so both accept the same dates;
        // a change to one needs the other.
        ShortStr2IntDate(aText, dateError);
        if (dateError != 0)
            Str2IntDate(aText, dateError);
        return dateError == 0;
    }
    case ditPRCH_PRICE:
    case ditSALE_PRICE:
    case ditMONEY: Str2Money(aText, error); return error == 0;
    case ditEXTRA_PAYMENT: {
        new_extra_payment_type spec{};
        String2ExtraPayment(aText, spec, error);
        return error == 0;
    }
    default: return true;
    }
}

// Widths are in characters, and 0 stands for an unknown item or a type without a set width.
// itemSortString uses the text widths as the length of its strings, so a change here changes those
// too.
int itemWidth(const data_descr_type& d, int aItem)
{
    const data_item_type* it = itemOf(d, aItem);
    if (!it)
        return 0;
    switch (it->Type) {
    case ditTEXT: return it->Len;
    case ditZTEXT: case ditCOUNTED: return it->Len - 1;
    case ditDATE: return int(dateSettings().datePicture.size());
    case ditPHONE: return int(phonePicture().size());
    case ditLETTER: return 1;
    case ditUINT8: return 3;
    case ditUINT16: return 5;
    case ditINT32: case 17: return 10;
    case ditFLOAT32: return 7;
    case ditLINES3: case ditLINES5: return 80;
    case ditPRCH_PRICE: case ditSALE_PRICE: case ditMONEY: return int(MoneyPicture.size());
    case ditFLOAT64: return 12;
    default: return 0;
    }
}

// The result is compared byte by byte. Texts go through their shown form, numbers through
// big-endian keys, and types without an order here give an empty string.
QByteArray itemSortString(const data_descr_type& d, const void* aRecord, int aItem)
{
    const data_item_type* it = itemOf(d, aItem);
    if (!it)
        return {};
    const uint8_t* p = fieldOf(aRecord, *it);
    switch (it->Type) {
    case ditTEXT: case ditZTEXT: case ditCOUNTED: case ditPHONE: case ditLETTER: case ditUINT8: {
        QByteArray text = KblUpperCase(String2Kbl(dataToString(d, aRecord, aItem)));
        // Brings the strings of one item to equal length before weighing, so that they stay
        // aligned when something is appended to them.
        text.resize(itemWidth(d, aItem), '\0');
        return SortString(text);
    }
    // A date is the number yyyymmdd, so it sorts as a plain integer, with 0, no date, ahead of
    // real dates.
    case ditDATE: case ditINT32: return LongInt2SortKey(readAs<int32_t>(p));
    case ditUINT16: return Word2SortKey(readAs<uint16_t>(p));
    case ditMONEY: return Comp2SortKey(readAs<int64_t>(p));
    default: return {};
    }
}

}  // namespace vx

// ---- record text ----

namespace {

// The description is dereferenced by the callers without a test, so a file that has none is
// stopped here.
const data_descr_type& descrOf(TVexaBtrieve& aFile)
{
    if (!aFile.DDDPtr)
        throw vx::AssertionFailure(QStringLiteral("ERROR in Data_Utl: the file has no field description"));
    return *aFile.DDDPtr;
}

}  // namespace

void Data2String(TVexaBtrieve& aFile, const void* aRecord, std::uint8_t aItem, QString& aText)
{
    aText = vx::dataToString(descrOf(aFile), aRecord, aItem);
}

void String2Data(const QString& aText, TVexaBtrieve& aFile, std::uint8_t aItem, void* aRecord)
{
    // Item 0 leaves before the description is asked for, so it does nothing even for a file that
    // has none.
    if (aItem == 0)
        return;
    vx::stringToData(aText, descrOf(aFile), aItem, aRecord);
}

int ItemWidth(TVexaBtrieve& aFile, std::uint8_t aItem) { return vx::itemWidth(descrOf(aFile), aItem); }

void DocRef2String(const long_doc_type& aRef, int aWidth, QString& aText)
{
    const QString number = aRef.Code.text();
    QString prefix;
    switch (aRef.Db) {
    case dbMPTH: prefix = QStringLiteral("MP "); break;
    case dbINVC:
    case dbPCHD:
        // Just a number starting with a digit gets the prefix; one that begins with letters is
        // shown as it stands.
        if (!number.isEmpty() && number[0] >= u'0' && number[0] <= u'9')
            prefix = QStringLiteral("SF ");
        break;
    case dbPPK: prefix = QStringLiteral("PPK "); break;
    case dbPPP: prefix = QStringLiteral("PPP "); break;
    case dbCASH: prefix = QStringLiteral("KIO "); break;
    case dbRCPT: prefix = QStringLiteral("KPO "); break;
    case dbDMND: prefix = QStringLiteral("DP "); break;
    default: break;
    }
    // The prefix is given up whole when it does not fit: "SF " and "1234" need 7 places, so a
    // width of 6 shows "1234". The test counts the number before its blanks are trimmed.
    aText = aWidth < prefix.size() + number.size() ? number : prefix + number.trimmed();
}

// Seven bytes hold 13 digits, two in each of the first six and one in the last, where it is the
// tens digit: a last byte of 30 gives "3". Seven zero bytes mean no code and give an empty text.
void ILN2String(const ILN_code_type& aCode, QString& aText)
{
    aText.clear();
    if (std::all_of(aCode.Bytes, aCode.Bytes + 7, [](uint8_t b) { return b == 0; }))
        return;
    for (int i = 0; i < 7; ++i) {
        // The second remainder keeps a byte above 99 from giving a character that is no digit.
        aText += QChar(u'0' + aCode.Bytes[i] / 10 % 10);
        if (i < 6)
            aText += QChar(u'0' + aCode.Bytes[i] % 10);
    }
}

// Takes exactly 13 digits; otherwise the error is 1017 and aCode keeps its old value. The check
// digit is not verified.
void String2ILN(const QString& aText, std::int32_t& aError, ILN_code_type& aCode)
{
    aError = 0;
    if (aText.size() != 13 || !std::all_of(aText.begin(), aText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        aError = 1017;
        return;
    }
    for (int i = 0; i < 7; ++i) {
        const int first = aText[2 * i].unicode() - u'0';
        // The thirteenth digit has no partner, so it is stored as tens with a zero behind it,
        // which is where ILN2String looks for it.
        const int second = i < 6 ? aText[2 * i + 1].unicode() - u'0' : 0;
        aCode.Bytes[i] = uint8_t(first * 10 + second);
    }
}

// ---- key values ----

namespace {

// With the highest byte first, comparing the bytes in order gives the numeric order. Just the
// lowest `bytes` bytes of v are used.
QByteArray bigEndian(uint64_t v, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes; i-- > 0; v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

uint64_t littleEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

// The segments of a key, in order.
IsamDatIndDescrAr keySegments(db_type db, TKeyNumber key)
{
    const int first = KeySegmentIndex(db, key);
    // An unknown key gives no segments, so loops over them do nothing: its length is 0 and its
    // texts are empty.
    if (first == 0)
        return {};
    const IsamDatIndDescrAr all = DbIndDescr(db);
    std::size_t n = std::size_t(first - 1);
    // A segment flagged kfSEG is continued by the next one, and the first without the flag ends
    // the key. If the first is number 3 and entries 3 and 4 carry the flag, the key is entries 3
    // to 5.
    while (n < all.size() && (all[n].Specs.KeyFlags & kfSEG))
        ++n;
    return all.subspan(std::size_t(first - 1), n - std::size_t(first - 1) + 1);
}

enum class SegForm { String, Integer, Date, LString, ZString, Unsigned, AutoInc };

// Without the extended-type flag a segment is either binary or text. Extended types not listed
// here are treated as plain text, byte by byte.
SegForm formOf(const TKeyDescription& s)
{
    if (!(s.KeyFlags & kfEXTTYPE))
        return (s.KeyFlags & kfBIN) ? SegForm::Unsigned : SegForm::String;
    switch (s.ExtendedKey) {
    case ktINTEGER: return SegForm::Integer;
    case ktDATE: return SegForm::Date;
    case ktLSTRING: return SegForm::LString;
    case ktZSTRING: return SegForm::ZString;
    case ktUNSIGNED: return SegForm::Unsigned;
    case ktAUTOINC: return SegForm::AutoInc;
    default: return SegForm::String;
    }
}

// Text bytes of a segment as the index weighs them: through the collating sequence when
// the segment uses it (which sorts letters case-blind), else as stored.
char weigh(const TKeyDescription& s, uint8_t b)
{
    return char((s.KeyFlags & kfACS) ? VexaAltColSeq.Weights[b] : b);
}

// One segment's image, exactly its length in bytes.
QByteArray segmentSortString(const TKeyDescription& s, const uint8_t* p)
{
    // The fixed length matters because segments are joined: a shorter image would let the next
    // segment's bytes be compared with this one's.
    const int len = s.KeyLength;
    QByteArray out;
    out.reserve(len);
    switch (formOf(s)) {
    case SegForm::String:
        for (int j = 0; j < len; ++j)
            out += weigh(s, p[j]);
        break;
    case SegForm::ZString: {
        // Bytes behind the NUL do not belong to the text, so they become zeros and two equal texts
        // get equal images.
        const int n = int(StrLenA(reinterpret_cast<const char*>(p), std::size_t(len)));
        for (int j = 0; j < n; ++j)
            out += weigh(s, p[j]);
        out.append(len - n, '\0');
        break;
    }
    case SegForm::LString: {
        // The length last, so that texts order by their characters first.
        const int n = std::min<int>(p[0], len - 1);
        for (int j = 0; j < n; ++j)
            out += weigh(s, p[1 + j]);
        out.append(len - 1 - n, '\0');
        out += char(n);
        break;
    }
    case SegForm::Integer:
    case SegForm::Date:
        // Stored low byte first, the number is turned round and its sign bit flipped, so negatives
        // come first: in two bytes -1 becomes 7F FF and 1 becomes 80 01.
        out = bigEndian(littleEndian(p, len), len);
        out[0] = char(uint8_t(out[0]) ^ 0x80);
        break;
    case SegForm::Unsigned:
    case SegForm::AutoInc:
        out = bigEndian(littleEndian(p, len), len);
        break;
    }
    // Inverting the bytes reverses their order, which works because images of a segment have equal
    // length. It must come after the image is complete, padding included.
    if (s.KeyFlags & kfDESC)
        for (char& c : out)
            c = char(~uint8_t(c));
    return out;
}

QString rightAligned(const QString& text, int width) { return text.rightJustified(width, u' '); }

QString numberText(const TKeyDescription& s, const uint8_t* p, SegForm form)
{
    const int len = s.KeyLength;
    // Eight-byte numbers are shown as money whatever their form, in the 12 places that String2Key
    // takes back for them.
    if (len == 8)
        return rightAligned(Money2Str(12, readAs<int64_t>(p)), 12);
    if (form == SegForm::Integer) {
        if (len == 2)
            return rightAligned(QString::number(readAs<int16_t>(p)), 6);
        return rightAligned(QString::number(readAs<int32_t>(p)), 10);
    }
    const uint64_t v = littleEndian(p, std::min(len, 4));
    const int width = len == 2 ? 5 : 10;
    // A number not yet assigned shows as blanks of the usual width, so the pieces behind it keep
    // their places.
    if (form == SegForm::AutoInc && v == 0)
        return QString(width, u' ');
    return rightAligned(QString::number(v), width);
}

// A typed number piece: decimal with leading blanks; false when it is not one.
bool pieceNumber(const QByteArray& piece, int64_t& value)
{
    const QByteArray t = piece.trimmed();
    const char* b = t.constData();
    const char* e = b + t.size();
    if (b != e && *b == '+')
        ++b;
    // The whole piece must be used up. On a false return value may still have been changed: "12x"
    // leaves 12 in it, so the caller has to reset it.
    const auto [end, ec] = std::from_chars(b, e, value);
    return !t.isEmpty() && ec == std::errc() && end == e;
}

}  // namespace

// In the signed versions the flipped top bit puts negatives first: -1 becomes 7F FF and 0 becomes
// 80 00. The unsigned one needs just the byte order.
QByteArray SmallInt2SortKey(std::int16_t aValue) { return bigEndian(uint16_t(aValue) ^ 0x8000u, 2); }
QByteArray Word2SortKey(std::uint16_t aValue) { return bigEndian(aValue, 2); }
QByteArray LongInt2SortKey(std::int32_t aValue) { return bigEndian(uint32_t(aValue) ^ 0x80000000u, 4); }
QByteArray Comp2SortKey(std::int64_t aValue) { return bigEndian(uint64_t(aValue) ^ (uint64_t(1) << 63), 8); }

// Gives the place of the key's first segment in the file's list, counted from 1 so that 0 can mean
// no such key. If the first entry is continued by the second, key 2 starts at the third entry and
// the result is 3.
int KeySegmentIndex(db_type aDb, TKeyNumber aKey)
{
    const IsamDatIndDescrAr segs = DbIndDescr(aDb);
    int key = 1;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (key == aKey.number())
            return int(i) + 1;
        if (!(segs[i].Specs.KeyFlags & kfSEG))
            ++key;
    }
    return 0;
}

int KeyLength(db_type aDb, TKeyNumber aKey)
{
    int total = 0;
    for (const IsamDatIndDescr& s : keySegments(aDb, aKey))
        total += s.Specs.KeyLength;
    return total;
}

// Joins the raw bytes of the segments in key order, without any conversion. The clearing makes the
// unused end of the buffer zeros.
void Record2Key(db_type aDb, const void* aRecord, TKeyNumber aKey, TKeyBuff& aKeyBuf)
{
    std::memset(aKeyBuf, 0, sizeof aKeyBuf);
    std::size_t at = 0;
    for (const IsamDatIndDescr& s : keySegments(aDb, aKey)) {
        // A key longer than the buffer is cut at its end instead of written past it.
        const std::size_t n = std::min<std::size_t>(s.Specs.KeyLength, sizeof aKeyBuf - at);
        std::memcpy(aKeyBuf + at, static_cast<const uint8_t*>(aRecord) + s.Specs.KeyPosition - 1, n);
        at += n;
    }
}

// Looks just at the key's own bytes; the rest of the buffer may hold anything. A key number that
// does not exist has length 0 and counts as empty.
bool IsKeyEmpty(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf)
{
    const int n = std::min<int>(KeyLength(aDb, aKey), sizeof aKeyBuf);
    return std::all_of(aKeyBuf, aKeyBuf + n, [](uint8_t b) { return b == 0; });
}

// Matches by the position of the key's first segment, so further segments play no part. When no
// item starts there, the last item's number is returned, not an error.
int KeyItemNo(TVexaBtrieve& aFile, TKeyNumber aKey)
{
    const data_descr_type& d = descrOf(aFile);
    const IsamDatIndDescrAr segs = keySegments(aFile.ldDb, aKey);
    if (!segs.empty())
        for (int i = 1; i <= d.Fixed.NItems; ++i)
            if (d.Items[i - 1].Pos == segs.front().Specs.KeyPosition)
                return i;
    return d.Fixed.NItems;
}

// Applies the collating weights to every byte, without the per-segment flag test that key images
// go through.
QByteArray SortString(const QByteArray& aText)
{
    QByteArray out(aText);
    for (char& c : out)
        c = char(VexaAltColSeq.Weights[uint8_t(c)]);
    return out;
}

QByteArray Code2SortString(const code_type& aCode) { return SortString(aCode.raw()); }

void Item2SortString(TVexaBtrieve& aFile, const void* aRecord, std::uint8_t aItem, QByteArray& aSort)
{
    aSort = vx::itemSortString(descrOf(aFile), aRecord, aItem);
}

void Key2SortString(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf, QByteArray& aSort)
{
    aSort.clear();
    std::size_t at = 0;
    for (const IsamDatIndDescr& s : keySegments(aDb, aKey)) {
        // A segment that would reach past the buffer ends the string; the segments before it
        // remain usable.
        if (at + s.Specs.KeyLength > sizeof aKeyBuf)
            break;
        aSort += segmentSortString(s.Specs, aKeyBuf + at);
        at += s.Specs.KeyLength;
    }
}

// Joins the pieces by position, without separators; numbers and dates are padded to set widths so
// that they line up.
void Key2String(db_type aDb, TKeyNumber aKey, const TKeyBuff& aKeyBuf, QString& aText)
{
    QByteArray out;
    std::size_t at = 0;
    for (const IsamDatIndDescr& seg : keySegments(aDb, aKey)) {
        const TKeyDescription& s = seg.Specs;
        const int len = s.KeyLength;
        if (at + std::size_t(len) > sizeof aKeyBuf)
            break;
        const uint8_t* p = aKeyBuf + at;
        at += std::size_t(len);
        const SegForm form = formOf(s);
        const bool typed = s.KeyFlags & kfEXTTYPE;
        switch (form) {
        case SegForm::String:
            // The NUL holds the place of the hidden code, matching the one character that
            // String2Key passes over.
            if (typed && len == 1)
                out += '\0';  // a one-letter code is not shown
            else
                out.append(reinterpret_cast<const char*>(p), len);
            break;
        case SegForm::Integer:
        case SegForm::Unsigned:
        case SegForm::AutoInc:
            out += String2Kbl(numberText(s, p, form));
            break;
        case SegForm::Date: {
            const int32_t date = readAs<int32_t>(p);
            out += String2Kbl((date == 0 ? QString() : IntDate2Str(date)).leftJustified(8, u' '));
            break;
        }
        case SegForm::LString:
            out.append(reinterpret_cast<const char*>(p + 1), std::min<int>(p[0], len - 1));
            break;
        case SegForm::ZString:
            out += bytesUpToNul(p, len);
            break;
        }
    }
    // Stored padding at the end is not shown; NULs between segments stay, as they keep the later
    // pieces in position.
    while (out.endsWith('\0'))
        out.chop(1);
    aText = Kbl2String(out);
}

void String2Key(db_type aDb, TKeyNumber aKey, const QString& aText, TKeyBuff& aKeyBuf)
{
    // Segments the text does not reach stay zero, so a partly typed key is the lowest one with
    // that beginning for ascending segments.
    std::memset(aKeyBuf, 0, sizeof aKeyBuf);
    QByteArray text = String2Kbl(TrimRightSpaces(aText));
    std::size_t at = 0;
    for (const IsamDatIndDescr& seg : keySegments(aDb, aKey)) {
        if (text.isEmpty())
            break;
        const TKeyDescription& s = seg.Specs;
        const int len = s.KeyLength;
        if (at + std::size_t(len) > sizeof aKeyBuf)
            break;
        uint8_t* p = aKeyBuf + at;
        at += std::size_t(len);
        // Removes each piece from the front of the text, so the segments must be read in key order
        // and each must take its full width even when it stores nothing.
        auto take = [&text](int n) {
            const QByteArray piece = text.left(n);
            text.remove(0, n);
            return piece;
        };
        // Blanks that only pad a piece to its segment stay NUL, as stored codes are padded.
        auto cased = [&s](const QByteArray& piece) {
            const QByteArray text = TrimRightA(piece);
            return (s.KeyFlags & 0x0400) ? text : KblUpperCase(text);
        };
        const SegForm form = formOf(s);
        switch (form) {
        case SegForm::String:
            if ((s.KeyFlags & kfEXTTYPE) && len == 1) {
                take(1);  // a one-letter code is not typed into a key
                break;
            }
            [[fallthrough]];
        case SegForm::ZString: {
            // A NUL-ended segment takes one character fewer, which leaves the cleared last byte as
            // its end.
            const QByteArray piece = cased(take(form == SegForm::ZString ? len - 1 : len));
            std::memcpy(p, piece.constData(), std::size_t(piece.size()));
            break;
        }
        case SegForm::LString: {
            const QByteArray piece = cased(take(len - 1));
            putCounted(p, len, piece);
            break;
        }
        case SegForm::Date: {
            int error = 0;
            // Just the two-digit-year form is read, from the eight characters Key2String writes;
            // an unreadable date becomes 0.
            const int32_t date = ShortStr2IntDate(Kbl2String(take(8)), error);
            writeAs<int32_t>(p, error == 0 ? date : 0);
            break;
        }
        case SegForm::Integer:
        case SegForm::Unsigned:
        case SegForm::AutoInc: {
            if (len == 8) {
                int32_t error = 0;
                const int64_t money = Str2Money(Kbl2String(take(12)), error);
                writeAs<int64_t>(p, error == 0 ? money : 0);
                break;
            }
            int64_t v = 0;
            // A refused piece may have left its leading digits in v, so v is set back to 0.
            if (!pieceNumber(take(len == 2 ? 5 : 10), v))
                v = 0;
            if (len == 2)
                writeAs<uint16_t>(p, uint16_t(v));
            else if (len == 4)
                writeAs<uint32_t>(p, uint32_t(v));
            break;
        }
        }
    }
}

// Uses the cheapest source there is: the file's own statistics, the record count for a key without
// duplicates, and a walk through the index as the last resort. That walk takes time in proportion
// to the index.
std::int32_t KeyValueCount(TxBtrieve& aFile, TKeyNumber aKey)
{
    const db_type db = aFile.ldDb;
    const int first = KeySegmentIndex(db, aKey);
    if (first == 0)
        return 0;
    // The high half of the version's low byte is tested; from 6 on the statistics give the number
    // of unique values. They are indexed by segment, hence the place of the key's first one.
    if ((aFile.FileVersion() >> 4 & 0x0F) >= 6) {
        TBtrieveAlternateFileStat stat{};
        aFile.GetFileStatus(stat);
        return stat.Keys[first - 1].UniqueKeys;
    }
    const bool duplicates = DbIndDescr(db)[std::size_t(first - 1)].Specs.KeyFlags & kfDUP;
    if (!duplicates)
        return aFile.RecordCount();
    TKeyBuff key{};
    QByteArray previous, current;
    QString previousText, currentText;
    int32_t count = 0;
    for (aFile.FirstKey(aKey, key); aFile.IsamOK; aFile.NextKey(aKey, key)) {
        Key2SortString(db, aKey, key, current);
        Key2String(db, aKey, key, currentText);
        // The walk also checks the index: a sort string lower than its predecessor raises error
        // 1102 with the file's name and both keys. The first entry has no predecessor to compare
        // with.
        if (count > 0 && current < previous)
            throw EVexadorException(1102, Kbl2String(aFile.Name()) + QStringLiteral(": ") + currentText,
                                    previousText);
        previous = current;
        previousText = currentText;
        ++count;
    }
    return count;
}

namespace {

// The first four bytes of a sort string as a number on the key's scale.
int64_t scalePosition(const QByteArray& sort)
{
    // For a key starting with a 4-byte signed integer this is the integer itself: 80 00 00 05
    // gives 5. Shorter strings count as padded with zeros, and the 64-bit result lets two
    // positions be subtracted without overflow.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | (i < sort.size() ? uint8_t(sort[i]) : 0u);
    return int64_t(int32_t(v ^ 0x80000000u));
}

}  // namespace

// Splits the index into the parts before, inside and after the range, steps through the two that
// look smaller and derives the third from the record count. The bounds are inclusive.
std::int32_t RecordsInKeyRange(TxBtrieve& aFile, TKeyNumber aKey, const TKeyBuff& aFrom, const TKeyBuff& aTo)
{
    const db_type db = aFile.ldDb;
    const int32_t records = aFile.RecordCount();
    if (records == 0)
        return 0;
    if (KeyValueCount(aFile, aKey) < 1)
        return 0;
    // The steps count index entries, so the parts left unstepped are the records less them: a
    // key's distinct values in their place made a key with duplicates answer nothing or many
    // times its records.
    const int64_t total = records;
    TKeyBuff key{};
    QByteArray sFrom, sTo, sFirst, sLast, s;
    Key2SortString(db, aKey, aFrom, sFrom);
    Key2SortString(db, aKey, aTo, sTo);
    aFile.FirstKey(aKey, key);
    Key2SortString(db, aKey, key, sFirst);
    aFile.LastKey(aKey, key);
    Key2SortString(db, aKey, key, sLast);
    TKeyBuff from{};
    // SearchKey needs the raw key and not its sort string, so the start is kept in both forms and
    // both change together below.
    std::memcpy(from, aFrom, sizeof from);
    if (sFrom < sFirst) {
        sFrom = sFirst;
        aFile.FirstKey(aKey, from);
    }
    if (sTo > sLast)
        sTo = sLast;
    // Covers reversed bounds as well as a range wholly before or after the stored keys, because
    // one end has been moved to the first or last key.
    if (sTo < sFrom)
        return 0;

    const int64_t first = scalePosition(sFirst), at = scalePosition(sFrom), to = scalePosition(sTo),
                  last = scalePosition(sLast);
    // Distances on the key's scale stand in for counts, as if keys were spread evenly. A bad guess
    // costs more steps but does not change the method's result.
    const int64_t gaps[3] = {std::max<int64_t>(at - first, 0), to - at, std::max<int64_t>(last - to, 0)};
    bool step[3];
    // A part is left unstepped when its gap is larger than both others. Gaps of 10, 500 and 20
    // leave out the middle.
    for (int i = 0; i < 3; ++i)
        step[i] = !(gaps[i] > gaps[(i + 1) % 3] && gaps[i] > gaps[(i + 2) % 3]);
    // With a tie for the largest, such as 5, 5 and 0, no part was left out; the range itself is
    // then derived, so two walks are enough.
    if (step[0] && step[1] && step[2])
        step[1] = false;

    int64_t counts[3] = {0, 0, 0};
    if (step[0])
        for (aFile.FirstKey(aKey, key); aFile.IsamOK; aFile.NextKey(aKey, key)) {
            // Stops at the first key that is not below the start, so entries equal to it belong to
            // the range.
            Key2SortString(db, aKey, key, s);
            if (!(s < sFrom))
                break;
            ++counts[0];
        }
    if (step[1])
        for (std::memcpy(key, from, sizeof key), aFile.SearchKey(aKey, key); aFile.IsamOK; aFile.NextKey(aKey, key)) {
            Key2SortString(db, aKey, key, s);
            if (s > sTo)
                break;
            ++counts[1];
        }
    if (step[2])
        for (aFile.LastKey(aKey, key); aFile.IsamOK; aFile.PrevKey(aKey, key)) {
            // Walks back from the end and stops at the first key not above the upper bound, so
            // entries equal to that bound are left to the range.
            Key2SortString(db, aKey, key, s);
            if (!(s > sTo))
                break;
            ++counts[2];
        }
    // One part remains: with 100 records, 10 before and 20 after, the range holds 70. The lower
    // limit of 0 guards against steps and record count not agreeing.
    for (int i = 0; i < 3; ++i)
        if (!step[i])
            counts[i] = std::max<int64_t>(total - counts[(i + 1) % 3] - counts[(i + 2) % 3], 0);
    return int32_t(std::clamp<int64_t>(counts[1], 0, total));
}

namespace vx {

// Gives a record's key on the same scale as typedKeyBounds, so both must be called with the same
// key and the same aLength before withinBounds compares them.
QByteArray recordKeySort(db_type aDb, TKeyNumber aKey, const void* aRecord, int aLength)
{
    TKeyBuff key{};
    Record2Key(aDb, aRecord, aKey, key);
    QByteArray sort;
    Key2SortString(aDb, aKey, key, sort);
    return sort.left(aLength);
}

SortBounds typedKeyBounds(db_type aDb, TKeyNumber aKey, const QString& aFrom, const QString& aTo, int aLength)
{
    SortBounds out;
    const QString* texts[2] = {&aFrom, &aTo};
    for (std::size_t i = 0; i < 2; ++i) {
        TKeyBuff key{};
        String2Key(aDb, aKey, *texts[i], key);
        Key2SortString(aDb, aKey, key, out[i]);
        // The cut makes a bound cover whatever begins with it: at length 2, a record's key ABC is
        // compared as AB and is not beyond an upper bound of AB.
        out[i] = out[i].left(aLength);
    }
    return out;
}

// Both ends belong to the range, so equal bounds still admit the records with that key.
bool withinBounds(const QByteArray& aSort, const SortBounds& aBounds)
{
    return !(aSort < aBounds[0]) && !(aSort > aBounds[1]);
}

}  // namespace vx

namespace vx {

// Gives the shown value of an item in the first or last record by the key, and an empty text when
// no record can be read. It moves the file: the key number stays set to aKey and the record buffer
// holds the end record afterwards.
QString keyEndText(TVexaBtrieve& aFile, TKeyNumber aKey, std::uint8_t aItem, bool aLast)
{
    // The key has to be chosen before the read, because it decides which record is first or last.
    aFile.SetKeyNumber(aKey);
    if (!(aLast ? aFile.LastRecord() : aFile.FirstRecord()))
        return {};
    QString text;
    Data2String(aFile, aFile.Data(), aItem, text);
    return text.trimmed();
}

}  // namespace vx
