/*
 * Sorts one line into the opening balance, the receipts or the issues. Units are added in 64 bits
 * and then clamped, so a sum too large for the 32-bit fields does not wrap around.
 */
#include "stock/PeriodMovement.h"

#include "stock/Prod_Det.h"

namespace vx {

void PeriodMovement::add(const product_line_record_type& aLine, double aValue, int32_t aFrom)
{
    const bool receipt = isReceiptLine(aLine);
    if (aLine.Date < aFrom) {
        OpenUnits = clampUnits(int64_t{OpenUnits} + (receipt ? int64_t{aLine.Units} : -int64_t{aLine.Units}));
        OpenValue += receipt ? aValue : -aValue;
    } else if (receipt) {
        InUnits = clampUnits(int64_t{InUnits} + aLine.Units);
        InValue += aValue;
    } else {
        OutUnits = clampUnits(int64_t{OutUnits} + aLine.Units);
        OutValue += aValue;
    }
}

}  // namespace vx
