#pragma once
// Records of the debt cards (vexaDCHD) and debt lines (vexaDCLN): packed byte images.  A card
// is keyed by kind letter, control account and customer; its lines carry the same three and
// link to their source document.  Money fields are amount x 10000.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] drcr_header_record_type {
    char _Type;                            // debt kind letter
    code_type CtrlAcct;                    // control account
    code_type Code;                        // customer
    int64_t Balance;
    int32_t LastDate;                      // date of the last movement
    code_type Account;
    drcr_subscriber_array_type Subscription;
    uint8_t Padd[32];
};

struct [[gnu::packed]] drcr_line_record_type {
    // The line's amounts in its own currency.
    struct [[gnu::packed]] cash_type {
        currency_type Currency;
        int64_t DB;
        int64_t CR;
        int64_t Discount;
    };

    int32_t No;                            // assigned by the record manager (auto-increment key)
    char _Type;                            // debt kind letter
    code_type CtrlAcct;
    code_type Code;                        // customer
    uint16_t LineNo;                       // line number within the card
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    long_doc_type Doc;                     // source document
    int64_t DB;
    int64_t CR;
    new_discount_array_type Discount;
    description_string_type Notes;
    cash_type Cash;
    int64_t tmpPaid;                       // work amount of the matching
    int32_t tmpNo;                         // work number of the matching
    int32_t docTransNo;                    // journal entry of the source document
    uint8_t Padd[26];
};

#pragma pack(pop)

// One debt line in a line list: a holder of the whole record, which the list owns.
class drcr_line_class_type {
public:
    drcr_line_class_type() : Line{} {}
    explicit drcr_line_class_type(const drcr_line_record_type& aLine) : Line(aLine) {}

    drcr_line_record_type Line;
};
