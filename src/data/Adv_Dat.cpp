/*
 * Checks at compile time that the advance sheet header and line keep their stored byte images, so
 * a changed field stops the build.
 */
#include "data/Adv_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(advance_header_record_type) == 21);
static_assert(offsetof(advance_header_record_type, PeriodDate) == 0);
static_assert(offsetof(advance_header_record_type, TransNo) == 4);
static_assert(offsetof(advance_header_record_type, PaymentDate) == 8);
static_assert(offsetof(advance_header_record_type, Status) == 12);
// The amount follows the one-byte status directly, without alignment, and 13 + 8 gives the
// record's 21 bytes.
static_assert(offsetof(advance_header_record_type, Sume) == 13);

static_assert(sizeof(advance_line_record_type) == 104);
static_assert(offsetof(advance_line_record_type, No) == 0);
static_assert(offsetof(advance_line_record_type, PeriodDate) == 4);
static_assert(offsetof(advance_line_record_type, LineNo) == 8);
static_assert(offsetof(advance_line_record_type, PersonCode) == 10);
static_assert(offsetof(advance_line_record_type, ControlAcct) == 22);
static_assert(offsetof(advance_line_record_type, Dept) == 32);
static_assert(offsetof(advance_line_record_type, Name) == 42);
// The last field: 96 + 8 = 104, so no padding follows it.
static_assert(offsetof(advance_line_record_type, Amount) == 96);
