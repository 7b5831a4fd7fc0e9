#pragma once
// Pins the program's clock for the lifetime of the object.
#include "data/SystemClock.h"

namespace vxtest {

class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment) { vx::setClockOverride(moment); }
    explicit FixedClock(const QDate& day) : FixedClock(QDateTime(day, QTime(12, 0))) {}
    ~FixedClock() { vx::setClockOverride(std::nullopt); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void set(const QDateTime& moment) { vx::setClockOverride(moment); }
};

}  // namespace vxtest
