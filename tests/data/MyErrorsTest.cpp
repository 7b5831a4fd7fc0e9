/*
 * Checks that an EVexadorException turns an error code, up to three texts and a number into a
 * finished Lithuanian message. The code selects the sentence, the arguments go into its
 * placeholders, and message() and the UTF-8 what() give the same text. An unknown code still
 * yields a message that names it, while code 0 yields an empty one.
 */
#include "data/MyErrors.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* name;
    int32_t code;
    // These fill the X, Y and Z placeholders wherever they stand in the sentence; an argument the
    // sentence has no place for is dropped.
    QString s1, s2, s3;
    int32_t no;
    QString expected;
};

TEST(MyErrors, BuildsNumberedMessages)
{
    // In 1124 the second text opens the sentence and the first ends it, so the letter decides and
    // not the order. In 160 the value F takes eight of the nine X, and the ninth stays behind it
    // as FX.
    const MessageCase cases[] = {
        {"file name in place of the X", 2, QStringLiteral("C:/VEXA/vexaCUST.DB"), {}, {}, 0,
         QStringLiteral("Failas C:/VEXA/vexaCUST.DB nerastas.")},
        {"value and both bounds in order", 1017, QStringLiteral("15"), QStringLiteral("1"), QStringLiteral("12"), 0,
         QStringLiteral("Reikšmė 15 už intervalo [1, 12] ribų.")},
        {"number after the sign, text in quotes", 1036, QStringLiteral("GetData"), {}, {}, 27,
         QStringLiteral("Vidinė sistemos klaida #27, St1=\"GetData\".")},
        {"adjacent placeholders join", 1051, QStringLiteral("kodas "), QStringLiteral("A1"), {}, 0,
         QStringLiteral("Neteisingas kodas A1.")},
        {"number and text", 100, QStringLiteral("vexaACCT"), {}, {}, 7,
         QStringLiteral("Nepavyko nuskaityti 7-ojo failo vexaACCT įrašo.")},
        {"Y before X in the text", 1124, QStringLiteral("10"), QStringLiteral("Prekė P1:"), {}, 0,
         QStringLiteral("Prekė P1: Likutis mažesnis nei 10.")},
        {"three texts out of order", 1126, QStringLiteral("5"), QStringLiteral("2,50"), QStringLiteral("2024.01.31"), 0,
         QStringLiteral("2024.01.31 dienai likutis su kaina 2,50 lygus 5.")},
        {"unused arguments are left out", 1023, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), 9,
         QStringLiteral("Atleiskite, bet jūs suklydote.")},
        {"nine X keep one", 160, QStringLiteral("F"), {}, {}, 3,
         QStringLiteral("Aparatūros klaida įrašant failo FX 3-ojo įrašą.")},
        {"negative number", 1096, QStringLiteral("/tmp/a"), {}, {}, -5,
         QStringLiteral("Nepavyko sukurti katalogo /tmp/a, kodas=-5.")},
        {"last table entry", 1160, QStringLiteral("A"), QStringLiteral("B"), {}, 0, QStringLiteral("A nelygus B.")},
        {"unknown code", 9999, QStringLiteral("x"), {}, {}, 0, QStringLiteral("Neapibrėžta klaida #9999")},
        {"unknown negative code", -3, {}, {}, {}, 0, QStringLiteral("Neapibrėžta klaida #-3")},
        {"code 0 is empty", 0, QStringLiteral("x"), {}, {}, 5, QString()},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EVexadorException e(c.code, c.s1, c.s2, c.s3, c.no);
        EXPECT_EQ(e.message(), c.expected);
        // The code is kept as given even when it has no sentence, as with 9999 and -3.
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_STREQ(e.what(), c.expected.toUtf8().constData());
    }
}

TEST(MyErrors, InsertedValuesAreNeverFilledAgain)
{
    // A user's code that looks like a placeholder reaches the message as typed.
    EXPECT_EQ(EVexadorException(1052, QStringLiteral("Klientas"), QStringLiteral("ZZZZZZZZ"), QStringLiteral("!"))
                  .message(),
              QStringLiteral("Klientas ZZZZZZZZ nėra duomenų bazėje."));
    // The inserted first value looks just like the place for the second, yet P1 must go to the
    // sentence's own place.
    EXPECT_EQ(EVexadorException(1053, QStringLiteral("YYYYYYYY"), QStringLiteral("P1")).message(),
              QStringLiteral("YYYYYYYY P1 jau yra duomenų bazėje."));
    // This sentence has a place for the first text alone, so neither b nor 4 may turn up inside
    // it.
    EXPECT_EQ(EVexadorException(2, QStringLiteral("00000YYYYYYYY"), QStringLiteral("b"), {}, 4).message(),
              QStringLiteral("Failas 00000YYYYYYYY nerastas."));
}

TEST(MyErrors, LongValuesAreKeptWhole)
{
    // At 400 characters the value is far longer than the sentence around it; the message must grow
    // with it rather than cut it.
    const QString longValue(400, QLatin1Char('a'));
    EXPECT_EQ(EVexadorException(1124, longValue, QStringLiteral("P:")).message(),
              QStringLiteral("P: Likutis mažesnis nei ") + longValue + QLatin1Char('.'));
}

TEST(MyErrors, NulBecomesBlank)
{
    // The NUL has to become a blank because what() is a C string, which would otherwise end after
    // AB.
    const QString withNul = QStringLiteral("AB") + QChar(u'\0') + QStringLiteral("C");
    EXPECT_EQ(EVexadorException(1133, withNul).message(), QStringLiteral("AB C"));
}

TEST(MyErrors, IsTheSystemsErrorKind)
{
    try {
        // Catching by reference to the base avoids slicing, so a handler that knows just vx::Error
        // still gets the finished text.
        throw EVexadorException(1025);
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Jūs neturite teisės to daryti."));
        return;
    }
    FAIL() << "not caught as vx::Error";
}

}  // namespace
