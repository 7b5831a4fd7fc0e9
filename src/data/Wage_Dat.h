#pragma once
// Records of the pay additions (vexaWEXT), the pay sheets (vexaWPHD) and their lines, one per
// person (vexaWPLN): packed byte images.  Money fields are amount x 10000; a sheet is keyed
// by the month it pays (PeriodDate, an integer date).
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] extra_payment_record_type {
    code_type GroupCode;
    code_type Code;                        // key 2
    name_type Name;
    code_type Account;
    int64_t Amount;
    char _Type;                            // kind letter
    char Group;                            // group letter
    code_type Dept;                        // department
    int32_t OrderDate;
    int32_t EndDate;
    deduction_array_type Deductions;       // charged on the earning, in order
    uint8_t Pad255[108];
};

struct [[gnu::packed]] wage_payment_header_record_type {
    int32_t PeriodDate;                    // month of the sheet (key 1)
    int32_t TransNo;                       // linked journal entry, 0 = none
    int32_t PaymentDate;
    char Status;
    int64_t Sume;                          // total
    add_tax_array_type AddTaxes;
    int64_t AmountToPay;
    uint8_t Pad[64];
};

struct [[gnu::packed]] wage_payment_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    int32_t PeriodDate;                    // month of the sheet
    uint16_t LineNo;                       // line number within the sheet
    person_code_type PersonCode;
    code_type ControlAcct;
    code_type Dept;
    name_type Name;
    float DaysWorked;
    int64_t PrivSume;                      // privileged sum
    int64_t Advance;                       // advance paid
    add_tax_money_array_type AddTaxes;
    wage_array_type Wages;                 // earnings
    tax_array_type Taxes;                  // deductions and taxes
    wage_add_ptax_record_type AddPTax;     // additional tax of mode P
    uint8_t Pad64[38];
};

#pragma pack(pop)
