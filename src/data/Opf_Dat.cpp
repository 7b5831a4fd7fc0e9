#include "data/Opf_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(open_file_record_type) == 97);
static_assert(offsetof(open_file_record_type, No) == 0);
static_assert(offsetof(open_file_record_type, Name) == 2);
static_assert(offsetof(open_file_record_type, Default) == 12);
static_assert(offsetof(open_file_record_type, Path) == 13);
static_assert(offsetof(open_file_record_type, Date) == 93);
