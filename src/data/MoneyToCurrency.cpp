/*
 * Finds the newest rate record for a currency, compares its code trimmed and in upper case, and
 * divides the amount by the rate in home currency per unit.
 */
#include "data/MoneyToCurrency.h"

#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"

namespace vx {

double moneyToCurrency(double M, const QString& currency, std::int32_t date, RateRecords& rates)
{
    const QString code = LtUpperCase(currency);
    const auto rate = latestRate(rates, date, [&code](const rate_slot_record_type& slot) {
        return LtUpperCase(Kbl2String(slot.Picture.raw()).trimmed()) == code;
    });
    if (!rate || rate->Date != date)
        throw EVexadorException(1107, IntDate2Str4(date), u'"' + currency + u'"');
    // Up to 2014 a record holds litas for one unit; later, units for one euro.
    double r = rate->Date > kLastLtlRateDate ? 1.0 / double(rate->Rate2015) : double(rate->Rate2015);
    if (MoneyDisplayRate != 0)
        r = r / MoneyDisplayRate;
    // With no display rate, a record of 1.25 units per euro makes r 0.8, so 100 euros become 125.
    return M / r;
}

}  // namespace vx
