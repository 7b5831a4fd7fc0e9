/*
 * Checks the conversions between stored bytes and QString text. In the KBL bytes eighteen
 * Lithuanian letters, the euro and the frame characters sit where Windows-1257 has other
 * characters; the Ansi functions use plain Windows-1257. Reading and writing are first tested
 * apart, then round trips show what survives and what cannot be stored. The remaining tests cover
 * fields that end at a NUL, upper-casing, and the text made from it or from KBL bytes for XML,
 * UTF-8 files and banks.
 */
#include "data/KBL.h"

#include <gtest/gtest.h>

namespace {

// Taking ints lets the tables list bytes above 0x7F without narrowing errors, and appending one at
// a time keeps zero bytes: {0x00, 0x1F} gives two bytes.
QByteArray kblBytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// Makes a failure print byte values, such as "c4 84", instead of unreadable characters.
std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// Reading has a table of its own because it cannot be reversed: 0x00, 0x09 and 0x1F all show as
// the same bullet.
struct ReadCase {
    const char* name;
    QByteArray stored;
    QString shown;
};

TEST(Kbl, ReadsStoredBytes)
{
    // The first case goes byte by byte: 0xDC is Ą, 0xDD is ą, 0x20 the blank and 0xD5 the euro.
    // Byte 0x80, the euro of Windows-1257, reads as a euro too.
    const ReadCase cases[] = {
        {"letters, blank and euro", kblBytes({0xDC, 0xDD, 0x20, 0xD5}), QStringLiteral("Ąą €")},
        {"tab is a control byte", kblBytes({0x41, 0x09, 0x42}), QStringLiteral("A•B")},
        {"CR LF stay", kblBytes({0x0D, 0x0A}), QStringLiteral("\r\n")},
        {"NUL is a control byte", kblBytes({0x00, 0x1F}), QStringLiteral("••")},
        {"frame characters", kblBytes({0xC4, 0xC4, 0xB3, 0xDA}), QStringLiteral("--|+")},
        {"all frame bytes", kblBytes({0xB3, 0xC3, 0xB4, 0xDA, 0xBF, 0xC0, 0xD9, 0xC2, 0xC1, 0xC5}),
         QStringLiteral("|||+++++++")},
        {"all 18 letters", kblBytes({0xDC, 0xDD, 0xDE, 0xDF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
                                  0xF9, 0xFA, 0xFB, 0xFC, 0xFD}),
         QStringLiteral("ĄąČčĘęĖėĮįŠšŲųŪūŽž")},
        {"other high bytes are Windows-1257", kblBytes({0x80, 0xE0, 0xE9, 0xFE, 0xFF, 0xA8, 0x96}),
         QStringLiteral("€ąéž˙Ø–")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kbl2String(c.stored), c.shown);
    }
}

struct WriteCase {
    const char* name;
    QString shown;
    QByteArray stored;
};

TEST(Kbl, StoresScreenText)
{
    // The euro is written as 0xD5, never as 0x80. Ä keeps its Windows-1257 byte 0xC4, although
    // reading that byte gives the frame character '-'. The emoji is two QChars but must leave a
    // single '?'.
    const WriteCase cases[] = {
        {"Žąsis and euro", QStringLiteral("Žąsis €"), kblBytes({0xFC, 0xDD, 0x73, 0x69, 0x73, 0x20, 0xD5})},
        {"1257 letters outside Lithuanian", QStringLiteral("éÄ"), kblBytes({0xE9, 0xC4})},
        {"missing character becomes '?'", QStringLiteral("aЖb"), QByteArray("a?b")},
        {"a character beyond the basic plane is one '?'", QString::fromUcs4(U"x\U0001F600y"), QByteArray("x?y")},
        {"typographic quotes", QStringLiteral("„“"), kblBytes({0x84, 0x93})},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(String2Kbl(c.shown)), hex(c.stored));
    }
}

TEST(Kbl, RoundTripKeepsAsciiLettersAndEuro)
{
    // The loop covers 0x20 to 0x7E. Of the control characters only CR and LF are added, since
    // others, such as the tab, read back as a bullet.
    QString ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        ascii.append(QChar(c));
    ascii += QStringLiteral("\r\n");
    for (const QString& text : {ascii, QStringLiteral("ĄąČčĘęĖėĮįŠšŲųŪūŽž€")})
        EXPECT_EQ(Kbl2String(String2Kbl(text)), text);
}

TEST(Kbl, CharactersUnderKblBytesCannotBeStored)
{
    // Windows-1257 characters whose bytes the KBL letters, the euro and the frame use.
    const QString lostToLetters = QStringLiteral("ÕÜŻßńņóōõö÷łśüż");
    const QString lostToFrame = QStringLiteral("³´æĀĆÄÅŚŁ");
    for (const QChar c : lostToLetters + lostToFrame) {
        SCOPED_TRACE(QString(c).toStdString());
        // Only the loss is checked, not what appears instead. Ä, for example, is stored as 0xC4
        // and comes back as '-'.
        EXPECT_NE(Kbl2String(String2Kbl(QString(c))), QString(c));
    }
}

TEST(Kbl, AnsiIsPlainWindows1257)
{
    // Read as KBL, the same four bytes would give Ą, the euro, '-' and a bullet.
    EXPECT_EQ(Ansi2String(kblBytes({0xDC, 0xD5, 0xC4, 0x09})), QStringLiteral("ÜÕÄ\t"));
    EXPECT_EQ(hex(String2Ansi(QStringLiteral("Ąą€Ж"))), hex(kblBytes({0xC0, 0xE0, 0x80, '?'})));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // All 256 byte values must survive, including those that Windows-1257 leaves undefined, such
    // as 0xA1.
    EXPECT_EQ(String2Ansi(Ansi2String(all)), all);
}

TEST(Kbl, FieldsStopAtNulOrTheirEnd)
{
    // The 'C' behind the first NUL shows that the length ends there and not at the last character
    // that is not zero.
    const char padded[6] = {'A', 'B', 0, 'C', 0, 0};
    EXPECT_EQ(StrLenA(padded), 2u);
    EXPECT_EQ(PChar2Ansi(padded), QByteArray("AB"));
    // Without a NUL the bound can only come from the array's type, so a field has to be passed as
    // an array, not as a pointer.
    const char full[3] = {'X', 'Y', 'Z'};
    EXPECT_EQ(StrLenA(full), 3u);
    EXPECT_EQ(PChar2Ansi(full), QByteArray("XYZ"));
}

TEST(Kbl, UpperCaseOfStoredBytes)
{
    EXPECT_EQ(hex(KblUpperCase(kblBytes({0xDD, 0x61, 0xDC}))), hex(kblBytes({0xDC, 0x41, 0xDC})));
    // In each pair the capital is one below the small letter: 0xDD becomes 0xDC, 0xF1 becomes
    // 0xF0. Capitals must pass unchanged.
    QByteArray lower, upper;
    for (int b : {0xDD, 0xDF, 0xF1, 0xF3, 0xF5, 0xF7, 0xF9, 0xFB, 0xFD})
        lower.append(char(b));
    for (int b : {0xDC, 0xDE, 0xF0, 0xF2, 0xF4, 0xF6, 0xF8, 0xFA, 0xFC})
        upper.append(char(b));
    EXPECT_EQ(hex(KblUpperCase(lower)), hex(upper));
    EXPECT_EQ(hex(KblUpperCase(upper)), hex(upper));
    // Outside the KBL letters, Windows-1257 case: é -> É, ø -> Ø; µ and ß have no single-byte upper case.
    EXPECT_EQ(hex(KblUpperCase(kblBytes({0xE9, 0xB8, 0xB5, 0xD5, 0x7A}))),
              hex(kblBytes({0xC9, 0xA8, 0xB5, 0xD5, 0x5A})));
}

TEST(Kbl, LtUpperCaseForSearchKeys)
{
    EXPECT_EQ(LtUpperCase(QStringLiteral("ąžuolas")), QStringLiteral("ĄŽUOLAS"));
    // Unlike KblUpperCase, this leaves é alone. QString::toUpper would also raise the ж that stays
    // small in the last case.
    EXPECT_EQ(LtUpperCase(QStringLiteral("é")), QStringLiteral("é"));
    EXPECT_EQ(LtUpperCase(QStringLiteral("čęėįšųū")), QStringLiteral("ČĘĖĮŠŲŪ"));
    EXPECT_EQ(LtUpperCase(QStringLiteral("одтчпшсв ж")), QStringLiteral("ОДТЧПШСВ ж"));
}

TEST(Kbl, XmlTextEscapesUpperCase)
{
    // Letters are raised but the entities stay in lower case, as XML requires. Escaping first and
    // raising afterwards would give "&AMP;".
    EXPECT_EQ(XmlText(QStringLiteral("a&b<c>")), QStringLiteral("A&amp;B&lt;C&gt;"));
    // "$amp;" only resembles an entity, so it is raised like other text.
    EXPECT_EQ(XmlText(QStringLiteral("\"o'\" $amp;")), QStringLiteral("&quot;O&apos;&quot; $AMP;"));
}

TEST(Kbl, Utf8UpperForTaxFiles)
{
    // Only ą changes, to the two bytes C4 84; the ASCII b keeps its case.
    EXPECT_EQ(hex(String2Utf8Upper(QStringLiteral("ąb"))), hex(kblBytes({0xC4, 0x84, 0x62})));
    EXPECT_EQ(String2Utf8Upper(QStringLiteral("ĄąČčĘęĖėĮįŠšŲųŪūŽž")),
              QStringLiteral("ĄĄČČĘĘĖĖĮĮŠŠŲŲŪŪŽŽ").toUtf8());
    // Every other character keeps its own UTF-8 form, so the file stays valid UTF-8.
    const struct {
        const char* name;
        QString text;
        QByteArray utf8;
    } kept[] = {
        {"ascii as it stands", QStringLiteral("aZ09 &<>\"'\t"), QByteArray("aZ09 &<>\"'\t")},
        {"euro", QStringLiteral("€"), QByteArray("\xE2\x82\xAC")},
        {"latin letter", QStringLiteral("é"), QByteArray("\xC3\xA9")},
        {"low quote", QStringLiteral("„x“"), QByteArray("\xE2\x80\x9Ex\xE2\x80\x9C")},
        {"outside the code pages", QStringLiteral("Ж😀"), QByteArray("\xD0\x96\xF0\x9F\x98\x80")},
        {"mixed with letters", QStringLiteral("čé"), QByteArray("\xC4\x8C\xC3\xA9")},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(String2Utf8Upper(c.text)), hex(c.utf8));
    }
}

TEST(Kbl, BankTextRecodesLetterBytes)
{
    // The two arrays match by index: 0xDC becomes 0xB5 and 0xFD becomes 0xD8.
    const int kbl[] = {0xDC, 0xDD, 0xDE, 0xDF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4,
                       0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD};
    const int bank[] = {0xB5, 0xB6, 0xB7, 0xB8, 0xBD, 0xBE, 0xC6, 0xC7, 0xCF,
                        0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};
    QByteArray in, expected;
    for (int i = 0; i < 18; ++i) {
        in.append(char(kbl[i]));
        expected.append(char(bank[i]));
    }
    in += kblBytes({0x41, 0xC4, 0x09, 0xB5});
    // Bytes other than the letters pass as they are. An original 0xB5 therefore ends up the same
    // as a recoded 0xDC, and the recoding cannot be undone.
    expected += kblBytes({0x41, 0xC4, 0x09, 0xB5});
    // The result is a QString holding the Windows-1257 characters of the bank's bytes, so
    // String2Ansi recovers the bytes: 0xDC becomes 0xB5, shown as µ.
    EXPECT_EQ(hex(String2Ansi(Kbl2BankText(in))), hex(expected));
    EXPECT_EQ(Kbl2BankText(kblBytes({0xDC})), QStringLiteral("µ"));
}

}  // namespace
