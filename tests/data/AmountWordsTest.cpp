/*
 * Checks amounts spelled out in Lithuanian, English and Russian against exact expected text. The
 * Lithuanian and English functions take money as integers scaled by 10000, the Russian one a
 * double in whole units. Blanks and brackets are part of the results: the first two functions
 * start a positive amount with a blank and a negative one with a bracket. The fixture holds a
 * display rate during each test, because the rate changes the amount that is spelled.
 */
#include "data/AmountWords.h"

#include "data/DcmRound.h"

#include <gtest/gtest.h>

namespace {

struct WordsCase {
    const char* name;
    std::int64_t amount;  // money, x 10000
    const char* expected;
};

const QString kEuras = QStringLiteral("euras");
const QString kCentas = QStringLiteral("centas");

class AmountWords : public ::testing::Test {
protected:
    // Rate 0 spells the stored amount unconverted: 210500 comes out as 21.05.
    vx::MoneyDisplayRateScope rate_{0};
};

// Gives UTF-8 bytes, comparable with the char literals of the tables.
std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

TEST_F(AmountWords, LithuanianWithMasculineNoun)
{
    // The noun follows the last digits: 21 and 1001 take euras, 1000 and 112 take eurų. At -5000
    // the whole part is zero, so the bracket has to come from the sign of the full amount. The
    // largest int64 stands for 922337203685477.5807, whose cents round to 58.
    const WordsCase cases[] = {
        {"21.05", 210500, " dvidešimt vienas euras 05 centai"},
        {"1000", 10000000, " vienas tūkstantis eurų 00 centų"},
        {"112", 1120000, " vienas šimtas dvylika eurų 00 centų"},
        {"zero", 0, " nulis eurų 00 centų"},
        {"two million", 20000000000LL, " du milijonai eurų 00 centų"},
        {"negative in brackets", -210500, "(dvidešimt vienas euras 05 centai)"},
        {"negative below one unit keeps its brackets", -5000, "(nulis eurų 50 centų)"},
        {"1001 agrees with the last digits", 10010000, " vienas tūkstantis vienas euras 00 centų"},
        {"teens thousand", 150000000, " penkiolika tūkstančių eurų 00 centų"},
        {"hundreds", 9990000, " devyni šimtai devyniasdešimt devyni eurai 00 centų"},
        {"one cent", 100, " nulis eurų 01 centas"},
        {"eleven cents", 1100, " nulis eurų 11 centų"},
        {"a thousand million is spelled", 10000000000000LL, " vienas milijardas eurų 00 centų"},
        {"thousand millions with millions",
         23450000000000LL, " du milijardai trys šimtai keturiasdešimt penki milijonai eurų 00 centų"},
        {"money maximum", 9223372036854775807LL,
         " devyni šimtai dvidešimt du bilijonai trys šimtai trisdešimt septyni milijardai du šimtai trys"
         " milijonai šeši šimtai aštuoniasdešimt penki tūkstančiai keturi šimtai septyniasdešimt septyni"
         " eurai 58 centai"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(Amount2WordsLt(kEuras, kCentas, c.amount)), c.expected);
    }
}

TEST_F(AmountWords, LithuanianFeminineNounAndNounForms)
{
    const QString unit = QStringLiteral("lita");  // a noun in -a takes feminine numbers
    EXPECT_EQ(utf8(Amount2WordsLt(unit, kCentas, 210000)), " dvidešimt viena lita 00 centų");
    EXPECT_EQ(utf8(Amount2WordsLt(unit, kCentas, 20000)), " dvi litos 00 centų");
    EXPECT_EQ(utf8(Amount2WordsLt(QStringLiteral("dalė"), QString(), 20000)), " dvi dalės");

    struct Case {
        std::int64_t count;
        const char* noun;
        const char* expected;
    };
    // Numbers ending in 0 or in 11 to 19 take the third form, so 111 goes with centų although its
    // last digit is 1. EUR has no ending to decline and comes back as it is, while LITAS keeps its
    // capital stem before a lower-case ending.
    const Case cases[] = {
        {1, "centas", "centas"},   {2, "centas", "centai"},   {10, "centas", "centų"},
        {11, "centas", "centų"},   {21, "centas", "centas"},  {1, "kapeika", "kapeika"},
        {2, "kapeika", "kapeikos"}, {12, "kapeika", "kapeikų"}, {1, "dalė", "dalė"},
        {3, "dalė", "dalės"},      {20, "dalė", "dalių"},     {2, "svaras", "svarai"},
        {5, "dolaris", "dolariai"}, {0, "dolaris", "dolarių"}, {2, "LITAS", "LITai"},
        {2, "EUR", "EUR"},         {111, "centas", "centų"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noun);
        EXPECT_EQ(utf8(LtNounForm(c.count, QString::fromUtf8(c.noun))), c.expected);
    }
}

TEST_F(AmountWords, CentNounEmpty)
{
    // Zero cents vanish when the cent noun is empty, but other cents are still written, followed
    // by the blank that would precede the noun.
    EXPECT_EQ(utf8(Amount2WordsLt(kEuras, QString(), 210000)), " dvidešimt vienas euras");
    EXPECT_EQ(utf8(Amount2WordsLt(kEuras, QString(), 210500)), " dvidešimt vienas euras 05 ");
    EXPECT_EQ(utf8(Amount2WordsEn(QStringLiteral("euro"), QString(), 210000)), " twenty-one euros");
}

TEST_F(AmountWords, LithuanianThroughDisplayRate)
{
    // This inner scope takes over from the fixture's rate until the test ends.
    vx::MoneyDisplayRateScope rate(3.4528);
    // 3452.80 LTL stored is shown as 1000 EUR.
    EXPECT_EQ(utf8(Amount2WordsLt(kEuras, kCentas, 34528000)), " vienas tūkstantis eurų 00 centų");
    // 1 LTL: 0.29 EUR shown, the cents taken from the same rounded amount.
    EXPECT_EQ(utf8(Amount2WordsLt(kEuras, kCentas, 10000)), " nulis eurų 29 centai");
}

TEST_F(AmountWords, English)
{
    const QString euro = QStringLiteral("euro");
    const QString cent = QStringLiteral("cent");
    const WordsCase cases[] = {
        {"21.05", 210500, " twenty-one euros 05 cents"},
        {"1000", 10000000, " one thousand euros 00 cents"},
        {"245", 2450000, " two hundred forty-five euros 00 cents"},
        {"one", 10000, " one euro 00 cents"},
        {"one cent", 100, " zero euros 01 cent"},
        {"teens and tens", 19400000, " one thousand nine hundred forty euros 00 cents"},
        {"millions", 21000000000LL, " two million one hundred thousand euros 00 cents"},
        {"thousand millions", 10000000000000LL, " one billion euros 00 cents"},
        {"negative in brackets", -10000, "(one euro 00 cents)"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(Amount2WordsEn(euro, cent, c.amount)), c.expected);
    }
    // A noun already in the plural gets no second s, in either letter case.
    EXPECT_EQ(utf8(EnNounForm(2, QStringLiteral("cents"))), "cents");
    EXPECT_EQ(utf8(EnNounForm(2, QStringLiteral("US DOLLARS"))), "US DOLLARS");
    // Zero gives no words at this level, so the word in "zero euros" has to come from outside this
    // function.
    EXPECT_EQ(utf8(EnHundreds2Words(0)), "");
    EXPECT_EQ(utf8(EnHundreds2Words(910)), " nine hundred ten");
}

TEST_F(AmountWords, Russian)
{
    struct Case {
        const char* name;
        double units;
        const char* expected;
    };
    // A whole part of zero drops both the words and EUR. Rounding to cents comes before the split,
    // so 0.999 becomes one unit and 00 cents. Thousands are feminine (одна тысяча, две тысячи)
    // while the units stay masculine (один).
    const Case cases[] = {
        {"21.05", 21.05, "двадцать один EUR 05 ct."},
        {"2000", 2000, "две тысячи EUR 00 ct."},
        {"0.50 has no words", 0.50, "50 ct."},
        {"zero", 0, "00 ct."},
        {"teens thousand", 15000, "пятнадцать тысяч EUR 00 ct."},
        {"one thousand one", 1001, "одна тысяча один EUR 00 ct."},
        {"millions without thousands", 5000000, "пять миллионов EUR 00 ct."},
        {"hundreds", 342, "триста сорок два EUR 00 ct."},
        {"thousand millions", 2001000000, "два миллиарда один миллион EUR 00 ct."},
        {"cents round into the unit", 0.999, "один EUR 00 ct."},
        {"negative in brackets", -21.05, "(двадцать один EUR 05 ct.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(Amount2WordsRu(c.units)), c.expected);
    }
}

TEST_F(AmountWords, LithuanianHundreds)
{
    // The first argument picks the gender of the final number, 0 for feminine and 1 for masculine:
    // 222 with 0 ends in dvi, yet its hundreds stay du because they agree with šimtai.
    EXPECT_EQ(utf8(LtHundreds2Words(0, 0)), "");
    EXPECT_EQ(utf8(LtHundreds2Words(1, 100)), " vienas šimtas");
    EXPECT_EQ(utf8(LtHundreds2Words(0, 222)), " du šimtai dvidešimt dvi");
    EXPECT_EQ(utf8(LtHundreds2Words(1, 310)), " trys šimtai dešimt");
    EXPECT_EQ(utf8(LtHundreds2Words(1, 30)), " trisdešimt");
}
