#pragma once
// Records of the user-defined report forms (vexaRPHD) and their lines (vexaRPLN): packed byte
// images.  From offset 25 a line has one view per line kind, chosen by LType
// (report_line_type); enumerations are kept as their one-byte ordinals.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] report_header_record_type {
    code_type Code;                        // key 1
    name_type Title;
    char PrintDate;                        // letter flags
    char PrintTime;
    char PrintAcctNo;
    uint8_t Left_Margin;                   // in characters
    char PrintPitch;
    uint16_t LnPerPage;
    uint8_t DescrWidth;                    // width of the description column
    uint8_t NCols;                         // amount columns
    uint8_t NPeriods;
};

struct [[gnu::packed]] report_line_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    code_type Code;                        // report form
    uint16_t LineNo;                       // line number within the form
    uint8_t PrintOption;                   // line_print_option_type
    uint8_t Period;                        // line_print_period_option_type
    action_array_type ActionOnVars;        // one letter per accumulator A to F
    uint8_t LType;                         // report_line_type
    union [[gnu::packed]] {                // the widest view first, so that `{}` clears them all
        struct [[gnu::packed]] {           // ltFORMULA
            formula_string_type FormulaStr;
            name_type rDescr;
        };
        struct [[gnu::packed]] {           // ltACCOUNT
            code_type aNo;
            name_type aDescr;
        };
        struct [[gnu::packed]] {           // ltVARIABLE
            uint8_t vName;                 // line_variable_type
            name_type vDescr;
        };
        name_type Descr;                   // ltDESCRIPTION
        struct [[gnu::packed]] {           // ltREPEAT
            char rChar;
            uint8_t rCount;
        };
        char lChar;                        // ltULINE
        uint16_t PageNo;                   // ltNEW_PAGE
    };
};

#pragma pack(pop)
