#pragma once
// Accounting periods of the loaded "PERIOD_DATES" record: the period a date falls in, where
// a period begins and ends, whether entries may be made on a date, and its open year.
// Periods are numbered 1..60 over the open years by the periods each year really has (after
// a year of 10 periods the next year starts with period 11); 0 is no period. Every routine
// here uses that one numbering, and so must every caller. UI thread only.
#include "data/Period_Dat.h"

#include <cstdint>

// Status letters of a period; any other letter is an open period ("Atviras").
constexpr char psFINISHED = 'P';   // "Pabaigtas": takes no entries
constexpr char psACTIVE = 'k';     // "Aktyvus": while any period is active, only active ones take entries
constexpr char psNEXT_YEAR = 'm';  // "Sekančių"

constexpr uint8_t NoPeriodYear = 255;  // PeriodYearIndex of a date outside the periods

// The dates a refusal of IsOpenPeriodDate names.
struct TPeriodRange {
    int32_t First = 0;
    int32_t Last = 0;
};

// Over PeriodDates and DefaultAuthorize.
uint8_t PeriodOfDate(int32_t aDate);
void PeriodBounds(uint8_t aPeriod, int32_t& aBegin, int32_t& aEnd);
bool IsOpenPeriodDate(int32_t aDate, TPeriodRange& aRange);
uint8_t PeriodYearIndex(int32_t aDate);

namespace vx {

using period_entry_type = period_dates_record_type::period_entry_type;

// The same rules over a given record; anyDate: the company lets entries be made on any
// date of the open years ("DEFAULT AUTHORIZE").
uint8_t periodOfDate(const period_dates_record_type& aPeriods, int32_t aDate);
void periodBounds(const period_dates_record_type& aPeriods, uint8_t aPeriod, int32_t& aBegin, int32_t& aEnd);
bool isOpenPeriodDate(const period_dates_record_type& aPeriods, bool anyDate, int32_t aDate,
                      TPeriodRange& aRange);
uint8_t periodYearIndex(const period_dates_record_type& aPeriods, int32_t aDate);

// Open years (1..5) and the periods of year y as the record may be trusted: a damaged
// count never reaches past the five blocks of twelve entries.
int openYearCount(const period_dates_record_type& aPeriods);
int periodsInYear(const period_dates_record_type& aPeriods, int aYear);
int periodCount(const period_dates_record_type& aPeriods);
// Period number of entry aIndex (0-based) of year aYear, 0 when the year has no such period.
uint8_t periodNumber(const period_dates_record_type& aPeriods, int aYear, int aIndex);
// The entry of period aPeriod, nullptr for 0 and for a number past the last period.
const period_entry_type* periodEntry(const period_dates_record_type& aPeriods, uint8_t aPeriod);

}  // namespace vx
