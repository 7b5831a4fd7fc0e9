/*
 * Pins the packed invoice records to their stored byte layout at compile time; nothing here runs.
 * Sizes and offsets are checked for the header, the line and the line's nested parts, so a member
 * added, moved or retyped in a way that shifts a later field stops the build instead of misreading
 * stored records. Offsets in a nested part count from the start of that part, not of the line.
 */
#include "data/Inv_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(invoice_header_record_type) == 323);
static_assert(offsetof(invoice_header_record_type, InvCode) == 0);
// InvCode fills bytes 0 to 20, so Date starts at 21, an offset a four-byte integer gets only
// through packing.
static_assert(offsetof(invoice_header_record_type, Date) == 21);
static_assert(offsetof(invoice_header_record_type, TransNo) == 25);
static_assert(offsetof(invoice_header_record_type, Status) == 29);
static_assert(offsetof(invoice_header_record_type, Payee) == 30);
// Payee and Customer share one type of 44 bytes: 30 + 44 = 74, then 74 + 44 = 118 for Tax.
static_assert(offsetof(invoice_header_record_type, Customer) == 74);
static_assert(offsetof(invoice_header_record_type, Tax) == 118);
static_assert(offsetof(invoice_header_record_type, Currency) == 137);
static_assert(offsetof(invoice_header_record_type, DiscTaken) == 141);
static_assert(offsetof(invoice_header_record_type, DiscAmnt) == 150);
static_assert(offsetof(invoice_header_record_type, DiscDate) == 158);
static_assert(offsetof(invoice_header_record_type, DueDays) == 162);
static_assert(offsetof(invoice_header_record_type, Mode) == 163);
static_assert(offsetof(invoice_header_record_type, Amount) == 164);
static_assert(offsetof(invoice_header_record_type, AmountPayed) == 172);
static_assert(offsetof(invoice_header_record_type, AddCodes) == 180);
static_assert(offsetof(invoice_header_record_type, ediSoftOrderNo) == 220);
static_assert(offsetof(invoice_header_record_type, LinkedCredit) == 241);
static_assert(offsetof(invoice_header_record_type, LinkedFACode) == 249);
static_assert(offsetof(invoice_header_record_type, InvType) == 259);
// The type takes 9 bytes here (260 to 269) as it does in DiscTaken (141 to 150) and in the line's
// own DiscTaken, so changing it shifts both records.
static_assert(offsetof(invoice_header_record_type, ExtraTax) == 260);
static_assert(offsetof(invoice_header_record_type, ediSoftOrderDate) == 269);
static_assert(offsetof(invoice_header_record_type, ediSoftDeliveryCode) == 273);
static_assert(offsetof(invoice_header_record_type, DebtPending) == 283);
// Pad closes the record: 284 + 39 = 323. A field carved out of Pad must shorten it by as many
// bytes.
static_assert(offsetof(invoice_header_record_type, Pad) == 284);

static_assert(sizeof(invoice_detail_record_type) == 264);
static_assert(offsetof(invoice_detail_record_type, No) == 0);
static_assert(offsetof(invoice_detail_record_type, InvCode) == 4);
static_assert(offsetof(invoice_detail_record_type, LineNo) == 25);
static_assert(offsetof(invoice_detail_record_type, Item) == 27);
// Item's 106 bytes set this: 27 + 106 = 133. The next parts follow likewise: 133 + 17 = 150, 150 +
// 52 = 202, 202 + 30 = 232.
static_assert(offsetof(invoice_detail_record_type, Ltr) == 133);
static_assert(offsetof(invoice_detail_record_type, UnitSale) == 150);
static_assert(offsetof(invoice_detail_record_type, Prch) == 202);
static_assert(offsetof(invoice_detail_record_type, decFlag) == 232);
// The padding starts at 233, whatever its name says, and its 31 bytes reach the record's 264.
static_assert(offsetof(invoice_detail_record_type, Pad260) == 233);
static_assert(sizeof(invoice_detail_record_type::item_type) == 106);
static_assert(offsetof(invoice_detail_record_type::item_type, CtrlAcct) == 0);
static_assert(offsetof(invoice_detail_record_type::item_type, ProdCode) == 10);
static_assert(offsetof(invoice_detail_record_type::item_type, Store) == 24);
static_assert(offsetof(invoice_detail_record_type::item_type, Name) == 34);
static_assert(offsetof(invoice_detail_record_type::item_type, Measure) == 88);
static_assert(offsetof(invoice_detail_record_type::item_type, Decimal) == 101);
// Seen from the start of the line, Units stands at 27 + 102 = 129.
static_assert(offsetof(invoice_detail_record_type::item_type, Units) == 102);
static_assert(sizeof(invoice_detail_record_type::ltr_type) == 17);
static_assert(offsetof(invoice_detail_record_type::ltr_type, Qty) == 0);
static_assert(offsetof(invoice_detail_record_type::ltr_type, Density) == 4);
static_assert(offsetof(invoice_detail_record_type::ltr_type, Temperature) == 12);
static_assert(offsetof(invoice_detail_record_type::ltr_type, Decimal) == 16);
static_assert(sizeof(invoice_detail_record_type::unit_sale_type) == 52);
static_assert(offsetof(invoice_detail_record_type::unit_sale_type, Price) == 0);
static_assert(offsetof(invoice_detail_record_type::unit_sale_type, DiscTaken) == 8);
static_assert(offsetof(invoice_detail_record_type::unit_sale_type, DiscAmnt) == 17);
static_assert(offsetof(invoice_detail_record_type::unit_sale_type, Tax) == 25);
static_assert(offsetof(invoice_detail_record_type::unit_sale_type, Revenue) == 44);
static_assert(sizeof(invoice_detail_record_type::prch_type) == 30);
static_assert(offsetof(invoice_detail_record_type::prch_type, UnitCost) == 0);
// Doc takes the rest of the part, 30 - 8 = 22 bytes.
static_assert(offsetof(invoice_detail_record_type::prch_type, Doc) == 8);
