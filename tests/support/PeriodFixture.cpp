/*
 * Builds period records from nested lists, one inner list per year. The monthly builder makes each
 * year's month ends and passes them to the general one, with dates held as yyyymmdd integers.
 */
#include "support/PeriodFixture.h"

#include <cstring>

namespace vxtest {

period_dates_record_type periods(int32_t aBegin, const std::vector<std::vector<Period>>& aYears)
{
    period_dates_record_type p{};
    std::memcpy(p.FixedPart.KeyWord.Chars, "PERIOD_DATES", 12);
    p.BegDate = aBegin;
    // Counts the years after the first, so aYears must hold at least one. Two monthly years give
    // NextYears 1 and NPeriods 24.
    p.NextYears = uint8_t(aYears.size() - 1);
    for (size_t y = 0; y < aYears.size(); ++y) {
        p.YearNPeriods[y] = uint8_t(aYears[y].size());
        p.NPeriods = uint8_t(p.NPeriods + aYears[y].size());
        for (size_t c = 0; c < aYears[y].size(); ++c) {
            p.YearPeriods[y][c].EndDate = aYears[y][c].end;
            p.YearPeriods[y][c].Status = aYears[y][c].status;
        }
    }
    return p;
}

std::vector<Period> monthsOf(int aYear)
{
    static const int last[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0;
    std::vector<Period> months;
    // For February 2024 this gives (2024 * 100 + 2) * 100 + 29 = 20240229.
    for (int m = 1; m <= 12; ++m)
        months.push_back({(aYear * 100 + m) * 100 + (m == 2 && leap ? 29 : last[m - 1])});
    return months;
}

period_dates_record_type monthlyPeriods(int aFirstYear, int aYears)
{
    std::vector<std::vector<Period>> years;
    for (int y = 0; y < aYears; ++y)
        years.push_back(monthsOf(aFirstYear + y));
    // Adding 101 appends month 01 and day 01: 2024 becomes 20240101.
    return periods(aFirstYear * 10000 + 101, years);
}

}  // namespace vxtest
