/*
 * Checks the conversions between fixed-point integers, doubles, money amounts and their texts, and
 * the reading of an amount that may name a currency. A fixed-point number is a 32-bit integer with
 * n implied decimals, written with a decimal comma. Str2HomeAmount takes its rates from a
 * RateRecords source: it starts at the newest record on or before the date and moves to older ones
 * until one holds a rate for the code. That walk is tested over records in memory and again over a
 * real data file. The fixtures keep the global display rate at zero, and a test that needs a rate
 * opens an inner scope.
 */
#include "data/FixedPoint.h"

#include "data/BtrieveTestFiles.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"

#include "support/TempInstall.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace {

std::string fixedUtf8(const QString& s) { return s.toStdString(); }

class FixedPoint : public ::testing::Test {
protected:
    vx::MoneyDisplayRateScope rate_{0};
};

// Rate records in memory, newest first, read as the rate file's date key reads them.
class RateFixture : public vx::RateRecords {
public:
    // Fills the slots from the first one on; the slots not given stay zero, with an empty code and
    // no rate.
    void add(std::int32_t date, std::initializer_list<std::pair<const char*, float>> entries)
    {
        currency_rates_record_type day{};
        day.Date = date;
        std::size_t i = 0;
        for (const auto& [code, rate] : entries) {
            day.Origin[i].Picture.setRaw(String2Kbl(QString::fromUtf8(code)));
            day.Origin[i].Rate2015 = rate;
            ++i;
        }
        days_.push_back(day);
        // Sorting after each insertion keeps the newest day first whatever the order of the calls,
        // and findAtOrBefore relies on that to stop at its first match.
        std::sort(days_.begin(), days_.end(), [](const auto& a, const auto& b) { return a.Date > b.Date; });
    }
    // Leaves next_ on the first day not after the date and lets nextOlder copy it out and step
    // past it, so a following nextOlder continues with the day before. If no day is old enough,
    // next_ ends at the size and nextOlder fails as well.
    bool findAtOrBefore(std::int32_t date, currency_rates_record_type& day) override
    {
        for (next_ = 0; next_ < days_.size(); ++next_)
            if (days_[next_].Date <= date)
                return nextOlder(day);
        return false;
    }
    // Leaves the caller's record untouched when the days have run out.
    bool nextOlder(currency_rates_record_type& day) override
    {
        if (next_ >= days_.size())
            return false;
        day = days_[next_++];
        return true;
    }

private:
    std::vector<currency_rates_record_type> days_;
    std::size_t next_ = 0;
};

}  // namespace

TEST_F(FixedPoint, Fixed2String)
{
    struct Case {
        int n;
        std::int32_t value;
        const char* expected;
    };
    // Trailing zeros go, and the comma with them when nothing follows: 12300 with three decimals
    // is "12,3", 100 with two is "1". Small values are padded, so 5 becomes "0,05". The lowest
    // value is written as a subtraction because 2147483648 does not fit an int literal, and its
    // magnitude does not fit 32 bits either.
    const Case cases[] = {
        {3, 12345, "12,345"}, {3, 12300, "12,3"},    {2, 5, "0,05"},         {2, 100, "1"},
        {3, 0, "0"},          {0, 123, "123"},       {0, -123, "-123"},      {2, -5, "-0,05"},
        {3, -12345, "-12,345"}, {2, -2147483647 - 1, "-21474836,48"}, {1, 2147483647, "214748364,7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixedUtf8(Fixed2String(static_cast<std::uint8_t>(c.n), c.value)), c.expected);
    }
}

TEST_F(FixedPoint, String2Fixed)
{
    struct Case {
        int n;
        const char* text;
        std::int32_t expected;
    };
    // Comma and point both serve as the decimal sign, and outer blanks are ignored. Surplus digits
    // are rounded: -0,0015 with three decimals is -1.5 units and becomes -2. An exponent is read
    // too, so 1e2 with two decimals is 10000.
    const Case cases[] = {
        {3, "1,5", 1500}, {2, " 3,14 ", 314}, {0, "12.000", 12}, {0, "", 0},    {3, "-0,0015", -2},
        {0, "+7", 7},     {2, "1e2", 10000},  {0, "12.", 12},    {2, ".5", 50}, {2, "21474836,47", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String2Fixed(static_cast<std::uint8_t>(c.n), QString::fromUtf8(c.text)), c.expected);
    }
    // With no decimals a fraction must be zero: "12.000" passes above, "12.50" fails here.
    // "21474836,48" is 2147483648 units, one more than 32 bits hold.
    const std::pair<int, const char*> bad[] = {{0, "12.50"}, {2, "abc"},        {2, "21474836,48"},
                                               {0, "99999999999"}, {2, "1,2,3"}, {2, "inf"}, {0, "1 2"}};
    for (const auto& [n, text] : bad) {
        SCOPED_TRACE(text);
        try {
            String2Fixed(static_cast<std::uint8_t>(n), QString::fromUtf8(text));
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 106);
            EXPECT_EQ(fixedUtf8(e.message()), "Neteisingas skaičius " + std::string(text) + ".");
        }
    }
}

TEST_F(FixedPoint, FloatConversions)
{
    // 3e9 with two decimals would be 3e11, so the result stops at the limit instead of wrapping.
    // The negative limit is -2147483647, not the lowest 32-bit value.
    EXPECT_EQ(Float2Fixed(2, 3e9), 2147483647);
    EXPECT_EQ(Float2Fixed(2, -3e9), -2147483647);  // the sign is kept
    EXPECT_EQ(Float2Fixed(0, 2.5), 2);
    EXPECT_EQ(Float2Fixed(0, 3.5), 4);
    // 12.345 has no exact binary form, so the scaled value has to be rounded; cutting it could
    // lose a unit.
    EXPECT_EQ(Float2Fixed(3, 12.345), 12345);
    EXPECT_DOUBLE_EQ(Fixed2Float(3, 12345), 12.345);
    EXPECT_EQ(RescaleFixed(12345, 3, 2, 0), 1234500);
    // The last argument divides: 2 gives half of the 1234500 above, where zero left the value
    // undivided.
    EXPECT_EQ(RescaleFixed(12345, 3, 2, 2), 617250);
    EXPECT_EQ(RescaleFixed(-7, 0, 0, 2000), -3);  // truncated towards zero
    // The float form takes the divisor second, not last, and keeps the half that the integer form
    // drops.
    EXPECT_DOUBLE_EQ(RescaleFixedFloat(-7, 2000, 0, 0), -3.5);
    EXPECT_DOUBLE_EQ(RescaleFixedFloat(12345, 0, 3, 0), 12345);
    EXPECT_DOUBLE_EQ(Money2CentsFloat(12345600), 123456);
    EXPECT_EQ(CentsFloat2Money(123456.78), 12345678);
    EXPECT_EQ(CentsFloat2Money(-0.005), 0);  // -0.5 to the even integer
}

TEST_F(FixedPoint, Float2MoneyStr)
{
    struct Case {
        int decimals;
        double cents;
        const char* expected;
    };
    // The amounts are in cents: 123456.789 is 1234.56789 and shows as "1234,5679". Surplus zeros
    // are trimmed, but with two or more decimals asked for the cents stay, so 100 with four
    // decimals is "1,00". A value that rounds to zero loses its minus sign.
    const Case cases[] = {
        {4, 123456.789, "1234,5679"},
        {0, 123456, "1235"},
        {1, 123456, "1234,6"},
        {2, 123456, "1234,56"},
        {3, 100.5, "1,005"},
        {4, 100, "1,00"},
        {2, -123456, "-1234,56"},
        {2, -0.4, "0,00"},
        {4, 1234567890123.4567, "12345678901,23"},  // never cut through the cents
        {3, 12345678901.234, "123456789,012"},
    };
    // This picture groups thousands, yet none of the expected texts has a group point, so the
    // amounts are not formatted by it.
    MoneyPicture = QStringLiteral("###.###,##");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixedUtf8(Float2MoneyStr(static_cast<std::uint8_t>(c.decimals), c.cents)), c.expected);
    }
    EXPECT_EQ(fixedUtf8(MoneyPicture), "###.###,##");  // the company's picture is given back
    MoneyPicture = DefaultMoneyPicture;
    vx::MoneyDisplayRateScope rate(3.4528);
    // 345280 cents / 3.4528 is 100000 cents, shown as 1000,00 with the euro sign.
    EXPECT_EQ(fixedUtf8(Float2MoneyStr(2, 345280)), "1000,00\u20AC");
    EXPECT_EQ(MoneyDisplayRate, 3.4528);
}

TEST_F(FixedPoint, Str2HomeAmount)
{
    RateFixture rates;
    rates.add(20141230, {{"USD", 2.5f}, {"GBP", 5.0f}});
    rates.add(20150102, {{"GBP", 0.8f}, {"USD", 1.2f}});
    rates.add(20150104, {{"usd", 0.0f}});  // a slot without a rate is passed over
    struct Case {
        const char* text;
        std::int32_t date;
        double cents;
    };
    // The record's date, not the one asked for, decides how the rate applies: a record from 2014
    // multiplies, one from 2015 divides. "USD 12,00" on 20150105 passes the empty slot of 20150104
    // and gives 12 / 1.2 = 10.00, or 1000 cents. "GBP 10" on 20150101 finds the record of 20141230
    // and gives 10 * 5 = 50.00, or 5000 cents. Brackets mean a negative amount.
    const Case cases[] = {
        {"", 20150105, 0},
        {"(12,00)", 20150105, -1200},
        {"12,345", 20150105, 1234.5},
        {"(12,345)", 20150105, -1234.5},
        {"12,00\u20AC", 20150105, 1200},
        {"USD 12,00", 20150105, 1000},
        {"usd 12,00", 20150105, 1000},
        {"USD 12,00", 20141231, 3000},
        {"GBP(10)", 20150103, -1250},
        {"GBP 10", 20150101, 5000},
        {"USD -12,00", 20150105, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The rates are floats, and 1.2 is not exact in one, so the result is only close to the
        // whole cent.
        EXPECT_NEAR(Str2HomeAmount(QString::fromUtf8(c.text), c.date, rates), c.cents, 1e-3);
    }
}

TEST_F(FixedPoint, Str2HomeAmountErrors)
{
    RateFixture rates;
    rates.add(20150102, {{"USD", 1.2f}});
    // Returns zero and an empty text when nothing is thrown, so a missing error shows up as a
    // failed comparison.
    const auto errorOf = [&](const char* text, std::int32_t date) {
        try {
            Str2HomeAmount(QString::fromUtf8(text), date, rates);
        } catch (const EVexadorException& e) {
            return std::make_pair(e.ErrorCode(), fixedUtf8(e.message()));
        }
        return std::make_pair(0, std::string());
    };
    const auto [noRate, noRateText] = errorOf("EUR 10", 20150105);
    EXPECT_EQ(noRate, 1107);
    EXPECT_EQ(noRateText, "Valiutos \"EUR\" kursas nenustatytas šiai datai: " + fixedUtf8(IntDate2Str4(20150105)) + ".");
    EXPECT_EQ(errorOf("USD 10", 20141231).first, 1107);  // no record on or before the date
    EXPECT_EQ(errorOf("12a", 20150105), std::make_pair(106, std::string("Neteisingas skaičius 12a.")));
    // A rate for the dollar exists on this date, so the missing amount is what is reported.
    EXPECT_EQ(errorOf("USD", 20150105).first, 106);
    EXPECT_EQ(errorOf("USD 12,3x5", 20150105).first, 106);
    EXPECT_EQ(errorOf("12,34x", 20150105).first, 106);
}

namespace {

// A rate file shaped as the shared one: 424-byte records, key 1 the date descending.
class RateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key positions count from one, so this segment covers the four-byte date at the head of
        // the record. The descending flag puts newer dates first, and the extended flag makes the
        // key type set below count.
        TKeyDescription date = vxtest::keySegment(1, 4, kfDESC | kfEXTTYPE);
        date.ExtendedKey = ktDATE;
        const QByteArray spec = vxtest::createBuffer(sizeof(currency_rates_record_type), 0, {date});
        file.SetName(vxtest::createDataFile(install.general(), "vexaRATE.DB", spec));
        file.Open();
    }
    void add(std::int32_t date, const char* code, float rate)
    {
        currency_rates_record_type r{};
        r.Date = date;
        // The rate goes into the second slot, so a lookup has to pass an empty first one.
        r.Origin[1].Picture.setRaw(QByteArray(code));
        r.Origin[1].Rate2015 = rate;
        // InsertRecord takes no record argument; it stores what lies in the file's own buffer, so
        // the copy has to come first.
        std::memcpy(file.Data(), &r, sizeof r);
        file.InsertRecord();
    }

    vx::MoneyDisplayRateScope rate_{0};
    // Declared before the file, so it is destroyed after it and the folder outlives the open file.
    vxtest::TempInstall install{QStringLiteral("UAB1")};
    TxBtrieve file;
};

}  // namespace

TEST_F(RateFile, Str2HomeAmountReadsTheOpenFileNewestFirst)
{
    add(20141230, "USD", 2.5f);
    add(20150102, "USD", 1.2f);
    add(20150104, "USD", 0.0f);  // no rate: the record before it counts
    add(20150110, "USD", 4.0f);  // after the date: never used
    vx::RateFileRecords rates(file);
    EXPECT_NEAR(Str2HomeAmount(QStringLiteral("USD 12,00"), 20150105, rates), 1000, 1e-3);
    EXPECT_NEAR(Str2HomeAmount(QStringLiteral("USD 12,00"), 20141231, rates), 3000, 1e-3);
    // A record of the very date asked for counts: 12 / 4.0 is 3.00, or 300 cents.
    EXPECT_NEAR(Str2HomeAmount(QStringLiteral("USD 12,00"), 20150110, rates), 300, 1e-3);
    try {
        Str2HomeAmount(QStringLiteral("USD 1"), 20141229, rates);
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1107);
    }
    EXPECT_TRUE(file.Active());  // the owner's file stays open
}
