#include "data/Dedu_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(deduction_record_type) == 1385);
static_assert(offsetof(deduction_record_type, GroupCode) == 0);
static_assert(offsetof(deduction_record_type, Code) == 10);
static_assert(offsetof(deduction_record_type, Name) == 20);
static_assert(offsetof(deduction_record_type, Account) == 74);
static_assert(offsetof(deduction_record_type, Mode) == 84);
static_assert(offsetof(deduction_record_type, TaxType) == 85);
static_assert(offsetof(deduction_record_type, Pad) == 86);
static_assert(offsetof(deduction_record_type, Formulas) == 89);

static_assert(offsetof(deduction_record_type, DebitAccount) == 1375);
