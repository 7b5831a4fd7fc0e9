#include "stock/Prod_Cost.h"

#include "data/KBL.h"
#include "stock/StockWarnings.h"

#include <cstdlib>
#include <cstring>

namespace {

template <typename A, typename B>
int32_t order(const A& a, const B& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

int32_t byAbsNoThenSerial(const product_line_class_type* a, const product_line_class_type* b)
{
    if (const int32_t byNo = order(std::abs(int64_t(a->Line.No)), std::abs(int64_t(b->Line.No))))
        return byNo;
    return order(a->Serial(), b->Serial());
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
    const int32_t q = std::min(a.Units, b.Units);
    a.Units -= q;
    b.Units -= q;
}

}  // namespace

int32_t TCostCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    if (const int32_t byCost = order(aKey1->Line.Cost, aKey2->Line.Cost))
        return byCost;
    if (const int32_t byLayerDate = order(aKey1->Line.flDate, aKey2->Line.flDate))
        return byLayerDate;
    return byAbsNoThenSerial(aKey1, aKey2);
}

void TCostCollection::FillList(const TProdCollection& aProdList, vx::StockWarnings& aWarnings)
{
    pcDecimal = aProdList.pcDecimal;
    pcCtrlAcct = aProdList.pcCtrlAcct;
    pcCode = aProdList.pcCode;
    pcStore = aProdList.pcStore;
    for (const product_line_class_type* l : aProdList)
        if (!vx::isLayerLine(l->Line) && !vx::isReservationLine(l->Line))
            Add(std::make_unique<product_line_class_type>(l->Line));
    walkNeighbours();
    FixList(aWarnings);
}

// Neighbours of one cost: lines of one kind and layer date merge; an issue and a receipt
// net against each other, and the walk steps back where a line it netted is gone. Kit
// lines hold no units in these fields and are passed over.
void TCostCollection::walkNeighbours()
{
    int32_t i = 0;
    const auto stepBack = [&i] { i = std::max(i - 1, 0); };
    while (i + 1 < Count()) {
        product_line_record_type& cur = At(i)->Line;
        product_line_record_type& next = At(i + 1)->Line;
        if (cur.Cost != next.Cost || vx::isKitLine(cur) || vx::isKitLine(next)) {
            ++i;
            continue;
        }
        const bool curReceipt = vx::isReceiptLine(cur), nextReceipt = vx::isReceiptLine(next);
        if (curReceipt == nextReceipt) {
            if (cur.flDate == next.flDate) {
                mergeInto(cur, next);
                AtFree(i + 1);
            } else {
                ++i;
            }
            continue;
        }
        net(cur, next);
        if (!curReceipt) {
            if (cur.Units == 0) {
                const bool nextGone = next.Units == 0;
                AtFree(i);
                if (nextGone) {
                    AtFree(i);
                    stepBack();
                }
            } else {
                AtFree(i + 1);
                stepBack();
            }
        } else {
            if (next.Units == 0) {
                const bool curGone = cur.Units == 0;
                AtFree(i + 1);
                if (curGone) {
                    AtFree(i);
                    stepBack();
                }
            } else {
                AtFree(i);
                stepBack();
            }
        }
    }
}

bool TCostCollection::FixList(vx::StockWarnings& aWarnings)
{
    if (Count() == 0)
        return true;
    TFixList groups(Count(), 1);
    for (std::unique_ptr<product_line_class_type>& l : DeleteAll()) {
        auto probe = std::make_unique<fix_class_type>(fix_class_type{l->Line.Cost, nullptr});
        int32_t at = 0;
        if (!groups.Search(probe.get(), at)) {
            probe->List = std::make_unique<TCostCollection>(10, 10, pcDecimal, pcCtrlAcct, pcCode, pcStore);
            groups.AtInsert(at, std::move(probe));
        }
        groups.At(at)->List->Add(std::move(l));
    }
    for (const fix_class_type* group : groups) {
        TCostCollection& g = *group->List;
        while (g.Count() > 0 && !vx::isReceiptLine(g.Line(0)) && !vx::isKitLine(g.Line(0))) {
            int32_t r = 1;
            while (r < g.Count() && !vx::isReceiptLine(g.Line(r)))
                ++r;
            if (r == g.Count()) {
                aWarnings.Add(1051, Kbl2String(pcCode.raw()) + QStringLiteral(" likutis"));
                break;
            }
            net(g.At(0)->Line, g.At(r)->Line);
            if (g.Line(r).Units == 0)
                g.AtFree(r);
            if (g.Line(0).Units == 0)
                g.AtFree(0);
        }
        for (std::unique_ptr<product_line_class_type>& l : g.DeleteAll())
            Add(std::move(l));
    }
    return true;
}

int32_t TFixList::Compare(const fix_class_type* const& aKey1, const fix_class_type* const& aKey2) const
{
    return order(aKey1->Cost, aKey2->Cost);
}

int32_t TDateCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    if (const int32_t byLayerDate = order(aKey1->Line.flDate, aKey2->Line.flDate))
        return byLayerDate;
    return byAbsNoThenSerial(aKey1, aKey2);
}

bool TDateCollection::FillList(TCostCollection& aCostList, int32_t aOrderDate, bool aCompress)
{
    for (std::unique_ptr<product_line_class_type>& l : aCostList.DeleteAll())
        Add(std::move(l));
    if (!aCompress)
        return true;
    int32_t i = 0;
    while (i + 1 < Count()) {
        const product_line_record_type& cur = Line(i);
        product_line_record_type& next = At(i + 1)->Line;
        if (cur.Cost == next.Cost && cur.Date <= aOrderDate && next.Date <= aOrderDate) {
            next.Units = vx::clampUnits(int64_t(next.Units) + cur.Units);
            AtFree(i);
        } else {
            ++i;
        }
    }
    return true;
}
