#include "data/BkPs_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(bank_posted_record_type) == 160);
static_assert(offsetof(bank_posted_record_type, EntryKey) == 0);
static_assert(offsetof(bank_posted_record_type, HeaderNo) == 128);
static_assert(offsetof(bank_posted_record_type, Date) == 132);
static_assert(offsetof(bank_posted_record_type, Amount) == 136);
static_assert(offsetof(bank_posted_record_type, Direction) == 144);
static_assert(offsetof(bank_posted_record_type, Class) == 145);
static_assert(offsetof(bank_posted_record_type, Padd) == 146);
