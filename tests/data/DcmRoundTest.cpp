/*
 * Pins how money amounts are rounded and how doubles become whole stored units. RoundMoney depends
 * on the global MoneyDisplayRate, so the table of modes runs with that rate at zero, and a
 * separate test sets a rate to show rounding in the shown currency and conversion back. The
 * remaining tests cover the scope object that swaps the global, the limits of the 64-bit
 * conversion and the reduction of stored units to cents. Stored amounts carry four implied
 * decimals, so 12345650 is 1234.5650.
 */
#include "data/DcmRound.h"
#include "data/MyErrors.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

struct RoundCase {
    const char* name;
    // Positive counts digits kept after the point; negative rounds to the left of it. -2 gives
    // multiples of 100 stored units (cents), -4 multiples of 10000 (whole units).
    int decimals;
    int mode;
    double value;
    double expected;
};

// Each row is a value near a half-way point or a whole number, where the modes differ.
const RoundCase kRoundCases[] = {
    {"mode 1 halves to even cents, down", -2, 1, 12345650, 12345600},
    {"mode 1 halves to even cents, up", -2, 1, 12345750, 12345800},
    {"mode 1 negative works on the magnitude", -2, 1, -12345650, -12345600},
    {"mode 1 negative half up to even", -2, 1, -12345750, -12345800},
    {"mode 1 not a half goes to nearest", -2, 1, 12345651, 12345700},
    {"mode 1 binary 1.005 is a half, to even", 2, 1, 1.005, 1.00},
    {"mode 1 binary 1.015 is a half, to even", 2, 1, 1.015, 1.02},
    {"mode 0 binary 1.005 lies below the half", 2, 0, 1.005, 1.00},
    {"mode 0 exact half to even", -2, 0, 12345650, 12345600},
    {"mode above 9 acts as mode 0", -2, 12, 12345750, 12345800},
    {"mode 2 half towards plus infinity", -2, 2, 12345650, 12345700},
    {"mode 2 negative half towards plus infinity", -2, 2, -12345650, -12345600},
    {"mode 2 binary 1.005 counts as half", 2, 2, 1.005, 1.01},
    {"mode 3 half towards minus infinity", -2, 3, 12345650, 12345600},
    {"mode 3 negative half towards minus infinity", -2, 3, -12345650, -12345700},
    {"mode 4 half towards zero", -2, 4, 12345650, 12345600},
    {"mode 4 negative half towards zero", -2, 4, -12345650, -12345600},
    {"mode 5 half away from zero", -2, 5, 12345650, 12345700},
    {"mode 5 negative half away from zero", -2, 5, -12345650, -12345700},
    {"mode 6 down keeps binary 1.13", 2, 6, 1.13, 1.13},
    {"mode 6 down", -2, 6, 12345699, 12345600},
    {"mode 6 down on a negative", -2, 6, -12345601, -12345700},
    {"mode 7 up", -2, 7, 12345601, 12345700},
    {"mode 7 up on a negative", -2, 7, -12345699, -12345600},
    {"mode 7 whole value stays", -2, 7, 12345600, 12345600},
    {"mode 8 towards zero", -2, 8, -12345699, -12345600},
    {"mode 8 towards zero, positive", -2, 8, 12345699, 12345600},
    {"mode 9 away from zero", -2, 9, -12345601, -12345700},
    {"mode 9 away from zero, positive", -2, 9, 12345601, 12345700},
    {"decimals -4 gives whole units", -4, 1, 12345000, 12340000},
    {"decimals -4 half to even unit", -4, 1, 12355000, 12360000},
    {"zero stays zero", -2, 1, 0, 0},
};

class DisplayRateOff : public ::testing::Test {
protected:
    // Lives as long as the test object, so the rate is zero for the whole body and the earlier
    // value returns afterwards.
    vx::MoneyDisplayRateScope rate_{0};
};

}  // namespace

TEST_F(DisplayRateOff, RoundMoneyModes)
{
    for (const RoundCase& c : kRoundCases) {
        SCOPED_TRACE(c.name);
        // The comparison allows four units in the last place, far less than the step between two
        // neighbouring results, so a binary remainder passes but the wrong neighbour does not.
        EXPECT_DOUBLE_EQ(RoundMoney(c.decimals, static_cast<std::uint8_t>(c.mode), c.value), c.expected);
    }
}

TEST(DcmRound, RoundsInTheShownCurrency)
{
    // With a rate set, the result need not be a whole stored cent: 2900 * 3.4528 is 10013.12
    // units.
    vx::MoneyDisplayRateScope rate(3.4528);
    // 1 LTL stored is 0.2896...EUR shown: rounded to 0.29 EUR and stored back as LTL.
    EXPECT_NEAR(RoundMoney(-2, 1, 10000), 2900 * 3.4528, 1e-6);
    // 345280 / 3.4528 is 100000, already ten whole units, so the amount comes back unchanged.
    EXPECT_NEAR(RoundMoney(-4, 1, 34528 * 10), 345280, 1e-6);
}

TEST(DcmRound, DisplayRateScopeRestoresOnEveryPath)
{
    MoneyDisplayRate = 3.4528;
    {
        vx::MoneyDisplayRateScope rate(0);
        EXPECT_EQ(MoneyDisplayRate, 0);
    }
    EXPECT_EQ(MoneyDisplayRate, 3.4528);
    try {
        // The throw unwinds this scope before the handler runs, so the restore depends on the
        // destructor alone.
        vx::MoneyDisplayRateScope rate(1 / 3.4528);
        throw std::runtime_error("formatting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MoneyDisplayRate, 3.4528);
}

TEST(DcmRound, MoneyFromDoubleHalvesToEven)
{
    EXPECT_EQ(vx::moneyFromDouble(12345600.4), 12345600);
    EXPECT_EQ(vx::moneyFromDouble(2.5), 2);
    EXPECT_EQ(vx::moneyFromDouble(-3.5), -4);
    EXPECT_EQ(vx::moneyFromDouble(9007199254740992.0), 9007199254740992LL);
    // -2^63 is exact as a double and is the lowest 64-bit value, so it is still accepted.
    EXPECT_EQ(vx::moneyFromDouble(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

TEST(DcmRound, AnAmountTheMoneyTypeCannotHoldIsRefused)
{
    // The first value is 2^63, one above the 64-bit maximum; the second is the next double below
    // -2^63. NaN compares false with every bound, so a range check has to be written to fail on
    // it.
    const double refused[] = {9223372036854775808.0, -9223372036854777856.0, 1e30,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double value : refused) {
        SCOPED_TRACE(value);
        try {
            vx::moneyFromDouble(value);
            ADD_FAILURE() << "taken";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Suma per didelė: ji netelpa pinigų lauke."));
        }
    }
}

TEST(DcmRound, CentsHalfEvenAtTheLimits)
{
    EXPECT_EQ(vx::centsHalfEven(12345650), 123456);
    EXPECT_EQ(vx::centsHalfEven(12345750), 123458);
    EXPECT_EQ(vx::centsHalfEven(-12345650), -123456);
    EXPECT_EQ(vx::centsHalfEven(-12345751), -123458);
    // The maximum ends in 07 and the minimum in 08, so both go to the nearer cent. The minimum has
    // no positive 64-bit counterpart, so its magnitude cannot be held in the same type.
    EXPECT_EQ(vx::centsHalfEven(std::numeric_limits<std::int64_t>::max()), 92233720368547758LL);
    EXPECT_EQ(vx::centsHalfEven(std::numeric_limits<std::int64_t>::min()), -92233720368547758LL);
}
