#pragma once
// The acquisition and issue report (report 1024): every stock line of the card and partner
// ranges dated within the period is classed as an acquisition (a line of a purchase), an
// issue (a line of a sales invoice) or another movement and valued from its document: the
// amount paid and its VAT, the cost, the proceeds and their VAT, the cost of the issued
// stock, the profit, the weights. Grouped by product, partner, store, control account,
// partner property or revenue account. Reads only; no window is needed. UI thread only.
#include "stock/ProdReport.h"

#include <QString>
#include <cstdint>
#include <functional>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

enum class WeightRows { None, NonZero, All };

struct PurchaseSaleRequest {
    ProdRanges Ranges;
    QString FrCust, ToCust;  // an empty bound does not limit
    QString WithoutCust;     // the partner left out; empty leaves none out
    int32_t FrDate = 0, ToDate = 0;
    int SortItem = 0;        // the item of "Rūšiuoti pagal"
    bool Sums = false;       // "Tik sumas"
    bool Purchases = true, Sales = true, Others = true;
    bool SaleTax = true;     // proceeds with their VAT
    bool CostTax = false;    // the cost with the tax of its source purchase
    WeightRows Weights = WeightRows::None;
    bool Packaging = false;  // the weight columns are packaging ("Popier.", "Plastik.")
    bool ShowCode = true, ShowStore = false, ShowName = false, ShowMeasure = false, ShowCtrlAcct = false,
         ShowPercent = false;
};

struct PurchaseSaleFiles {
    TVexaBtrieve* Cards = nullptr;          // PDHD
    TVexaBtrieve* Lines = nullptr;          // PDLN
    TVexaBtrieve* Customers = nullptr;      // CUST
    TVexaBtrieve* Accounts = nullptr;       // ACCT
    TVexaBtrieve* Invoices = nullptr;       // INVC
    TVexaBtrieve* InvoiceLines = nullptr;   // INLN
    TVexaBtrieve* Purchases = nullptr;      // PCHD
    TVexaBtrieve* PurchaseLines = nullptr;  // PCLN
    TVexaBtrieve* TaxCodes = nullptr;       // WDED
    // An information box that does not stop the run (an invoice without the line of a stock line).
    std::function<void(const QString&)> Info;
};

// The internal mode of a sort item with "Tik sumas"; -1 for an item that cannot be chosen.
int purchaseSaleMode(int aSortItem, bool aSums);
// Items 7 and 9 print their rows always.
bool purchaseSaleSumsAllowed(int aSortItem);

// Appends the report name and the period to the title after what the caller put there, lays out the column
// kinds, the page header and the body, and answers the groups printed (0: nothing to show).
// A stop through the hooks raises RunStopped.
int buildPurchaseSale(const PurchaseSaleFiles& aFiles, const PurchaseSaleRequest& aRequest, TReportGrids& aGrids,
                      const RunHooks& aHooks);

}  // namespace vx
