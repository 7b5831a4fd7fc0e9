#pragma once
// Money amounts as text and back, by the company's money picture, and the small
// arithmetic of debit/credit pairs. A money value is int64 amount x 10000; stored
// values are whole cents. While MoneyDisplayRate is not 0 amounts are shown, parsed and
// rounded in the shown currency. Free functions; user-interface thread only.
#include "data/DcmRound.h"

#include <QString>
#include <cstdint>
#include <span>

// The one-character euro sign appended to amounts shown through MoneyDisplayRate.
inline const QString EuroSign = QStringLiteral("\u20AC");

// The built-in money picture ('#' a digit place, ',' or '.' the decimal separator).
inline const QString DefaultMoneyPicture = QStringLiteral("#########,00");

// The company's money picture in screen text; the settings load puts the loaded
// "DEFAULT PICTURES" picture here. Holds at least one '#'.
extern QString MoneyPicture;

QString Money2Str(std::uint8_t width, std::int64_t amount);
QString Money2Text(std::int64_t amount);  // empty for 0
QString Money2FitStr(bool roundToUnits, std::int64_t amount);
// errorPos: 0 on success, else the 1-based position of the offending character
// (the amount is then 0).
std::int64_t Str2Money(const QString& text, std::int32_t& errorPos);
// A typed amount a save takes: error 106 with the text when it is no amount.
std::int64_t CheckedMoney(const QString& text);

double Money2Float(std::int64_t amount);  // currency units of the shown currency
double RoundFloatMoney(std::uint8_t decimals, double cents);
// The calculator's value of an amount (plain units, no display rate, no rounding) and its
// result back as an amount, to the nearest 1/10000, halves away from zero.
double Money2CalcValue(std::int64_t amount);
std::int64_t CalcValue2Money(double value);

// Six-byte little-endian two's-complement cents fields of older records.
std::int64_t Money6ToCents(std::span<const unsigned char, 6> field);
std::int64_t Cents2Money(std::int64_t cents);
std::int64_t Money62Money(std::span<const unsigned char, 6> field);
void Money2Money6(std::int64_t amount, std::span<unsigned char, 6> field);

namespace vx {

// Two money values side by side, debit first, as records hold them.
struct DrCr {
    std::int64_t Dr = 0;
    std::int64_t Cr = 0;
    bool operator==(const DrCr&) const = default;
};

}  // namespace vx

bool IsZeroDrCr(const vx::DrCr& pair);
vx::DrCr AddDrCr(const vx::DrCr& a, char sign, const vx::DrCr& b);         // a - b for '-', else a + b
vx::DrCr AddDrCrRounded(const vx::DrCr& a, char sign, const vx::DrCr& b);  // b rounded to cents first
void NetDrCr(vx::DrCr& pair);
// Zero pairs show "0,00" on the account group's normal side: credit for K N P l,
// debit for T b d, nowhere for other letters.
void DrCr2Strings(const vx::DrCr& pair, char group, QString& debit, QString& credit);
