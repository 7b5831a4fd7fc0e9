#include "data/Tran_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(trans_record_type) == 1074);
static_assert(offsetof(trans_record_type, Code) == 0);
static_assert(offsetof(trans_record_type, Name) == 10);
static_assert(offsetof(trans_record_type, Accounts) == 64);
static_assert(offsetof(trans_record_type, Amount) == 1024);
static_assert(offsetof(trans_record_type, _MsgCode) == 1032);
static_assert(offsetof(trans_record_type, Pad) == 1042);

static_assert(sizeof(trans_record_type::account_line_type) == 80);
static_assert(offsetof(trans_record_type::account_line_type, DrCr) == 10);
static_assert(offsetof(trans_record_type::account_line_type, Formula) == 11);
