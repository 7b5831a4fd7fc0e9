/*
 * Converts between scaled 32-bit integers, floating-point cents and typed or shown text. Scaling a
 * float into an integer clamps at the limits, while a text that does not fit raises an error.
 * Float2MoneyStr sends whole cents through Money2Str and adds the finer digits itself;
 * Str2HomeAmount splits its input the same way and, for a currency prefix, asks homeRate, which
 * walks the rate records through latestRate. Formatting swaps global money settings for a moment,
 * so these functions must not run concurrently.
 */
#include "data/FixedPoint.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

constexpr int kBadNumber = 106;    // "Neteisingas skaičius XXXXXXXX."
constexpr int kNoRateOnDate = 1107;  // "Valiutos YYYYYYYY kursas nenustatytas šiai datai: XXXXXXXX."
// Symmetric on purpose of the checks below: -2147483648 counts as out of range, so a result can be
// negated without overflow.
constexpr double kFixedLimit = 2147483647.0;

// Stepwise products can round differently in the last bits from one multiplication by a ready
// power, so replacing the loop may change results.
double timesTen(double v, int times)
{
    for (int i = 0; i < times; ++i)
        v *= 10;
    return v;
}

double byTen(double v, int times)
{
    for (int i = 0; i < times; ++i)
        v /= 10;
    return v;
}

std::int32_t saturatedFixed(double v)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is also
    // clamped, by its sign bit, and does not reach the cast.
    if (!(std::fabs(v) <= kFixedLimit))
        return std::signbit(v) ? -2147483647 : 2147483647;
    return static_cast<std::int32_t>(v);
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A decimal number with an optional sign and exponent, as typed; nothing else.
bool readFloat(const QString& text, double& value)
{
    QString s = text;
    // std::from_chars accepts a minus but no leading plus.
    if (s.startsWith(u'+'))
        s.remove(0, 1);
    // from_chars would also read "inf" and "nan"; requiring a digit or point after the sign keeps
    // them out.
    const qsizetype first = s.startsWith(u'-') ? 1 : 0;
    if (first >= s.size() || !(isAsciiDigit(s[first]) || s[first] == u'.'))
        return false;
    const QByteArray ascii = s.toLatin1();
    const char* end = ascii.constData() + ascii.size();
    const auto [stop, ec] = std::from_chars(ascii.constData(), end, value);
    return ec == std::errc() && stop == end && std::isfinite(value);
}

bool readWholeNumber(const QString& text, std::int32_t& value)
{
    QString s = text;
    // The plus stays in "+-5", so the parse fails instead of reading -5.
    if (s.startsWith(u'+') && s.size() > 1 && s[1] != u'-')
        s.remove(0, 1);
    const QByteArray ascii = s.toLatin1();
    const char* end = ascii.constData() + ascii.size();
    const auto [stop, ec] = std::from_chars(ascii.constData(), end, value);
    return ec == std::errc() && stop == end && !ascii.isEmpty();
}

// The money picture for the time of one formatting, given back on every way out.
class MoneyPictureScope {
public:
    explicit MoneyPictureScope(const QString& picture) : saved_(MoneyPicture) { MoneyPicture = picture; }
    ~MoneyPictureScope() { MoneyPicture = saved_; }
    MoneyPictureScope(const MoneyPictureScope&) = delete;
    MoneyPictureScope& operator=(const MoneyPictureScope&) = delete;

private:
    QString saved_;
};

// Whole cents as units with two decimals by the built-in picture, unconverted.
QString wholeCentsText(std::int64_t cents)
{
    // Both scopes restore the global settings on return. The rate is 0 here because Float2MoneyStr
    // has already divided by it.
    MoneyPictureScope picture(DefaultMoneyPicture);
    vx::MoneyDisplayRateScope rate(0);
    return Money2Str(13, Cents2Money(cents)).trimmed();
}

bool startsNumber(QChar c)
{
    static const QString starters = QStringLiteral(" ()+,-.");
    return isAsciiDigit(c) || starters.contains(c);
}

}  // namespace

// Drops n decimals, scales to m + 3 and divides by x, with x = 0 meaning no division; the result
// is cut toward zero and clamped. With n 1, m 2 and x 2, 25 becomes 2.5, then 250000, then 125000.
std::int32_t RescaleFixed(std::int32_t value, std::uint8_t n, std::uint8_t m, double x)
{
    double v = timesTen(byTen(value, n), m + 3);
    if (x != 0)
        v = v / x;
    return saturatedFixed(std::trunc(v));
}

// The same scaling with an integer divisor, but neither cut nor clamped, so the caller must round.
double RescaleFixedFloat(std::int32_t value, std::int32_t divisor, std::uint8_t n, std::uint8_t m)
{
    double v = timesTen(byTen(value, n), m + 3);
    if (divisor != 0)
        v = v / divisor;
    return v;
}

QString Fixed2String(std::uint8_t n, std::int32_t value)
{
    // The digits of the magnitude, so that -5 with two decimals reads -0,05.
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
    QString text = QString::number(magnitude);
    if (n > 0) {
        // Pads to n + 1 digits so one stands before the comma: 5 with n 2 becomes 005, then 0,05.
        if (text.size() <= n)
            text = QString(n + 1 - text.size(), u'0') + text;
        text.insert(text.size() - n, u',');
        // The comma stops this loop, so zeros of the whole part survive: 10000 with n 3 goes from
        // 10,000 to 10.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    return value < 0 ? u'-' + text : text;
}

std::int32_t String2Fixed(std::uint8_t n, const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("0");
    // Only the first comma becomes a point; a second one makes the parse fail with error 106.
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';
    if (n > 0) {
        double v = 0;
        if (readFloat(s, v)) {
            v = timesTen(v, n);
            // Too large a number is an error here, not clamped as in Float2Fixed.
            if (std::fabs(v) <= kFixedLimit)
                return static_cast<std::int32_t>(std::nearbyint(v));
        }
        throw EVexadorException(kBadNumber, text);
    }
    // Without decimals, a fraction of zeros is accepted and any other refused: "12,00" becomes 12,
    // "12,50" fails. The point test keeps the zeros of "100".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    std::int32_t v = 0;
    if (!readWholeNumber(s, v))
        throw EVexadorException(kBadNumber, text);
    return v;
}

std::int32_t Float2Fixed(std::uint8_t n, double x) { return saturatedFixed(std::nearbyint(timesTen(x, n))); }

double Fixed2Float(std::uint8_t n, std::int32_t value) { return byTen(value, n); }

// Money is amount x 10000, so dividing by 100 leaves cents: 123400 gives 1234.
double Money2CentsFloat(std::int64_t money) { return static_cast<double>(money) / 100; }

std::int64_t CentsFloat2Money(double cents) { return vx::moneyFromDouble(cents * 100); }

QString Float2MoneyStr(std::uint8_t decimals, double cents)
{
    const int extra = decimals > 2 ? decimals - 2 : 0;
    double b = RoundMoney(static_cast<std::int32_t>(decimals) - 2, 1, cents);
    if (MoneyDisplayRate != 0)
        b = b / MoneyDisplayRate;
    // The magnitude is split and the sign added later from b, since -0.5 cents has a whole part of
    // 0 that cannot carry it.
    const QString fixed = QString::number(std::fabs(b), 'f', extra);
    const qsizetype point = fixed.indexOf(u'.');
    const QString whole = point < 0 ? fixed : fixed.left(point);
    QString digits = point < 0 ? QString() : fixed.mid(point + 1);

    QString text = wholeCentsText(whole.toLongLong());
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const qsizetype wholeLength = text.size();
    text += digits.left(extra);
    // Long texts lose extra decimals only, never digits of the amount or its separator.
    if (text.size() >= 14)
        text.truncate(std::max<qsizetype>(13, wholeLength));
    if (b < 0)
        text.prepend(u'-');
    // Cuts the two cent digits down: "12,30" becomes "12,3" for one decimal and "12" for none.
    if (decimals <= 1) {
        const qsizetype separator = text.indexOf(u',');
        if (separator >= 0) {
            text.truncate(separator + 1 + decimals);
            if (text.endsWith(u','))
                text.chop(1);
        }
    }
    if (MoneyDisplayRate != 0)
        text += EuroSign;
    return text.trimmed();
}

namespace vx {

bool RateFileRecords::findAtOrBefore(std::int32_t date, currency_rates_record_type& day)
{
    // take copies sizeof day bytes whatever the file's record size, so the buffer must be at least
    // that long. It is allocated only here, so nextOlder needs an earlier call of this method.
    record_ = QByteArray(std::max<int>(file_.RecSize(), sizeof day), '\0');
    key_.fill(0);
    std::memcpy(key_.data(), &date, sizeof date);
    position_ = 0;  // search by the key, not back to a remembered record
    file_.SearchRecord(keys::RATE::Date, key_.data(), position_, record_.data());
    return take(day);
}

bool RateFileRecords::nextOlder(currency_rates_record_type& day)
{
    file_.xNextRecord(keys::RATE::Date, key_.data(), position_, record_.data());
    return take(day);
}

bool RateFileRecords::take(currency_rates_record_type& day)
{
    if (!file_.IsamOK)
        return false;
    std::memcpy(&day, record_.constData(), sizeof day);
    return true;
}

std::optional<StoredRate> latestRate(RateRecords& rates, std::int32_t date,
                                     const std::function<bool(const rate_slot_record_type&)>& isCurrency)
{
    currency_rates_record_type day{};
    // A search past the oldest record lands on a newer one: that is no rate on the date.
    for (bool found = rates.findAtOrBefore(date, day); found && day.Date <= date; found = rates.nextOlder(day)) {
        // A zero rate counts as missing, so the walk goes on to older days and returns the date of
        // the record actually used.
        for (const rate_slot_record_type& slot : day.Origin)
            if (slot.Rate2015 != 0 && isCurrency(slot))
                return StoredRate{slot.Rate2015, day.Date};
    }
    return std::nullopt;
}

// The record's own date, not the requested one, decides how the rate is read: an early 2015
// request answered by a 2014 record still gets litas per unit. A later rate of 2 units per euro
// gives 0.5.
double homeRate(RateRecords& rates, const QString& code, std::int32_t date)
{
    const auto rate = latestRate(rates, date, [&code](const rate_slot_record_type& slot) {
        // Only the stored picture is normalised, so code must arrive trimmed and in upper case.
        return LtUpperCase(Kbl2String(slot.Picture.raw()).trimmed()) == code;
    });
    if (!rate)
        throw EVexadorException(kNoRateOnDate, IntDate2Str4(date), u'"' + code + u'"');
    // Up to 2014 a record holds litas for one unit; later, units for one euro.
    return rate->Date > kLastLtlRateDate ? 1.0 / rate->Rate2015 : rate->Rate2015;
}

}  // namespace vx

// Traced with no display rate, "USD 1,2345" at a home rate of 0.5 splits into 1,23 and the
// fraction 45, giving (123 + 0.45) x 0.5 = 61.725 cents.
double Str2HomeAmount(const QString& text, std::int32_t date, vx::RateRecords& rates)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return 0;
    if (s.endsWith(EuroSign))
        s.chop(EuroSign.size());
    if (s.startsWith(u'(') && s.endsWith(u')'))
        s = u'-' + s.mid(1, s.size() - 2);

    double rate = 1;
    qsizetype start = 0;
    while (start < s.size() && !startsNumber(s[start]))
        ++start;
    // A text with no number start leaves start at its end; it skips the rate lookup and goes whole
    // to Str2Money.
    if (start > 0 && start < s.size()) {
        const QString code = LtUpperCase(s.left(start).trimmed());
        s = s.mid(start).trimmed();
        rate = vx::homeRate(rates, code, date);
    }

    // Digits past the cents are kept apart as a fraction of a cent.
    QString fraction;
    qsizetype separator = s.indexOf(u'.');
    if (separator < 0)
        separator = s.indexOf(u',');
    if (separator >= 0 && s.size() - separator - 1 > 2) {
        fraction = s.mid(separator + 3);
        s.truncate(separator + 3);
    }
    std::int32_t errorPos = 0;
    const std::int64_t money = Str2Money(s, errorPos);
    if (errorPos != 0)
        throw EVexadorException(kBadNumber, text);
    double e = 0;
    if (!fraction.isEmpty()) {
        bool digitsOnly = true;
        // Checked before readFloat, which would take "5e3" as an exponent.
        for (const QChar c : fraction)
            digitsOnly = digitsOnly && isAsciiDigit(c);
        if (!digitsOnly || !readFloat(QStringLiteral("0.") + fraction, e))
            throw EVexadorException(kBadNumber, text);
        if (MoneyDisplayRate != 0)
            e = e * MoneyDisplayRate;
        // The text is tested too because "-0,005" leaves "-0,00", whose money value is 0 and has
        // no sign.
        if (money < 0 || s.startsWith(u'-'))
            e = -e;  // the fraction belongs to the amount's own sign
    }
    double result = (static_cast<double>(money) / 100 + e) * rate;
    if (rate != 1 && MoneyDisplayRate != 0)
        result = result / MoneyDisplayRate;
    return result;
}
