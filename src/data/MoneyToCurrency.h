#pragma once
// An amount of the home currency in a document's currency at the rate recorded on exactly
// the document's date, as the sales invoice and the purchase convert it. UI thread only
// (the display rate of the loaded settings).
#include <QString>
#include <cstdint>

namespace vx {

class RateRecords;

// M (money or cents of the home currency) in `currency`, shown currency while
// MoneyDisplayRate is set; error 1107 with the date and the quoted code when the newest
// rate on or before `date` is older or there is none.
double moneyToCurrency(double M, const QString& currency, std::int32_t date, RateRecords& rates);

}  // namespace vx
