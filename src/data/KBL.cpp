/*
 * Converts stored bytes to screen text and back through 256-entry tables and a search of the 18
 * letters. Each reading function builds its table once, on its first call, and mapBytes then looks
 * up one character per byte, so positions in bytes and text match. Writing goes by code point:
 * String2Kbl asks kblByteOf first and falls back to ansiByte, which uses the reverse table of
 * AnsiEncoder. Upper-casing works on bytes in KblUpperCase and on characters in LtUpperCase and
 * String2Utf8Upper.
 */
#include "data/KBL.h"

#include <QList>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Windows-1257, bytes 80..FF. The bytes the page leaves undefined map to the code point of
// the same value, so that every byte read survives being written back.
constexpr std::array<char16_t, 128> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x00A8, 0x02C7, 0x00B8,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x00AF, 0x02DB, 0x009F,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6,  // B8
    0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112,  // C0
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B,  // C8
    0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF,  // D8
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113,  // E0
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C,  // E8
    0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,  // F8
};

constexpr char kAnsiReplacement = '?';
constexpr uint8_t kEuroByte = 0xD5;

struct KblLetter {
    uint8_t byte;
    char16_t letter;
};
// Both directions use this one list: makeReadTable fills its table from it and kblByteOf searches
// it. A small letter's byte is its capital's plus one, which the case functions rely on.
constexpr std::array<KblLetter, 18> kKblLetters = {{
    {0xDC, u'Ą'}, {0xDD, u'ą'}, {0xDE, u'Č'}, {0xDF, u'č'}, {0xF0, u'Ę'}, {0xF1, u'ę'},
    {0xF2, u'Ė'}, {0xF3, u'ė'}, {0xF4, u'Į'}, {0xF5, u'į'}, {0xF6, u'Š'}, {0xF7, u'š'},
    {0xF8, u'Ų'}, {0xF9, u'ų'}, {0xFA, u'Ū'}, {0xFB, u'ū'}, {0xFC, u'Ž'}, {0xFD, u'ž'},
}};

// The letters lie in two runs, DC to DF and F0 to FD. The euro byte D5 is outside both, so it is
// never treated as a letter.
bool isKblLetter(uint8_t b) { return b == 0xDC || b == 0xDD || b == 0xDE || b == 0xDF || (b >= 0xF0 && b <= 0xFD); }
// The letter bytes come in pairs, upper case first.
bool isKblLower(uint8_t b) { return isKblLetter(b) && (b & 1); }

char16_t ansiChar(uint8_t b) { return b < 0x80 ? char16_t(b) : kAnsiHigh[b - 0x80]; }

// Code point -> Windows-1257 byte, -1 where the page has none.
class AnsiEncoder {
public:
    AnsiEncoder()
    {
        // -1 marks a code point the page lacks; 0 could not, being the byte of NUL.
        table_.fill(-1);
        for (int b = 0; b < 256; ++b)
            table_[ansiChar(uint8_t(b))] = int16_t(b);
    }
    int byteOf(char32_t c) const { return c < table_.size() ? table_[c] : -1; }

private:
    std::array<int16_t, 0x2200> table_{};  // the page's highest code point is U+2122
};

const AnsiEncoder& ansiEncoder()
{
    // A local static is built on first use, so it is ready whoever calls first, and C++ makes that
    // first use thread-safe.
    static const AnsiEncoder encoder;
    return encoder;
}

char ansiByte(char32_t c)
{
    const int b = ansiEncoder().byteOf(c);
    return b < 0 ? kAnsiReplacement : char(b);
}

// String2Kbl must ask here before it tries the page: Windows-1257 has its own byte for 'ą', E0,
// while stored text uses DD.
int kblByteOf(char32_t c)
{
    if (c == U'€')
        return kEuroByte;
    for (const KblLetter& l : kKblLetters)
        if (l.letter == c)
            return l.byte;
    return -1;
}

std::array<char16_t, 256> makeAnsiTable()
{
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = ansiChar(uint8_t(b));
    return t;
}

QString mapBytes(const QByteArray& aText, const std::array<char16_t, 256>& table)
{
    // The text can start uninitialised because the loop writes every position. The uint8_t cast
    // there keeps bytes from 80 up from becoming negative indexes.
    QString s(aText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < aText.size(); ++i)
        s[i] = QChar(table[uint8_t(aText[i])]);
    return s;
}

std::array<char16_t, 256> makeReadTable()
{
    std::array<char16_t, 256> t = makeAnsiTable();
    for (int b = 0; b < 0x20; ++b)
        if (b != 0x0A && b != 0x0D)
            t[b] = u'•';
    // From here on the page's own characters are overridden. C4 is 'Ä' in Windows-1257, so an 'Ä'
    // written by String2Kbl comes back as '-'.
    t[0xC4] = u'-';
    for (uint8_t b : {0xB3, 0xC3, 0xB4})
        t[b] = u'|';
    for (uint8_t b : {0xDA, 0xBF, 0xC0, 0xD9, 0xC2, 0xC1, 0xC5})
        t[b] = u'+';
    t[kEuroByte] = u'€';
    for (const KblLetter& l : kKblLetters)
        t[l.byte] = l.letter;
    return t;
}

std::array<uint8_t, 256> makeUpperTable()
{
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // Letter bytes must be settled before the page is asked. F1 is 'ę' in stored text and goes
        // to F0, but it is 'ń' in the page, whose capital would give D1.
        if (isKblLetter(uint8_t(b))) {
            t[b] = isKblLower(uint8_t(b)) ? uint8_t(b - 1) : uint8_t(b);
            continue;
        }
        const char16_t upper = QChar(ansiChar(uint8_t(b))).toUpper().unicode();
        const int ub = ansiEncoder().byteOf(upper);
        // A capital the page lacks leaves the byte alone: B5 is the micro sign, whose capital is a
        // Greek letter.
        t[b] = ub < 0 ? uint8_t(b) : uint8_t(ub);
    }
    return t;
}

// The characters code page 1257 has at the bank page's letter bytes, by KBL letter byte.
std::array<char16_t, 256> makeBankTable()
{
    std::array<char16_t, 256> t = makeAnsiTable();
    const std::pair<uint8_t, uint8_t> recode[] = {
        {0xDC, 0xB5}, {0xDD, 0xB6}, {0xDE, 0xB7}, {0xDF, 0xB8}, {0xF0, 0xBD}, {0xF1, 0xBE},
        {0xF2, 0xC6}, {0xF3, 0xC7}, {0xF4, 0xCF}, {0xF5, 0xD0}, {0xF6, 0xD1}, {0xF7, 0xD2},
        {0xF8, 0xD3}, {0xF9, 0xD4}, {0xFA, 0xD5}, {0xFB, 0xD6}, {0xFC, 0xD7}, {0xFD, 0xD8},
    };
    // Stored DC becomes U+00B5, which String2Ansi then writes as byte B5. Bytes not listed keep
    // their Windows-1257 meaning.
    for (auto [kbl, bank] : recode)
        t[kbl] = ansiChar(bank);
    return t;
}

}  // namespace

QString Kbl2String(const QByteArray& aText)
{
    static const std::array<char16_t, 256> table = makeReadTable();
    return mapBytes(aText, table);
}

// One byte per code point: a character outside the Basic Plane is one unknown character,
// not two.
QByteArray String2Kbl(const QString& aText)
{
    QByteArray out;
    out.reserve(aText.size());
    for (char32_t c : aText.toUcs4()) {
        const int kbl = kblByteOf(c);
        out.append(kbl >= 0 ? char(kbl) : ansiByte(c));
    }
    return out;
}

QString Ansi2String(const QByteArray& aText)
{
    static const std::array<char16_t, 256> table = makeAnsiTable();
    return mapBytes(aText, table);
}

QByteArray String2Ansi(const QString& aText)
{
    QByteArray out;
    out.reserve(aText.size());
    for (char32_t c : aText.toUcs4())
        out.append(ansiByte(c));
    return out;
}

std::size_t StrLenA(const char* aField, std::size_t aSize)
{
    // Searching no further than aSize lets a field filled to its last byte, without a NUL, give
    // its full size.
    const void* nul = std::memchr(aField, 0, aSize);
    return nul ? std::size_t(static_cast<const char*>(nul) - aField) : aSize;
}

QByteArray PChar2Ansi(const char* aField, std::size_t aSize)
{
    // The bytes are copied, so the result stays as it is when the record buffer is filled again.
    return QByteArray(aField, qsizetype(StrLenA(aField, aSize)));
}

QByteArray KblUpperCase(const QByteArray& aText)
{
    static const std::array<uint8_t, 256> table = makeUpperTable();
    QByteArray out(aText);
    for (char& c : out)
        c = char(table[uint8_t(c)]);
    return out;
}

QString LtUpperCase(const QString& aText)
{
    // The two strings are matched by index and must keep the same length and order; the closing
    // NUL of lower ends the search. Letters not listed, such as 'ö', stay small.
    static constexpr char16_t lower[] = u"ąčęėįšųūžодтчпшсв";
    static constexpr char16_t upper[] = u"ĄČĘĖĮŠŲŪŽОДТЧПШСВ";
    QString out(aText);
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            c = QChar(char16_t(u - 0x20));
            continue;
        }
        for (std::size_t i = 0; lower[i]; ++i)
            if (lower[i] == u) {
                c = QChar(upper[i]);
                break;
            }
    }
    return out;
}

QString XmlText(const QString& aText)
{
    // Upper-casing first means no "$amp;" can be left in the text, so plain escaping of
    // '&' is all that the two-step replacement of the ampersand amounts to.
    return XmlEscaped(LtUpperCase(aText));
}

QString XmlEscaped(const QString& aText)
{
    QString s = aText;
    // The ampersand must go first. Replaced last, it would also hit the entities made by the other
    // steps and turn "&lt;" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return s;
}

QByteArray String2Utf8Upper(const QString& aText)
{
    // Only the 18 letters change (to capitals); every other character is written as
    // itself, so the result is always valid UTF-8 whatever the text holds.
    QString out;
    out.reserve(aText.size());
    for (QChar c : aText) {
        // ASCII skips the search. The euro does get a byte, D5, but isKblLetter turns it down, so
        // it is written as itself.
        const int b = c.unicode() < 0x80 ? -1 : kblByteOf(c.unicode());
        if (b >= 0 && isKblLetter(uint8_t(b))) {
            const uint8_t upperByte = isKblLower(uint8_t(b)) ? uint8_t(b - 1) : uint8_t(b);
            // Goes from the capital's byte back to its character: 'ą' gives DD, then DC, and DC is
            // 'Ą'.
            for (const KblLetter& l : kKblLetters)
                if (l.byte == upperByte)
                    out.append(QChar(l.letter));
        } else {
            out.append(c);
        }
    }
    return out.toUtf8();
}

QString Kbl2BankText(const QByteArray& aText)
{
    static const std::array<char16_t, 256> table = makeBankTable();
    return mapBytes(aText, table);
}
