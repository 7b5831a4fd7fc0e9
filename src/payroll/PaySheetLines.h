#pragma once
// The stored lines of one pay sheet, in the sheet's order: read by key 3 (PeriodDate, LineNo)
// from the sheet's PeriodDate while the line's PeriodDate is the sheet's, so that the lines
// of the next sheet are never taken in. Reads only. UI thread only.
#include "data/Wage_Dat.h"

#include <cstdint>
#include <vector>

class TBtrieve;

std::vector<wage_payment_line_record_type> ReadPayLines(TBtrieve& aLines, std::int32_t aPeriodDate);
