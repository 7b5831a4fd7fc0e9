/*
 * Finds a currency's rate for a date, settling home and empty codes before searching the rate
 * records.
 */
#include "debts/DebtRates.h"

#include "data/Gnrl_Dat.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Utils.h"

namespace vx {

bool isHomeOrNoCurrency(const QByteArray& aCode)
{
    const QByteArray code = aCode.left(3);
    return code.isEmpty() || Kbl2String(code) == homeCurrencyCode();
}

}  // namespace vx

vx::StoredRate RateAtDate(const QByteArray& aCode, std::int32_t aDate, vx::RateRecords& aRates)
{
    if (vx::isHomeOrNoCurrency(aCode))
        return {1, 0};
    const QByteArray code = aCode.left(3);
    const auto found = vx::latestRate(aRates, aDate, [&code](const rate_slot_record_type& slot) {
        return KblUpperCase(TrimA(slot.Picture.raw())) == code;
    });
    if (!found)
        return {-1, 0};
    vx::StoredRate rate = *found;
    // Zero means no conversion, which also avoids a division by zero. A stored 3 with a display
    // rate of 2 gives 1.5; the fixed 1 and -1 returned above are never divided.
    if (MoneyDisplayRate != 0)
        rate.Rate2015 = float(rate.Rate2015 / MoneyDisplayRate);
    return rate;
}
