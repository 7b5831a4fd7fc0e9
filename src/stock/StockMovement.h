#pragma once
// The stock movement over a period (report 1003): for every ordinary card of the ranges and
// every unit price of it (cost layer, or sale price in force), the opening balance, the
// receipts, the issues and the closing balance as quantity and value, with group totals by
// store, account or document and a report total; or, by document, the movement each
// document caused on each card. Nothing is written. No window is needed. UI thread only.
#include "data/Collect.h"
#include "data/Prod_Dat.h"
#include "stock/PeriodMovement.h"
#include "stock/ProdReport.h"

#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

enum class MovementSort { CodeStore, StoreCode, Name, Account, Document };

struct StockMovementRequest {
    ProdRanges Ranges;
    int32_t From = 0, To = 0;  // yyyymmdd, both included
    MovementSort Sort = MovementSort::CodeStore;
    bool SaleBasis = false;   // "Pardavimo": the sale price in force instead of the cost
    bool TotalsOnly = false;  // "Tik sumas"
    bool QuantityTotals = false;
    bool ShowCode = true, ShowStore = false, ShowName = true, ShowMeasure = false;
};

struct StockMovementFiles {
    TVexaBtrieve* Cards = nullptr;     // PDHD
    TVexaBtrieve* Lines = nullptr;     // PDLN
    TVexaBtrieve* Accounts = nullptr;  // ACCT
};

// The card's sale price in force on aDate: UnitSalePrice, or the earlier ones of its history
// while their revaluation dates lie after aDate.
double salePriceOn(const product_header_record_type& aCard, int32_t aDate);

// Appends the title after what the caller put in it, lays out the column types, the page
// header and the body, and answers the cards reported. A stop through the hooks raises
// RunStopped, and so does a document sort with no line in the period.
int buildStockMovement(const StockMovementFiles& aFiles, const StockMovementRequest& aRequest, TReportGrids& aGrids,
                       const RunHooks& aHooks);

}  // namespace vx

// The movement report's own lists (other stock reports have lists of the same names).
namespace ProdActv {

// One (document, card) pair of the document sort's pre-pass.
struct pr_class_type {
    long_code_type Doc;
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
    int32_t RecPos = 0;
};

// By document, control account, product code and store as collation strings; a pair that is
// there already is not taken again.
class TascCollection : public TSortedCollection<pr_class_type> {
public:
    TascCollection(int32_t aLimit, int32_t aDelta);
    int32_t Compare(const pr_class_type* const& aKey1, const pr_class_type* const& aKey2) const override;
};

// One price line of a card: the stock line that opened it, its unit price, and the units
// (at the card's decimals) and values (cents) of the opening, the receipts and the issues.
struct product_activity_class_type : vx::PeriodMovement {
    int32_t No = 0;
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
    int32_t Date = 0;
    double Price = 0;
};

// The price lines of one card. With CostLayers one line per cost in ascending order; without
// it (the sale basis) the lines keep the order of their dates, and a price that comes back
// joins the line of that price.
class TActCollection : public TSortedCollection<product_activity_class_type> {
public:
    TActCollection(int32_t aLimit, int32_t aDelta, bool aCostLayers);
    int32_t Compare(const product_activity_class_type* const& aKey1,
                    const product_activity_class_type* const& aKey2) const override;
    // The price line of aPrice, opened from the stock line when there is none.
    product_activity_class_type& Line(const product_line_record_type& aLine, double aPrice);

    const bool CostLayers;
};

}  // namespace ProdActv
