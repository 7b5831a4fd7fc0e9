#pragma once
// Record of the notes (vexaMSG): a packed byte image of 209 bytes.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] message_record_type {
    code_type Code;                        // upper case (key 1, unique)
    char Warning;                          // when the note is shown: 'N', 'A', 'S' or 'P'
    description__array_type Description;   // three lines of at most 65 characters
};

#pragma pack(pop)
