#pragma once
// The stock list at a date (report 1004): for every card of the ranges the holdings it had
// on the report date, rebuilt from its stock lines and valued at cost, sale price, sale price
// with the two earlier prices, or average cost; one row per holding with group, store and
// report totals, or one value row per control account. The acquisition form matches issues
// against receipts first in first out and prints the document and supplier of every holding
// left. The only write: an empty first-acquisition date of a printed card, in a transaction
// of its own per card. No window is needed. UI thread only.
#include "data/Collect.h"
#include "data/Prod_Dat.h"
#include "stock/ProdReport.h"
#include "stock/Prod_Det.h"

#include <cstdint>

class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct RunHooks;
class StockListTemplate;

enum class StockSort { CodeStore, StoreCode, Name, Account, AccountStore, AccountSums };
enum class StockForm { Standard, Template, Acquisition };
enum class StockBasis { Cost, Sale, History, Average };
enum class StockRows { All, NonZero, Small };

struct StockListRequest {
    ProdRanges Ranges;
    int32_t Date = 0;  // yyyymmdd
    StockSort Sort = StockSort::CodeStore;
    StockForm Form = StockForm::Standard;
    StockBasis Basis = StockBasis::Cost;
    StockRows Rows = StockRows::All;
    bool ShowCode = true, ShowStore = false, ShowName = true, ShowMeasure = false;
    bool Round = false;  // every row value to whole cents, halves to even
};

struct StockListFiles {
    TVexaBtrieve* Cards = nullptr;     // PDHD
    TVexaBtrieve* Lines = nullptr;     // PDLN
    TVexaBtrieve* Accounts = nullptr;  // ACCT
};

// Appends the title line after what the caller put in the title, lays out the column
// declarations, the page header and the body, and answers the rows listed (cards printed,
// or account rows in the account-sums sort). A stop through the hooks raises RunStopped, and
// so does an account-and-store sort whose pre-pass finds no card: nothing is shown, nothing said.
// With aTemplate (the template form) the rows go to its sections instead of the grids: TITLE
// and HEADER first, LINES per holding, FOOTER per group closed and at the end, CONCLUSION;
// its own totals grow through its AMOUNT tag. Finishing the workbook is the caller's.
int buildStockList(const StockListFiles& aFiles, const StockListRequest& aRequest, TReportGrids& aGrids,
                   const RunHooks& aHooks, StockListTemplate* aTemplate = nullptr);

}  // namespace vx

// One card of the account-and-store sort's pre-pass.
struct pr_class_type {
    code_type CtrlAcct;
    code_type Store;
    product_code_type ProdCode;
    int32_t RecPos;
};

// The pre-pass list: by control account, store and product code as collation strings,
// ascending; a second card of the same three is not taken.
class TascCollection : public TSortedCollection<pr_class_type> {
public:
    TascCollection(int32_t aLimit, int32_t aDelta);
    int32_t Compare(const pr_class_type* const& aKey1, const pr_class_type* const& aKey2) const override;
};

// The holdings of one card, or the value per control account (AccountSums: then each
// entry's Cost holds the account's value). Without CostLayers all items are equal (one
// holding); with DocLayers items of the same document and unit cost are equal and every
// other item opens a holding at the end; otherwise one holding per unit cost.
class TPostCollection : public TSortedCollection<product_line_class_type> {
public:
    TPostCollection(int32_t aLimit, int32_t aDelta, bool aCostLayers);

    bool CostLayers;
    bool DocLayers = false;
    bool AccountSums = false;

    int32_t Compare(const product_line_class_type* const& aKey1,
                    const product_line_class_type* const& aKey2) const override;
    // The holding the line belongs to; without one a copy of the line with no units (and
    // no value in AccountSums) is inserted. With DocLayers the newest equal holding counts.
    product_line_record_type& Holding(const product_line_record_type& aLine);
    void RemoveEmpty();
};
