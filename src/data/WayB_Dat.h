#pragma once
// Record of the waybills (vexaWAYB): a packed byte image of 1272 bytes with ten goods lines.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] way_bill_header_record_type {
    struct [[gnu::packed]] authorize_type {
        uint8_t Name[32];
        int32_t No;
        int32_t Date;
        uint8_t Sender[32];
        uint8_t Receiver[32];
    };

    int32_t No;                            // assigned by the record manager (auto-increment key)
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    r255_doc_customer_record_type Customer;
    r255_doc_customer_record_type Receiver;
    r255_doc_customer_record_type Transporter;
    name_type TransporterName;
    char Status;
    name_type Car;
    name_type Driver;
    new_money_tax_record_type Tax;
    currency_picture_string_type Currency;
    int64_t Amount;                        // money
    authorize_type Authorize;
    way_bill_detail_array_type Details;
};

#pragma pack(pop)
