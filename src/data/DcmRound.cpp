#include "data/DcmRound.h"

#include "data/MyErrors.h"

#include <cmath>

namespace {

// About 2.5 units of the last place of a double: a value this close to a half-way
// point or a whole number is taken to lie on it.
constexpr double kRoundTolerance = 5.481726184209375e-16;

// Nearest integer, exact halves to even (the floating-point unit's default mode).
double roundEven(double x) { return std::nearbyint(x); }

// Nearest integer, an exact half going down.
double roundHalfDown(double x) { return std::ceil(x - 0.5); }

// Mode 1 on a non-negative scaled value: within the tolerance of a half-way point
// the even neighbour wins, otherwise the nearest integer.
double roundHalfEvenTolerant(double s, double t)
{
    const double lo = roundHalfDown(s - t);
    if (std::fmod(lo, 2.0) == 0.0)
        return lo;
    return roundHalfDown(s + t);
}

double withSignOf(double magnitude, double v) { return v < 0 ? -magnitude : magnitude; }

double roundScaled(std::uint8_t mode, double v, double s, double t)
{
    switch (mode) {
    case 1: return withSignOf(roundHalfEvenTolerant(std::fabs(s), t), v);
    case 2: return roundEven(s + t);
    case 3: return roundEven(s - t);
    case 4: return withSignOf(roundEven(std::fabs(s) - t), v);
    case 5: return withSignOf(roundEven(std::fabs(s) + t), v);
    case 6: return roundEven(s - 0.5 + t);
    case 7: return roundEven(s + 0.5 - t);
    case 8: return withSignOf(roundEven(std::fabs(s) - 0.5 + t), v);
    case 9: return withSignOf(roundEven(std::fabs(s) + 0.5 - t), v);
    default: return roundEven(s);
    }
}

double powerOfTen(std::int32_t n)
{
    double p = 1.0;
    for (std::int32_t i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

}  // namespace

double RoundMoney(std::int32_t decimals, std::uint8_t mode, double value)
{
    const double rate = MoneyDisplayRate;
    double v = value;
    if (rate != 0)
        v = v / rate;
    const double p = powerOfTen(decimals < 0 ? -decimals : decimals);
    const double spread = std::fabs(v * kRoundTolerance);
    const double s = decimals >= 0 ? v * p : v / p;
    const double t = decimals >= 0 ? spread * p : spread / p;
    const double f = roundScaled(mode, v, s, t);
    double result = decimals >= 0 ? f / p : f * p;
    if (rate != 0)
        result = result * rate;
    return result;
}

namespace vx {

std::int64_t moneyFromDouble(double value)
{
    // Past 2^63 (or not a number) the conversion is undefined: a wrong amount would be stored.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw EVexadorException(1133, QStringLiteral("Suma per didelė: ji netelpa pinigų lauke."));
    return static_cast<std::int64_t>(rounded);
}

std::int64_t roundedToCents(std::int64_t amount) { return moneyFromDouble(RoundMoney(-2, 1, double(amount))); }

std::int64_t centsHalfEven(std::int64_t amount)
{
    std::int64_t cents = amount / 100;  // truncated towards zero
    const std::int64_t rest = amount % 100;
    if (rest > 50 || (rest == 50 && (cents & 1)))
        ++cents;
    else if (rest < -50 || (rest == -50 && (cents & 1)))
        --cents;
    return cents;
}

}  // namespace vx
