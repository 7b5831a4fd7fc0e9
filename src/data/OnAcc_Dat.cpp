/*
 * Checks at compile time that the packed images of the cards and their lines keep the byte offsets
 * that stored data relies on. Nothing here runs: a field that is added, resized or moved stops the
 * build instead of shifting the fields behind it in records already written.
 */
#include "data/OnAcc_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(on_account_header_record_type) == 192);
static_assert(offsetof(on_account_header_record_type, ControlAcct) == 0);
static_assert(offsetof(on_account_header_record_type, PersonCode) == 10);
// 22 is no multiple of 8: without packing, the compiler would align this 64-bit field to 24.
static_assert(offsetof(on_account_header_record_type, Balance) == 22);
static_assert(offsetof(on_account_header_record_type, Name) == 30);
static_assert(offsetof(on_account_header_record_type, LastDate) == 84);
static_assert(offsetof(on_account_header_record_type, DBAccount) == 88);
static_assert(offsetof(on_account_header_record_type, CRAccount) == 98);
static_assert(offsetof(on_account_header_record_type, DBAccount2) == 108);
static_assert(offsetof(on_account_header_record_type, CRAccount2) == 118);
// The padding fills the record up to its length: 128 + 64 = 192.
static_assert(offsetof(on_account_header_record_type, Pad256) == 128);

static_assert(sizeof(on_account_line_record_type) == 88);
static_assert(offsetof(on_account_line_record_type, No) == 0);
static_assert(offsetof(on_account_line_record_type, PersonCode) == 4);
static_assert(offsetof(on_account_line_record_type, LineNo) == 16);
// The 2-byte LineNo at 16 puts this 4-byte field at 18, which again needs the packing.
static_assert(offsetof(on_account_line_record_type, TransNo) == 18);
static_assert(offsetof(on_account_line_record_type, Date) == 22);
static_assert(offsetof(on_account_line_record_type, Doc) == 26);
static_assert(offsetof(on_account_line_record_type, Amount) == 48);
static_assert(offsetof(on_account_line_record_type, tmpNo) == 56);
static_assert(offsetof(on_account_line_record_type, Notes) == 60);
static_assert(offsetof(on_account_line_record_type, Pad256) == 84);
