/*
 * Binds the generic sheet-line reader to the wage payment line record and its PeriodDateLineNo
 * key.
 */
#include "payroll/PaySheetLines.h"

#include "data/Vexa_Dat.h"
#include "payroll/SheetLines.h"

std::vector<wage_payment_line_record_type> ReadPayLines(TBtrieve& aLines, std::int32_t aPeriodDate)
{
    return vx::readSheetLines<wage_payment_line_record_type>(aLines, keys::WPLN::PeriodDateLineNo, aPeriodDate);
}
