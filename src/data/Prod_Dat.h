#pragma once
// Records of the products (vexaPDHD, one per control account, product and store) and of the
// product lines (vexaPDLN: movements, cost layers and set lines).  Packed byte images;
// quantities are integers scaled by 10 to the power of the product's Decimal.  From offset
// 97 a product line has two views chosen by _type: a movement or cost-layer line, and a set
// line; the movement view itself ends in two views at offset 239.
#include "data/Fld_Dat.h"

#pragma pack(push, 1)

struct [[gnu::packed]] product_header_record_type {
    struct [[gnu::packed]] customs_type {
        double WeightBrutto;
        long_code_type Code;
        uint8_t Origin[3];
        uint8_t Measure[4];
        int64_t Price;                     // money
    };
    struct [[gnu::packed]] fst_prch_type { // the first purchase
        int32_t Date;
        long_doc_type Doc;
    };

    code_type CtrlAcct;                    // stock control account (key 1 with ProdCode, Store)
    product_code_type ProdCode;
    code_type Store;
    name_type Name;
    uint8_t StandCode[5];
    uint8_t SectionCode[5];
    bar_code_type BarCode;
    int32_t LstPrchDate;
    int32_t LstSaleDate;
    product_item_measure_type ItemMeasure;
    double UnitSalePrice;
    code_type PriceGroupA;
    code_type PriceGroupB;
    code_type ViadaCode;                   // product code of the Viada EDI partner
    product_sale_history_money_type Sale;
    product_revaluation_history_date_type RevalDate;
    code_type TaxCode;                     // vexaWDED
    char SaleMethod;                       // issue method letter
    char Assembly;                         // assembly flag letter
    char pType;                            // product type letter
    uint8_t Decimal;                       // decimals of the quantities
    int32_t OnHandUnits;
    int32_t MinUnits;
    int32_t OnOrderUnits;                  // reserved quantity
    double OnHand;                         // value on hand
    product_cost_history_money_type Cost;
    double Weight;
    double Density;
    code_type RevenueAcct;
    code_type ExpenseAcct;
    customs_type Customs;
    fst_prch_type FstPrch;
    uint8_t Pad256[102];
};

struct [[gnu::packed]] product_line_record_type {
    struct [[gnu::packed]] purchase_type {
        char Sign;
        long_doc_type Doc;
    };

    int32_t No;                            // assigned by the record manager (auto-increment key)
    code_type CtrlAcct;                    // stock control account
    product_code_type ProdCode;
    code_type Store;
    int32_t Date;
    int32_t TransNo;                       // linked journal entry, 0 = none
    code_type CustCode;
    double Cost;                           // unit cost
    uint8_t Pad256[32];
    char _type;                            // line kind letter; chooses the view below
    union [[gnu::packed]] {
        struct [[gnu::packed]] {           // movement or cost layer
            long_doc_type Doc;             // source document
            int32_t Units;
            int32_t OnHandUnits;           // still on hand in this cost layer
            int32_t OnOrderUnits;          // reserved from this cost layer
            description_string_type Descr;
            int32_t flDate;
            int32_t LastDate;              // date of the last movement
            int16_t ItemNo;
            uint8_t tmpDecimal;            // decimals of the quantity
            uint8_t ItemPad[31];
            union [[gnu::packed]] {        // the wider first, so that `{}` clears both
                purchase_type Purchase;    // purchase link
                r255_invoice_document_string_type tmpDocStr;
            };
        };
        struct [[gnu::packed]] {           // set line
            code_type SetCtrlAcct;
            product_code_type SetProdCode;
            code_type SetStore;
            uint8_t SetDecimal;
            int32_t SetUnits;
            double SetUnitSalePrice;
            description_string_type SetDescr;
            uint8_t SetPad[52];
        };
    };
};

#pragma pack(pop)
