#pragma once
// Records of the sales invoices (vexaINVC) and their lines (vexaINLN): packed byte images.
// Header amounts are money (amount x 10000); line prices and amounts are doubles, and line
// quantities integers scaled by 10 to the power of their Decimal.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] invoice_header_record_type {
    long_code_type InvCode;                // series letter and number (key 1)
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    char Status;
    r255_doc_customer_record_type Payee;   // buyer
    r255_doc_customer_record_type Customer; // receiver
    new_money_tax_record_type Tax;
    currency_picture_string_type Currency;
    new_extra_payment_type DiscTaken;
    int64_t DiscAmnt;
    int32_t DiscDate;
    uint8_t DueDays;                       // days to pay
    char Mode;                             // stock action already done
    int64_t Amount;
    int64_t AmountPayed;
    uint8_t AddCodes[40];
    long_code_type ediSoftOrderNo;
    invoice_linked_credit_record_type LinkedCredit;
    code_type LinkedFACode;                // linked fixed asset
    char InvType;                          // invoice kind letter
    new_extra_payment_type ExtraTax;
    int32_t ediSoftOrderDate;
    code_type ediSoftDeliveryCode;
    char DebtPending;                      // kDebtPending: its debt line is still to be made
    uint8_t Pad[39];
};

struct [[gnu::packed]] invoice_detail_record_type {
    struct [[gnu::packed]] item_type {
        code_type CtrlAcct;                // stock control account
        product_code_type ProdCode;
        code_type Store;
        name_type Name;
        product_item_measure_type Measure;
        uint8_t Decimal;                   // decimals of Units
        int32_t Units;
    };
    // Quantity in litres.
    struct [[gnu::packed]] ltr_type {
        int32_t Qty;
        double Density;
        float Temperature;
        uint8_t Decimal;                   // decimals of Qty
    };
    struct [[gnu::packed]] unit_sale_type {
        double Price;
        new_extra_payment_type DiscTaken;
        double DiscAmnt;
        new_tax_record_type Tax;           // per unit
        double Revenue;
    };
    struct [[gnu::packed]] prch_type {
        double UnitCost;
        long_doc_type Doc;                 // source document of the cost
    };

    int32_t No;                            // assigned by the record manager (auto-increment key)
    long_code_type InvCode;
    uint16_t LineNo;                       // line number within the invoice
    item_type Item;
    ltr_type Ltr;
    unit_sale_type UnitSale;
    prch_type Prch;
    uint8_t decFlag;                       // bool8
    uint8_t Pad260[31];
};

#pragma pack(pop)

// Saved, its debt line called for and not yet on the buyer's card.
inline bool debtLinePending(const invoice_header_record_type& aInv)
{
    return aInv.DebtPending == kDebtPending && aInv.LinkedCredit.LnRecNo == 0;
}
