#pragma once
// The one source of "now" for the whole program. Tests pin it to a fixed moment so
// that nothing depends on the day the tests run; production code never sets it.
#include <QDateTime>
#include <optional>

namespace vx {

QDateTime currentDateTime();
QDate currentDate();

// Pins the clock (std::nullopt releases it). Used by tests through FixedClock.
void setClockOverride(std::optional<QDateTime> moment);

}  // namespace vx
