#pragma once
// Records of the purchase invoices (vexaPCHD) and their lines (vexaPCLN): packed byte images.
// Header amounts are money (amount x 10000); line prices are doubles, quantities integers
// scaled by 10 to the power of Decimal.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] purchase_header_record_type {
    long_code_type PrchCode;               // key 1
    code_type Group;
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    char Status;
    r255_doc_customer_record_type From;    // supplier
    r255_doc_customer_record_type SoldTo;  // buyer
    new_money_tax_record_type Tax;
    currency_picture_string_type Currency;
    int32_t DebtLinkNo;                    // record position of the linked debt line
    int32_t oaLinkNo;                      // record position of the linked accountable-person line
    uint8_t DueDays;                       // days to pay
    char Mode;                             // stock action already done
    int64_t Amount;
    int64_t AmountPayed;
    new_extra_payment_type DiscTakenIntoCost;
    new_extra_payment_type ExtraAmnt;
    new_extra_payment_type ExtraTax;
    char InvType;                          // purchase kind letter
    int32_t RcptDate;                      // date received
    char DebtPending;                      // kDebtPending: its debt line is still to be made
    uint8_t Pad256[58];
};

struct [[gnu::packed]] purchase_detail_record_type {
    int32_t No;                            // assigned by the record manager (auto-increment key)
    long_code_type PrchCode;
    uint16_t LineNo;                       // line number within the purchase
    code_type ItemCtrlAcct;                // stock control account
    product_code_type ItemProdCode;
    code_type ItemStore;
    name_type ItemName;
    product_item_measure_type ItemMeasure;
    uint8_t Decimal;                       // decimals of Quantity
    int32_t Quantity;
    double PrchPrice;
    double UnitCost;
    uint8_t decFlag;                       // bool8
    new_iSAF_record_type iSAF;             // tax data for the tax registers
    uint8_t Pad256[4];
};

#pragma pack(pop)

// Saved, its debt line called for and not yet on the supplier's card.
inline bool debtLinePending(const purchase_header_record_type& aPurchase)
{
    return aPurchase.DebtPending == kDebtPending && aPurchase.DebtLinkNo == 0;
}
