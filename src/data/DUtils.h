#pragma once
// Integer dates (yyyymmdd, 0 = no date): day numbers from 1600-01-01 for calendar
// arithmetic, texts by the company's date picture and back, and the time of day of the
// print-outs. Stateless; the only inputs besides the arguments are the company's date
// picture and century pivot, read through vx::dateSettings(). Parsers report an error
// position (0 = success) instead of raising. Any unit may call them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

constexpr int32_t BadDate = -1;  // day number of an invalid date
constexpr int32_t BadTime = -1;  // no time of day

bool LeapYear(uint16_t aYear);
int DaysInMonthOf(int aMonth, int aYear);
bool ValidDMY(int aDay, int aMonth, int aYear);
int32_t DMY2Julian(int aDay, int aMonth, int aYear);
void Julian2DMY(int32_t aJulian, int& aDay, int& aMonth, int& aYear);
// Adds years and months with the day kept at most 28 and the excess carried as days.
int32_t IncJulian(int32_t aJulian, int aDays, int aMonths, int aYears);
int32_t IncIntDate(int32_t aDate, int aDays, int aMonths, int aYears);
// The first day of the month after aDate's, by its digits alone (no check of the day).
int32_t FirstOfNextMonth(int32_t aDate);
// Splits with the century rule for two-digit years.
void IntDate2DMY(int32_t aDate, int32_t& aDay, int32_t& aMonth, int32_t& aYear);
void IntDate2DMYRaw(int32_t aDate, uint16_t& aDay, uint16_t& aMonth, uint16_t& aYear);
int32_t DMY2IntDate(uint16_t aDay, uint16_t aMonth, uint16_t aYear);
int32_t TodayIntDate();
int32_t DateTime2IntDate(const QDate& aDate);
int32_t DateTime2IntDate(const QDateTime& aMoment);
// A null QDate for a date <= 0; a date that does not exist raises error 1037.
QDate IntDate2DateTime(int32_t aDate);
// The date as a record holds it, its year as it stands (no century rule); a null QDate
// for a date <= 0 or one that is no day of the calendar. DateTime2IntDate is the reverse
// (0 for a null QDate).
QDate IntDate2DateRaw(int32_t aDate);

QString IntDate2Str(int32_t aDate);
QString IntDate2Str4(int32_t aDate);
QString IntDate2LongStr(int32_t aDate);
QString IntDate2LongStr4(int32_t aDate);
// The month's name in the genitive ("sausio" ... "gruodžio"); empty outside 1..12.
QString GenitiveMonthName(int aMonth);
QString IntDate2EnglishStr(int32_t aDate);
QString IntDate2YearMonth(int32_t aDate);
QString IntDate2DotStr(int32_t aDate);
// The date's digits as yyyy-mm-dd, the form of the XML files, for any date: its caller says what
// stands for no date.
QString IntDate2IsoStr(int32_t aDate);
// By LocaleDateFormat; empty for a date <= 0.
QString IntDate2LocaleStr(int32_t aDate);
void IntDate2YMD2(int32_t aDate, QString& aYear, QString& aMonth, QString& aDay);
void IntDate2YMD4(int32_t aDate, QString& aYear, QString& aMonth, QString& aDay);

// Text typed by the four-digit-year form of the date picture.
int32_t Str2IntDate(const QString& aText, int& aErrorPos);
// Text typed by the two-digit-year form; the year goes through the century rule.
int32_t ShortStr2IntDate(const QString& aText, int& aErrorPos);
// yyyy.mm.dd or any dotted form of the number yyyymmdd.
int32_t DotStr2IntDate(const QString& aText, int& aErrorPos);

void Secs2HMS(int32_t aSecs, uint8_t& aHours, uint8_t& aMinutes, uint8_t& aSeconds);
int32_t HMS2Secs(int aHours, int aMinutes, int aSeconds);
int32_t NowSecs();
// Runs of h, m, s in aPicture take the hours, minutes and seconds (lower case pads with
// zeros, upper case with blanks); "te" takes "am" or "pm" and switches to 12 hours.
QString Time2Str(const QString& aPicture, int32_t aSecs);
QString NowHHMM();

namespace vx {

// The company's date picture (8-bit stored text, "YY", "MM" and "DD" with separators) and
// century pivot (a two-digit year below it is 20yy, else 19yy).
struct DateSettings {
    QByteArray datePicture = "YY.MM.DD";
    uint16_t centuryPivot = 80;
};
using DateSettingsSource = std::function<DateSettings()>;

// The settings store installs the source that reads the loaded settings records; without
// one (and for an empty function) the built-in defaults apply.
void setDateSettingsSource(DateSettingsSource aSource);
DateSettings dateSettings();

// The date edits' format for a picture: its letters' runs as a four-digit year, a two-digit
// month and day, its other characters as they stand ("YY.MM.DD" is "yyyy.MM.dd"); a
// picture without all three is "yyyy-MM-dd".
QString pictureDateFormat(const QByteArray& aPicture);

}  // namespace vx
