/*
 * Stops the build when the size of a ledger record or the offset of a field moves, because a
 * shifted field would misread the records already on disk. Nothing here runs; the checks are made
 * by the compiler alone.
 */
#include "data/GL_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(gl_journal_record_type) == 91);
static_assert(offsetof(gl_journal_record_type, Code) == 0);
static_assert(offsetof(gl_journal_record_type, LastTrans) == 10);
static_assert(offsetof(gl_journal_record_type, _type) == 30);
static_assert(offsetof(gl_journal_record_type, Printed) == 31);
// Both views of the union start at the same byte, and 31 + 60 gives the length of 91.
static_assert(offsetof(gl_journal_record_type, oPrinted) == 31);

static_assert(sizeof(gl_trans_header_record_type) == 264);
static_assert(offsetof(gl_trans_header_record_type, HeaderNo) == 0);
static_assert(offsetof(gl_trans_header_record_type, Journal) == 4);
static_assert(offsetof(gl_trans_header_record_type, TransNo) == 14);
// Needs the packing: 4 + 10 puts this number at 14, where natural alignment would move it to 16.
static_assert(offsetof(gl_trans_header_record_type, TransDate) == 18);
static_assert(offsetof(gl_trans_header_record_type, Status) == 22);
static_assert(offsetof(gl_trans_header_record_type, Proprty) == 23);
static_assert(offsetof(gl_trans_header_record_type, Description) == 33);
static_assert(offsetof(gl_trans_header_record_type, Mode) == 231);
static_assert(offsetof(gl_trans_header_record_type, Pad) == 232);

static_assert(sizeof(trans_detail_record_type) == 35);
static_assert(offsetof(trans_detail_record_type, No) == 0);
static_assert(offsetof(trans_detail_record_type, HeaderNo) == 4);
static_assert(offsetof(trans_detail_record_type, Account) == 8);
static_assert(offsetof(trans_detail_record_type, Status) == 18);
static_assert(offsetof(trans_detail_record_type, Bal) == 19);
static_assert(offsetof(trans_detail_record_type, DB) == 19);
// The second 8-byte amount follows the first at 19 + 8 = 27 and ends the record at 35.
static_assert(offsetof(trans_detail_record_type, CR) == 27);
