#pragma once
// Record of the tax and deduction codes (vexaWDED): a packed byte image of 1385 bytes.  The
// debit account has no field of its own: it is the code in the last ten bytes of the slot of
// formula line 16, whose text must therefore stay within 70 characters.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] deduction_record_type {
    code_type GroupCode;                   // for VAT codes the national VAT classifier code
    code_type Code;                        // upper case (key 2, unique)
    name_type Name;
    code_type Account;                     // credit account of the journal entries
    char Mode;                             // calculation mode letter
    char TaxType;                          // SAF-T tax type: 'P', 'l', 'O' or 0
    uint8_t Pad[3];
    union [[gnu::packed]] {
        deduction_formula_string_array_type Formulas;  // line i gives cell Ai
        struct [[gnu::packed]] {
            uint8_t FormulaBytes[sizeof(deduction_formula_string_array_type) - sizeof(code_type)];
            code_type DebitAccount;        // at offset 1375, inside line 16
        };
    };
};

#pragma pack(pop)
