#pragma once
// The stock check against the documents, without a window: the purchases and the sales
// invoices of a period against the movement lines that their numbers carry on the stock
// cards, then every receipt and issue line of the period against the document it names. Each
// disagreement is one row of the report body; nothing is written. The purchase and the
// invoice checks stop at a stop request, the card check runs to its end. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"

#include <QString>
#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;
struct product_header_record_type;

namespace vx {
struct RunHooks;
}

namespace prodchek {

// A quantity in units of 10 to the power minus Decimals. Quantities of other decimals add
// and compare exactly: the coarser one is scaled to the finer one.
struct ExactQty {
    __int128 Units = 0;
    uint8_t Decimals = 0;

    void add(int64_t aUnits, uint8_t aDecimals);
    void negate() { Units = -Units; }
    bool isZero() const { return Units == 0; }
    bool equals(const ExactQty& aOther) const;
    // With its own decimals, as the report shows quantities.
    QString text() const;
};

// What a document gives one stock card.
struct in_line_record_type {
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
    ExactQty Qty;
};

struct in_line_class_type {
    in_line_record_type Line{};
};

// The per-card totals of the one document under examination, in card order, one item per
// card.
class TInvCollection : public TSortedCollection<in_line_class_type> {
public:
    explicit TInvCollection(int32_t aLimit);
    int32_t Compare(const in_line_class_type* const& aKey1, const in_line_class_type* const& aKey2) const override;
    // The card's item, made with nothing on it when the list has none.
    in_line_class_type& itemFor(const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore);
};

struct ProdCheckFiles {
    TVexaBtrieve* Cards;          // PDHD
    TVexaBtrieve* Lines;          // PDLN
    TVexaBtrieve* Accounts;       // ACCT
    TVexaBtrieve* Purchases;      // PCHD
    TVexaBtrieve* PurchaseLines;  // PCLN
    TVexaBtrieve* Invoices;       // INVC
    TVexaBtrieve* InvoiceLines;   // INLN
};

struct ProdCheckRequest {
    int32_t FrDate = 0, ToDate = 0;
    QString FrProduct, ToProduct;
    bool Purchases = false;
    QString FrPurchase, ToPurchase, FrVendor, ToVendor;
    bool Invoices = false;
    QString FrInvoice, ToInvoice, FrCustomer, ToCustomer;
};

// The report of the check: its title row after the company rows, the page header and the
// eight-column body (column 0 the row markers).
void prodCheckHeads(TReportGrids& aGrids, int32_t aFrDate, int32_t aToDate);

// The three checks into aGrids' body; the findings written. The expense-card test's errors
// (1052, 1093) and any file error end the run.
int runProdCheck(const ProdCheckFiles& aFiles, const ProdCheckRequest& aRequest, TReportGrids& aGrids,
                 const vx::RunHooks& aHooks);

}  // namespace prodchek
