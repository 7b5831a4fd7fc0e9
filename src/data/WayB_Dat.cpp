/*
 * Pins the packed waybill image at compile time; there is no runtime code here, so a field added,
 * resized or moved stops the build instead of misreading stored records.
 */
#include "data/WayB_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(way_bill_header_record_type) == 1272);
static_assert(offsetof(way_bill_header_record_type, No) == 0);
static_assert(offsetof(way_bill_header_record_type, Date) == 4);
static_assert(offsetof(way_bill_header_record_type, TransNo) == 8);
static_assert(offsetof(way_bill_header_record_type, Customer) == 12);
static_assert(offsetof(way_bill_header_record_type, Receiver) == 56);
static_assert(offsetof(way_bill_header_record_type, Transporter) == 100);
// Three customer blocks of 44 bytes precede this field: 12, 56 and 100, then 100 + 44 = 144.
static_assert(offsetof(way_bill_header_record_type, TransporterName) == 144);
static_assert(offsetof(way_bill_header_record_type, Status) == 198);
// The one-byte Status at 198 puts Car on an odd offset, which holds only while the struct stays
// packed.
static_assert(offsetof(way_bill_header_record_type, Car) == 199);
static_assert(offsetof(way_bill_header_record_type, Driver) == 253);
static_assert(offsetof(way_bill_header_record_type, Tax) == 307);
static_assert(offsetof(way_bill_header_record_type, Currency) == 326);
static_assert(offsetof(way_bill_header_record_type, Amount) == 330);
static_assert(offsetof(way_bill_header_record_type, Authorize) == 338);
// Authorize ends at 338 + 104 = 442; the remaining 830 bytes are the ten goods lines, 83 bytes
// each.
static_assert(offsetof(way_bill_header_record_type, Details) == 442);
static_assert(sizeof(way_bill_header_record_type::authorize_type) == 104);
static_assert(offsetof(way_bill_header_record_type::authorize_type, Name) == 0);
static_assert(offsetof(way_bill_header_record_type::authorize_type, No) == 32);
static_assert(offsetof(way_bill_header_record_type::authorize_type, Date) == 36);
static_assert(offsetof(way_bill_header_record_type::authorize_type, Sender) == 40);
static_assert(offsetof(way_bill_header_record_type::authorize_type, Receiver) == 72);
