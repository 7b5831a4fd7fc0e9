/*
 * Both readers go through one function-local optional: a moment held there is returned as it is,
 * otherwise the system clock is read anew.
 */
#include "data/SystemClock.h"

namespace vx {
namespace {
std::optional<QDateTime>& clockOverride()
{
    static std::optional<QDateTime> moment;
    return moment;
}
}  // namespace

QDateTime currentDateTime()
{
    const auto& pinned = clockOverride();
    return pinned ? *pinned : QDateTime::currentDateTime();
}

QDate currentDate() { return currentDateTime().date(); }

void setClockOverride(std::optional<QDateTime> moment) { clockOverride() = std::move(moment); }

}  // namespace vx
