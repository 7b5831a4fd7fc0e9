// The audit file's value forms: amounts, quantities, dates, texts, registration digits, the
// entity identifier and the balance pair, none of them following the locale or the picture.
#include "taxreports/SaftValues.h"

#include "data/Money.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <cstdint>

namespace {

// Sets a locale and a money picture with a comma and grouping for the test, and puts back
// what was there.
class SaftValuesTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so savedLocale_ has already taken the former
    // default when it is replaced here.
    SaftValuesTest() { QLocale::setDefault(QLocale(QLocale::Lithuanian, QLocale::Lithuania)); }
    // Both values are global to the process; without putting them back, later tests in the same
    // program would run under them.
    ~SaftValuesTest() override
    {
        QLocale::setDefault(savedLocale_);
        MoneyPicture = savedPicture_;
    }

private:
    // A QLocale made without arguments copies the current default, which is why it needs no
    // initialiser.
    QLocale savedLocale_;
    // Saved for every test, so a test may set MoneyPicture freely and leave the restoring to the
    // destructor.
    QString savedPicture_ = MoneyPicture;
};

}  // namespace

TEST_F(SaftValuesTest, AmountsHaveTwoDecimalsAndNoGrouping)
{
    // Amounts are integers in ten-thousandths: 12345000 / 10000 is 1234.50, so one cent is 100.
    struct Case {
        std::int64_t amount;
        const char* text;
    } cases[] = {
        {-5000, "-0.50"},
        {10000000000, "1000000.00"},
        {12345000, "1234.50"},
        {0, "0.00"},
        {-10000, "-1.00"},
        {125, "0.01"},    // half a cent goes away from zero
        {-49, "0.00"},    // below half a cent: no negative zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormatSaftAmount(c.amount), QLatin1String(c.text));
    }
}

TEST_F(SaftValuesTest, CentsAndQuantitiesAsFixedDecimals)
{
    // The same number is read in two ways: 5 is five cents, 0.05, and also a quantity of five with
    // ten decimals. A negative value that rounds to zero loses its sign: -0.001 does so as cents
    // but is still -0.0010000000 as a quantity.
    struct Case {
        double value;
        const char* cents;
        const char* quantity;
    } cases[] = {
        {5, "0.05", "5.0000000000"},
        {-50, "-0.50", "-50.0000000000"},
        {123456789, "1234567.89", "123456789.0000000000"},
        {0, "0.00", "0.0000000000"},
        {-0.001, "0.00", "-0.0010000000"},
        {-0.00000000001, "0.00", "0.0000000000"},
        {0.12345678901, "0.00", "0.1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatSaftCents(c.value), QLatin1String(c.cents));
        EXPECT_EQ(FormatSaftQuantity(c.value), QLatin1String(c.quantity));
    }
}

TEST_F(SaftValuesTest, DatesAndTexts)
{
    // Dates are numbers of the form yyyymmdd, and 0 stands for no date and gives an empty text.
    EXPECT_EQ(FormatSaftDate(20260131), QStringLiteral("2026-01-31"));
    EXPECT_EQ(FormatSaftDate(19991205), QStringLiteral("1999-12-05"));
    EXPECT_EQ(FormatSaftDate(0), QString());

    // Each line break becomes "; ", with "\r\n" taken as a single break. An empty line between two
    // breaks therefore shows as "; ; ".
    struct Case {
        const char* text;
        const char* flat;
    } cases[] = {
        {"Vilnius\r\nGedimino pr. 1", "Vilnius; Gedimino pr. 1"},
        {"a\r\n\r\nb", "a; ; b"},
        {"a\nb\rc", "a; b; c"},
        {"vienoje eilutėje", "vienoje eilutėje"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SaftFlattenText(QString::fromUtf8(c.text)), QString::fromUtf8(c.flat));
    }
}

TEST_F(SaftValuesTest, RegistrationDigitsAndEntity)
{
    // Letters, spaces and the hyphen are dropped; a text without digits gives an empty result.
    EXPECT_EQ(SaftRegistrationDigits(QStringLiteral("LT-123 456 789")), QStringLiteral("123456789"));
    EXPECT_EQ(SaftRegistrationDigits(QStringLiteral("nėra")), QString());
    // Only the first 35 characters count.
    EXPECT_EQ(SaftRegistrationDigits(QString(34, u'x') + QStringLiteral("12")), QStringLiteral("1"));

    // Capitals come first and digits after them, so "12 AB" gives "AB12". Small letters and spaces
    // are dropped, and "A" is the result when nothing is left, as with "įmonė".
    struct Case {
        const char* code;
        const char* id;
    } cases[] = {
        {"UAB Įmonė 123", "UABI123"},
        {"įmonė", "A"},
        {"", "A"},
        {"12 AB", "AB12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SaftEntityId(QString::fromUtf8(c.code)), QString::fromUtf8(c.id));
    }
}

TEST_F(SaftValuesTest, BalancePairIgnoresThePictureButKeepsTheZeroSide)
{
    // Under this picture 12345600 would show a grouping point and a decimal comma; the file needs
    // "1234.56".
    MoneyPicture = QStringLiteral("###.###,##");
    // The group decides where a zero pair is shown: T, b and d write "0.00" as debit, K, N, P and
    // l as credit, X on neither side. The other side stays empty, and a negative debit keeps its
    // side and its minus.
    struct Case {
        vx::DrCr pair;
        char group;
        const char* debit;
        const char* credit;
    } cases[] = {
        {{12345600, 0}, 'T', "1234.56", ""},
        {{0, 10000000000}, 'K', "", "1000000.00"},
        {{12345600, 500}, 'X', "1234.56", "0.05"},
        {{0, 0}, 'T', "0.00", ""}, {{0, 0}, 'b', "0.00", ""}, {{0, 0}, 'd', "0.00", ""},
        {{0, 0}, 'K', "", "0.00"}, {{0, 0}, 'N', "", "0.00"}, {{0, 0}, 'P', "", "0.00"},
        {{0, 0}, 'l', "", "0.00"}, {{0, 0}, 'X', "", ""},
        {{-5000, 0}, 'd', "-0.50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.group) + " " + std::to_string(c.pair.Dr) + "/" + std::to_string(c.pair.Cr));
        // Filled beforehand so that a side the function leaves unwritten shows up as "stale" and
        // not as a correct empty text.
        QString debit = QStringLiteral("stale");
        QString credit = QStringLiteral("stale");
        SaftBalanceTexts(c.pair, c.group, debit, credit);
        EXPECT_EQ(debit, QLatin1String(c.debit));
        EXPECT_EQ(credit, QLatin1String(c.credit));
    }
}
