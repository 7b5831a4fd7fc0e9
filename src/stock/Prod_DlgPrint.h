#pragma once
// The product card's print: the stock card of a date range laid out day by day (movements,
// then the layers that close the day, a layer of a cost already on the day's rows merged into
// that row; reservations not printed), and a kit card's costing sheet (each component at the
// unit cost of its card's last receipt). Builders fill the report grids without a window.
// UI thread only (the loaded settings).
#include "data/Collect.h"
#include "data/Prod_Dat.h"

#include <QString>
#include <array>
#include <cstdint>

class TProdCollection;
class TVexaBtrieve;
struct TReportGrids;

namespace vx {
struct RunHooks;
}

inline constexpr uint16_t kProductCardReport = 1002;

// One printed row of the stock card.
class product_print_line_class_type {
public:
    struct line_type {
        char _Type = 0;
        int32_t ItemNo = 0;  // the absolute display number, 0 for a layer
        long_doc_type Doc{};
        QString Descr;
        code_type CustCode{};
        double Cost = 0;  // cents per unit
        int32_t Purchased = 0, Ordered = 0, Sold = 0, OnHand = 0, OnOrder = 0;
    } Line;
    int32_t Seq = 0;  // the place in the card's list: keeps equal rows in the card's order
};

// The rows of one day: movements first, then layers, then reservations; by display number.
class TDayCollection : public TSortedCollection<product_print_line_class_type> {
public:
    TDayCollection() : TSortedCollection(16, 16) { Duplicates = true; }
    int32_t Compare(const product_print_line_class_type* const& aKey1,
                    const product_print_line_class_type* const& aKey2) const override;
};

namespace vx {

// The range the print proposes: from the earliest line when it is before aToday (else
// aToday) to the latest line (0 without lines).
std::array<int32_t, 2> productCardPrintRange(const TProdCollection& aLines, int32_t aToday);

// The card's header as the print names it.
struct ProductPrintCard {
    QString Code, Name, Measure;
};

// The stock card from aFrom to aTo: opened with the layers that close the day before aFrom,
// then the movements dated aFrom to aTo. The title rows go below those already in the title
// (the company's header).
void buildProductCardPrint(const TProdCollection& aLines, const ProductPrintCard& aCard, int32_t aFrom, int32_t aTo,
                           TReportGrids& aGrids, const RunHooks& aHooks);

// The unit cost (cents) of the last receipt of the card with that key; 0 when the card or a
// receipt is missing. Reads through the files' own buffers.
double lastReceiptCost(TVexaBtrieve& aCards, TVexaBtrieve& aLines, const code_type& aCtrlAcct,
                       const product_code_type& aProdCode, const code_type& aStore);

// The kit's costing sheet from its component lines (the kit lines of aLines). The component
// cards are read into aCards' buffer: the caller reads its own card again.
void buildKitCostingSheet(const TProdCollection& aLines, const ProductPrintCard& aCard, TVexaBtrieve& aCards,
                          TVexaBtrieve& aCardLines, TReportGrids& aGrids);

}  // namespace vx
