#pragma once
// The layers an issue is taken from. TCostCollection nets a card's stored lines into layers
// per exact unit cost and layer date (the neighbour walk, then FixList for what is left);
// TDateCollection orders those layers first in (taken from the start for FIFO, from the end
// for LIFO). vx::CostLots gives the same layers as compact entries that point to the card's
// lines, for the issues that only read them: a long card's copies cost more than the netting.
// An issue at a cost that no receipt covers is reported to the caller's warning sink (message
// 1051), never in a box: these run inside a save's transaction. UI thread.
#include "stock/Prod_Det.h"

#include <memory>
#include <vector>

namespace vx {
class StockWarnings;
class CostLots;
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
    friend class vx::CostLots;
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

namespace vx {

// One lot of the cost netting by value: what the netting and the issues read, with the card's
// line it comes from for the rest. A lot is what TCostCollection's copy of that line says.
struct CostLot {
    double Cost;
    const product_line_record_type* From;
    int32_t FlDate;
    int32_t Date;
    int32_t Units;
    uint32_t AbsNo;  // |No|
    // The line's place among those netted: lots of one layer date and number keep the order
    // that the serials of their copies would give.
    uint32_t At;
    char Kind;
    bool Merged = false;       // took another line's units: no journal entry
    bool CustCleared = false;  // merged with another customer
    bool DocCleared = false;   // merged with another document

    CostLot(const product_line_record_type& aLine, uint32_t aAt)
        : Cost(aLine.Cost),
          From(&aLine),
          FlDate(aLine.flDate),
          Date(aLine.Date),
          Units(aLine.Units),
          AbsNo(uint32_t(aLine.No < 0 ? -int64_t(aLine.No) : int64_t(aLine.No))),
          At(aAt),
          Kind(aLine._type)
    {
    }
    bool receipt() const { return Kind == plRECEIPT; }
    bool kit() const { return Kind == plKIT; }
    const code_type& custCode() const;
    const long_doc_type& doc() const;
    // What the lot now says, onto a copy of the line it comes from.
    void applyTo(product_line_record_type& aLine) const;
    // The lot as a whole line, as TCostCollection's copy holds it.
    product_line_record_type line() const;
};

// A card's lots as compact entries in one flat array: the cost list (TCostCollection::FillList
// of the card) and then, for an issue, the first-in order (TDateCollection::FillList), with
// what their lines would say, but no copy of the lines. The lots point into the card's list,
// which must outlive them unchanged. A card with a cost that is not a number is filled by the
// cost list's own sorting, whose copies the lots then point to.
class CostLots {
public:
    CostLots() = default;
    CostLots(const CostLots&) = delete;
    CostLots& operator=(const CostLots&) = delete;

    // The cost list's lots of aCard's stored lines, in its order (cost, layer date, number).
    void fill(const TProdCollection& aCard, StockWarnings& aWarnings);
    // MergeEqualCostNeighbours over the lots in their order.
    void mergeEqualCostNeighbours(int32_t aDate);
    // From the cost list's order to the first-in one; with aCompress, merged as
    // TDateCollection::FillList merges them.
    void orderFirstIn(int32_t aOrderDate, bool aCompress);

    std::size_t size() const { return lots_.size(); }
    const CostLot& operator[](std::size_t aAt) const { return lots_[aAt]; }
    const std::vector<CostLot>& lots() const { return lots_; }

private:
    std::vector<CostLot> lots_;
    std::vector<std::unique_ptr<product_line_class_type>> copies_;  // of a cost that is not a number
};

}  // namespace vx
