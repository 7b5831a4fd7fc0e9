/*
 * Checks how money amounts, held as whole ten-thousandths in 64 bits (12345600 is 1234,56), turn
 * into text, floating-point values, six-byte cents and debit/credit pairs, and back where a
 * reverse exists. Text depends on the global MoneyPicture and the current display rate, so the
 * fixture controls both while tables of cases feed the loops. Halves are rounded differently by
 * function: Money2Str moves them away from zero, Money2Money6 and AddDrCrRounded choose the even
 * cent, and Money2Float goes upwards.
 */
#include "data/Money.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

// Every case sets the picture and rate it needs and gets the program's back afterwards.
class MoneyText : public ::testing::Test {
protected:
    void usePicture(const QString& picture) { MoneyPicture = picture; }
    // The body runs before the members are destroyed, so savedPicture_ is still valid here. gtest
    // builds a new fixture for each test, so one test's picture can't reach the next.
    ~MoneyText() override { MoneyPicture = savedPicture_; }

    // A rate of 0 shows amounts unconverted and without the euro sign; a test that needs a rate
    // opens its own scope inside this one.
    vx::MoneyDisplayRateScope rate_{0};

private:
    // Read while the fixture is being built, before a test body can call usePicture.
    QString savedPicture_ = MoneyPicture;
};

struct FormatCase {
    const char* name;
    const char* picture;
    std::int64_t amount;
    const char* expected;
};

// One cent is 100, so 150 is 1.5 cents and gives 0,02, while -40 is -0.4 cents, rounds to zero and
// must lose its minus. The picture doesn't limit the amount: digits it has no place for are still
// written.
const FormatCase kFormatCases[] = {
    {"default picture", "#########,00", 12345600, "1234,56"},
    {"default picture negative", "#########,00", -12345600, "-1234,56"},
    {"default picture zero", "#########,00", 0, "0,00"},
    {"default picture five cents", "#########,00", 500, "0,05"},
    {"minus zero cents is not negative", "#########,00", -40, "0,00"},
    {"half cent away from zero", "#########,00", 150, "0,02"},
    {"negative half cent away from zero", "#########,00", -150, "-0,02"},
    {"grouping picture", "###.###,##", 12345600, "1.234,56"},
    {"grouping character stays without digits", "###.###,##", 500, ".  0,05"},
    {"digits beyond the picture go in front", "###,##", 12345678900, "1234567,89"},
    {"dash picture works as the default", "##########,-", 12345600, "1234,56"},
    {"picture without separator gets a comma", "########", 12345600, "1234,56"},
    {"other picture characters are copied", "########,## Lt", 12345600, "1234,56 Lt"},
    {"int64 maximum", "#########,00", std::numeric_limits<std::int64_t>::max(), "922337203685477,58"},
    {"int64 minimum", "#########,00", std::numeric_limits<std::int64_t>::min(), "-922337203685477,58"},
};

struct MoneyParseCase {
    const char* name;
    const char* picture;
    const char* text;
    std::int64_t amount;
    // Counted from 1; 0 means the text was accepted.
    int errorPos;
};

// A refused text gives amount 0 and a position. With several unknown characters the last one is
// reported, so x2y gives 3. A sign with nothing after it gives 2, one past the end, and a number
// too large for the type gives the text's length, 17.
const MoneyParseCase kParseCases[] = {
    {"blank inside", "#########,00", "1 234,56", 12345600, 0},
    {"brackets are negative", "#########,00", "(12,50)", -125000, 0},
    {"leading plus", "#########,00", "+5", 50000, 0},
    {"picture ending replaced", "#########,00", "12,00", 120000, 0},
    {"dash picture ending", "##########,-", "12,-", 120000, 0},
    {"euro sign dropped", "#########,00", "12,34\u20AC", 123400, 0},
    {"point separator", "#########,00", "0.05", 500, 0},
    {"empty text", "#########,00", "   ", 0, 0},
    {"open bracket without close", "#########,00", "(12", 0, 1},
    {"letter outside the set", "#########,00", "12a", 0, 3},
    {"last bad character wins", "#########,00", "x2y", 0, 3},
    {"second separator is a reader error", "#########,00", "1.234,56", 0, 6},
    {"minus after digits", "#########,00", "12-", 0, 3},
    {"sign without digits", "#########,00", "-", 0, 2},
    {"picture characters allowed but misplaced", "########,## Lt", "1Lt2", 0, 2},
    {"picture characters at the end", "########,## Lt", "12,00Lt", 0, 6},
    {"too large for a money value", "#########,00", "99999999999999999", 0, 17},
};

}  // namespace

TEST_F(MoneyText, Money2StrPictures)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        usePicture(QString::fromUtf8(c.picture));
        EXPECT_EQ(Money2Str(12, c.amount), QString::fromUtf8(c.expected));
    }
}

TEST_F(MoneyText, Str2MoneyTexts)
{
    for (const MoneyParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        usePicture(QString::fromUtf8(c.picture));
        // Starts at -1 so that a call which leaves the position unset fails instead of passing for
        // 0.
        std::int32_t errorPos = -1;
        EXPECT_EQ(Str2Money(QString::fromUtf8(c.text), errorPos), c.amount);
        EXPECT_EQ(errorPos, c.errorPos);
    }
}

TEST_F(MoneyText, EuroSignWithDisplayRate)
{
    vx::MoneyDisplayRateScope rate(3.4528);
    // 34528000 is 3452,80, which divided by 3.4528 is 1000,00.
    EXPECT_EQ(Money2Str(12, 34528000), QStringLiteral("1000,00\u20AC"));
    // 12 characters or more leave no room for the sign.
    EXPECT_EQ(Money2Str(12, 345280000000), QStringLiteral("10000000,00\u20AC"));
    // The number alone takes 11 characters, so the sign fits a width of 12 but not one of 11. The
    // digits are kept either way.
    EXPECT_EQ(Money2Str(11, 345280000000), QStringLiteral("10000000,00"));
    EXPECT_EQ(Money2Str(12, 3452800000000), QStringLiteral("100000000,00"));
    std::int32_t errorPos = -1;
    // Reading multiplies by the rate again: 1000 * 3.4528 is 3452.8, stored as 34528000.
    EXPECT_EQ(Str2Money(QStringLiteral("1000,00 \u20AC"), errorPos), 34528000);
    EXPECT_EQ(errorPos, 0);
}

TEST_F(MoneyText, TextAndFitVariants)
{
    // Zero gives an empty text here, unlike Money2Str, which writes 0,00.
    EXPECT_EQ(Money2Text(0), QString());
    EXPECT_EQ(Money2Text(-500), QStringLiteral("-0,05"));
    EXPECT_EQ(Money2FitStr(false, 12345600), QStringLiteral("1234,56"));
    // With true the amount is rounded to whole units: 1234,56 becomes 1235,00, and the exact half
    // in 1234,50 below goes to the even 1234,00.
    EXPECT_EQ(Money2FitStr(true, 12345600), QStringLiteral("1235,00"));
    EXPECT_EQ(Money2FitStr(true, 12345000), QStringLiteral("1234,00"));
}

TEST_F(MoneyText, FloatConversions)
{
    // 123456.5 cents becomes 123457 but -123456.5 becomes -123456, so a half goes up and not away
    // from zero.
    EXPECT_DOUBLE_EQ(Money2Float(12345650), 1234.57);
    EXPECT_DOUBLE_EQ(Money2Float(-12345650), -1234.56);
    // The value is in cents: 123.5 rounds to 124 cents, or 1.24. With 0 decimals 12350 cents are
    // 123.5 units, which give 124.
    EXPECT_DOUBLE_EQ(RoundFloatMoney(2, 123.5), 1.24);
    EXPECT_DOUBLE_EQ(RoundFloatMoney(0, 12350), 124);
    vx::MoneyDisplayRateScope rate(3.4528);
    EXPECT_NEAR(Money2Float(34528000), 1000.0, 1e-9);
}

// The calculator sees the amount unrounded and in plain units, whatever the display rate;
// its result comes back to the nearest 1/10000 with halves away from zero.
TEST_F(MoneyText, CalculatorValues)
{
    vx::MoneyDisplayRateScope rate(3.4528);
    EXPECT_DOUBLE_EQ(Money2CalcValue(12345650), 1234.565);
    EXPECT_DOUBLE_EQ(Money2CalcValue(-5), -0.0005);
    // -1.99995 is -19999.5 ten-thousandths and goes to -20000; 0.000049 is 0.49 of one and goes to
    // 0.
    const struct {
        double value;
        std::int64_t amount;
    } back[] = {{1234.565, 12345650}, {0.00005, 1}, {-0.00005, -1}, {0.000049, 0}, {-1.99995, -20000}};
    for (const auto& c : back) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CalcValue2Money(c.value), c.amount);
    }
    // Fifteen digits are within a double's precision, so the round trip must give back the exact
    // amount.
    EXPECT_EQ(CalcValue2Money(Money2CalcValue(922337203685477)), 922337203685477);
}

TEST(Money6, SixByteCentsBothWays)
{
    struct Case {
        const char* name;
        std::int64_t cents;
        std::array<unsigned char, 6> bytes;
    };
    // The field is a signed 48-bit two's complement number, lowest byte first. Its sign must be
    // extended to 64 bits, or six FF bytes would read as 281474976710655 instead of -1.
    const Case cases[] = {
        {"zero", 0, {0, 0, 0, 0, 0, 0}},
        {"one cent", 1, {1, 0, 0, 0, 0, 0}},
        {"minus one cent", -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"largest six-byte value", 0x7FFFFFFFFFFFLL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"smallest six-byte value", -0x800000000000LL, {0, 0, 0, 0, 0, 0x80}},
        {"bytes in little-endian order", 0x0102030405LL, {5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Money6ToCents(c.bytes), c.cents);
        EXPECT_EQ(Money62Money(c.bytes), c.cents * 100);
        std::array<unsigned char, 6> written{};
        Money2Money6(Cents2Money(c.cents), written);
        EXPECT_EQ(written, c.bytes);
    }
    std::array<unsigned char, 6> field{};
    Money2Money6(-12345650, field);  // -123456.5 cents goes to the even cent
    EXPECT_EQ(Money6ToCents(field), -123456);
    Money2Money6(12345751, field);
    EXPECT_EQ(Money6ToCents(field), 123458);
}

TEST(DrCr, PairArithmetic)
{
    const vx::DrCr a{500, 300};
    EXPECT_TRUE(IsZeroDrCr({0, 0}));
    EXPECT_FALSE(IsZeroDrCr({0, 1}));
    EXPECT_EQ(AddDrCr(a, '+', {100, 200}), (vx::DrCr{600, 500}));
    EXPECT_EQ(AddDrCr(a, '-', {100, 200}), (vx::DrCr{400, 100}));
    // This test has no fixture, so it sets the rate itself.
    vx::MoneyDisplayRateScope rate(0);
    // The added pair is rounded to even cents first: 12345650 becomes 12345600 and 12345750
    // becomes 12345800, so with 500 and 300 both sides reach 12346100.
    EXPECT_EQ(AddDrCrRounded(a, '+', {12345650, 12345750}), (vx::DrCr{12346100, 12346100}));
    EXPECT_EQ(AddDrCrRounded(a, '-', {12345650, 0}), (vx::DrCr{-12345100, 300}));

    struct Case {
        vx::DrCr in, out;
    };
    // The smaller side is taken off both, leaving the difference on the larger side; equal sides
    // leave two zeros.
    for (const Case& c : {Case{{500, 300}, {200, 0}}, Case{{300, 500}, {0, 200}}, Case{{300, 300}, {0, 0}}}) {
        vx::DrCr pair = c.in;
        NetDrCr(pair);
        EXPECT_EQ(pair, c.out);
    }
}

TEST_F(MoneyText, DrCr2StringsZeroGoesToTheNormalSide)
{
    struct Case {
        vx::DrCr pair;
        char group;
        const char* debit;
        const char* credit;
    };
    // The letter decides just where a pair of zeros is written: T, b and d on the debit side, K,
    // N, P and l on the credit side, X on neither. A non-zero amount appears on its own side
    // whatever the letter.
    const Case cases[] = {
        {{0, 0}, 'T', "0,00", ""}, {{0, 0}, 'b', "0,00", ""}, {{0, 0}, 'd', "0,00", ""},
        {{0, 0}, 'K', "", "0,00"}, {{0, 0}, 'N', "", "0,00"}, {{0, 0}, 'P', "", "0,00"},
        {{0, 0}, 'l', "", "0,00"}, {{0, 0}, 'X', "", ""},     {{12345600, 0}, 'K', "1234,56", ""},
        {{0, 500}, 'T', "", "0,05"}, {{100, 200}, 'X', "0,01", "0,02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.group));
        // Old text in the outputs shows that a side with nothing to write is cleared, not left
        // alone.
        QString debit = QStringLiteral("stale");
        QString credit = QStringLiteral("stale");
        DrCr2Strings(c.pair, c.group, debit, credit);
        EXPECT_EQ(debit, QString::fromUtf8(c.debit));
        EXPECT_EQ(credit, QString::fromUtf8(c.credit));
    }
}
