#pragma once
// Money rounding: the one rule that decides how an amount is rounded, by decimals and
// rounding mode, in the shown currency when MoneyDisplayRate is set. Every amount is
// rounded here before it is stored. Free functions; user-interface thread only.
#include "data/Globals.h"  // MoneyDisplayRate: stored / shown amount factor, 0 = none

#include <cstdint>

// Rounds value at `decimals` places (negative: tens, hundreds ... of the unit) by `mode`
// 0..9 (above 9 acts as 0). Money values (x 10000) use decimals -2, mode 1.
double RoundMoney(std::int32_t decimals, std::uint8_t mode, double value);
// The rounding mode of invoice money: half away from zero. Never changed at run time.
constexpr std::uint8_t MoneyRoundingMode = 5;

namespace vx {

// A rounded double amount (x 10000) back into the 64-bit money type: nearest integer,
// exact halves to even. An amount the type cannot hold is refused (EVexadorException).
std::int64_t moneyFromDouble(double value);

// A money value rounded to whole cents as stored amounts are (RoundMoney -2, mode 1), still
// x 10000.
std::int64_t roundedToCents(std::int64_t amount);

// A money value in whole cents, exact halves to even, in integers: exact over the
// whole int64 range, where the way through double loses the cents.
std::int64_t centsHalfEven(std::int64_t amount);

// Sets MoneyDisplayRate for the guard's lifetime and gives the former value back on
// every way out, exceptions included.
class MoneyDisplayRateScope {
public:
    explicit MoneyDisplayRateScope(double rate) : saved_(MoneyDisplayRate) { MoneyDisplayRate = rate; }
    ~MoneyDisplayRateScope() { MoneyDisplayRate = saved_; }
    MoneyDisplayRateScope(const MoneyDisplayRateScope&) = delete;
    MoneyDisplayRateScope& operator=(const MoneyDisplayRateScope&) = delete;

private:
    double saved_;
};

}  // namespace vx
