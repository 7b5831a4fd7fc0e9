#pragma once
// An amount of a bank statement (Amt, TxAmt, PrtryAmt): a schema decimal of at most 18
// digits, 5 of them after the point, positive, with no sign or exponent. It is read
// exactly from its digits, never through a float or the locale.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace vx::statement {

struct Decimal {
    QString Whole;     // the digits before the point, no leading zeros ("" for zero)
    QString Fraction;  // the digits after it, no trailing zeros

    // Money (x 10000); a fifth fraction digit is rounded half to even.
    int64_t money() const;
    bool operator==(const Decimal&) const = default;
};

// The digits kept before the point: money must hold the amount.
inline constexpr int kMaxWholeDigits = 14;

// std::nullopt when the text breaks the rules above.
std::optional<Decimal> readDecimal(QStringView aText);

}  // namespace vx::statement
