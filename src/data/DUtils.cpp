/*
 * Converts dates held as integers yyyymmdd, with 0 for no date, to and from text, QDate and day
 * numbers counted from 1 January 1600, and splits and prints times held as seconds of the day.
 * Calendar steps go through day numbers: a date is split, numbered, moved and split again. Text in
 * the company's form follows the date picture, which is fetched from the shared settings source at
 * each call, so a source set later takes effect at once. The splitting functions differ in whether
 * a two-digit year is expanded by the century pivot.
 */
#include "data/DUtils.h"

#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"

#include <array>

namespace {

const std::array<QString, 12> kGenitiveMonths = {
    QStringLiteral("sausio"),  QStringLiteral("vasario"),   QStringLiteral("kovo"),
    QStringLiteral("balandžio"), QStringLiteral("gegužės"), QStringLiteral("birželio"),
    QStringLiteral("liepos"),  QStringLiteral("rugpjūčio"), QStringLiteral("rugsėjo"),
    QStringLiteral("spalio"),  QStringLiteral("lapkričio"), QStringLiteral("gruodžio"),
};
const std::array<QString, 12> kEnglishMonths = {
    QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
    QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
    QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
    QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December"),
};
const QString kYearWord = QStringLiteral(" m. ");
const QString kMonthWord = QStringLiteral(" mėn.");
const QString kDayWord = QStringLiteral(" d.");
const QString kNoDateText = QStringLiteral("80.01.01");
constexpr int kFixedPivot = 80;  // used for the date 0 whatever the company's pivot

vx::DateSettingsSource& settingsSource()
{
    // Built on first use, so it exists however early a source is set.
    static vx::DateSettingsSource source;
    return source;
}

// Puts two-digit years in the 1900s whatever the pivot: 24 becomes 1924. Callers that want the
// pivot applied must pass the year through IntDate2DMY first.
int fullYear(int aYear) { return aYear >= 0 && aYear < 100 ? 1900 + aYear : aYear; }

// The decimal text of d + 100000000, so that the parts keep their leading zeros:
// "1yyyymmdd" for every real date.
struct DateDigits {
    // 20240305 becomes "120240305", so year4 is "2024", year2 "24", month "03" and day "05". The
    // sum is taken in 64 bits because a large int32_t would overflow.
    explicit DateDigits(int32_t aDate) : text(QString::number(qint64(aDate) + 100000000)) {}
    QString year4() const { return text.mid(1, 4); }
    QString year2() const { return text.mid(3, 2); }
    QString month() const { return text.mid(5, 2); }
    QString day() const { return text.mid(7, 2); }
    int monthNumber() const { return month().toInt(); }
    QString text;
};

QString upperPicture() { return LtUpperCase(Kbl2String(vx::dateSettings().datePicture)); }

// Writes aPart over the picture from the first aLetter on, as far as both last.
void writeOver(QString& aPicture, QChar aLetter, const QString& aPart)
{
    // The picture keeps its length, so a part can later be found in the result at the position its
    // letter had in the picture.
    const qsizetype at = aPicture.indexOf(aLetter);
    if (at < 0)
        return;
    for (qsizetype i = 0; i < aPart.size() && at + i < aPicture.size(); ++i)
        aPicture[at + i] = aPart[i];
}

QString monthName(const std::array<QString, 12>& aNames, int aMonth)
{
    return aMonth >= 1 && aMonth <= 12 ? aNames[std::size_t(aMonth - 1)] : QString();
}

// Reads a decimal integer as the program's number reader does: leading blanks and a sign
// allowed; aCode is the 1-based position of the first bad character, 0 when all is read.
int32_t readInteger(const QString& aText, int& aCode)
{
    qsizetype i = 0;
    while (i < aText.size() && aText[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < aText.size() && (aText[i] == QLatin1Char('-') || aText[i] == QLatin1Char('+')))
        negative = aText[i++] == QLatin1Char('-');
    qint64 value = 0;
    const qsizetype firstDigit = i;
    for (; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit, so value itself can't overflow. A negative number may go one
        // further than a positive one, which lets INT32_MIN through.
        if (value > qint64(INT32_MAX) + (negative ? 1 : 0)) {
            aCode = int(i + 1);
            return 0;
        }
    }
    // Text without a digit is an error too: empty text gives position 1, a lone "-" gives 2, and
    // "12a" gives 3.
    if (i < aText.size() || i == firstDigit) {
        aCode = int(i + 1);
        return 0;
    }
    aCode = 0;
    return int32_t(negative ? -value : value);
}

// The first run of aLetter in aLayout: position and length, -1 and 0 when absent.
std::pair<qsizetype, qsizetype> runOf(const QString& aLayout, QChar aLetter)
{
    const qsizetype at = aLayout.indexOf(aLetter);
    if (at < 0)
        return {-1, 0};
    qsizetype end = at;
    while (end < aLayout.size() && aLayout[end] == aLetter)
        ++end;
    return {at, end - at};
}

int32_t parseByPicture(const QString& aText, bool aShortForm, int& aErrorPos)
{
    // With the picture DD.MM.YY, the long text "05.03.2024" is stripped to "05032024", the layout
    // becomes DDMMYYYY, and the parts are picked out as "2024", "03", "05" to give 20240305.
    aErrorPos = 0;
    QString digits;
    for (QChar c : aText)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('/') &&
            c != QLatin1Char('\\'))
            digits.append(c);
    // Runs from the end, so of several bad characters the last one is reported, counted in the
    // text without separators.
    for (qsizetype i = digits.size() - 1; i >= 0; --i)
        if (digits[i] < QLatin1Char('0') || digits[i] > QLatin1Char('9')) {
            aErrorPos = int(i + 1);
            return 0;
        }
    // A date typed as all zeros means no date and is no error. Empty text doesn't match here and
    // fails later in readInteger with position 1.
    if (digits == (aShortForm ? QLatin1String("000000") : QLatin1String("00000000")))
        return 0;

    QString layout = upperPicture();
    // The picture is taken to have a two-digit year, so the long form widens it by two places
    // before positions are compared.
    if (!aShortForm) {
        const qsizetype y = layout.indexOf(QLatin1Char('Y'));
        if (y >= 0)
            layout.insert(y + 1, QStringLiteral("YY"));
    }
    // The digits have lost their separators, so the layout must lose them too or the runs would
    // point at the wrong digits.
    layout.removeIf([](QChar c) { return c != QLatin1Char('D') && c != QLatin1Char('M') && c != QLatin1Char('Y'); });
    QString ordered;
    for (QChar letter : {QLatin1Char('Y'), QLatin1Char('M'), QLatin1Char('D')}) {
        const auto [at, length] = runOf(layout, letter);
        if (at >= 0)
            ordered += digits.mid(at, length);
    }

    // Year, month and day are now in that order, so the last four digits are month and day for
    // either year length. Two-digit strings compare correctly as text. The positions 6 and 4 are
    // fixed and don't depend on the picture.
    if (ordered.size() >= 4) {
        const QString day = ordered.right(2);
        const QString month = ordered.mid(ordered.size() - 4, 2);
        if (day < QLatin1String("01") || day > QLatin1String("31")) {
            aErrorPos = 6;
            return 0;
        }
        if (month < QLatin1String("01") || month > QLatin1String("12")) {
            aErrorPos = 4;
            return 0;
        }
    }
    const int32_t value = readInteger(ordered, aErrorPos);
    if (aErrorPos != 0 || value <= 0)
        return value;

    int32_t day = 0, month = 0, year = 0;
    // The short form needs the pivot to find the century: with pivot 80, 240305 is split into year
    // 2024. The long form keeps the year as typed.
    if (aShortForm) {
        IntDate2DMY(value, day, month, year);
    } else {
        uint16_t d = 0, m = 0, y = 0;
        IntDate2DMYRaw(value, d, m, y);
        day = d, month = m, year = y;
    }
    // Catches days that pass the 01 to 31 test but don't exist, such as 20240230. The value is
    // still returned, so a caller must test aErrorPos and not the result.
    if (DMY2Julian(day, month, year) == BadDate) {
        aErrorPos = int(aText.size());
        return value;
    }
    // Put together again from the parts, so a short date comes back with its full year: 240305 as
    // 20240305 with pivot 80.
    return DMY2IntDate(uint16_t(day), uint16_t(month), uint16_t(year));
}

}  // namespace

namespace vx {

void setDateSettingsSource(DateSettingsSource aSource) { settingsSource() = std::move(aSource); }

QString pictureDateFormat(const QByteArray& aPicture)
{
    // Each run of a letter becomes one fixed-width part whatever its length: both "YY.MM.DD" and
    // "Y.M.D" give "yyyy.MM.dd".
    const QString picture = LtUpperCase(Kbl2String(aPicture));
    QString format;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        const bool letter = c == u'Y' || c == u'M' || c == u'D';
        if (letter && i > 0 && picture[i - 1] == c)
            continue;  // the rest of a run
        if (letter && format.contains(c == u'Y' ? u'y' : c == u'M' ? u'M' : u'd'))
            return QStringLiteral("yyyy-MM-dd");  // a letter twice
        format += c == u'Y'   ? QStringLiteral("yyyy")
                  : c == u'M' ? QStringLiteral("MM")
                  : c == u'D' ? QStringLiteral("dd")
                              : QString(c);
    }
    // A picture that lacks a part or gives too long a format falls back to the ISO form.
    const bool whole = format.contains(u'y') && format.contains(u'M') && format.contains(u'd');
    return whole && format.size() <= kLocaleDateFormatMax ? format : QStringLiteral("yyyy-MM-dd");
}

DateSettings dateSettings()
{
    const DateSettingsSource& source = settingsSource();
    // Until a source is set, the defaults of DateSettings apply.
    return source ? source() : DateSettings{};
}

}  // namespace vx

bool LeapYear(uint16_t aYear)
{
    // 2000 is a leap year, 1900 is not. The extra rule for multiples of 4000 lies beyond the years
    // ValidDMY accepts.
    return aYear % 4 == 0 && aYear % 4000 != 0 && (aYear % 100 != 0 || aYear % 400 == 0);
}

int DaysInMonthOf(int aMonth, int aYear)
{
    switch (aMonth) {
    case 2:
        // The year is expanded first because it matters for the century: year 0 means 1900, so
        // February has 28 days.
        return LeapYear(uint16_t(fullYear(aYear))) ? 29 : 28;
    case 4: case 6: case 9: case 11:
        return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    default:
        return 0;
    }
}

bool ValidDMY(int aDay, int aMonth, int aYear)
{
    // The lower bound is the year of day number 0; DMY2Julian relies on it to keep its year count
    // from going negative.
    const int year = fullYear(aYear);
    return aDay >= 1 && year >= 1600 && year <= 3999 && aMonth >= 1 && aMonth <= 12 &&
           aDay <= DaysInMonthOf(aMonth, year);
}

int32_t DMY2Julian(int aDay, int aMonth, int aYear)
{
    if (!ValidDMY(aDay, aMonth, aYear))
        return BadDate;
    const int year = fullYear(aYear);
    // The formula below starts its years in March, so January and February 1600 would fall in year
    // -1. They are numbered directly: 1 January is 0 and 29 February is 59.
    if (year == 1600 && aMonth <= 2)
        return aMonth == 1 ? aDay - 1 : aDay + 30;
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. The constants are days in 400 years, in 4 years and in 5 months from
    // March. 1 March 1600 gives 0 + 0 + 0 + 1 + 59 = 60, following on from 59.
    const int f = aMonth <= 2 ? 1 : 0;
    const int e = year - f - 1600;
    return (e / 100) * 146097 / 4 + (e % 100) * 1461 / 4 + ((aMonth + 12 * f - 3) * 153 + 2) / 5 + aDay + 59;
}

void Julian2DMY(int32_t aJulian, int& aDay, int& aMonth, int& aYear)
{
    // The zeros are no valid date, so DMY2Julian turns them back into BadDate and the failure
    // carries through IncJulian.
    if (aJulian == BadDate) {
        aDay = aMonth = aYear = 0;
        return;
    }
    if (aJulian < 60) {
        aYear = 1600;
        if (aJulian <= 30) {
            aMonth = 1;
            aDay = aJulian + 1;
        } else {
            aMonth = 2;
            aDay = aJulian - 30;
        }
        return;
    }
    // Undoes DMY2Julian in quarter days, in 64 bits because of the factor 4. Day 366 gives a =
    // 1228, b = 1227, year 0 and c = 1532, hence month 10 and day 1.
    const int64_t a = 4 * int64_t(aJulian) - 236;
    const int64_t b = ((a - 1) % 146097) | 3;
    int64_t year = (a - 1) / 146097 * 100 + b / 1461;
    const int64_t c = ((b % 1461) + 4) / 4 * 5 - 3;
    int64_t month = c / 153;
    aDay = int((c % 153 + 5) / 5);
    // Months are still counted from March as 0, so 10 and 11 belong to the next calendar year: day
    // 366 ends as 1 January 1601.
    if (month > 9) {
        month -= 9;
        ++year;
    } else {
        month += 3;
    }
    aMonth = int(month);
    aYear = int(year + 1600);
}

int32_t IncJulian(int32_t aJulian, int aDays, int aMonths, int aYears)
{
    int day = 0, month = 0, year = 0;
    Julian2DMY(aJulian, day, month, year);
    int excess = 0;
    // Every month has a day 28, so the month step can't land on a missing day. The excess is added
    // back as days and may run into the next month: 31 January 2024 plus one month is 28 February
    // plus 3, or 2 March.
    if (day > 28) {
        excess = day - 28;
        day = 28;
    }
    year += aYears + aMonths / 12;
    month += aMonths % 12;
    // The remainder lies between -11 and 11, so one correction of 12 is enough either way.
    if (month <= 0) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
    const int32_t j = DMY2Julian(day, month, year);
    return j == BadDate ? BadDate : j + excess + aDays;
}

int32_t FirstOfNextMonth(int32_t aDate)
{
    // Works on the digits alone and ignores the day: 20241231 gives 20250101, and 20240131 gives
    // 20240201.
    const int32_t y = aDate / 10000, m = aDate / 100 % 100;
    return m == 12 ? (y + 1) * 10000 + 101 : y * 10000 + (m + 1) * 100 + 1;
}

int32_t IncIntDate(int32_t aDate, int aDays, int aMonths, int aYears)
{
    int32_t day = 0, month = 0, year = 0;
    IntDate2DMY(aDate, day, month, year);
    const int32_t j = DMY2Julian(day, month, year);
    // A date that doesn't exist, 0 included, comes back as 0 and not as BadDate, which belongs to
    // day numbers.
    if (j == BadDate)
        return 0;
    const int32_t moved = IncJulian(j, aDays, aMonths, aYears);
    if (moved == BadDate)
        return 0;
    int d = 0, m = 0, y = 0;
    Julian2DMY(moved, d, m, y);
    return DMY2IntDate(uint16_t(d), uint16_t(m), uint16_t(y));
}

void IntDate2DMY(int32_t aDate, int32_t& aDay, int32_t& aMonth, int32_t& aYear)
{
    aDay = aDate % 100;
    aMonth = (aDate / 100) % 100;
    aYear = aDate / 10000;
    // With pivot 80, year 79 becomes 2079 and 80 becomes 1980; years above 99 stay as they are.
    // Date 0 doesn't ask the settings and splits into day 0, month 0, year 2000.
    const int pivot = aDate == 0 ? kFixedPivot : vx::dateSettings().centuryPivot;
    if (aYear <= pivot - 1)
        aYear += 2000;
    else if (aYear <= 99)
        aYear += 1900;
}

void IntDate2DMYRaw(int32_t aDate, uint16_t& aDay, uint16_t& aMonth, uint16_t& aYear)
{
    aDay = uint16_t(aDate % 100);
    aMonth = uint16_t((aDate / 100) % 100);
    aYear = uint16_t(aDate / 10000);
}

int32_t DMY2IntDate(uint16_t aDay, uint16_t aMonth, uint16_t aYear)
{
    // Nothing is checked or expanded: a two-digit year stays two-digit in the result.
    return (int32_t(aYear) * 100 + aMonth) * 100 + aDay;
}

// An invalid QDate reports 0 for its parts and so becomes 0, no date.
int32_t DateTime2IntDate(const QDate& aDate) { return aDate.year() * 10000 + aDate.month() * 100 + aDate.day(); }
int32_t DateTime2IntDate(const QDateTime& aMoment) { return DateTime2IntDate(aMoment.date()); }
int32_t TodayIntDate() { return DateTime2IntDate(vx::currentDate()); }

QDate IntDate2DateTime(int32_t aDate)
{
    if (aDate <= 0)
        return {};
    int32_t day = 0, month = 0, year = 0;
    IntDate2DMY(aDate, day, month, year);
    const QDate date(year, month, day);
    // Only a positive date that isn't in the calendar throws; no date has already returned as a
    // null QDate.
    if (!date.isValid())
        throw EVexadorException(1037, QString::number(aDate), QStringLiteral("yyyymmdd"));
    return date;
}

QDate IntDate2DateRaw(int32_t aDate)
{
    if (aDate <= 0)
        return {};
    uint16_t day = 0, month = 0, year = 0;
    // Unlike IntDate2DateTime, applies no pivot and doesn't throw: a date that isn't in the
    // calendar comes back as an invalid QDate.
    IntDate2DMYRaw(aDate, day, month, year);
    return QDate(year, month, day);
}

QString IntDate2Str(int32_t aDate)
{
    if (aDate == 0)
        return kNoDateText;
    const DateDigits digits(aDate);
    // With the picture YY.MM.DD, 20240305 gives "24.03.05".
    QString text = upperPicture();
    writeOver(text, QLatin1Char('Y'), digits.year2());
    writeOver(text, QLatin1Char('M'), digits.month());
    writeOver(text, QLatin1Char('D'), digits.day());
    return text;
}

QString IntDate2Str4(int32_t aDate)
{
    if (aDate == 0)
        return {};
    const DateDigits digits(aDate);
    QString text = upperPicture();
    // Two more places make room for the full year; without them its last digits would overwrite
    // what follows. Date 0 gives empty text here, not the placeholder of IntDate2Str.
    const qsizetype y = text.indexOf(QLatin1Char('Y'));
    if (y >= 0)
        text.insert(y + 1, QStringLiteral("YY"));
    writeOver(text, QLatin1Char('Y'), digits.year4());
    writeOver(text, QLatin1Char('M'), digits.month());
    writeOver(text, QLatin1Char('D'), digits.day());
    return text;
}

QString IntDate2LongStr(int32_t aDate)
{
    if (aDate < 1)
        return kNoDateText;
    const QString picture = upperPicture();
    const QString shortText = IntDate2Str(aDate);
    QString text;
    // The short text lines up with the picture, so the letter's position finds its digits. The
    // order is year, month, day whatever the picture's, and a part missing from the picture is
    // left out: "24 m. kovo mėn. 05 d."
    if (const qsizetype y = picture.indexOf(QLatin1Char('Y')); y >= 0)
        text += shortText.mid(y, 2) + kYearWord;
    if (picture.contains(QLatin1Char('M')))
        text += monthName(kGenitiveMonths, DateDigits(aDate).monthNumber()) + kMonthWord + QLatin1Char(' ');
    if (const qsizetype d = picture.indexOf(QLatin1Char('D')); d >= 0)
        text += shortText.mid(d, 2) + kDayWord;
    return text;
}

QString IntDate2LongStr4(int32_t aDate)
{
    if (aDate < 1)
        return {};
    const DateDigits digits(aDate);
    return digits.year4() + kYearWord + monthName(kGenitiveMonths, digits.monthNumber()) + kMonthWord +
           QLatin1Char(' ') + digits.day() + kDayWord;
}

QString GenitiveMonthName(int aMonth) { return monthName(kGenitiveMonths, aMonth); }

QString IntDate2EnglishStr(int32_t aDate)
{
    const DateDigits digits(aDate);
    const int month = digits.monthNumber();
    // The month is tested as well, since without a name the text would start with a blank.
    // 20240305 gives "March 05, 2024".
    if (aDate < 1 || month < 1 || month > 12)
        return kNoDateText;
    return monthName(kEnglishMonths, month) + QLatin1Char(' ') + digits.day() + QStringLiteral(", ") + digits.year4();
}

QString IntDate2YearMonth(int32_t aDate)
{
    if (aDate == 0)
        return {};
    const DateDigits digits(aDate);
    return digits.year4() + QLatin1Char('.') + digits.month();
}

QString IntDate2DotStr(int32_t aDate)
{
    if (aDate == 0)
        return {};
    const DateDigits digits(aDate);
    return digits.year4() + QLatin1Char('.') + digits.month() + QLatin1Char('.') + digits.day();
}

QString IntDate2IsoStr(int32_t aDate)
{
    // Date 0 isn't singled out and gives "0000-00-00".
    return QStringLiteral("%1-%2-%3")
        .arg(aDate / 10000, 4, 10, QLatin1Char('0'))
        .arg(aDate / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(aDate % 100, 2, 10, QLatin1Char('0'));
}

QString IntDate2LocaleStr(int32_t aDate)
{
    // No date gives empty text, but an impossible date throws from IntDate2DateTime.
    const QDate date = IntDate2DateTime(aDate);
    return date.isValid() ? date.toString(LocaleDateFormat) : QString();
}

void IntDate2YMD2(int32_t aDate, QString& aYear, QString& aMonth, QString& aDay)
{
    const DateDigits digits(aDate);
    aYear = digits.year2();
    aMonth = digits.month();
    aDay = digits.day();
}

void IntDate2YMD4(int32_t aDate, QString& aYear, QString& aMonth, QString& aDay)
{
    const DateDigits digits(aDate);
    aYear = digits.year4();
    aMonth = digits.month();
    aDay = digits.day();
}

int32_t Str2IntDate(const QString& aText, int& aErrorPos) { return parseByPicture(aText, false, aErrorPos); }
int32_t ShortStr2IntDate(const QString& aText, int& aErrorPos) { return parseByPicture(aText, true, aErrorPos); }

int32_t DotStr2IntDate(const QString& aText, int& aErrorPos)
{
    QString digits = aText;
    // The text must be in year, month, day order; the calendar isn't checked, so "2024.13.45"
    // gives 20241345 without an error.
    digits.remove(QLatin1Char('.'));
    return readInteger(digits, aErrorPos);
}

void Secs2HMS(int32_t aSecs, uint8_t& aHours, uint8_t& aMinutes, uint8_t& aSeconds)
{
    // Midnight gives the same three zeros, so a caller that must tell them apart tests BadTime
    // itself, as Time2Str does.
    if (aSecs == BadTime) {
        aHours = aMinutes = aSeconds = 0;
        return;
    }
    aHours = uint8_t(aSecs / 3600);
    aMinutes = uint8_t(aSecs % 3600 / 60);
    aSeconds = uint8_t(aSecs % 60);
}

int32_t HMS2Secs(int aHours, int aMinutes, int aSeconds)
{
    // Wraps within one day: 23:59:60 adds up to 86400 and gives 0, and hour 25 counts as 1.
    return (aHours % 24 * 3600 + aMinutes * 60 + aSeconds) % 86400;
}

int32_t NowSecs()
{
    const QTime now = vx::currentDateTime().time();
    return now.hour() * 3600 + now.minute() * 60 + now.second();
}

QString Time2Str(const QString& aPicture, int32_t aSecs)
{
    uint8_t hours = 0, minutes = 0, seconds = 0;
    Secs2HMS(aSecs, hours, minutes, seconds);
    QString text = aPicture;
    int shownHours = hours;
    qsizetype meridiemEnd = -1;
    if (const qsizetype t = text.indexOf(QLatin1Char('t')); t >= 0) {
        text[t] = hours < 12 ? QLatin1Char('a') : QLatin1Char('p');
        // Filled at the end: an 'm' put here would be taken for the minutes.
        meridiemEnd = text.indexOf(QLatin1Char('e'));
        // On the 12-hour clock hour 0 shows as 12 with "a", noon stays 12 with "p", and 13 shows
        // as 1.
        if (shownHours == 0)
            shownHours = 12;
        else if (shownHours > 12)
            shownHours -= 12;
    }
    const std::pair<char, int> parts[] = {{'h', shownHours}, {'m', minutes}, {'s', seconds}};
    for (const auto& [letter, value] : parts) {
        // Case is ignored when finding the letter, because it chooses the padding: at nine o'clock
        // "hh" gives "09" and "HH" gives " 9".
        const auto isLetter = [letter = letter](QChar c) { return c.toLower() == QLatin1Char(letter); };
        if (aSecs == BadTime) {
            for (QChar& c : text)
                if (isLetter(c))
                    c = QLatin1Char(' ');
            continue;
        }
        qsizetype start = 0;
        while (start < text.size() && !isLetter(text[start]))
            ++start;
        qsizetype end = start;
        while (end < text.size() && isLetter(text[end]))
            ++end;
        // Copied from the right, so the last digit lands on the run's last place. A letter missing
        // from the picture leaves an empty run, and the loop does nothing.
        const QString number = QString::number(value).rightJustified(4, QLatin1Char(' '));
        for (qsizetype pos = end - 1, from = number.size() - 1; pos >= start && from >= 0; --pos, --from) {
            const bool zeroPadded = text[pos].isLower();
            text[pos] = number[from] == QLatin1Char(' ') && zeroPadded ? QLatin1Char('0') : number[from];
        }
    }
    if (meridiemEnd >= 0)
        text[meridiemEnd] = QLatin1Char('m');
    return text;
}

QString NowHHMM() { return Time2Str(QStringLiteral("hh:mm"), NowSecs()); }
