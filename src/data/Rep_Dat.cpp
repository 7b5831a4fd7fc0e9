/*
 * Fixes at compile time the length and the field offsets of the report form and report line
 * records, including the overlapping views of a line, so that a struct change that no longer fits
 * the stored bytes stops the build.
 */
#include "data/Rep_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(report_header_record_type) == 74);
static_assert(offsetof(report_header_record_type, Code) == 0);
static_assert(offsetof(report_header_record_type, Title) == 10);
static_assert(offsetof(report_header_record_type, PrintDate) == 64);
static_assert(offsetof(report_header_record_type, PrintTime) == 65);
static_assert(offsetof(report_header_record_type, PrintAcctNo) == 66);
static_assert(offsetof(report_header_record_type, Left_Margin) == 67);
static_assert(offsetof(report_header_record_type, PrintPitch) == 68);
// A two-byte number at an odd offset, which only the packing allows.
static_assert(offsetof(report_header_record_type, LnPerPage) == 69);
static_assert(offsetof(report_header_record_type, DescrWidth) == 71);
static_assert(offsetof(report_header_record_type, NCols) == 72);
static_assert(offsetof(report_header_record_type, NPeriods) == 73);

static_assert(sizeof(report_line_record_type) == 148);
static_assert(offsetof(report_line_record_type, No) == 0);
static_assert(offsetof(report_line_record_type, Code) == 4);
static_assert(offsetof(report_line_record_type, LineNo) == 14);
static_assert(offsetof(report_line_record_type, PrintOption) == 16);
static_assert(offsetof(report_line_record_type, Period) == 17);
static_assert(offsetof(report_line_record_type, ActionOnVars) == 18);
static_assert(offsetof(report_line_record_type, LType) == 24);
// The views of the union share offset 25, right after LType, so LType must be read before a view
// is chosen.
static_assert(offsetof(report_line_record_type, aNo) == 25);
static_assert(offsetof(report_line_record_type, aDescr) == 35);
static_assert(offsetof(report_line_record_type, vName) == 25);
static_assert(offsetof(report_line_record_type, vDescr) == 26);
static_assert(offsetof(report_line_record_type, FormulaStr) == 25);
// The formula takes 69 bytes (25 to 93) and rDescr 54 more, ending at 148. This widest view sets
// the record length; the account view ends at 35 + 54 = 89.
static_assert(offsetof(report_line_record_type, rDescr) == 94);
static_assert(offsetof(report_line_record_type, Descr) == 25);
static_assert(offsetof(report_line_record_type, rChar) == 25);
static_assert(offsetof(report_line_record_type, rCount) == 26);
static_assert(offsetof(report_line_record_type, lChar) == 25);
static_assert(offsetof(report_line_record_type, PageNo) == 25);
