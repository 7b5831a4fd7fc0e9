#pragma once
// "PERIOD_DATES" records for tests: open years from a first day, each a list of periods
// with their end dates and status letters.
#include "data/Period_Dat.h"

#include <cstdint>
#include <vector>

namespace vxtest {

struct Period {
    int32_t end;
    char status = ' ';
};

period_dates_record_type periods(int32_t aBegin, const std::vector<std::vector<Period>>& aYears);
// The twelve month ends of aYear (29 February in a leap year), every period open.
std::vector<Period> monthsOf(int aYear);
// aYears monthly years from 1 January of aFirstYear.
period_dates_record_type monthlyPeriods(int aFirstYear, int aYears = 1);

}  // namespace vxtest
