/*
 * Keeps a card's lines and lots in memory between issues and brings them up to date after each
 * write. kept() hands out the card, loading it when there is none or the old one no longer
 * matches. write() then adds the new lines, settles and stores the card, and rebuilds the lots of
 * only the costs concerned. order_ and lots_ run in parallel, the key at an index belonging to the
 * lot at that index, so both must change together. When write() returns false the lots have not
 * been brought up to date and the object must not serve another issue.
 */
#include "stock/KeptCard.h"

#include "data/ByValue.h"
#include "data/TxBtrieve.h"
#include "stock/Prod_Cost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vx {

CardLineCache::CardLineCache() = default;
CardLineCache::~CardLineCache() = default;

KeptCard* CardLineCache::kept(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate)
{
    const auto& card = *static_cast<const product_header_record_type*>(aHeaderFile.Data());
    const std::string key = cardCacheKey(card);
    if (const auto it = kept_.find(key); it != kept_.end()) {
        if (!it->second)
            return nullptr;  // not kept when tried: not loaded twice for every issue
        if (it->second->matches(card, aDate))
            return it->second.get();
        kept_.erase(it);
    }
    // The entry is created as null before load() runs, so a refused card stays marked as tried and
    // the next call returns at once.
    std::unique_ptr<KeptCard>& k = kept_[key];
    k = KeptCard::load(aHeaderFile, aLineFile, *this, aDate);
    return k.get();
}

void CardLineCache::dropKept(const std::string& aCard) { kept_.erase(aCard); }

// A write through another CardLines makes the kept copy stale, so it is dropped. The kept card's
// own list is let through, since it follows its writes itself, and a null entry stays, so a
// refused card is not tried again.
void CardLineCache::wrote(const std::string& aCard, const CardLines* aWriter)
{
    if (const auto it = kept_.find(aCard); it != kept_.end() && it->second && &it->second->lines() != aWriter)
        kept_.erase(it);
}

namespace {

// Layers and reservations take no part in the lots.
bool ofLots(const product_line_record_type& l) { return !isLayerLine(l) && !isReservationLine(l); }

// Numbers -7 and 7 rank alike within a date, and the serial then decides. The number is widened
// before std::abs so that the lowest 32-bit value also has an absolute value.
std::tuple<int32_t, int64_t, uint64_t> lotOrder(const product_line_class_type& aLot)
{
    return {int32_t{aLot.Line.flDate}, std::abs(int64_t(aLot.Line.No)), aLot.Serial()};  // copies of packed fields
}

}  // namespace

std::unique_ptr<KeptCard> KeptCard::load(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, CardLineCache& aCache,
                                         int32_t aDate)
{
    std::unique_ptr<KeptCard> k(new KeptCard(aHeaderFile, aLineFile));
    CardLines& c = k->lines_;
    c.useCache(&aCache, false);  // the kept card follows its writes itself
    c.load(aDate);
    bool keepable = c.Any && c.Later.empty();
    for (int32_t i = 0; keepable && i < c.List.Count(); ++i)
        keepable = !ofLots(c.List.Line(i)) || !std::isnan(byValue(c.List.Line(i).Cost));  // no order of costs
    if (!keepable) {
        if (!aCache.find(c.cacheKey()))
            aCache.keep(c.cacheKey(), c.Stored);  // the issue's own load reads the cache
        return nullptr;
    }
    // The whole card's lots once, each then filed under its cost.
    const product_header_record_type& card = c.Card;
    TCostCollection costs(10, 10, byValue(card.Decimal), card.CtrlAcct, card.ProdCode, card.Store);
    StockWarnings warnings;
    costs.FillList(c.List, warnings);
    TDateCollection dated(10, 10, byValue(card.Decimal), card.CtrlAcct, card.ProdCode, card.Store);
    dated.FillList(costs, aDate, false);
    k->warnings_ = int32_t(warnings.Warnings().size());
    if (!warnings.Empty())
        k->warning_ = warnings.Warnings().front();
    std::vector<LinePtr> lots = dated.DeleteAll();
    k->order_.reserve(lots.size());
    k->lots_.reserve(lots.size());
    for (LinePtr& lot : lots) {
        // Key and lot are taken before the object moves into its group. The lots arrive in date
        // order, which leaves order_ ascending, as the binary searches in refill() and placeLot()
        // need.
        k->order_.push_back(lotOrder(*lot));
        k->lots_.emplace_back(lot->Line, 0);
        k->groups_[byValue(lot->Line.Cost)].Lots.push_back(std::move(lot));
    }
    c.followWrites();
    return k;
}

bool KeptCard::matches(const product_header_record_type& aCard, int32_t aDate) const
{
    // The whole header record is compared, so a change to any of its stored bytes forces a new
    // load. A card whose latest line is of day 10 does not serve an issue of day 9.
    return lines_.AsLoaded && lines_.LatestDate <= aDate && std::memcmp(&aCard, &lines_.Card, sizeof aCard) == 0;
}

void KeptCard::warn(StockWarnings& aWarnings) const
{
    for (int32_t i = 0; i < warnings_; ++i)
        aWarnings.Append(warning_);
}

void KeptCard::groupLines()
{
    if (grouped_)
        return;
    grouped_ = true;
    // The result of addLine() can be ignored: load() has already refused a card with a lot cost
    // that is not a number.
    for (const product_line_class_type* l : lines_.List)
        addLine(l);
}

bool KeptCard::write(std::vector<LinePtr> aLines)
{
    groupLines();  // the lines are still those of the load
    std::vector<const product_line_class_type*> added;
    std::set<double> costs;
    for (const LinePtr& l : aLines) {
        // Plain pointers are noted now because aLines is moved into the list below, while the new
        // lines are still needed for settling and grouping.
        added.push_back(l.get());
        costs.insert(byValue(l->Line.Cost));
    }
    // What each cost taken from warned before, while its lines are still those of the load.
    for (const double cost : costs) {
        CostGroup& g = groups_[cost];
        // The card's total was counted over all costs at once, so refill() needs this cost's own
        // share to replace it. It has to be counted before the new lines join the group.
        if (g.Warnings < 0) {
            StockWarnings w;
            lotsOf(g, w);
            g.Warnings = int32_t(w.Warnings().size());
        }
    }
    const bool plainIssues = std::all_of(added.begin(), added.end(), [](const product_line_class_type* l) {
        return isIssueLine(l->Line);
    });
    lines_.List.AddAtEnd(std::move(aLines));
    if (written_ && plainIssues) {
        // The card was settled and every line it had is stored: only the issues are new.
        lines_.settleAdded(added);
        lines_.writeAdded(added);
    } else {
        // The first write always comes this way, as does one with a line that is not an issue: the
        // whole card is settled, not just the added lines.
        lines_.noteFirstReceipt();
        lines_.settle();
        lines_.write(written_);
    }
    written_ = true;
    if (!lines_.AsLoaded)
        return false;
    for (const product_line_class_type* l : added)
        if (!addLine(l))
            return false;
    // at() finds every cost, as the loop over costs above created any missing group.
    for (const double cost : costs)
        refill(groups_.at(cost));
    return true;
}

bool KeptCard::addLine(const product_line_class_type* aLine)
{
    const product_line_record_type& l = aLine->Line;
    if (!ofLots(l))
        return true;
    const double cost = byValue(l.Cost);
    if (std::isnan(cost))
        return false;  // no order of costs to keep it by
    groups_[cost].Lines.push_back(aLine);
    return true;
}

std::vector<LinePtr> KeptCard::lotsOf(const CostGroup& aGroup, StockWarnings& aWarnings) const
{
    const product_header_record_type& card = lines_.Card;
    TCostCollection costs(10, 10, byValue(card.Decimal), card.CtrlAcct, card.ProdCode, card.Store);
    costs.FillList(aGroup.Lines, aWarnings);
    return costs.DeleteAll();
}

void KeptCard::refill(CostGroup& aGroup)
{
    for (const LinePtr& lot : aGroup.Lots) {
        const auto at = std::lower_bound(order_.begin(), order_.end(), lotOrder(*lot));
        // lots_ goes first because the index comes from the iterator at, which the erase in order_
        // invalidates.
        lots_.erase(lots_.begin() + (at - order_.begin()));
        order_.erase(at);
    }
    aGroup.Lots.clear();
    StockWarnings w;
    std::vector<LinePtr> lots = lotsOf(aGroup, w);
    const int32_t now = int32_t(w.Warnings().size());
    // Swaps the cost's old share for the new one: a card total of 3 with this cost going from 1 to
    // 0 becomes 2.
    warnings_ += now - aGroup.Warnings;
    aGroup.Warnings = now;
    if (!w.Empty())
        warning_ = w.Warnings().front();
    for (LinePtr& lot : lots)
        placeLot(std::move(lot), aGroup);
}

void KeptCard::placeLot(LinePtr aLot, CostGroup& aGroup)
{
    const LotOrder order = lotOrder(*aLot);
    const auto at = std::lower_bound(order_.begin(), order_.end(), order);
    // Inserted before order_ grows, since that may reallocate and leave the iterator at dangling.
    // The group keeps the lot itself, from which refill() later recomputes the key to find it
    // again.
    lots_.insert(lots_.begin() + (at - order_.begin()), CostLot(aLot->Line, 0));
    order_.insert(at, order);
    aGroup.Lots.push_back(std::move(aLot));
}

}  // namespace vx
