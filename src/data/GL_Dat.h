#pragma once
// Records of the ledger journals (vexaGLJL), transaction headers (vexaGLTH) and transaction
// lines (vexaGLTD): packed byte images.  Status 'N' unposted, 'I' posted; a line carries its
// header's HeaderNo and Status.
#include "data/Fld_Dat.h"

namespace vx {
inline constexpr char kGlPosted = 'I';
inline constexpr char kGlUnposted = 'N';
}  // namespace vx

#pragma pack(push, 1)

struct [[gnu::packed]] gl_journal_record_type {
    code_type Code;                  // key 1
    year_last_trans_type LastTrans;  // last transaction number, one per open year 0..4
    char _type;                      // journal kind letter
    union [[gnu::packed]] {
        char Printed[60];            // printed flag of absolute period p at index p - 1
        uint8_t oPrinted[60];
    };
};

struct [[gnu::packed]] gl_trans_header_record_type {
    int32_t HeaderNo;                // assigned by the record manager (auto-increment key 1)
    code_type Journal;
    int32_t TransNo;                 // numbered per journal and open year
    int32_t TransDate;
    char Status;                     // 'N' new, 'I' posted
    code_type Proprty;
    description__array_type Description;
    char Mode;                       // 'N' normal, 'P' cancelled, 'v' reversing
    uint8_t Pad[32];
};

struct [[gnu::packed]] trans_detail_record_type {
    int32_t No;                      // assigned by the record manager (auto-increment key 1)
    int32_t HeaderNo;
    code_type Account;
    char Status;                     // the header's
    union [[gnu::packed]] {
        new_balance_record_type Bal; // the amounts are read and written through Bal
        struct [[gnu::packed]] {
            double DB;               // an older view of the same 16 bytes
            double CR;
        };
    };
};

#pragma pack(pop)
