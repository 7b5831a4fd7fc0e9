#include "data/Rate_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(currency_rates_record_type) == 424);
static_assert(offsetof(currency_rates_record_type, Date) == 0);
static_assert(offsetof(currency_rates_record_type, _Target) == 4);
static_assert(offsetof(currency_rates_record_type, Origin) == 8);
