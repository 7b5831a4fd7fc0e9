#pragma once
// Record of the shared register of companies (vexaOPF, folder GENERAL): a packed byte image
// of 97 bytes.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] open_file_record_type {
    uint16_t No;                           // assigned by the record manager (auto-increment key 1)
    code_type Name;                        // short name of the company
    char Default;                          // 'T' for the company opened at start
    PathStr Path;                          // data folder of the company
    int32_t Date;
};

#pragma pack(pop)
