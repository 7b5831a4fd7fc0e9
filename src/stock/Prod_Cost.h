#pragma once
// The layers an issue is taken from. TCostCollection nets a card's stored lines into layers
// per exact unit cost and layer date (the neighbour walk, then FixList for what is left);
// TDateCollection orders those layers first in (taken from the start for FIFO, from the end
// for LIFO). An issue at a cost that no receipt covers is reported to the caller's warning
// sink (message 1051), never in a box: these run inside a save's transaction. UI thread.
#include "stock/Prod_Det.h"

namespace vx {
class StockWarnings;
}

// Layers by unit cost: lower Cost first, then earlier flDate, then smaller absolute No.
class TCostCollection : public TProdCollection {
public:
    using TProdCollection::TProdCollection;

    int32_t Compare(const product_line_class_type* const& aKey1,
                    const product_line_class_type* const& aKey2) const override;

    // Fills this empty list with copies of prodList's stored lines (no layers, no
    // reservations), merges and nets neighbours of one cost, then FixList. prodList is
    // left as it was; this list takes its card's key and decimals.
    void FillList(const TProdCollection& aProdList, vx::StockWarnings& aWarnings);
    // The same over some of a card's lines (any order), this list keeping the card's key
    // and decimals it was made with. Lines of different costs never meet in the walk or in
    // FixList, so the lines of one cost give that cost's layers as the whole card does.
    void FillList(const std::vector<const product_line_class_type*>& aLines, vx::StockWarnings& aWarnings);
    // Nets issues left in a cost group against the receipts of that cost; a group whose
    // issues no receipt covers stays as it is and gives one 1051 warning. Always true.
    bool FixList(vx::StockWarnings& aWarnings);

private:
    // Onto lines already listed, or costs that order nothing (NaN): copies placed by Compare.
    void fillBySorting(const std::vector<const product_line_class_type*>& aLines, vx::StockWarnings& aWarnings);
    void walkNeighbours();
    // Message 1051 for a cost whose issues no receipt covers.
    void warnUncovered(vx::StockWarnings& aWarnings) const;
};

// Merges each line of aList into its neighbour after it when both have exactly the same
// Cost and both Dates are on or before aDate: the later one takes the units, the earlier one
// goes. One pass, however many lines merge.
void MergeEqualCostNeighbours(TProdCollection& aList, int32_t aDate);

// Layers first in: earlier flDate first, then smaller absolute No.
class TDateCollection : public TProdCollection {
public:
    using TProdCollection::TProdCollection;

    int32_t Compare(const product_line_class_type* const& aKey1,
                    const product_line_class_type* const& aKey2) const override;

    // Moves every line of aCostList here (aCostList is left empty). With aCompress, merges
    // each line into its neighbour after it when both have exactly the same Cost and both
    // Dates are on or before aOrderDate. Always true.
    bool FillList(TCostCollection& aCostList, int32_t aOrderDate, bool aCompress);
};
