#pragma once
// The movement margin over a period (report 1069): for every ordinary card of the ranges one
// row of its opening balance, receipts and issues at cost, the issues at the sales value of
// the invoice lines that caused them, the gross profit with its margin and the closing
// balance; a total in the code and name orders. Nothing is written. No window is needed.
// UI thread only.
#include "stock/ProdReport.h"

#include <QString>
#include <cstdint>
#include <functional>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;

// The items of "Rūšiuoti pagal".
enum class MarginSort { CodeStore, StoreCode, Name, Account };

struct MovementMarginRequest {
    ProdRanges Ranges;
    int32_t From = 0, To = 0;  // yyyymmdd, both included
    MarginSort Sort = MarginSort::CodeStore;
    bool QuantityTotals = false;  // "Sumuoti kiekius"
    bool ShowCode = true, ShowStore = false, ShowName = false, ShowMeasure = false;
};

struct MovementMarginFiles {
    TVexaBtrieve* Cards = nullptr;         // PDHD
    TVexaBtrieve* Lines = nullptr;         // PDLN
    TVexaBtrieve* Invoices = nullptr;      // INVC
    TVexaBtrieve* InvoiceLines = nullptr;  // INLN
    // An information box that does not stop the run (an issue without its invoice line).
    std::function<void(const QString&)> Info;
};

// Appends the title after what the caller put in it, lays out the page header and the body,
// and answers the cards found (0: nothing to show). A stop through the hooks, also while an
// invoice's lines are read, raises RunStopped.
int buildMovementMargin(const MovementMarginFiles& aFiles, const MovementMarginRequest& aRequest,
                        TReportGrids& aGrids, const RunHooks& aHooks);

}  // namespace vx
