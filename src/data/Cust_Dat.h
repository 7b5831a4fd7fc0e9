#pragma once
// Record of the customers and suppliers (vexaCUST): a packed byte image of 590 bytes.
// Codes are stored upper case; money fields are amount x 10000.
#include "data/Fld_Dat.h"

namespace vx {
// Items of the customers' file description that documents and prints read (custAddress:
// the first address item).
enum CustomerItem : uint8_t {
    custName = 2, custRegister = 3, custAddress = 6, custPhone = 9, custFax = 10, custSecondPhone = 12, custBankAccount = 14,
    custDiscount = 19, custCreditLimit = 21, custVatCode = 27
};
}  // namespace vx

#pragma pack(push, 1)

struct [[gnu::packed]] customer_record_type {
    // Intrastat defaults: four short NUL-terminated codes.
    struct [[gnu::packed]] customs_type {
        vx::FixedText<3, false> Trans;     // transaction nature, 2 characters
        vx::FixedText<4, false> Delivery;  // delivery terms, 3 characters
        vx::FixedText<3, false> Transp;    // transport mode, 2 digits
        vx::FixedText<3, false> Sender;    // country, 2 letters
    };

    code_type Code;                        // short name (key 1, unique)
    name_type Name;
    customer_register_code_type _Register; // at most 11 characters (key 3, unique, empty not indexed)
    code_type Proprty;                     // grouping code
    customer_contact_type Contact;
    address_record_type Location;          // address lines 1 to 3, telephone, fax, country
    phone_number_type SecondPhone;
    code_type BankCode;                    // vexaBANK
    r255_bank_acc_type BankAccount;
    ILN_code_type ILNcode;
    r255_bank_acc_type SecondAccount;
    code_type MsgCode;                     // vexaMSG
    code_type TermsCode;
    new_extra_payment_type Discount;       // an amount or a percentage
    int32_t LstPymtDate;                   // latest date of the debt lines, as last evaluated
    int64_t CreditLimit;
    int64_t BegBal;
    int64_t Balance;                       // debt over the debt cards, as last evaluated
    int64_t LastPayment;
    uint8_t Color;                         // 0 none, 9 blue, 10 lime, 11 aqua, 12 red, 13 fuchsia, 14 yellow, 15 none chosen
    code_type Sort;
    long_code_type newVATRegisterCode;     // at most 14 characters
    customs_type Customs;
    address_line_type Address22[2];        // address lines 4 and 5
    city_string_type City;
    post_code_string_type PostCode;
    uint8_t Pad2[9];
    int32_t FstInvDate;                    // date of the first invoice
    uint8_t Pad[1];
};

#pragma pack(pop)
