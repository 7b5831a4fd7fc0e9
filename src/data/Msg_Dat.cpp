#include "data/Msg_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(message_record_type) == 209);
static_assert(offsetof(message_record_type, Code) == 0);
static_assert(offsetof(message_record_type, Warning) == 10);
static_assert(offsetof(message_record_type, Description) == 11);
