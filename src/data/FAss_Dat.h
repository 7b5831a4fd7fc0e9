#pragma once
// Records of the fixed assets (vexaFAHD) and their monthly depreciation lines (vexaFALN):
// packed byte images.  Money fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] fixed_assets_header_record_type {
    code_type ControlAccount;
    code_type Code;                        // asset code
    name_type ItemName;
    person_code_type PersonCode;           // responsible person
    int32_t TransNo;                       // linked journal entry, 0 = none
    name_type PersonName;
    uint8_t PrchSource[32];
    int32_t PrchDate;
    int32_t StartDate;                     // start of depreciation
    int32_t EndDate;                       // end of depreciation
    uint8_t Exploitated[32];
    code_type DBAccount;
    code_type CRAccount;
    int64_t StartValue;                    // acquisition value
    int64_t Depreciation;                  // to date
    int64_t FirstSume;
    int64_t MonthDepr;
    int64_t EndValue;                      // residual value
    code_type FormulaCode;                 // vexaWDED
    int64_t Revaluation;
    char Mode;
    float Units;
    fixed_assets_measure_type Measure;
    long_code_type PrchDoc;                // purchase document number
    code_type FromCode;                    // supplier
    uint8_t Pad[1];
};

struct [[gnu::packed]] fixed_assets_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    code_type Code;                        // asset code
    uint16_t Year;
    uint16_t Month;
    int32_t TransNo;                       // linked journal entry, 0 = none
    int64_t Depreciation;                  // of the month
    uint8_t Pad[32];
};

#pragma pack(pop)
