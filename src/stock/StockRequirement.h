#pragma once
// The stock requirement over a period (report 1064): for every card of the ranges, in
// control-account order, the stock at the to date valued at the mean acquisition price, the
// units issued in the period and the surplus (+) or shortfall (-) of that stock against one
// average month of those issues; a value subtotal per account and a grand total when there
// is more than one account. Nothing is written. No window is needed. UI thread only.
#include "data/Collect.h"
#include "data/Prod_Dat.h"
#include "stock/PeriodMovement.h"
#include "stock/ProdReport.h"

#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

struct StockRequirementRequest {
    ProdRanges Ranges;
    int32_t From = 0, To = 0;  // yyyymmdd, both included
    bool ShowCode = true, ShowStore = false, ShowName = true, ShowMeasure = false;
};

struct StockRequirementFiles {
    TVexaBtrieve* Cards = nullptr;     // PDHD
    TVexaBtrieve* Lines = nullptr;     // PDLN
    TVexaBtrieve* Accounts = nullptr;  // ACCT
};

// One average month of aIssued units over the period: issued x D / (M x P), with M the
// calendar months the period touches, D their days and P the period's days; at the card's
// decimals, the largest Integer beyond it.
int32_t monthlyRequirement(uint8_t aDecimal, int32_t aIssued, int32_t aFrom, int32_t aTo);

// Appends the title after what the caller put in it, lays out the page header and the body,
// and answers the cards found (kit cards among them, though they print no row). A stop
// through the hooks raises RunStopped.
int buildStockRequirement(const StockRequirementFiles& aFiles, const StockRequirementRequest& aRequest,
                          TReportGrids& aGrids, const RunHooks& aHooks);

}  // namespace vx

// The requirement's own lists (other stock reports have lists of the same names).
namespace ProdPReq {

// One cost group of a card's lines: the line that opened it, its unit cost, and the units
// (at the card's decimals) and values (cents) before and within the period.
struct product_activity_class_type : vx::PeriodMovement {
    int32_t No = 0;
    int32_t Date = 0;
    double Cost = 0;
};

// The cost groups of one card, by unit cost ascending, one per cost.
class TactCollection : public TSortedCollection<product_activity_class_type> {
public:
    TactCollection(int32_t aLimit, int32_t aDelta);
    int32_t Compare(const product_activity_class_type* const& aKey1,
                    const product_activity_class_type* const& aKey2) const override;
    // The group of that cost, opened from the line when it is new.
    product_activity_class_type& Group(const product_line_record_type& aLine);
};

}  // namespace ProdPReq
