#pragma once
// Records of the accountable-person cards (vexaOAHD) and their lines (vexaOALN): packed byte
// images.  Money fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] on_account_header_record_type {
    code_type ControlAcct;
    person_code_type PersonCode;           // employee or accountable person
    int64_t Balance;
    name_type Name;
    int32_t LastDate;                      // date of the last movement
    code_type DBAccount;
    code_type CRAccount;
    code_type DBAccount2;
    code_type CRAccount2;
    uint8_t Pad256[64];
};

struct [[gnu::packed]] on_account_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    person_code_type PersonCode;
    uint16_t LineNo;                       // line number within the card
    int32_t TransNo;                       // linked journal entry, 0 = none
    int32_t Date;
    long_doc_type Doc;                     // source document
    int64_t Amount;
    int32_t tmpNo;                         // work number of the matching
    on_account_notes_type Notes;
    uint8_t Pad256[4];
};

#pragma pack(pop)
