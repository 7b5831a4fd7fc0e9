/*
 * Turns the text of an amount into two strings of digits and those into an integer scaled by
 * 10000. readDecimal checks characters and lengths and strips needless zeros, so "007.50" and
 * "7.5" give equal Decimals. money() relies on those checks and makes none of its own.
 */
#include "cashbank/StatementAmount.h"

namespace vx::statement {

namespace {

constexpr int kMaxDigits = 18;
constexpr int kMaxFractionDigits = 5;

// True for an empty view, so "5." and ".5" both pass; a lone point is refused before this is
// asked.
bool allDigits(QStringView s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

std::optional<Decimal> readDecimal(QStringView aText)
{
    const qsizetype point = aText.indexOf(u'.');
    const QStringView whole = point < 0 ? aText : aText.left(point);
    const QStringView fraction = point < 0 ? QStringView() : aText.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;  // a sign, an exponent, a second point, a blank
    // Zeros count as typed: "0.100000" is refused for its six fraction digits.
    if (whole.size() + fraction.size() > kMaxDigits || fraction.size() > kMaxFractionDigits)
        return std::nullopt;
    Decimal d;
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    d.Whole = whole.mid(lead).toString();
    qsizetype end = fraction.size();
    while (end > 0 && fraction[end - 1] == u'0')
        --end;
    d.Fraction = fraction.left(end).toString();
    if (d.Whole.size() > kMaxWholeDigits)
        return std::nullopt;
    return d;
}

int64_t Decimal::money() const
{
    int64_t value = 0;
    for (const QChar c : Whole)
        value = value * 10 + (c.unicode() - u'0');
    const QString f = Fraction.leftJustified(kMaxFractionDigits, u'0');
    for (int i = 0; i < 4; ++i)
        value = value * 10 + (f[i].unicode() - u'0');
    // 12.34565 stays 123456, being even; 12.34575 goes from 123457 to 123458.
    const int fifth = f[4].unicode() - u'0';
    // Exactly five digits are allowed, so a fifth digit of 5 is an exact half.
    if (fifth > 5 || (fifth == 5 && value % 2 != 0))
        ++value;
    return value;
}

}  // namespace vx::statement
