#include "data/Bank_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(bank_record_type) == 355);
static_assert(offsetof(bank_record_type, Code) == 0);
static_assert(offsetof(bank_record_type, Name) == 10);
static_assert(offsetof(bank_record_type, _CorrespAccount) == 64);
static_assert(offsetof(bank_record_type, CorrespBank) == 88);
static_assert(offsetof(bank_record_type, Location) == 98);
static_assert(offsetof(bank_record_type, SecondPhone) == 255);
static_assert(offsetof(bank_record_type, CtrlAcct) == 265);
static_assert(offsetof(bank_record_type, Pad6) == 275);
static_assert(offsetof(bank_record_type, SWIFT) == 281);
static_assert(offsetof(bank_record_type, Pad64) == 291);
