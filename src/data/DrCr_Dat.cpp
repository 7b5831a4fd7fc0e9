/*
 * Contains no run-time code: the assertions are checked while compiling, so a changed field size,
 * order or packing in the debt card, the debt line or its cash_type stops the build instead of
 * misreading stored records. An offset is the sum of the field sizes before it, so one resized
 * field also trips the checks of the fields behind it.
 */
#include "data/DrCr_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(drcr_header_record_type) == 114);
static_assert(offsetof(drcr_header_record_type, _Type) == 0);
static_assert(offsetof(drcr_header_record_type, CtrlAcct) == 1);
static_assert(offsetof(drcr_header_record_type, Code) == 11);
static_assert(offsetof(drcr_header_record_type, Balance) == 21);
static_assert(offsetof(drcr_header_record_type, LastDate) == 29);
static_assert(offsetof(drcr_header_record_type, Account) == 33);
static_assert(offsetof(drcr_header_record_type, Subscription) == 43);
// Three subscriptions of 13 bytes (1 + 4 + 8) take 39, so 43 + 39 = 82, and the 32 bytes of Padd
// end the record at 114.
static_assert(offsetof(drcr_header_record_type, Padd) == 82);

static_assert(sizeof(drcr_line_record_type) == 229);
static_assert(offsetof(drcr_line_record_type, No) == 0);
static_assert(offsetof(drcr_line_record_type, _Type) == 4);
static_assert(offsetof(drcr_line_record_type, CtrlAcct) == 5);
static_assert(offsetof(drcr_line_record_type, Code) == 15);
static_assert(offsetof(drcr_line_record_type, LineNo) == 25);
// 27 is not a multiple of 4: without packing, Date would move to 28 and push the following fields
// along.
static_assert(offsetof(drcr_line_record_type, Date) == 27);
static_assert(offsetof(drcr_line_record_type, TransNo) == 31);
static_assert(offsetof(drcr_line_record_type, Doc) == 35);
static_assert(offsetof(drcr_line_record_type, DB) == 57);
static_assert(offsetof(drcr_line_record_type, CR) == 65);
static_assert(offsetof(drcr_line_record_type, Discount) == 73);
static_assert(offsetof(drcr_line_record_type, Notes) == 89);
static_assert(offsetof(drcr_line_record_type, Cash) == 155);
static_assert(offsetof(drcr_line_record_type, tmpPaid) == 187);
static_assert(offsetof(drcr_line_record_type, tmpNo) == 195);
static_assert(offsetof(drcr_line_record_type, docTransNo) == 199);
static_assert(offsetof(drcr_line_record_type, Padd) == 203);
static_assert(sizeof(drcr_line_record_type::cash_type) == 32);
static_assert(offsetof(drcr_line_record_type::cash_type, Currency) == 0);
static_assert(offsetof(drcr_line_record_type::cash_type, DB) == 8);
static_assert(offsetof(drcr_line_record_type::cash_type, CR) == 16);
static_assert(offsetof(drcr_line_record_type::cash_type, Discount) == 24);
