#pragma once
// The register of bank statement entries the import has posted (vexaBKPS): one record per
// entry, keyed by the entry's identity, so that a statement read and executed again, or an
// intraday report followed by the day's statement, posts each entry once. Written by the
// import's run in the same transaction as the entry's postings. Packed byte image; money
// fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] bank_posted_record_type {
    char EntryKey[128];  // K1, unique: the entry's identity in stored text, NUL-padded
    int32_t HeaderNo;    // the journal entry it was posted with
    int32_t Date;        // the entry's date
    int64_t Amount;      // the entry's amount
    char Direction;      // 'C' received on the account, 'D' paid out
    char Class;          // the class letter it was posted under
    uint8_t Padd[14];
};

#pragma pack(pop)
