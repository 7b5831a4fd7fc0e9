/*
 * Checks at compile time that the period settings record keeps the byte layout of stored data.
 */
#include "data/Period_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(period_dates_record_type) == 1289);
static_assert(offsetof(period_dates_record_type, FixedPart) == 0);
static_assert(offsetof(period_dates_record_type, BegDate) == 18);
static_assert(offsetof(period_dates_record_type, NextYears) == 22);
static_assert(offsetof(period_dates_record_type, NPeriods) == 23);
static_assert(offsetof(period_dates_record_type, YearNPeriods) == 24);
static_assert(offsetof(period_dates_record_type, YearPeriods) == 29);
// Both union members start here; 5 x 12 entries of 21 bytes make 1260, and 29 + 1260 = 1289.
static_assert(offsetof(period_dates_record_type, oPeriods) == 29);

static_assert(sizeof(period_dates_record_type::period_entry_type) == 21);
// The second year starts at 281, right after the first year's twelve entries, used or not.
static_assert(offsetof(period_dates_record_type, YearPeriods[1][0]) == 29 + 12 * 21);
