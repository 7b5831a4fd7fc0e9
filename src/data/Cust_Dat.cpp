/*
 * Pins the customer record's disk image at compile time: a change in a field's width, order or
 * packing shifts the offsets after it and stops the build before stored records could be misread.
 */
#include "data/Cust_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(customer_record_type) == 590);
static_assert(offsetof(customer_record_type, Code) == 0);
// Offsets add up without gaps: the 10 bytes of Code put Name here, and Name's 54 bytes put the
// next field at 64.
static_assert(offsetof(customer_record_type, Name) == 10);
static_assert(offsetof(customer_record_type, _Register) == 64);
static_assert(offsetof(customer_record_type, Proprty) == 76);
static_assert(offsetof(customer_record_type, Contact) == 86);
static_assert(offsetof(customer_record_type, Location) == 117);
static_assert(offsetof(customer_record_type, SecondPhone) == 274);
static_assert(offsetof(customer_record_type, BankCode) == 284);
static_assert(offsetof(customer_record_type, BankAccount) == 294);
static_assert(offsetof(customer_record_type, ILNcode) == 318);
static_assert(offsetof(customer_record_type, SecondAccount) == 328);
static_assert(offsetof(customer_record_type, MsgCode) == 352);
static_assert(offsetof(customer_record_type, TermsCode) == 362);
static_assert(offsetof(customer_record_type, Discount) == 372);
// Discount takes 9 bytes, 372 to 380, so this 32-bit date sits at an odd offset; ordinary
// alignment would move it to 384.
static_assert(offsetof(customer_record_type, LstPymtDate) == 381);
static_assert(offsetof(customer_record_type, CreditLimit) == 385);
static_assert(offsetof(customer_record_type, BegBal) == 393);
static_assert(offsetof(customer_record_type, Balance) == 401);
static_assert(offsetof(customer_record_type, LastPayment) == 409);
static_assert(offsetof(customer_record_type, Color) == 417);
static_assert(offsetof(customer_record_type, Sort) == 418);
static_assert(offsetof(customer_record_type, newVATRegisterCode) == 428);
static_assert(offsetof(customer_record_type, Customs) == 449);
static_assert(offsetof(customer_record_type, Address22) == 462);
// Two address lines of 41 bytes each fill 462 to 543.
static_assert(offsetof(customer_record_type, City) == 544);
static_assert(offsetof(customer_record_type, PostCode) == 565);
static_assert(offsetof(customer_record_type, Pad2) == 576);
static_assert(offsetof(customer_record_type, FstInvDate) == 585);
static_assert(offsetof(customer_record_type, Pad) == 589);
static_assert(sizeof(customer_record_type::customs_type) == 13);
// These offsets count from the start of customs_type; within the record Sender lies at 449 + 10 =
// 459.
static_assert(offsetof(customer_record_type::customs_type, Trans) == 0);
static_assert(offsetof(customer_record_type::customs_type, Delivery) == 3);
static_assert(offsetof(customer_record_type::customs_type, Transp) == 7);
static_assert(offsetof(customer_record_type::customs_type, Sender) == 10);
