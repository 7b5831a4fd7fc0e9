#include "data/Gnrl_Dat.h"

#include "data/SystemClock.h"

#include <algorithm>

uint8_t AccessState[kAccessTypeCount] = {2, 2, 2, 2, 2, 2, 2, 2};
uint8_t DbAccessState[kDbAccessTypeCount] = {2, 2, 2, 2, 2, 2};
int32_t TodayDate = 0;
QString DefaultCurrency;

namespace vx {

QString defaultCurrencyOn(const QDate& aDay)
{
    return aDay.year() > 2014 ? QStringLiteral("EUR") : QStringLiteral("LTL");
}

void initGnrlDat()
{
    std::fill(std::begin(AccessState), std::end(AccessState), kAskPasswordOnFirstUse);
    std::fill(std::begin(DbAccessState), std::end(DbAccessState), kAskPasswordOnFirstUse);
    const QDate today = currentDate();
    TodayDate = (today.year() * 100 + today.month()) * 100 + today.day();
    DefaultCurrency = defaultCurrencyOn(today);
}

}  // namespace vx
