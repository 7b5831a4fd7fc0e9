#pragma once
// The rate of a debt line's currency on a day, as the debt card, its reports and the
// revaluation read it: never an error, a missing rate comes back as rate -1 on date 0 and
// the caller uses the amount unconverted. The rate is the stored one (litas per unit up to
// 2014, units per euro later), in the shown currency while MoneyDisplayRate is set.
// UI thread only (the loaded settings).
#include "data/FixedPoint.h"

#include <QByteArray>
#include <cstdint>

namespace vx {
// An empty code or the home currency ("CURRENCIES"' first code), compared as screen text.
bool isHomeOrNoCurrency(const QByteArray& aCode);
}  // namespace vx

// aCode: a stored currency code, of which 3 characters count. The home currency or an
// empty code gives rate 1 on date 0; otherwise the newest non-zero rate of the code on or
// before aDate, with its record's date, or rate -1 on date 0 when there is none.
vx::StoredRate RateAtDate(const QByteArray& aCode, std::int32_t aDate, vx::RateRecords& aRates);
