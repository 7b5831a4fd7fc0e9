#include "stock/Prod_Cost.h"

#include "data/KBL.h"
#include "stock/LineSort.h"
#include "stock/StockWarnings.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The keys of TCostCollection::Compare and TDateCollection::Compare, by value.
std::tuple<double, int32_t, int64_t, uint64_t> costOrder(const product_line_class_type& l)
{
    return {l.Line.Cost, int32_t{l.Line.flDate}, std::abs(int64_t(l.Line.No)), l.Serial()};
}
std::tuple<int32_t, int64_t, uint64_t> layerDateOrder(const product_line_class_type& l)
{
    return {int32_t{l.Line.flDate}, std::abs(int64_t(l.Line.No)), l.Serial()};
}

int32_t byAbsNoThenSerial(const product_line_class_type* a, const product_line_class_type* b)
{
    if (const int32_t byNo = vx::threeWay(std::abs(int64_t(a->Line.No)), std::abs(int64_t(b->Line.No))))
        return byNo;
    return vx::threeWay(a->Serial(), b->Serial());
}

// Merging keeps what the two lines share: a date, customer or document they differ in is
// blanked, and the merged line belongs to no journal entry.
void mergeInto(product_line_record_type& aCur, const product_line_record_type& aNext)
{
    aCur.Units = vx::clampUnits(int64_t(aCur.Units) + aNext.Units);
    aCur.TransNo = 0;
    if (aCur.Date != aNext.Date)
        aCur.Date = 0;
    if (std::memcmp(&aCur.CustCode, &aNext.CustCode, sizeof aCur.CustCode) != 0)
        aCur.CustCode.clear();
    if (aCur.Doc.Db != aNext.Doc.Db || std::memcmp(&aCur.Doc.Code, &aNext.Doc.Code, sizeof aCur.Doc.Code) != 0)
        std::memset(&aCur.Doc, 0, sizeof aCur.Doc);
}

// Takes the smaller quantity off both lines; one of them is then used up.
void net(product_line_record_type& a, product_line_record_type& b)
{
    const int32_t q = std::min(int32_t{a.Units}, int32_t{b.Units});  // copies of packed fields
    a.Units -= q;
    b.Units -= q;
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
    FillList(std::vector<const product_line_class_type*>(aProdList.begin(), aProdList.end()), aWarnings);
}

void TCostCollection::FillList(const std::vector<const product_line_class_type*>& aLines,
                               vx::StockWarnings& aWarnings)
{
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

// Neighbours of one cost: lines of one kind and layer date merge; an issue and a receipt
// net against each other, and the walk steps back where a line it netted is gone. Kit
// lines hold no units in these fields and are passed over.
//
// The walk runs over a stack so that a line taken out costs no shift of the list: the
// stack holds positions 0..i (cur is its top), the lines not yet reached follow in order.
// Moving on pushes next; stepping back pops cur and meets the line below it again.
void TCostCollection::walkNeighbours()
{
    using Item = std::unique_ptr<product_line_class_type>;
    std::vector<Item> ahead = DeleteAll();
    std::vector<Item> walked;
    walked.reserve(ahead.size());
    std::size_t k = 0;
    Item back;  // a line stepped back over, to meet the new top before the next line
    for (;;) {
        Item next = back ? std::move(back) : k < ahead.size() ? std::move(ahead[k++]) : nullptr;
        if (!next)
            break;
        if (walked.empty()) {
            walked.push_back(std::move(next));
            continue;
        }
        product_line_record_type& cur = walked.back()->Line;
        product_line_record_type& nxt = next->Line;
        if (cur.Cost != nxt.Cost || vx::isKitLine(cur) || vx::isKitLine(nxt)) {
            walked.push_back(std::move(next));
            continue;
        }
        const bool curReceipt = vx::isReceiptLine(cur);
        if (curReceipt == vx::isReceiptLine(nxt)) {
            if (cur.flDate == nxt.flDate)
                mergeInto(cur, nxt);  // next goes; cur meets the line after it
            else
                walked.push_back(std::move(next));
            continue;
        }
        net(cur, nxt);
        const bool curGone = cur.Units == 0, nextGone = nxt.Units == 0;
        if (curGone && nextGone) {
            walked.pop_back();  // both go; the walk steps back
        } else if (!curReceipt) {
            if (curGone) {
                walked.pop_back();  // the walk goes on from next, in cur's place
                walked.push_back(std::move(next));
            } else {
                back = std::move(walked.back());  // next goes; step back to cur's neighbour
                walked.pop_back();
            }
        } else if (curGone) {
            walked.pop_back();  // cur goes; step back, next meets the line below it
            back = std::move(next);
        }
        // else: next goes, the walk goes on from cur
    }
    AddAll(std::move(walked));
}

// The list is in cost order, so each group is a run of one cost, walked where it lies.
// Within a group the issue at the front meets the first receipt after it; the netting
// marks the lines it uses up and drops them once the group is done, so that a group of many
// issues costs no shifting of its list.
bool TCostCollection::FixList(vx::StockWarnings& aWarnings)
{
    std::vector<std::unique_ptr<product_line_class_type>> lines = DeleteAll();
    std::vector<bool> gone;
    const std::size_t count = lines.size();
    for (std::size_t b = 0, e = 0; b < count; b = e) {
        const double cost = lines[b]->Line.Cost;
        for (e = b + 1; e < count && !(lines[e]->Line.Cost != cost); ++e) {
        }
        const auto line = [&](std::size_t i) -> product_line_record_type& { return lines[b + i]->Line; };
        const std::size_t n = e - b;
        gone.assign(n, false);
        std::size_t front = 0, r = 0;
        while (front < n && !vx::isReceiptLine(line(front)) && !vx::isKitLine(line(front))) {
            r = std::max(r, front + 1);
            while (r < n && (gone[r] || !vx::isReceiptLine(line(r))))
                ++r;
            if (r == n) {
                aWarnings.Add(1051, Kbl2String(pcCode.raw()) + QStringLiteral(" likutis"));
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
                AtInsert(Count(), std::move(lines[b + i]));
    }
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
    if (!lines.empty() && Count() == 0)
        vx::sortLinesByKey(lines, layerDateOrder);
    AddAll(std::move(lines));
    if (aCompress)
        MergeEqualCostNeighbours(*this, aOrderDate);
    return true;
}

// A line merged into its successor leaves the successor to meet the line after; the lines
// kept stay in their order, so they go back at the end of the list one after another.
void MergeEqualCostNeighbours(TProdCollection& aList, int32_t aDate)
{
    std::unique_ptr<product_line_class_type> cur;
    for (std::unique_ptr<product_line_class_type>& next : aList.DeleteAll()) {
        if (cur && cur->Line.Cost == next->Line.Cost && cur->Line.Date <= aDate && next->Line.Date <= aDate)
            next->Line.Units = vx::clampUnits(int64_t(next->Line.Units) + cur->Line.Units);
        else if (cur)
            aList.AtInsert(aList.Count(), std::move(cur));
        cur = std::move(next);
    }
    if (cur)
        aList.AtInsert(aList.Count(), std::move(cur));
}
