#pragma once
// Record of the shared exchange rates (vexaRATE, folder GENERAL): one record per date, a
// packed byte image of 424 bytes with thirteen rate slots (rate_slot_record_type).
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] currency_rates_record_type {
    int32_t Date;                          // key 1, descending: newest first
    currency_picture_string_type _Target;  // base currency; left empty by the currency dialog
    rates_record_array_type Origin;
};

#pragma pack(pop)

namespace vx {
// The last day rates are LTL per unit; later ones are units per euro.
constexpr int32_t kLastLtlRateDate = 20141231;
}  // namespace vx
