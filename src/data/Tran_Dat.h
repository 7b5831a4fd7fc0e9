#pragma once
// Record of the standard transactions (vexaTRAN): a packed byte image of 1074 bytes, twelve
// lines of an account, a side letter and a formula whose cell A0 is the document amount.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] trans_record_type {
    struct [[gnu::packed]] account_line_type {
        code_type Account;
        char DrCr;                         // 'D', 'K' or 0
        formula_string_type Formula;
    };

    code_type Code;                        // upper case (key 1, unique)
    name_type Name;
    account_line_type Accounts[12];
    int64_t Amount;                        // money: the test value of A0 for the editor
    code_type _MsgCode;                    // vexaMSG
    uint8_t Pad[32];
};

#pragma pack(pop)
