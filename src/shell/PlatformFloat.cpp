/*
 * Turns numbers into text and typed text back into numbers around one decimal separator, the
 * pinned one if set, else the system locale's. floatToStrF uses toDecimal to learn how many whole
 * digits the rounded value has, and from that chooses between the fixed and scientific helpers.
 * strToFloat goes the other way: it swaps the separator for '.' and lets Qt convert the result.
 */
#include "shell/PlatformFloat.h"

#include <QLocale>
#include <cmath>

namespace vx {
namespace {

QChar& pinnedSeparator()
{
    static QChar separator;
    return separator;
}

// Mantissa digits (no point) and decimal exponent of value rounded to `precision`
// significant digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal {
    QString digits;
    int exponent = 0;
    bool negative = false;
};

Decimal toDecimal(double value, int precision)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    // d.ddddde[+-]xx, always with '.' whatever the C locale says
    const QString text = QString::number(std::fabs(value), 'e', precision - 1);
    const int e = text.indexOf(QLatin1Char('e'));
    d.digits = text.left(e).remove(QLatin1Char('.'));
    // 1234.5 at precision 6 prints as "1.23450e+03", giving digits "123450" and exponent 4, the
    // count of whole digits. Rounding is already included: 99.96 at precision 3 prints as
    // "1.00e+02" and gives exponent 3.
    d.exponent = text.mid(e + 1).toInt() + 1;
    if (value == 0)
        d.exponent = 0;
    return d;
}

QString exponentText(int exponent, int minDigits, bool plusSign)
{
    QString number = QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    if (exponent < 0)
        return QStringLiteral("E-") + number;
    return (plusSign ? QStringLiteral("E+") : QStringLiteral("E")) + number;
}

QString scientific(const Decimal& d, int minExpDigits, bool plusSign, bool trimZeros)
{
    QString mantissa = d.digits;
    if (trimZeros)
        while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
    QString text = mantissa.left(1);
    if (mantissa.size() > 1)
        text += decimalSeparator() + mantissa.mid(1);
    // The mantissa shows one digit before the separator where Decimal has none, hence one less:
    // 0.12345 x 10^4 becomes 1.2345E3.
    text += exponentText(d.exponent - 1, minExpDigits, plusSign);
    return d.negative ? QLatin1Char('-') + text : text;
}

QString fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // In "-0.00" the three zeros equal the size less the sign and the point; without decimals only
    // the sign is taken off.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - (decimals ? 2 : 1))
        text.remove(0, 1);  // a negative value that rounds to zero shows no sign
    return text.replace(QLatin1Char('.'), decimalSeparator());
}

}  // namespace

QChar decimalSeparator()
{
    if (!pinnedSeparator().isNull())
        return pinnedSeparator();
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

void setDecimalSeparator(QChar separator) { pinnedSeparator() = separator; }

QString floatToStrF(double value, FloatForm form, int precision, int digits)
{
    // The texts of these values have no exponent part for toDecimal to split at, so they leave
    // first.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    precision = std::clamp(precision, 1, 17);
    digits = std::max(digits, 0);
    const Decimal d = toDecimal(value, precision);
    switch (form) {
    case FloatForm::Exponent:
        return scientific(d, std::min(digits, 4), true, false);
    case FloatForm::Fixed:
        if (d.exponent > precision)
            return scientific(d, 0, false, true);
        return fixed(value, std::min(digits, 18));
    case FloatForm::General:
        break;
    }
    // Zero lies below the limit of the next test and would otherwise come out in scientific form.
    if (value == 0)
        return QStringLiteral("0");
    if (d.exponent > precision || std::fabs(value) < 0.00001L)
        return scientific(d, std::min(digits, 4), false, true);
    // 1234.5 at precision 6 gets 6 - 4 = 2 decimals, "1234.50", and loses the last zero below. The
    // separator test there keeps the zeros of a whole number such as 1200.
    QString text = fixed(value, std::max(precision - d.exponent, 0));
    if (text.contains(decimalSeparator())) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(decimalSeparator()))
            text.chop(1);
    }
    return text;
}

QString floatToStr(double value) { return floatToStrF(value, FloatForm::General, 15, 0); }

std::optional<double> strToFloat(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar sep = decimalSeparator();
    // With a comma as separator, "1.5" is refused instead of being read as a number with a decimal
    // point.
    if (sep != QLatin1Char('.') && t.contains(QLatin1Char('.')))
        return std::nullopt;
    t.replace(sep, QLatin1Char('.'));
    for (const QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);  // C locale: '.' only
    if (!ok || std::isinf(value))
        return std::nullopt;
    return value;
}

}  // namespace vx
