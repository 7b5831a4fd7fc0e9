#pragma once
// Records of the advance sheets (vexaAVHD) and their lines, one per person (vexaAVLN): packed
// byte images.  A sheet is keyed by the month it pays; money fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] advance_header_record_type {
    int32_t PeriodDate;                    // month of the sheet (key 1)
    int32_t TransNo;                       // linked journal entry, 0 = none
    int32_t PaymentDate;
    char Status;
    int64_t Sume;                          // total
};

struct [[gnu::packed]] advance_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    int32_t PeriodDate;                    // month of the sheet
    uint16_t LineNo;                       // line number within the sheet
    person_code_type PersonCode;
    code_type ControlAcct;
    code_type Dept;
    name_type Name;
    int64_t Amount;
};

#pragma pack(pop)
