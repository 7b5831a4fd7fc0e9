#pragma once
// One product card kept loaded across the issues of one save (CardLineCache holds it), so
// that an issue after the first neither reads the card's lines again nor rebuilds its
// history: the list follows each write as a load would read the lines back, and the lots
// are kept per unit cost, an issue recomputing only the costs it took from. Lines of
// different costs never meet in TCostCollection's netting, so the lots of one cost made
// from the card's lines of that cost are the ones a whole load gives, and an issue takes
// what it would take after a fresh load. A card is kept only while none of its lines is
// dated after the issue, so that the lines come after every line. UI thread.
#include "stock/CardLines.h"
#include "stock/StockWarnings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class TxBtrieve;

namespace vx {

class KeptCard {
public:
    // The card in aHeaderFile's buffer loaded through aCache; null when it cannot be kept
    // (no line, a line dated after aDate, a cost that is not a number).
    static std::unique_ptr<KeptCard> load(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, CardLineCache& aCache,
                                          int32_t aDate);

    // Whether this still stands for aCard as stored, for an issue dated aDate.
    bool matches(const product_header_record_type& aCard, int32_t aDate) const;

    CardLines& lines() { return lines_; }
    const CardLines& lines() const { return lines_; }
    // The lots an issue takes from, in TDateCollection's order.
    const std::vector<CostLot>& lots() const { return lots_; }
    // The 1051 warnings of the lots, as many as a whole load's FixList gives.
    void warn(StockWarnings& aWarnings) const;
    // aLines (movements after every line of the card) into the list, the card settled and
    // written, then the lots of their costs recomputed. False when the card can no longer
    // be kept (a stored line was rewritten, or the file's numbers moved a line).
    bool write(std::vector<LinePtr> aLines);

private:
    KeptCard(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile) : lines_(aHeaderFile, aLineFile) {}

    struct CostGroup {
        std::vector<const product_line_class_type*> Lines;  // the card's lines of the cost, in list order
        std::vector<LinePtr> Lots;
        int32_t Warnings = -1;  // of this cost alone; -1 until the cost is first recomputed
    };
    // TDateCollection's order: layer date, absolute number, then the object's serial.
    using LotOrder = std::tuple<int32_t, int64_t, uint64_t>;

    // Files each line of the list under its cost, once, before the first write: a card only
    // checked is never grouped.
    void groupLines();
    bool addLine(const product_line_class_type* aLine);
    // The cost's lots as TCostCollection makes them of its lines alone.
    std::vector<LinePtr> lotsOf(const CostGroup& aGroup, StockWarnings& aWarnings) const;
    void refill(CostGroup& aGroup);
    void placeLot(LinePtr aLot, CostGroup& aGroup);

    CardLines lines_;
    std::map<double, CostGroup> groups_;
    std::vector<LotOrder> order_;                        // ascending
    std::vector<CostLot> lots_;                          // in order_'s order
    bool grouped_ = false;
    bool written_ = false;                               // every stored line found as stored
    int32_t warnings_ = 0;                               // of every cost
    StockWarning warning_{};  // the one text FixList gives for the card, whatever the cost
};

}  // namespace vx
