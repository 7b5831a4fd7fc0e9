#pragma once
// Record of the banks (vexaBANK): a packed byte image of 355 bytes.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] bank_record_type {
    code_type Code;                        // key 1
    name_type Name;
    r255_bank_acc_type _CorrespAccount;
    code_type CorrespBank;
    address_record_type Location;
    phone_number_type SecondPhone;
    code_type CtrlAcct;                    // ledger account of the bank
    uint8_t Pad6[6];
    code_type SWIFT;                       // BIC
    uint8_t Pad64[64];
};

#pragma pack(pop)
