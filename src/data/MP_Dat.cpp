/*
 * Checks at compile time that the money-document record has exactly the byte positions of the
 * file; nothing here runs in the program. A field that changes size, moves or gains padding stops
 * the build before a misplaced byte can be read or stored. Offsets add up from the sizes before
 * them, so one wrong size tends to break several assertions at once.
 */
#include "data/MP_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(mp_trans_header_record_type) == 599);
static_assert(offsetof(mp_trans_header_record_type, OrderType) == 0);
static_assert(offsetof(mp_trans_header_record_type, Code) == 1);
static_assert(offsetof(mp_trans_header_record_type, Date) == 22);
static_assert(offsetof(mp_trans_header_record_type, TransNo) == 26);
static_assert(offsetof(mp_trans_header_record_type, PersonCode) == 30);
static_assert(offsetof(mp_trans_header_record_type, PersonName) == 42);
static_assert(offsetof(mp_trans_header_record_type, Payee) == 96);
static_assert(offsetof(mp_trans_header_record_type, Payer) == 140);
static_assert(offsetof(mp_trans_header_record_type, DebtLinkNo) == 196);
static_assert(offsetof(mp_trans_header_record_type, oaLinkNo) == 200);
static_assert(offsetof(mp_trans_header_record_type, _Type) == 204);
// Description takes the 198 bytes from 205 to 402, so Print follows at 403 with no gap.
static_assert(offsetof(mp_trans_header_record_type, Description) == 205);
static_assert(offsetof(mp_trans_header_record_type, Print) == 403);
static_assert(offsetof(mp_trans_header_record_type, Status) == 404);
static_assert(offsetof(mp_trans_header_record_type, ServiceDate) == 405);
static_assert(offsetof(mp_trans_header_record_type, DBAccount) == 409);
static_assert(offsetof(mp_trans_header_record_type, Code1) == 419);
static_assert(offsetof(mp_trans_header_record_type, Code2) == 429);
static_assert(offsetof(mp_trans_header_record_type, newPaymentCode) == 439);
static_assert(offsetof(mp_trans_header_record_type, CustomerCode) == 450);
static_assert(offsetof(mp_trans_header_record_type, DebtPending) == 471);
// The filler ends where the overlapping views begin: 472 + 42 = 514.
static_assert(offsetof(mp_trans_header_record_type, Pad256) == 472);
static_assert(offsetof(mp_trans_header_record_type, Sender) == 514);
static_assert(offsetof(mp_trans_header_record_type, Receiver) == 524);
static_assert(offsetof(mp_trans_header_record_type, Contract) == 534);
static_assert(offsetof(mp_trans_header_record_type, ContractDate) == 552);
static_assert(offsetof(mp_trans_header_record_type, SentDate) == 556);
static_assert(offsetof(mp_trans_header_record_type, SentType) == 560);
static_assert(offsetof(mp_trans_header_record_type, SentDoc) == 578);
static_assert(offsetof(mp_trans_header_record_type, _Notes) == 514);
static_assert(offsetof(mp_trans_header_record_type, OnAcc) == 514);
// With 66 bytes from 514 to 579, filling OnAcc overwrites the direct-debit fields from Sender up
// to the first two bytes of SentDoc.
static_assert(sizeof(mp_trans_header_record_type::on_acc_type) == 66);
// These two offsets count from the start of on_acc_type, so its PersonName lies at 514 + 12 = 526
// in the record.
static_assert(offsetof(mp_trans_header_record_type::on_acc_type, PersonCode) == 0);
static_assert(offsetof(mp_trans_header_record_type::on_acc_type, PersonName) == 12);
