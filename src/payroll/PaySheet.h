#pragma once
// The rules of a pay sheet without widgets: the month a new sheet proposes and its pay-out
// date, the lines a new sheet starts with, a stored line computed again from its person, the
// checks of a sheet's period and employer-tax codes before a save, and the sheet's stored
// lines made equal to its lines with the fewest writes. Raises the system's errors; writes
// only in the caller's transaction (saveLines). UI thread only (the formula cells).
#include "data/Vexa_Dat.h"
#include "data/Wage_Dat.h"
#include "payroll/PayRoll.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TBtrieve;
struct person_record_type;

namespace vx {

// The sheet's month as its dialog shows it: the year and month of the date ("2024.06").
QString sheetPeriodText(std::int32_t aPeriodDate);
// The last day of the month of a period text ("2024.06"), 0 when it reads as no month.
std::int32_t periodOfText(const QString& aText);
// The PeriodDate of a sheet file's last sheet by key 1 (it leads both kinds' headers), 0 for
// an empty file.
std::int32_t lastSheetPeriod(TBtrieve& aSheets);
// aPeriod (read from aText) for a sheet being saved: its own aOldPeriod stands; else 1094 when
// aSheets has a sheet of aPeriod on aPeriodKey, 1102 when it is not after the last sheet of
// aSheets and of aOtherSheets.
std::int32_t freeSheetPeriod(std::int32_t aPeriod, const QString& aText, std::int32_t aOldPeriod, TBtrieve& aSheets,
                             TKeyNumber aPeriodKey, TBtrieve& aOtherSheets);

// A new sheet's month: the month after the last pay sheet, or the last advance sheet's when
// that is later, else aToday's; answered as its last day.
std::int32_t newSheetPeriod(TBtrieve& aSheets, TBtrieve& aAdvanceSheets, std::int32_t aToday);
// The pay-out date of the sheet of aPeriodDate: day aPayDay of its month, held to the month's
// end; a month later when the day is 15 or less.
std::int32_t sheetPayDate(std::int32_t aPeriodDate, int aPayDay);

// The lines of a new sheet: every person in code order whose line has an advance, an earning
// or a deduction; LineNo from 0.
std::vector<wage_payment_line_record_type> newSheetLines(TBtrieve& aPersons, const PayLineContext& aSheet);
// A line of the sheet computed again from its person's card, its No and LineNo kept; a person
// no longer on file leaves the line's identity with every amount 0.
wage_payment_line_record_type recomputedLine(const wage_payment_line_record_type& aLine, TBtrieve& aPersons,
                                             const PayLineContext& aSheet);

// The period of a sheet being saved: 1087 empty, 1037 no month; for a period other than
// aOldPeriod (a new sheet) 1094 when that sheet exists and 1102 when it is not after the last
// pay sheet or the last advance sheet. Answers the period date.
std::int32_t checkedSheetPeriod(const QString& aText, std::int32_t aOldPeriod, TBtrieve& aSheets,
                                TBtrieve& aAdvanceSheets);
// An employer-tax field: empty, or a code of mode 'P' (1052 missing, 1122 another mode).
code_type checkedEmployerTax(const QString& aText, TBtrieve& aDeductions);

// The stored lines of aPeriodDate made equal to aLines (their PeriodDate and LineNo set first):
// equal lines untouched, a changed one updated by No, stored ones left over deleted, new ones
// inserted with No 0. In the caller's transaction.
void saveSheetLines(TBtrieve& aLines, std::int32_t aPeriodDate, std::vector<wage_payment_line_record_type>& aSheet);
// The wage cash orders of a sheet, in its order: one for each line whose person is paid in
// cash (gone from the file, or without a bank) and whose amount to pay is above 0. aOrder
// makes and prints one (aPerson null for a person gone); false, or a raise, stops the run
// there and the orders made stay. Answers the orders made.
int wageCashOrders(const std::vector<wage_payment_line_record_type>& aLines, TBtrieve& aPersons,
                   const std::function<bool(const wage_payment_line_record_type& aLine,
                                            const person_record_type* aPerson, std::int64_t aPay)>& aOrder);

// Deletes the sheet's lines by their No.
void deleteSheetLines(TBtrieve& aLines, const std::vector<wage_payment_line_record_type>& aSheet);

}  // namespace vx
