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
#include <vector>

namespace {

// The keys of TCostCollection::Compare and TDateCollection::Compare, by value.
std::tuple<double, int32_t, int64_t, uint64_t> costOrder(const product_line_class_type& l)
{
    return {l.Line.Cost, int32_t{l.Line.flDate}, std::abs(int64_t(l.Line.No)), l.Serial()};
}

int32_t byAbsNoThenSerial(const product_line_class_type* a, const product_line_class_type* b)
{
    if (const int32_t byNo = vx::threeWay(std::abs(int64_t(a->Line.No)), std::abs(int64_t(b->Line.No))))
        return byNo;
    return vx::threeWay(a->Serial(), b->Serial());
}

// A line of the cost netting by value, with the line it stands for. A long card's lines lie
// all over memory: the walk and FixList run over these compact entries, and only the lines
// left are written back (or copied).
const code_type kNoCustomer{};
const long_doc_type kNoDoc{};

struct NetLine {
    double Cost;
    int32_t FlDate;
    int32_t Date;
    int32_t Units;
    char Kind;
    bool Merged = false;       // took another line's units: no journal entry
    bool CustCleared = false;  // merged with another customer
    bool DocCleared = false;   // merged with another document
    const product_line_record_type* From;

    explicit NetLine(const product_line_record_type& l)
        : Cost(l.Cost), FlDate(l.flDate), Date(l.Date), Units(l.Units), Kind(l._type), From(&l)
    {
    }
    bool receipt() const { return Kind == plRECEIPT; }
    const code_type& custCode() const { return CustCleared ? kNoCustomer : From->CustCode; }
    const long_doc_type& doc() const { return DocCleared ? kNoDoc : From->Doc; }
    bool kit() const { return Kind == plKIT; }
    // What the line now says, onto a copy of the line it stands for.
    void applyTo(product_line_record_type& aLine) const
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
};

// TCostCollection's order as one compact key: cost, then layer date and absolute number
// packed into one word (both fit 32 bits), then the line's place in the input standing for
// its serial. No NaN cost comes here.
struct CostNetKey {
    double Cost;
    uint64_t DateNo;
    uint32_t At;

    static CostNetKey of(const product_line_record_type& l, uint32_t aAt) { return {l.Cost, dateNoOf(l), aAt}; }
    // Layer date, then absolute number, in one word.
    static uint64_t dateNoOf(const product_line_record_type& l)
    {
        const uint32_t date = uint32_t(int32_t{l.flDate}) ^ 0x80000000u;  // signed order as unsigned
        const uint64_t absNo = uint64_t(std::abs(int64_t(l.No)));
        return (uint64_t(date) << 32) | absNo;
    }
    bool operator<(const CostNetKey& b) const
    {
        if (Cost != b.Cost)
            return Cost < b.Cost;
        return DateNo != b.DateNo ? DateNo < b.DateNo : At < b.At;
    }
};

// CostNetKey's order. A card has few costs and the lines of one cost mostly come in date
// order: put in groups of one cost (kept in their order, the groups in cost order), the keys
// are then mostly one ascending run, and what is left out of order is merged in.
void sortCostNetKeys(std::vector<CostNetKey>& aKeys)
{
    vx::CostTable groupByCost;
    std::vector<double> groupCost;
    std::vector<uint32_t> groupOf(aKeys.size());
    for (std::size_t i = 0; i < aKeys.size(); ++i) {
        uint32_t& g = groupByCost[aKeys[i].Cost];
        if (g == vx::CostTable::kNone) {
            g = uint32_t(groupCost.size());
            groupCost.push_back(aKeys[i].Cost);
        }
        groupOf[i] = g;
    }
    std::vector<uint32_t> byCost(groupCost.size());
    for (uint32_t g = 0; g < byCost.size(); ++g)
        byCost[g] = g;
    std::sort(byCost.begin(), byCost.end(), [&](uint32_t a, uint32_t b) { return groupCost[a] < groupCost[b]; });
    std::vector<std::size_t> next(groupCost.size(), 0);  // by group: where its next key goes
    for (const uint32_t g : groupOf)
        ++next[g];
    std::size_t place = 0;
    for (const uint32_t g : byCost)
        place += std::exchange(next[g], place);
    std::vector<CostNetKey> grouped(aKeys.size());
    for (std::size_t i = 0; i < aKeys.size(); ++i)
        grouped[next[groupOf[i]]++] = aKeys[i];
    vx::sortKeysInRuns(grouped, std::less<CostNetKey>());
    aKeys = std::move(grouped);
}

// TDateCollection's order over compact keys: the serial, on the object's last cache line,
// is read only where layer date and number tie.
void sortByLayerDate(std::vector<std::unique_ptr<product_line_class_type>>& aLines)
{
    struct Key {
        uint64_t DateNo;
        uint32_t At;
    };
    std::vector<Key> keys;
    keys.reserve(aLines.size());
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (i + vx::kLinesAhead < aLines.size()) {
            const product_line_record_type& ahead = aLines[i + vx::kLinesAhead]->Line;
            __builtin_prefetch(&ahead.No);
            __builtin_prefetch(&ahead.flDate);
        }
        keys.push_back({CostNetKey::dateNoOf(aLines[i]->Line), uint32_t(i)});
    }
    vx::sortKeysInRuns(keys, [&aLines](const Key& a, const Key& b) {
        if (a.DateNo != b.DateNo)
            return a.DateNo < b.DateNo;
        return aLines[a.At]->Serial() < aLines[b.At]->Serial();
    });
    std::vector<std::unique_ptr<product_line_class_type>> sorted;
    sorted.reserve(aLines.size());
    for (const Key& k : keys)
        sorted.push_back(std::move(aLines[k.At]));
    aLines = std::move(sorted);
}

// Merging keeps what the two lines share: a date, customer or document they differ in is
// blanked, and the merged line belongs to no journal entry.
void mergeInto(NetLine& aCur, const NetLine& aNext)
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
void net(NetLine& a, NetLine& b)
{
    const int32_t q = std::min(a.Units, b.Units);
    a.Units -= q;
    b.Units -= q;
}

// Neighbours of one cost: lines of one kind and layer date merge; an issue and a receipt
// net against each other, and the walk steps back where a line it netted is gone. Kit
// lines hold no units in these fields and are passed over. aLines in the list's order;
// answers the places of the lines left, in order.
//
// The walk runs over a stack so that a line taken out costs no shift: the stack holds the
// lines walked (cur is its top), the lines not yet reached follow in order. Moving on pushes
// next; stepping back pops cur and meets the line below it again.
std::vector<std::size_t> walkCostNeighbours(std::vector<NetLine>& aLines)
{
    std::vector<std::size_t> walked;
    walked.reserve(aLines.size());
    constexpr std::size_t kNone = SIZE_MAX;
    std::size_t k = 0;
    std::size_t back = kNone;  // a line stepped back over, to meet the new top before the next line
    for (;;) {
        std::size_t next = back;
        back = kNone;
        if (next == kNone) {
            if (k == aLines.size())
                break;
            next = k++;
        }
        if (walked.empty()) {
            walked.push_back(next);
            continue;
        }
        NetLine& cur = aLines[walked.back()];
        NetLine& nxt = aLines[next];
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
std::vector<std::size_t> fixCostGroups(std::vector<NetLine>& aLines, const std::vector<std::size_t>& aOrder,
                                       Warn aUncovered)
{
    std::vector<std::size_t> kept;
    kept.reserve(aOrder.size());
    std::vector<bool> gone;
    const std::size_t count = aOrder.size();
    for (std::size_t b = 0, e = 0; b < count; b = e) {
        const double cost = aLines[aOrder[b]].Cost;
        for (e = b + 1; e < count && !(aLines[aOrder[e]].Cost != cost); ++e) {
        }
        const auto line = [&](std::size_t i) -> NetLine& { return aLines[aOrder[b + i]]; };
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

std::vector<NetLine> netLinesOf(const std::vector<std::unique_ptr<product_line_class_type>>& aItems)
{
    std::vector<NetLine> lines;
    lines.reserve(aItems.size());
    for (const auto& item : aItems)
        lines.emplace_back(item->Line);
    return lines;
}

std::vector<std::size_t> allPlaces(std::size_t aCount)
{
    std::vector<std::size_t> places(aCount);
    for (std::size_t i = 0; i < aCount; ++i)
        places[i] = i;
    return places;
}

// The lines left back into aList in their order, each as its entry now says.
void putBackNetted(TProdCollection& aList, std::vector<std::unique_ptr<product_line_class_type>>& aItems,
                   const std::vector<NetLine>& aLines, const std::vector<std::size_t>& aKept)
{
    aList.SetLimit(int32_t(aKept.size()));
    for (const std::size_t i : aKept) {
        aLines[i].applyTo(aItems[i]->Line);
        aList.AtInsert(aList.Count(), std::move(aItems[i]));
    }
}

// A line merged into its successor leaves the successor to meet the line after; the lines
// kept stay in their order, so they go on at the end of aList one after another.
void appendMergingEqualCost(TProdCollection& aList, std::vector<std::unique_ptr<product_line_class_type>>& aLines,
                            int32_t aDate)
{
    std::unique_ptr<product_line_class_type> cur;
    for (std::unique_ptr<product_line_class_type>& next : aLines) {
        if (cur && cur->Line.Cost == next->Line.Cost && cur->Line.Date <= aDate && next->Line.Date <= aDate)
            next->Line.Units = vx::clampUnits(int64_t(next->Line.Units) + cur->Line.Units);
        else if (cur)
            aList.AtInsert(aList.Count(), std::move(cur));
        cur = std::move(next);
    }
    if (cur)
        aList.AtInsert(aList.Count(), std::move(cur));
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
    // One pass in the input's order reads what the netting needs; the sort runs over compact
    // keys, and the lines are read again only to copy those left. The copies are made in the
    // order of aLines, as copying every line would number their serials.
    std::vector<NetLine> inOrder;
    std::vector<CostNetKey> keys;
    inOrder.reserve(aLines.size());
    keys.reserve(aLines.size());
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        vx::prefetchAhead(aLines, i);
        const product_line_record_type& r = aLines[i]->Line;
        if (vx::isLayerLine(r) || vx::isReservationLine(r))
            continue;
        if (std::isnan(r.Cost))
            return fillBySorting(aLines, aWarnings);
        keys.push_back(CostNetKey::of(r, uint32_t(inOrder.size())));
        inOrder.emplace_back(r);
    }
    sortCostNetKeys(keys);
    std::vector<NetLine> net;
    net.reserve(keys.size());
    for (const CostNetKey& k : keys)
        net.push_back(inOrder[k.At]);
    const std::vector<std::size_t> kept = fixCostGroups(net, walkCostNeighbours(net), [&] { warnUncovered(aWarnings); });
    constexpr uint32_t kGone = UINT32_MAX;
    std::vector<uint32_t> keptAt(inOrder.size(), kGone);  // by input place: the line's place in kept
    for (std::size_t i = 0; i < kept.size(); ++i)
        keptAt[keys[kept[i]].At] = uint32_t(i);
    // By input place, so that the lines copied are found ahead without a lookup in the sorted order.
    std::vector<std::unique_ptr<product_line_class_type>> copies(kept.size());
    product_line_class_type::SerialBlock serials;
    for (std::size_t p = 0; p < keptAt.size(); ++p) {
        if (p + vx::kLinesAhead < keptAt.size() && keptAt[p + vx::kLinesAhead] != kGone)
            vx::prefetchWhole(inOrder[p + vx::kLinesAhead].From);
        const uint32_t i = keptAt[p];
        if (i == kGone)
            continue;
        copies[i] = std::make_unique<product_line_class_type>(*inOrder[p].From, serials);
        net[kept[i]].applyTo(copies[i]->Line);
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
        vx::sortLinesByKey(copies, costOrder);
    AddAll(std::move(copies));
    walkNeighbours();
    FixList(aWarnings);
}

void TCostCollection::warnUncovered(vx::StockWarnings& aWarnings) const
{
    aWarnings.Add(1051, Kbl2String(pcCode.raw()) + QStringLiteral(" likutis"));
}

void TCostCollection::walkNeighbours()
{
    std::vector<std::unique_ptr<product_line_class_type>> items = DeleteAll();
    std::vector<NetLine> lines = netLinesOf(items);
    putBackNetted(*this, items, lines, walkCostNeighbours(lines));
}

bool TCostCollection::FixList(vx::StockWarnings& aWarnings)
{
    std::vector<std::unique_ptr<product_line_class_type>> items = DeleteAll();
    std::vector<NetLine> lines = netLinesOf(items);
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
    if (!lines.empty())
        sortByLayerDate(lines);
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
