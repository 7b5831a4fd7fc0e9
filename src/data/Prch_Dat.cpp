/*
 * Fixes at compile time the length and the field offsets of the purchase header and purchase line
 * records, so that a change in the structs that would shift bytes already on disk stops the build.
 */
#include "data/Prch_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(purchase_header_record_type) == 268);
static_assert(offsetof(purchase_header_record_type, PrchCode) == 0);
// Follows from the 21 bytes of long_code_type. An offset is the sum of the sizes before it, so
// resizing one field moves those behind it.
static_assert(offsetof(purchase_header_record_type, Group) == 21);
static_assert(offsetof(purchase_header_record_type, Date) == 31);
static_assert(offsetof(purchase_header_record_type, TransNo) == 35);
static_assert(offsetof(purchase_header_record_type, Status) == 39);
static_assert(offsetof(purchase_header_record_type, From) == 40);
static_assert(offsetof(purchase_header_record_type, SoldTo) == 84);
// From and SoldTo share one 44-byte type: 40 + 44 = 84, and 84 + 44 = 128.
static_assert(offsetof(purchase_header_record_type, Tax) == 128);
static_assert(offsetof(purchase_header_record_type, Currency) == 147);
static_assert(offsetof(purchase_header_record_type, DebtLinkNo) == 151);
static_assert(offsetof(purchase_header_record_type, oaLinkNo) == 155);
static_assert(offsetof(purchase_header_record_type, DueDays) == 159);
static_assert(offsetof(purchase_header_record_type, Mode) == 160);
// An eight-byte integer at an odd offset is possible only because the struct is packed.
static_assert(offsetof(purchase_header_record_type, Amount) == 161);
static_assert(offsetof(purchase_header_record_type, AmountPayed) == 169);
static_assert(offsetof(purchase_header_record_type, DiscTakenIntoCost) == 177);
static_assert(offsetof(purchase_header_record_type, ExtraAmnt) == 186);
static_assert(offsetof(purchase_header_record_type, ExtraTax) == 195);
static_assert(offsetof(purchase_header_record_type, InvType) == 204);
static_assert(offsetof(purchase_header_record_type, RcptDate) == 205);
static_assert(offsetof(purchase_header_record_type, DebtPending) == 209);
// 210 plus 58 bytes of padding makes the record length of 268. A field carved out of the padding
// must shorten it by its own size.
static_assert(offsetof(purchase_header_record_type, Pad256) == 210);

static_assert(sizeof(purchase_detail_record_type) == 181);
static_assert(offsetof(purchase_detail_record_type, No) == 0);
static_assert(offsetof(purchase_detail_record_type, PrchCode) == 4);
static_assert(offsetof(purchase_detail_record_type, LineNo) == 25);
static_assert(offsetof(purchase_detail_record_type, ItemCtrlAcct) == 27);
static_assert(offsetof(purchase_detail_record_type, ItemProdCode) == 37);
static_assert(offsetof(purchase_detail_record_type, ItemStore) == 51);
static_assert(offsetof(purchase_detail_record_type, ItemName) == 61);
static_assert(offsetof(purchase_detail_record_type, ItemMeasure) == 115);
static_assert(offsetof(purchase_detail_record_type, Decimal) == 128);
static_assert(offsetof(purchase_detail_record_type, Quantity) == 129);
static_assert(offsetof(purchase_detail_record_type, PrchPrice) == 133);
static_assert(offsetof(purchase_detail_record_type, UnitCost) == 141);
static_assert(offsetof(purchase_detail_record_type, decFlag) == 149);
static_assert(offsetof(purchase_detail_record_type, iSAF) == 150);
// The 27 bytes of iSAF end here; four bytes of padding complete the 181.
static_assert(offsetof(purchase_detail_record_type, Pad256) == 177);
