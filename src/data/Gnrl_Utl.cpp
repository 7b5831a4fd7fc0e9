/*
 * Turns dates into period numbers and back by walking a period record's years in order, adding up
 * how many periods each one has. The walks take their limits from openYearCount and periodsInYear,
 * which cap the stored counts, so indexing stays inside the five-by-twelve table. Period 0 travels
 * as "none": the lookup by date returns it and the entry lookup answers it with nullptr. The
 * global functions at the end apply the same rules to the loaded PeriodDates.
 */
#include "data/Gnrl_Utl.h"

#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"

#include <algorithm>

namespace vx {

namespace {

constexpr int kMaxYears = 5;
constexpr int kMaxPeriodsPerYear = 12;

}  // namespace

int openYearCount(const period_dates_record_type& aPeriods)
{
    // NextYears counts the years after the first, so 0 still means one open year; a stored 9 is
    // cut to 4 and gives 5.
    return std::min<int>(aPeriods.NextYears, kMaxYears - 1) + 1;
}

int periodsInYear(const period_dates_record_type& aPeriods, int aYear)
{
    if (aYear < 0 || aYear >= openYearCount(aPeriods))
        return 0;
    return std::min<int>(aPeriods.YearNPeriods[aYear], kMaxPeriodsPerYear);
}

int periodCount(const period_dates_record_type& aPeriods)
{
    int count = 0;
    for (int y = 0; y < openYearCount(aPeriods); ++y)
        count += periodsInYear(aPeriods, y);
    return count;
}

uint8_t periodNumber(const period_dates_record_type& aPeriods, int aYear, int aIndex)
{
    // A year that is not open has 0 periods, so this test rejects a bad aYear too and keeps the
    // loop below in range.
    if (aIndex < 0 || aIndex >= periodsInYear(aPeriods, aYear))
        return 0;
    int before = 0;
    for (int y = 0; y < aYear; ++y)
        before += periodsInYear(aPeriods, y);
    return uint8_t(before + aIndex + 1);
}

const period_entry_type* periodEntry(const period_dates_record_type& aPeriods, uint8_t aPeriod)
{
    int first = 1;  // number of the year's first period
    // With years of 10 and 12 periods, period 11 fails 11 < 1 + 10, first becomes 11, and the
    // second year's entry 0 is returned.
    for (int y = 0; y < openYearCount(aPeriods) && aPeriod >= first; ++y) {
        const int n = periodsInYear(aPeriods, y);
        if (aPeriod < first + n)
            return &aPeriods.YearPeriods[y][aPeriod - first];
        first += n;
    }
    return nullptr;
}

uint8_t periodOfDate(const period_dates_record_type& aPeriods, int32_t aDate)
{
    // Each period runs from the end of the one before it (the first from BegDate) to its
    // own end date, the end date included.
    int32_t lower = aPeriods.BegDate;
    uint8_t n = 0;
    for (int y = 0; y < openYearCount(aPeriods); ++y) {
        for (int c = 0; c < periodsInYear(aPeriods, y); ++c) {
            ++n;
            const int32_t end = aPeriods.YearPeriods[y][c].EndDate;
            if (lower <= aDate && aDate <= end)
                return n;
            // The shared end date still belongs to the earlier period, because that one is tested
            // first and returns.
            lower = end;
        }
    }
    return 0;
}

void periodBounds(const period_dates_record_type& aPeriods, uint8_t aPeriod, int32_t& aBegin, int32_t& aEnd)
{
    aBegin = 0;
    aEnd = 0;
    const period_entry_type* entry = periodEntry(aPeriods, aPeriod);
    if (entry == nullptr)
        return;
    aEnd = entry->EndDate;
    // A found period above 1 always has a predecessor, so the inner lookup cannot give nullptr.
    aBegin = aPeriod == 1 ? aPeriods.BegDate : IncIntDate(periodEntry(aPeriods, aPeriod - 1)->EndDate, 1, 0, 0);
}

bool isOpenPeriodDate(const period_dates_record_type& aPeriods, bool anyDate, int32_t aDate, TPeriodRange& aRange)
{
    const period_entry_type* last = periodEntry(aPeriods, uint8_t(periodCount(aPeriods)));
    // Filled before any return, so a refusal always has dates to name; Last is 0 when there are no
    // periods.
    aRange = {aPeriods.BegDate, last != nullptr ? last->EndDate : 0};
    if (anyDate)
        return true;
    const period_entry_type* entry = periodEntry(aPeriods, periodOfDate(aPeriods, aDate));
    if (entry == nullptr)
        return false;
    if (entry->Status == psFINISHED)
        return false;
    if (entry->Status == psACTIVE)
        return true;
    // While some period is active, only active periods take entries.
    const int count = periodCount(aPeriods);
    for (int n = 1; n <= count; ++n) {
        const period_entry_type* p = periodEntry(aPeriods, uint8_t(n));
        if (p->Status == psACTIVE) {
            // Narrows the range to the end of the lowest-numbered active period.
            aRange.Last = p->EndDate;
            return false;
        }
    }
    return true;
}

uint8_t periodYearIndex(const period_dates_record_type& aPeriods, int32_t aDate)
{
    const int n = periodOfDate(aPeriods, aDate);
    if (n == 0)
        return NoPeriodYear;
    int count = 0;
    for (int y = 0; y < openYearCount(aPeriods); ++y) {
        const int inYear = periodsInYear(aPeriods, y);
        if (count < n && n <= count + inYear)
            return uint8_t(y);
        count += inYear;
    }
    return NoPeriodYear;
}

}  // namespace vx

uint8_t PeriodOfDate(int32_t aDate) { return vx::periodOfDate(PeriodDates, aDate); }

void PeriodBounds(uint8_t aPeriod, int32_t& aBegin, int32_t& aEnd)
{
    vx::periodBounds(PeriodDates, aPeriod, aBegin, aEnd);
}

bool IsOpenPeriodDate(int32_t aDate, TPeriodRange& aRange)
{
    return vx::isOpenPeriodDate(PeriodDates, vx::anyDateAuthorized(), aDate, aRange);
}

uint8_t PeriodYearIndex(int32_t aDate) { return vx::periodYearIndex(PeriodDates, aDate); }
