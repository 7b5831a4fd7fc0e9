/*
 * Turns amounts into text and back and does the arithmetic around them. Money2Str takes the
 * rounded cents as plain digits, brings the picture to one form and fills its places from the
 * right; Str2Money goes the other way, reducing typed text to a plain decimal number and scaling
 * it by 10000. Both read MoneyPicture and MoneyDisplayRate at the time of the call, so a change of
 * either alters what is shown and what is accepted. The six-byte conversions use neither.
 */
#include "data/Money.h"

#include "data/MyErrors.h"

#include <charconv>
#include <cmath>
#include <limits>

QString MoneyPicture = DefaultMoneyPicture;

namespace {

// Negating the lowest int64 directly would overflow, so one is added before the negation and given
// back in unsigned arithmetic.
std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

// |amount| in whole cents, halves away from zero, as plain digits. Without a display
// rate this is exact integer arithmetic, so even the int64 limits print correctly.
QString centDigits(std::int64_t amount, bool& negative)
{
    if (MoneyDisplayRate == 0) {
        const std::uint64_t m = magnitude(amount);
        const std::uint64_t cents = m / 100 + (m % 100 >= 50 ? 1 : 0);
        // An amount that rounds to nothing loses its sign: -49 gives 0 cents and no minus, while
        // -50 gives 1 cent and keeps it.
        negative = amount < 0 && cents != 0;
        return QString::number(cents);
    }
    const double q = static_cast<double>(amount) / 100 / MoneyDisplayRate;
    const double r = std::round(std::fabs(q));
    negative = q < 0 && r != 0;
    return QString::number(r, 'f', 0);
}

// A last '-' or '0' counts as a digit place, and a separator or '0' just before it
// makes room for a second cent digit: "#########,00" and "##########,-" both end in ",##".
QString normalisedPicture(QString pic)
{
    if (pic.isEmpty())
        return pic;
    const qsizetype last = pic.size() - 1;
    if (pic[last] == u'-' || pic[last] == u'0')
        pic[last] = u'#';
    // Runs after the last character was replaced. In "#########,00" the second 0 is already '#',
    // and the first becomes one here; in "##########,-" the comma stands before the new '#', so
    // another is added.
    if (last >= 1) {
        const QChar before = pic[last - 1];
        if (before == u',' || before == u'.')
            pic.append(u'#');
        else if (before == u'0')
            pic[last - 1] = u'#';
    }
    return pic;
}

// Fills the picture's digit places from the right; digits that find no place go in
// front, places without a digit become blanks, other picture characters stay.
QString fillPicture(const QString& pic, const QString& digits)
{
    QString out = pic;
    qsizetype left = digits.size();
    // With the picture "#########,##" the digits 1234567 become "12345,67" behind four blanks,
    // which Money2Str trims.
    for (qsizetype i = pic.size() - 1; i >= 0; --i) {
        if (pic[i] != u'#')
            continue;
        out[i] = left > 0 ? digits[--left] : QChar(u' ');
    }
    return digits.left(left) + out;
}

// Works on the picture as set, not the normalised one, because the fixed ending is what it looks
// for: "##########,-" gives ",-", and a picture ending in '#' gives nothing.
QString pictureSuffix(const QString& pic)
{
    const qsizetype lastDigit = pic.lastIndexOf(u'#');
    return lastDigit < 0 ? QString() : pic.mid(lastDigit + 1);
}

bool isAmountChar(QChar c)
{
    static const QString allowed = QStringLiteral(" ()+,-.0123456789");
    return allowed.contains(c);
}

// Reads [-]digits[.digits]; returns 0 and the value, or the 1-based position of the
// first character that cannot belong to the number.
std::int32_t readDecimal(const QString& s, double& value)
{
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-')
        ++i;
    qsizetype digitCount = 0;
    // isDigit also accepts digits of other scripts, which from_chars cannot read, hence the ASCII
    // limit.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        ++i;
        ++digitCount;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            ++i;
            ++digitCount;
        }
    }
    // Text without a digit fails too, with the position just past its end: "-" gives 2.
    if (i < s.size() || digitCount == 0)
        return static_cast<std::int32_t>(i + 1);
    const QByteArray ascii = s.toLatin1();
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.constData() + ascii.size())
        return static_cast<std::int32_t>(end - ascii.constData() + 1);
    return 0;
}

// The largest double that still converts into int64 without overflow.
constexpr double kMoneyLimit = 9223372036854774784.0;

}  // namespace

QString Money2Str(std::uint8_t width, std::int64_t amount)
{
    bool negative = false;
    QString digits = centDigits(amount, negative);
    // At least three digits keep a zero before the separator: 5 cents become "005" and show as
    // "0,05".
    if (digits.size() < 3)
        digits = QString(3 - digits.size(), u'0') + digits;
    const QString pic = normalisedPicture(MoneyPicture);
    // A picture without a separator cannot place one, so it goes into the digits and takes up a
    // digit place itself.
    if (!pic.contains(u',') && !pic.contains(u'.'))
        digits.insert(digits.size() - 2, u',');
    QString text = fillPicture(pic, digits).trimmed();
    if (negative)
        text.prepend(u'-');
    if (text.size() < width && text.endsWith(u'-') && !negative)
        text.append(u' ');
    // The width never cuts the text; it only decides whether the euro sign still has room.
    if (MoneyDisplayRate != 0 && text.size() < width)
        text.append(EuroSign);
    return text;
}

QString Money2Text(std::int64_t amount)
{
    return amount == 0 ? QString() : Money2Str(12, amount).trimmed();
}

QString Money2FitStr(bool roundToUnits, std::int64_t amount)
{
    if (roundToUnits)
        amount = vx::moneyFromDouble(RoundMoney(-4, 1, static_cast<double>(amount)));
    return Money2Str(12, amount);
}

std::int64_t CheckedMoney(const QString& text)
{
    std::int32_t errorPos = 0;
    const std::int64_t amount = Str2Money(text, errorPos);
    if (errorPos != 0)
        throw EVexadorException(106, text);
    return amount;
}

// Each step rewrites s towards the form readDecimal takes, so their order matters. Empty text, or
// only blanks and euro signs, is a valid 0.
std::int64_t Str2Money(const QString& text, std::int32_t& errorPos)
{
    errorPos = 0;
    QString s;
    for (const QChar c : text)
        if (c != u' ' && c != EuroSign[0])
            s.append(c);
    if (s.isEmpty())
        return 0;

    const QString suffix = pictureSuffix(MoneyPicture);
    // The loop does not stop at the first bad character, so the last one is reported.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!isAmountChar(s[i]) && !suffix.contains(s[i]))
            errorPos = static_cast<std::int32_t>(i + 1);
    if (errorPos != 0)
        return 0;

    // A bracketed amount is negative, as accountants write it.
    qsizetype open = s.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = s.indexOf(u')');
        if (close < 0) {
            errorPos = static_cast<std::int32_t>(open + 1);
            return 0;
        }
        // "(12,50)" loses its closing bracket and becomes "-12,50". If the closing one came first,
        // removing it shifts the opening one left by a place.
        s.remove(close, 1);
        if (close < open)
            --open;
        s[open] = u'-';
    }
    if (s.startsWith(u'+'))
        s.remove(0, 1);
    s = s.trimmed();
    // Must come before the comma is replaced, since the suffix may contain it: with the suffix
    // ",-" the text "150,-" becomes "150.00".
    if (s.size() >= 2 && !suffix.isEmpty() && s.endsWith(suffix))
        s = s.left(s.size() - suffix.size()) + QStringLiteral(".00");
    // Only the first comma is turned into a point, so grouped thousands are refused: "1.234,56"
    // becomes "1.234.56" and fails at position 6.
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';

    double number = 0;
    errorPos = readDecimal(s, number);
    if (errorPos != 0)
        return 0;
    double scaled = number * 10000;
    if (MoneyDisplayRate != 0)
        scaled = scaled * MoneyDisplayRate;
    if (std::fabs(scaled) > kMoneyLimit) {
        // Beyond what a money value holds: refused, never wrapped.
        errorPos = static_cast<std::int32_t>(s.size());
        return 0;
    }
    return vx::moneyFromDouble(scaled);
}

double Money2Float(std::int64_t amount)
{
    double units = RoundMoney(-2, 2, static_cast<double>(amount)) / 100 / 100;
    if (MoneyDisplayRate != 0)
        units = units / MoneyDisplayRate;
    return units;
}

// The value comes in cents, already two places below the unit, hence the -2: two decimals round at
// 0 places, whole units at -2.
double RoundFloatMoney(std::uint8_t decimals, double cents)
{
    double value = RoundMoney(static_cast<std::int32_t>(decimals) - 2, 1, cents) / 100;
    if (MoneyDisplayRate != 0)
        value = value / MoneyDisplayRate;
    return value;
}

double Money2CalcValue(std::int64_t amount) { return static_cast<double>(amount) / 10000.0; }
std::int64_t CalcValue2Money(double value) { return std::llround(value * 10000.0); }

std::int64_t Money6ToCents(std::span<const unsigned char, 6> field)
{
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i)
        v = (v << 8) | field[i];
    // Bit 47 is the sign of the stored number; copying it into the upper 16 bits makes six FF
    // bytes read as -1.
    if (field[5] & 0x80)
        v |= 0xFFFF000000000000ULL;
    return static_cast<std::int64_t>(v);
}

std::int64_t Cents2Money(std::int64_t cents) { return cents * 100; }

std::int64_t Money62Money(std::span<const unsigned char, 6> field) { return Money6ToCents(field) * 100; }

// Rounds to cents, then stores the low 48 bits, lowest byte first, so Money6ToCents reads a
// negative number back through its sign bit.
void Money2Money6(std::int64_t amount, std::span<unsigned char, 6> field)
{
    const std::int64_t cents = vx::centsHalfEven(amount);
    const auto bits = static_cast<std::uint64_t>(cents);
    for (int i = 0; i < 6; ++i)
        field[i] = static_cast<unsigned char>(bits >> (8 * i));
}

bool IsZeroDrCr(const vx::DrCr& pair) { return pair.Dr == 0 && pair.Cr == 0; }

vx::DrCr AddDrCr(const vx::DrCr& a, char sign, const vx::DrCr& b)
{
    if (sign == '-')
        return {a.Dr - b.Dr, a.Cr - b.Cr};
    return {a.Dr + b.Dr, a.Cr + b.Cr};
}

vx::DrCr AddDrCrRounded(const vx::DrCr& a, char sign, const vx::DrCr& b)
{
    const vx::DrCr rounded{vx::moneyFromDouble(RoundMoney(-2, 1, static_cast<double>(b.Dr))),
                           vx::moneyFromDouble(RoundMoney(-2, 1, static_cast<double>(b.Cr)))};
    return AddDrCr(a, sign, rounded);
}

// Keeps Dr - Cr unchanged while clearing the smaller side: 500 and 200 become 300 and 0. Equal
// sides both end at 0, and a debit of -5 against 0 becomes a credit of 5.
void NetDrCr(vx::DrCr& pair)
{
    if (pair.Dr > pair.Cr) {
        pair.Dr -= pair.Cr;
        pair.Cr = 0;
    } else {
        pair.Cr -= pair.Dr;
        pair.Dr = 0;
    }
}

void DrCr2Strings(const vx::DrCr& pair, char group, QString& debit, QString& credit)
{
    debit = pair.Dr != 0 ? Money2Str(12, pair.Dr).trimmed() : QString();
    credit = pair.Cr != 0 ? Money2Str(12, pair.Cr).trimmed() : QString();
    // Only exact zeros go on: a debit of 30 has already been shown as "0,00".
    if (!IsZeroDrCr(pair))
        return;
    switch (group) {
    case 'K': case 'N': case 'P': case 'l': credit = Money2Str(12, 0).trimmed(); break;
    case 'T': case 'b': case 'd': debit = Money2Str(12, 0).trimmed(); break;
    default: break;
    }
}
