/*
 * Turns a cell's number and its format code into the text shown, and converts between dates and
 * serial numbers. formatNumber() picks a section of the code by the number's sign, then takes one
 * of three paths: general() for sections without a pattern, formatDate() for those with date
 * letters, formatPlainNumber() for the rest. The minus sign is settled outside
 * formatPlainNumber(), so that function and group() work on magnitudes. formatDate() gets its
 * calendar day from serialDate() and fills in by itself the two 1900 serials that have no QDate.
 */
#include "platform/workbook/NumberText.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace vx::xlsx {

QString builtinNumberFormat(int id)
{
    // An id without a case gives an empty string, which formatNumber() shows in the general
    // format.
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("yyyy-mm-dd");  // the system's short date stands for the locale's
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-mm-dd h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

namespace {

// From 1 March 1900 on, a serial is the plain day count from this base: 61 gives 1900-03-01.
// Before that the count runs one too high (1900-01-01 is day 2 but serial 1), which dateSerial()
// and serialDate() correct.
const QDate k1900Base(1899, 12, 30);
const QDate k1904Base(1904, 1, 1);
const QDate kLeapBugDay(1900, 3, 1);

QString general(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    // The size test comes before the cast, so the whole number fits a long long. NaN and infinity
    // fail it and go on to QString::number.
    if (std::fabs(v) < 1e11 && v == std::trunc(v))
        return QString::number(static_cast<long long>(v));
    // Eleven characters at most, as a cell of standard width shows.
    QString s = QString::number(v, 'g', std::fabs(v) >= 1e-4 && std::fabs(v) < 1e11 ? 10 : 6);
    return s.replace(QStringLiteral("e+"), QStringLiteral("E+")).replace(QStringLiteral("e-"), QStringLiteral("E-"));
}

// Splits at ";" outside quotes and drops [colour] and [$-locale] marks; keeps [h].
QStringList sections(const QString& code)
{
    // Starting with one empty part means parts[0] exists even for an empty code. Quote marks stay
    // in the parts, because isDateCode() and the formatters look for them again.
    QStringList parts{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u';') {
            parts << QString();
            continue;
        }
        if (!quoted && c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // An opening bracket with no closing one gives close = -1 and is kept as text.
            // Otherwise only the h, m and s marks survive, so "[Red](#,##0)" becomes "(#,##0)".
            if (close > i && !(inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" ||
                               inner == u"ss")) {
                i = close;
                continue;
            }
        }
        parts.last() += c;
    }
    return parts;
}

// One date letter outside quotes is enough. The character after "\", "_" or "*" is skipped, since
// it is a literal, a width or a fill and not a placeholder; without that, "0\d" would count as a
// date.
bool isDateCode(const QString& section)
{
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (!quoted && QStringLiteral("ymdhsYMDHS").contains(c))
            return true;
    }
    return false;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString formatDate(double value, const QString& code, bool date1904)
{
    const double days = std::floor(value);
    // serialDate() gives no date for serials 0 and 60 of the 1900 system. Those two go on with a
    // made-up day, shown as 1900-01-00 and 1900-02-29; another serial without a date falls back to
    // the general format.
    QDate date = serialDate(days, date1904);
    const bool leapBugDay = !date1904 && days == 60;
    if (!date.isValid() && !leapBugDay && days != 0)
        return general(value);
    // The fraction of the day becomes whole seconds by rounding, since a time is rarely exact in
    // binary: 0.5 gives 43200, which is 12:00:00.
    const long long seconds = std::llround((value - days) * 86400.0);
    const int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60),
              second = static_cast<int>(seconds % 60);
    const int year = leapBugDay ? 1900 : (date.isValid() ? date.year() : 1900);
    const int month = leapBugDay ? 2 : (date.isValid() ? date.month() : 1);
    const int day = leapBugDay ? 29 : (date.isValid() ? date.day() : 0);

    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i].toLower();
        qsizetype n = 1;
        // A run of the same letter in either case is one field, and its length n picks the form:
        // "d" gives 5, "dd" gives 05.
        while (i + n < code.size() && code[i + n].toLower() == c)
            ++n;
        const auto pad = [](long long v, qsizetype width) { return QString::number(v).rightJustified(width, u'0'); };
        if (code[i] == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            out += code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            i = close < 0 ? code.size() : close + 1;
            continue;
        }
        if (code[i] == u'\\' && i + 1 < code.size()) {
            out += code[i + 1];
            i += 2;
            continue;
        }
        if (c == u'y') {
            out += n <= 2 ? pad(year % 100, 2) : pad(year, 4);
        } else if (c == u'd') {
            out += n == 1 ? QString::number(day) : pad(day, 2);
        } else if (c == u'm') {
            // Minutes right after hours or before seconds, else the month.
            qsizetype next = i + n;
            while (next < code.size() && !code[next].isLetter())
                ++next;
            // In "yyyy-mm-dd h:mm" the first run is followed by "d" and is the month, while the
            // second comes after "h" and is minutes. In "mm:ss" the next letter decides.
            const bool minutes = afterHour || (next < code.size() && code[next].toLower() == u's');
            if (minutes)
                out += n == 1 ? QString::number(minute) : pad(minute, 2);
            else if (n >= 3)
                out += QString::fromLatin1(kMonths[month - 1]);
            else
                out += n == 1 ? QString::number(month) : pad(month, 2);
        } else if (c == u'h') {
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
        } else if (c == u's') {
            out += n == 1 ? QString::number(second) : pad(second, 2);
        } else if (code[i] == u'[' || code[i] == u']') {
        } else {
            out += QStringView(code).mid(i, n);
        }
        // Separators leave the flag alone, so the ":" in "h:mm" does not end the hour; a letter
        // other than h or m clears it.
        if (c.isLetter())
            afterHour = c == u'h' || (afterHour && c == u'm');
        i += n;
    }
    return out;
}

// Puts a comma where the digits left are a multiple of three: "1234567" gives "1,234,567". The
// input must be bare digits, as a sign would be counted as one.
QString group(const QString& digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Splits the code into prefix, pattern and suffix, then writes the magnitude by the pattern. The
// caller adds the minus sign.
QString formatPlainNumber(double value, const QString& code)
{
    // The digit placeholders of the code, and the literal text before and after them.
    QString prefix, suffix, pattern;
    bool seenDigits = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        QString literal;
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            literal = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' && i + 1 < code.size()) {
            literal = code[++i];
        } else if (c == u'_' || c == u'*') {
            // "_x" leaves a blank, here one space, and "*x" asks for a fill, which is dropped; in
            // both cases x itself is not shown.
            literal = c == u'_' ? QStringLiteral(" ") : QString();
            ++i;
        } else if (QStringLiteral("0#?.,").contains(c) || (seenDigits && (c == u'E' || c == u'e' || c == u'+' ||
                                                                            c == u'-') &&
                                                          pattern.contains(u'0'))) {
            pattern += c;
            seenDigits = true;
            continue;
        } else {
            literal = c;
        }
        (seenDigits ? suffix : prefix) += literal;
    }
    if (pattern.isEmpty())
        return prefix + suffix;
    // The percent sign is literal text and stays in the output, but it also scales the value: 0.25
    // with "0%" gives "25%".
    const bool percent = (prefix + suffix).contains(u'%');
    const double v = percent ? value * 100 : value;
    const qsizetype e = pattern.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        const qsizetype point = pattern.indexOf(u'.');
        // Decimals are the places between the point and the E: in "0.00E+00" those stand at 1 and
        // 4, so two, and 1234.5 gives "1.23E+03".
        const int decimals = point >= 0 && point < e ? static_cast<int>(e - point - 1) : 0;
        QString s = QString::number(std::fabs(v), 'E', decimals);
        return prefix + s + suffix;
    }
    const qsizetype point = pattern.indexOf(u'.');
    const QString fraction = point >= 0 ? pattern.mid(point + 1) : QString();
    const QString whole = point >= 0 ? pattern.left(point) : pattern;
    const int decimals = static_cast<int>(fraction.count(u'0') + fraction.count(u'#') + fraction.count(u'?'));
    const int required = static_cast<int>(fraction.count(u'0'));
    QString s = QString::number(std::fabs(v), 'f', decimals);
    QString intPart = s.section(u'.', 0, 0), fracPart = s.section(u'.', 1);
    // The number is first written with the most decimals allowed, then optional zeros are cut down
    // to the count of "0" places. With "0.0#", 1.5 goes from "1.50" to "1.5", and 1 stops at
    // "1.0".
    while (fracPart.size() > required && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a "0" before the point a zero whole part is not shown: 0.5 with "#.##" gives ".5".
    if (intPart == u"0" && !whole.contains(u'0'))
        intPart.clear();
    if (whole.contains(u','))
        intPart = group(intPart);
    return prefix + intPart + (fracPart.isEmpty() ? QString() : u'.' + fracPart) + suffix;
}

}  // namespace

// The inverse of serialDate(): 1900-02-28 gives 59 and 1900-03-01 gives 61, so no date yields the
// fictitious 60.
double dateSerial(const QDate& date, bool date1904)
{
    if (date1904)
        return static_cast<double>(k1904Base.daysTo(date));
    const qint64 days = k1900Base.daysTo(date);
    return static_cast<double>(date < kLeapBugDay ? days - 1 : days);
}

QDate serialDate(double serial, bool date1904)
{
    const qint64 days = static_cast<qint64>(std::floor(serial));
    if (days < 0)
        return {};
    if (date1904)
        return k1904Base.addDays(days);
    // Serial 0 has no calendar day either, so callers must test the result for it as well as for
    // 60.
    if (days == 60 || days == 0)
        return {};
    return k1900Base.addDays(days < 60 ? days + 1 : days);
}

QString formatNumber(double value, const QString& formatCode, bool date1904)
{
    if (!std::isfinite(value))
        return general(value);
    const QStringList parts = sections(formatCode);
    QString section = parts[0];
    double v = value;
    bool sign = value < 0;
    // A second section shows the magnitude and brings its own brackets or sign, so no minus is
    // added: -5 with "0;(0)" gives "(5)".
    if (value < 0 && parts.size() >= 2) {
        section = parts[1];
        v = -value;
        sign = false;
    } else if (value == 0 && parts.size() >= 3) {
        section = parts[2];
    }
    const QString trimmed = section.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 || trimmed == u"@")
        return general(value);
    // v is still negative here only when the code has a single section.
    if (isDateCode(section))
        return v < 0 ? general(value) : formatDate(v, section, date1904);
    const QString text = formatPlainNumber(std::fabs(v), section);
    // A negative value rounded away to zero shows no minus: -0.001 with "0.00" gives "0.00".
    const bool shownZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (sign && !shownZero ? QStringLiteral("-") : QString()) + text;
}

}  // namespace vx::xlsx
