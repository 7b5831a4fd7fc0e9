#pragma once
// The rules of an advance sheet without widgets: a person's advance from the card (its
// wage entries' sum, then the card's advance specification), the month a new sheet takes
// and its pay-out date, the lines of a new sheet, a stored line computed again, the checks
// of the sheet's period before a save, and the sheet's stored lines made equal to its lines
// with the fewest writes. Raises the system's errors; writes only in the caller's
// transaction (saveAdvanceLines, deleteAdvanceLines). UI thread only.
#include "data/Adv_Dat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TBtrieve;
struct person_record_type;

namespace vx {

// The person's line of the sheet of aPeriodDate, No and LineNo 0: the amount, the
// percentage (a fraction: 0.30 is 30 %) or the factor of the card's advance specification
// applied to the sum of the person's wage entries of every kind (aPayCodes: vexaWEXT by
// code; entries of unknown codes count nothing); an amount ignores the wages.
advance_line_record_type computeAdvanceLine(const person_record_type& aPerson, TBtrieve& aPayCodes,
                                            std::int32_t aPeriodDate);

// A new sheet's month: aToday's, or the month after the last advance sheet's; answered as its
// first day.
std::int32_t newAdvanceMonth(TBtrieve& aAdvanceSheets, std::int32_t aToday);

// The period date of a sheet of the month of aMonth paid on aPayDate: the pay date's day in
// that month, held to the month's end.
std::int32_t advancePeriodDate(std::int32_t aMonth, std::int32_t aPayDate);

// The lines of a new sheet: every person in code order whose advance is not 0; LineNo from 0.
std::vector<advance_line_record_type> newAdvanceLines(TBtrieve& aPersons, TBtrieve& aPayCodes,
                                                      std::int32_t aPeriodDate);
// A line computed again from its person's card, its No and LineNo kept; a person no longer on
// file leaves the line's identity with the amount 0.
advance_line_record_type recomputedAdvanceLine(const advance_line_record_type& aLine, TBtrieve& aPersons,
                                               TBtrieve& aPayCodes, std::int32_t aPeriodDate);

// The period date of a sheet being saved: the pay date's day in the month of the period text
// (held to the month's end). 1087 empty, 1037 no month, 1017 the month's last day (an advance
// is paid within the month it advances); for a date other than aOldPeriod 1094 when that
// sheet exists, and 1102 when it is not after the last advance sheet or the last pay sheet.
std::int32_t checkedAdvancePeriod(const QString& aText, std::int32_t aPayDate, std::int32_t aOldPeriod,
                                  TBtrieve& aAdvanceSheets, TBtrieve& aPaySheets);

// The stored lines of the sheet of aPeriodDate in its order (key 3).
std::vector<advance_line_record_type> readAdvanceLines(TBtrieve& aLines, std::int32_t aPeriodDate);
// The stored lines of aPeriodDate made equal to aSheet (their PeriodDate and LineNo set first):
// equal lines untouched, a changed one updated by No, stored ones left over deleted, new ones
// inserted with No 0. In the caller's transaction.
void saveAdvanceLines(TBtrieve& aLines, std::int32_t aPeriodDate, std::vector<advance_line_record_type>& aSheet);
// Deletes the sheet's lines by their No.
void deleteAdvanceLines(TBtrieve& aLines, const std::vector<advance_line_record_type>& aSheet);

// The list of the dialog: the heading, a row per line and the total row.
struct AdvanceListText {
    QString Header;
    QStringList Rows;
    QString Total;
};
AdvanceListText advanceListText(const std::vector<advance_line_record_type>& aLines);

// Whether a line's person is paid in cash: gone from the file, no code on the line, or
// without a bank code or account.
bool paidInCash(const advance_line_record_type& aLine, TBtrieve& aPersons);

}  // namespace vx
