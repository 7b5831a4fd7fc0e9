#pragma once
// Company-wide state of the settings store: the password states, today's date and the
// default currency, set once at start by vx::initGnrlDat(). TodayDate is the start day and
// is not moved while the program runs. UI thread only.
#include <QDate>
#include <QString>
#include <cstdint>

constexpr int kAccessTypeCount = 8;    // one state per access_type
constexpr int kDbAccessTypeCount = 6;  // one state per db_access_type
constexpr uint8_t kAskPasswordOnFirstUse = 2;

extern uint8_t AccessState[kAccessTypeCount];
extern uint8_t DbAccessState[kDbAccessTypeCount];
extern int32_t TodayDate;        // integer date yyyymmdd
extern QString DefaultCurrency;  // "LTL" up to 2014, "EUR" from 2015

namespace vx {

QString defaultCurrencyOn(const QDate& aDay);
// Takes today from the program's clock.
void initGnrlDat();

}  // namespace vx
