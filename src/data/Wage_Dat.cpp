/*
 * Pins the stored form of three payroll records at compile time: each assertion holds a record
 * length or field offset to a fixed number, and nothing here runs in the finished program. The
 * records are packed, so an offset is the sum of the field sizes before it. Widening, moving or
 * inserting a field therefore stops the build instead of shifting the later fields of data already
 * on disk.
 */
#include "data/Wage_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(extra_payment_record_type) == 290);
static_assert(offsetof(extra_payment_record_type, GroupCode) == 0);
static_assert(offsetof(extra_payment_record_type, Code) == 10);
static_assert(offsetof(extra_payment_record_type, Name) == 20);
static_assert(offsetof(extra_payment_record_type, Account) == 74);
static_assert(offsetof(extra_payment_record_type, Amount) == 84);
static_assert(offsetof(extra_payment_record_type, _Type) == 92);
static_assert(offsetof(extra_payment_record_type, Group) == 93);
static_assert(offsetof(extra_payment_record_type, Dept) == 94);
static_assert(offsetof(extra_payment_record_type, OrderDate) == 104);
static_assert(offsetof(extra_payment_record_type, EndDate) == 108);
static_assert(offsetof(extra_payment_record_type, Deductions) == 112);
// Deductions fills bytes 112 to 181, seven codes of 10 bytes, and the 108 pad bytes bring the
// record to 290. Space for a new field has to come out of the pad.
static_assert(offsetof(extra_payment_record_type, Pad255) == 182);

static_assert(sizeof(wage_payment_header_record_type) == 165);
static_assert(offsetof(wage_payment_header_record_type, PeriodDate) == 0);
static_assert(offsetof(wage_payment_header_record_type, TransNo) == 4);
static_assert(offsetof(wage_payment_header_record_type, PaymentDate) == 8);
static_assert(offsetof(wage_payment_header_record_type, Status) == 12);
static_assert(offsetof(wage_payment_header_record_type, Sume) == 13);
static_assert(offsetof(wage_payment_header_record_type, AddTaxes) == 21);
// The four employer-tax entries before it take 72 bytes, 18 each (21 + 72 = 93).
static_assert(offsetof(wage_payment_header_record_type, AmountToPay) == 93);
static_assert(offsetof(wage_payment_header_record_type, Pad) == 101);

static_assert(sizeof(wage_payment_line_record_type) == 634);
static_assert(offsetof(wage_payment_line_record_type, No) == 0);
static_assert(offsetof(wage_payment_line_record_type, PeriodDate) == 4);
static_assert(offsetof(wage_payment_line_record_type, LineNo) == 8);
static_assert(offsetof(wage_payment_line_record_type, PersonCode) == 10);
static_assert(offsetof(wage_payment_line_record_type, ControlAcct) == 22);
static_assert(offsetof(wage_payment_line_record_type, Dept) == 32);
static_assert(offsetof(wage_payment_line_record_type, Name) == 42);
static_assert(offsetof(wage_payment_line_record_type, DaysWorked) == 96);
static_assert(offsetof(wage_payment_line_record_type, PrivSume) == 100);
static_assert(offsetof(wage_payment_line_record_type, Advance) == 108);
static_assert(offsetof(wage_payment_line_record_type, AddTaxes) == 116);
static_assert(offsetof(wage_payment_line_record_type, Wages) == 148);
static_assert(offsetof(wage_payment_line_record_type, Taxes) == 300);
// AddPTax takes 26 bytes (596 - 570), and the 38 pad bytes after it close the record at 634.
static_assert(offsetof(wage_payment_line_record_type, AddPTax) == 570);
static_assert(offsetof(wage_payment_line_record_type, Pad64) == 596);
