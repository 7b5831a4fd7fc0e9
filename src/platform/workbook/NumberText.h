#pragma once
// What a number looks like in a cell of a given number format, and date serial numbers
// of the two date systems a workbook may use. Covers the general format, the plain
// number formats ("0", "0.00", "#,##0.00", "0%", "0.00E+00", literal text around them)
// and the plain date and time formats ("yyyy/mm/dd", "dd.mm.yyyy", "hh:mm"); the shown
// text is the invariant one (decimal point ".", thousands ","), as the format codes are
// stored. Anything else falls back to the general format.
#include <QDate>
#include <QString>

namespace vx::xlsx {

// The stored code of a built-in number format id ("0.00" for 2); empty when unknown.
QString builtinNumberFormat(int id);

// Date serials: 1900 system counts 1900-01-01 as 1 and keeps the fictitious 1900-02-29
// (serial 60); the 1904 system counts 1904-01-01 as 0.
double dateSerial(const QDate& date, bool date1904);
QDate serialDate(double serial, bool date1904);  // invalid for serial 60 of the 1900 system and negatives

QString formatNumber(double value, const QString& formatCode, bool date1904);

}  // namespace vx::xlsx
