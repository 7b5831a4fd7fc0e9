#pragma once
// The movement of a part of a card over a period, as the period reports count it: units (at
// the card's decimals) and values (cents) of the opening balance (lines before the period:
// receipts add, the other kinds take away), of the receipts and of the issues within it.
#include "data/Prod_Dat.h"

#include <cstdint>

namespace vx {

struct PeriodMovement {
    int32_t OpenUnits = 0, InUnits = 0, OutUnits = 0;
    double OpenValue = 0, InValue = 0, OutValue = 0;

    // Counts the line, of aValue, against the period that begins on aFrom.
    void add(const product_line_record_type& aLine, double aValue, int32_t aFrom);
    // Nothing moved: no units before or within the period.
    bool empty() const { return OpenUnits == 0 && InUnits == 0 && OutUnits == 0; }
};

}  // namespace vx
