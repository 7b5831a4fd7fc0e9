/*
 * Checks at compile time that account_record_type keeps its 640-byte stored image; nothing here
 * runs. A field that is added, widened or moved stops the build instead of letting stored accounts
 * be misread.
 */
#include "data/Acct_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(account_record_type) == 640);
static_assert(offsetof(account_record_type, Code) == 0);
static_assert(offsetof(account_record_type, Name) == 10);
static_assert(offsetof(account_record_type, Level) == 64);
static_assert(offsetof(account_record_type, Parent) == 65);
static_assert(offsetof(account_record_type, AccType) == 75);
static_assert(offsetof(account_record_type, Group) == 76);
static_assert(offsetof(account_record_type, Reconcilable) == 77);
static_assert(offsetof(account_record_type, SAFTAccount) == 78);
static_assert(offsetof(account_record_type, BalanceYTD) == 88);
static_assert(offsetof(account_record_type, BegBal) == 96);
static_assert(offsetof(account_record_type, BegBalLY) == 104);
static_assert(offsetof(account_record_type, CurrentBal) == 112);
static_assert(offsetof(account_record_type, ThisPerLY) == 120);
static_assert(offsetof(account_record_type, ThisPeriod) == 128);
static_assert(offsetof(account_record_type, TotalLY) == 136);
static_assert(offsetof(account_record_type, Pad) == 144);
static_assert(offsetof(account_record_type, PeriodAmounts) == 160);
// Both union members start at 160, so the bytes and the amounts are two views of the same storage.
static_assert(offsetof(account_record_type, oPeriodAmounts) == 160);

// The last of 60 periods: 160 + 59 x 8 = 632, and its 8 bytes end the record at 640.
static_assert(offsetof(account_record_type, PeriodAmounts[59]) == 632);
