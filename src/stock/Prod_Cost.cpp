#include "stock/Prod_Cost.h"

#include "data/KBL.h"
#include "stock/LineSort.h"
#include "stock/StockWarnings.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

// TCostCollection::Compare's order up to the serial, by value.
std::tuple<double, int32_t, int64_t> costHead(const product_line_record_type& l)
{
    return {l.Cost, int32_t{l.flDate}, std::abs(int64_t(l.No))};
}

int32_t byAbsNoThenSerial(const product_line_class_type* a, const product_line_class_type* b)
{
    if (const int32_t byNo = vx::threeWay(std::abs(int64_t(a->Line.No)), std::abs(int64_t(b->Line.No))))
        return byNo;
    return vx::threeWay(a->Serial(), b->Serial());
}

using vx::CostLot;

void warnUncoveredCost(const product_code_type& aCode, vx::StockWarnings& aWarnings)
{
    aWarnings.Add(1051, Kbl2String(aCode.raw()) + QStringLiteral(" likutis"));
}

// TCostCollection's order as one compact key: cost, then layer date and absolute number
// packed into one word (both fit 32 bits), then the line's place standing for its serial.
// No NaN cost comes here.
struct CostNetKey {
    double Cost;
    uint64_t DateNo;
    uint32_t At;

    // Layer date, then absolute number, in one word.
    static uint64_t dateNoOf(int32_t aLayerDate, uint64_t aAbsNo)
    {
        const uint32_t date = uint32_t(aLayerDate) ^ 0x80000000u;  // signed order as unsigned
        return (uint64_t(date) << 32) | aAbsNo;
    }
    static uint64_t dateNoOf(const product_line_record_type& l)
    {
        return dateNoOf(l.flDate, uint64_t(std::abs(int64_t(l.No))));
    }
    static uint64_t dateNoOf(const CostLot& l) { return dateNoOf(l.FlDate, l.AbsNo); }
    bool operator<(const CostNetKey& b) const
    {
        if (Cost != b.Cost)
            return Cost < b.Cost;
        return DateNo != b.DateNo ? DateNo < b.DateNo : At < b.At;
    }
};

// The places of lines in TCostCollection's order, from their cost groups (aGroupOf, numbers
// given as costs were first met; aGroupCost by number) and whether each group came in the
// order of layer date and number. A card has few costs and the lines of one cost mostly come
// in date order: the groups, each kept in its order, are then the list's order, and what is
// left out of order is sorted on compact keys.
std::vector<uint32_t> costOrderOf(const std::vector<CostLot>& aLots, const std::vector<uint32_t>& aGroupOf,
                                     const std::vector<double>& aGroupCost, bool aGroupsInOrder)
{
    std::vector<uint32_t> byCost(aGroupCost.size());
    for (uint32_t g = 0; g < byCost.size(); ++g)
        byCost[g] = g;
    std::sort(byCost.begin(), byCost.end(), [&](uint32_t a, uint32_t b) { return aGroupCost[a] < aGroupCost[b]; });
    std::vector<std::size_t> next(aGroupCost.size(), 0);  // by group: where its next line goes
    for (const uint32_t g : aGroupOf)
        ++next[g];
    std::size_t place = 0;
    for (const uint32_t g : byCost)
        place += std::exchange(next[g], place);
    std::vector<uint32_t> order(aLots.size());
    for (std::size_t i = 0; i < aLots.size(); ++i)
        order[next[aGroupOf[i]]++] = uint32_t(i);
    if (aGroupsInOrder)
        return order;
    std::vector<CostNetKey> keys;
    keys.reserve(order.size());
    for (const uint32_t i : order)
        keys.push_back({aLots[i].Cost, CostNetKey::dateNoOf(aLots[i]), aLots[i].At});
    vx::sortKeysInRuns(keys, std::less<CostNetKey>());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].At;
    return order;
}

// The lots are walked in cost order, the lines' in the card's: lots of one cost lie apart.
void prefetchLot(const CostLot& aLot)
{
    __builtin_prefetch(&aLot);
    __builtin_prefetch(reinterpret_cast<const char*>(&aLot) + sizeof aLot - 1);
}

// Merging keeps what the two lines share: a date, customer or document they differ in is
// blanked, and the merged line belongs to no journal entry.
void mergeInto(CostLot& aCur, const CostLot& aNext)
{
    aCur.Units = vx::clampUnits(int64_t(aCur.Units) + aNext.Units);
    aCur.Merged = true;
    if (aCur.Date != aNext.Date)
        aCur.Date = 0;
    if (std::memcmp(&aCur.custCode(), &aNext.custCode(), sizeof(code_type)) != 0)
        aCur.CustCleared = true;
    const long_doc_type& doc = aCur.doc();
    const long_doc_type& nextDoc = aNext.doc();
    if (doc.Db != nextDoc.Db || std::memcmp(&doc.Code, &nextDoc.Code, sizeof doc.Code) != 0)
        aCur.DocCleared = true;
}

// Takes the smaller quantity off both lines; one of them is then used up.
void net(CostLot& a, CostLot& b)
{
    const int32_t q = std::min(a.Units, b.Units);
    a.Units -= q;
    b.Units -= q;
}

// Neighbours of one cost: lines of one kind and layer date merge; an issue and a receipt
// net against each other, and the walk steps back where a line it netted is gone. Kit
// lines hold no units in these fields and are passed over. aOrder: the places of aLines in
// the list's order; answers the places of the lines left, in that order.
//
// The walk runs over a stack so that a line taken out costs no shift: the stack holds the
// lines walked (cur is its top), the lines not yet reached follow in order. Moving on pushes
// next; stepping back pops cur and meets the line below it again.
std::vector<uint32_t> walkCostNeighbours(std::vector<CostLot>& aLines, const std::vector<uint32_t>& aOrder)
{
    std::vector<uint32_t> walked;
    walked.reserve(aOrder.size());
    constexpr uint32_t kNone = UINT32_MAX;
    std::size_t k = 0;
    uint32_t back = kNone;  // a line stepped back over, to meet the new top before the next line
    for (;;) {
        uint32_t next = back;
        back = kNone;
        if (next == kNone) {
            if (k == aOrder.size())
                break;
            if (k + vx::kLinesAhead < aOrder.size())
                prefetchLot(aLines[aOrder[k + vx::kLinesAhead]]);
            next = aOrder[k++];
        }
        if (walked.empty()) {
            walked.push_back(next);
            continue;
        }
        CostLot& cur = aLines[walked.back()];
        CostLot& nxt = aLines[next];
        if (cur.Cost != nxt.Cost || cur.kit() || nxt.kit()) {
            walked.push_back(next);
            continue;
        }
        const bool curReceipt = cur.receipt();
        if (curReceipt == nxt.receipt()) {
            if (cur.FlDate == nxt.FlDate)
                mergeInto(cur, nxt);  // next goes; cur meets the line after it
            else
                walked.push_back(next);
            continue;
        }
        net(cur, nxt);
        const bool curGone = cur.Units == 0, nextGone = nxt.Units == 0;
        if (curGone && nextGone) {
            walked.pop_back();  // both go; the walk steps back
        } else if (!curReceipt) {
            if (curGone) {
                walked.pop_back();  // the walk goes on from next, in cur's place
                walked.push_back(next);
            } else {
                back = walked.back();  // next goes; step back to cur's neighbour
                walked.pop_back();
            }
        } else if (curGone) {
            walked.pop_back();  // cur goes; step back, next meets the line below it
            back = next;
        }
        // else: next goes, the walk goes on from cur
    }
    return walked;
}

// The lines are in cost order, so each group is a run of one cost, walked where it lies.
// Within a group the issue at the front meets the first receipt after it; the netting
// marks the lines it uses up and drops them once the group is done. Answers the places of
// the lines left, in order; aUncovered is called once for each group whose issues no
// receipt covers.
template <typename Warn>
std::vector<uint32_t> fixCostGroups(std::vector<CostLot>& aLines, const std::vector<uint32_t>& aOrder,
                                    Warn aUncovered)
{
    std::vector<uint32_t> kept;
    kept.reserve(aOrder.size());
    std::vector<bool> gone;
    const std::size_t count = aOrder.size();
    for (std::size_t b = 0, e = 0; b < count; b = e) {
        const double cost = aLines[aOrder[b]].Cost;
        for (e = b + 1; e < count && !(aLines[aOrder[e]].Cost != cost); ++e) {
            if (e + vx::kLinesAhead < count)
                prefetchLot(aLines[aOrder[e + vx::kLinesAhead]]);
        }
        const auto line = [&](std::size_t i) -> CostLot& { return aLines[aOrder[b + i]]; };
        const std::size_t n = e - b;
        gone.assign(n, false);
        std::size_t front = 0, r = 0;
        while (front < n && !line(front).receipt() && !line(front).kit()) {
            r = std::max(r, front + 1);
            while (r < n && (gone[r] || !line(r).receipt()))
                ++r;
            if (r == n) {
                aUncovered();
                break;
            }
            net(line(front), line(r));
            if (line(r).Units == 0)
                gone[r] = true;
            if (line(front).Units == 0) {
                gone[front] = true;
                while (front < n && gone[front])
                    ++front;
            }
        }
        for (std::size_t i = 0; i < n; ++i)
            if (!gone[i])
                kept.push_back(aOrder[b + i]);
    }
    return kept;
}

std::vector<CostLot> netLinesOf(const std::vector<std::unique_ptr<product_line_class_type>>& aItems)
{
    std::vector<CostLot> lines;
    lines.reserve(aItems.size());
    for (std::size_t i = 0; i < aItems.size(); ++i)
        lines.emplace_back(aItems[i]->Line, uint32_t(i));
    return lines;
}

std::vector<uint32_t> allPlaces(std::size_t aCount)
{
    std::vector<uint32_t> places(aCount);
    for (std::size_t i = 0; i < aCount; ++i)
        places[i] = uint32_t(i);
    return places;
}

// The lines left back into aList in their order, each as its entry now says.
void putBackNetted(TProdCollection& aList, std::vector<std::unique_ptr<product_line_class_type>>& aItems,
                   const std::vector<CostLot>& aLines, const std::vector<uint32_t>& aKept)
{
    aList.SetLimit(int32_t(aKept.size()));
    for (const uint32_t i : aKept) {
        aLines[i].applyTo(aItems[i]->Line);
        aList.AtInsert(aList.Count(), std::move(aItems[i]));
    }
}

// Each item into its neighbour after it where both have exactly the same cost and both dates
// are on or before aDate: the later one takes the units. A line merged into its successor
// leaves the successor to meet the line after; aKeep gets the items kept, in their order.
template <typename Item, typename Fields, typename Keep>
void mergeEqualCostRuns(std::vector<Item>& aItems, int32_t aDate, Fields aFields, Keep aKeep)
{
    Item* cur = nullptr;
    for (Item& next : aItems) {
        if (cur) {
            auto& c = aFields(*cur);
            auto& n = aFields(next);
            if (c.Cost == n.Cost && c.Date <= aDate && n.Date <= aDate)
                n.Units = vx::clampUnits(int64_t(n.Units) + c.Units);
            else
                aKeep(*cur);
        }
        cur = &next;
    }
    if (cur)
        aKeep(*cur);
}

void appendMergingEqualCost(TProdCollection& aList, std::vector<std::unique_ptr<product_line_class_type>>& aLines,
                            int32_t aDate)
{
    mergeEqualCostRuns(
        aLines, aDate, [](std::unique_ptr<product_line_class_type>& l) -> product_line_record_type& { return l->Line; },
        [&aList](std::unique_ptr<product_line_class_type>& l) { aList.AtInsert(aList.Count(), std::move(l)); });
}

// The cost list's lots of aLines, in its order: one pass in the input's order reads what the
// netting needs, the sort runs over compact keys. False, with nothing netted or reported, when
// a cost is not a number and so orders nothing.
template <typename Lines, typename Warn>
bool netInCostOrder(const Lines& aLines, std::vector<CostLot>& aLots, Warn aUncovered)
{
    // The lines' cost groups are found, and their order checked, while the lines are read.
    std::vector<CostLot> net;
    std::vector<uint32_t> groupOf;
    net.reserve(aLines.size());
    groupOf.reserve(aLines.size());
    vx::CostTable groups;
    std::vector<double> groupCost;
    std::vector<uint64_t> groupLast;  // by group: the layer date and number of its last line
    bool groupsInOrder = true;
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        vx::prefetchAhead(aLines, i);
        const product_line_record_type& r = aLines[i]->Line;
        if (vx::isLayerLine(r) || vx::isReservationLine(r))
            continue;
        if (std::isnan(r.Cost))
            return false;
        const CostLot& lot = net.emplace_back(r, uint32_t(net.size()));
        uint32_t& g = groups[lot.Cost];
        if (g == vx::CostTable::kNone) {
            g = uint32_t(groupCost.size());
            groupCost.push_back(lot.Cost);
            groupLast.push_back(0);
        }
        const uint64_t dateNo = CostNetKey::dateNoOf(lot);
        groupsInOrder = groupsInOrder && dateNo >= groupLast[g];
        groupLast[g] = dateNo;
        groupOf.push_back(g);
    }
    const std::vector<uint32_t> kept =
        fixCostGroups(net, walkCostNeighbours(net, costOrderOf(net, groupOf, groupCost, groupsInOrder)), aUncovered);
    aLots.clear();
    aLots.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i + vx::kLinesAhead < kept.size())
            prefetchLot(net[kept[i + vx::kLinesAhead]]);
        aLots.push_back(net[kept[i]]);
    }
    return true;
}

}  // namespace

int32_t TCostCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    if (const int32_t byCost = vx::threeWay(aKey1->Line.Cost, aKey2->Line.Cost))
        return byCost;
    if (const int32_t byLayerDate = vx::threeWay(aKey1->Line.flDate, aKey2->Line.flDate))
        return byLayerDate;
    return byAbsNoThenSerial(aKey1, aKey2);
}

void TCostCollection::FillList(const TProdCollection& aProdList, vx::StockWarnings& aWarnings)
{
    pcDecimal = aProdList.pcDecimal;
    pcCtrlAcct = aProdList.pcCtrlAcct;
    pcCode = aProdList.pcCode;
    pcStore = aProdList.pcStore;
    FillList(aProdList.StoredLines(), aWarnings);
}

void TCostCollection::FillList(const std::vector<const product_line_class_type*>& aLines,
                               vx::StockWarnings& aWarnings)
{
    if (Count() > 0)
        return fillBySorting(aLines, aWarnings);
    std::vector<CostLot> lots;
    if (!netInCostOrder(aLines, lots, [&] { warnUncovered(aWarnings); }))
        return fillBySorting(aLines, aWarnings);
    // The copies are made in the order of aLines, as copying every line would number their
    // serials; found by input place, their lines are asked for ahead without a lookup in the
    // sorted order.
    constexpr uint32_t kGone = UINT32_MAX;
    std::vector<uint32_t> keptAt(aLines.size(), kGone);  // by input place: the lot's place
    for (std::size_t i = 0; i < lots.size(); ++i)
        keptAt[lots[i].At] = uint32_t(i);
    std::vector<std::unique_ptr<product_line_class_type>> copies(lots.size());
    product_line_class_type::SerialBlock serials;
    for (std::size_t p = 0; p < keptAt.size(); ++p) {
        if (p + vx::kLinesAhead < keptAt.size() && keptAt[p + vx::kLinesAhead] != kGone)
            vx::prefetchWhole(lots[keptAt[p + vx::kLinesAhead]].From);
        const uint32_t i = keptAt[p];
        if (i == kGone)
            continue;
        copies[i] = std::make_unique<product_line_class_type>(*lots[i].From, serials);
        lots[i].applyTo(copies[i]->Line);
    }
    SetLimit(int32_t(copies.size()));
    for (std::unique_ptr<product_line_class_type>& c : copies)
        AtInsert(Count(), std::move(c));
}

void TCostCollection::fillBySorting(const std::vector<const product_line_class_type*>& aLines,
                                    vx::StockWarnings& aWarnings)
{
    // Onto lines already listed, or costs that order nothing: the copies take their
    // places by the list's own comparison.
    std::vector<std::unique_ptr<product_line_class_type>> copies;
    for (const product_line_class_type* l : aLines)
        if (!vx::isLayerLine(l->Line) && !vx::isReservationLine(l->Line))
            copies.push_back(std::make_unique<product_line_class_type>(l->Line));
    if (!copies.empty() && Count() == 0)
        vx::sortLinesByKey(copies, costHead);
    AddAll(std::move(copies));
    walkNeighbours();
    FixList(aWarnings);
}

void TCostCollection::warnUncovered(vx::StockWarnings& aWarnings) const { warnUncoveredCost(pcCode, aWarnings); }

void TCostCollection::walkNeighbours()
{
    std::vector<std::unique_ptr<product_line_class_type>> items = DeleteAll();
    std::vector<CostLot> lines = netLinesOf(items);
    putBackNetted(*this, items, lines, walkCostNeighbours(lines, allPlaces(lines.size())));
}

bool TCostCollection::FixList(vx::StockWarnings& aWarnings)
{
    std::vector<std::unique_ptr<product_line_class_type>> items = DeleteAll();
    std::vector<CostLot> lines = netLinesOf(items);
    putBackNetted(*this, items, lines, fixCostGroups(lines, allPlaces(lines.size()), [&] { warnUncovered(aWarnings); }));
    return true;
}

int32_t TDateCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    if (const int32_t byLayerDate = vx::threeWay(aKey1->Line.flDate, aKey2->Line.flDate))
        return byLayerDate;
    return byAbsNoThenSerial(aKey1, aKey2);
}

bool TDateCollection::FillList(TCostCollection& aCostList, int32_t aOrderDate, bool aCompress)
{
    std::vector<std::unique_ptr<product_line_class_type>> lines = aCostList.DeleteAll();
    if (Count() > 0) {
        AddAll(std::move(lines));
        if (aCompress)
            MergeEqualCostNeighbours(*this, aOrderDate);
        return true;
    }
    // Into an empty list the lines sorted by the list's own order go straight to its end,
    // merged on the way: one read of each line instead of an order check and a second pass.
    if (!lines.empty())  // TDateCollection::Compare's order up to the serial
        vx::sortLinesByKey(lines, [](const product_line_record_type& l) { return CostNetKey::dateNoOf(l); });
    SetLimit(int32_t(lines.size()));
    if (aCompress)
        appendMergingEqualCost(*this, lines, aOrderDate);
    else
        for (std::unique_ptr<product_line_class_type>& l : lines)
            AtInsert(Count(), std::move(l));
    return true;
}

void MergeEqualCostNeighbours(TProdCollection& aList, int32_t aDate)
{
    std::vector<std::unique_ptr<product_line_class_type>> lines = aList.DeleteAll();
    appendMergingEqualCost(aList, lines, aDate);
}

namespace vx {

namespace {

const code_type kNoCustomer{};
const long_doc_type kNoDoc{};

}  // namespace

const code_type& CostLot::custCode() const { return CustCleared ? kNoCustomer : From->CustCode; }

const long_doc_type& CostLot::doc() const { return DocCleared ? kNoDoc : From->Doc; }

void CostLot::applyTo(product_line_record_type& aLine) const
{
    aLine.Units = Units;
    aLine.Date = Date;
    if (Merged)
        aLine.TransNo = 0;
    if (CustCleared)
        aLine.CustCode.clear();
    if (DocCleared)
        std::memset(&aLine.Doc, 0, sizeof aLine.Doc);
}

product_line_record_type CostLot::line() const
{
    product_line_record_type l = *From;
    applyTo(l);
    return l;
}

void CostLots::fill(const TProdCollection& aCard, StockWarnings& aWarnings)
{
    copies_.clear();
    const auto warn = [&] { warnUncoveredCost(aCard.pcCode, aWarnings); };
    std::vector<const product_line_class_type*> lines;
    if (const std::optional<TProdCollection::PlacedLines> known = aCard.KnownStoredLines()) {
        if (netInCostOrder(*known, lots_, warn))
            return;
        lines = aCard.StoredLines();
    } else {
        lines = aCard.StoredLines();
        if (netInCostOrder(lines, lots_, warn))
            return;
    }
    TCostCollection sorted(10, 10, aCard.pcDecimal, aCard.pcCtrlAcct, aCard.pcCode, aCard.pcStore);
    sorted.fillBySorting(lines, aWarnings);
    copies_ = sorted.DeleteAll();
    std::vector<uint32_t> bySerial(copies_.size());
    for (uint32_t i = 0; i < bySerial.size(); ++i)
        bySerial[i] = i;
    std::sort(bySerial.begin(), bySerial.end(),
              [this](uint32_t a, uint32_t b) { return copies_[a]->Serial() < copies_[b]->Serial(); });
    lots_.clear();
    lots_.reserve(copies_.size());
    for (const std::unique_ptr<product_line_class_type>& c : copies_)
        lots_.emplace_back(c->Line, 0);
    for (uint32_t rank = 0; rank < bySerial.size(); ++rank)
        lots_[bySerial[rank]].At = rank;
}

void CostLots::mergeEqualCostNeighbours(int32_t aDate)
{
    std::size_t kept = 0;
    mergeEqualCostRuns(lots_, aDate, [](CostLot& l) -> CostLot& { return l; },
                       [&](CostLot& l) { lots_[kept++] = l; });
    lots_.erase(lots_.begin() + std::ptrdiff_t(kept), lots_.end());
}

void CostLots::orderFirstIn(int32_t aOrderDate, bool aCompress)
{
    // Layer date and number in one word, then the place standing for the serial.
    struct Key {
        uint64_t DateNo;
        uint64_t AtLot;
        bool operator<(const Key& b) const { return DateNo != b.DateNo ? DateNo < b.DateNo : AtLot < b.AtLot; }
    };
    std::vector<Key> keys;
    keys.reserve(lots_.size());
    for (std::size_t i = 0; i < lots_.size(); ++i) {
        keys.push_back({CostNetKey::dateNoOf(lots_[i]), (uint64_t(lots_[i].At) << 32) | i});
    }
    vx::sortKeysInRuns(keys, std::less<Key>());
    std::vector<CostLot> sorted;
    sorted.reserve(lots_.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + vx::kLinesAhead < keys.size())
            prefetchLot(lots_[uint32_t(keys[i + vx::kLinesAhead].AtLot)]);
        sorted.push_back(lots_[uint32_t(keys[i].AtLot)]);
    }
    lots_ = std::move(sorted);
    if (aCompress)
        mergeEqualCostNeighbours(aOrderDate);
}

}  // namespace vx
