#include "stock/Prod_Det.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "stock/LineSort.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace vx {

int32_t clampUnits(int64_t aUnits) { return int32_t(std::clamp<int64_t>(aUnits, -INT32_MAX, INT32_MAX)); }

QStringList unitsOutOfRangeTexts(uint8_t aDecimal, int64_t aUnits)
{
    // The shown sum is brought to whole units one decimal at a time.
    double shown = double(aUnits);
    for (int d = 0; d < aDecimal; ++d)
        shown = std::nearbyint(shown / 10);
    return {Float2StrDigits(6, shown), QStringLiteral("0"), Float2StrDigits(6, Fixed2Float(aDecimal, INT32_MAX))};
}

int64_t finalLayerUnits(const TProdCollection& aList)
{
    int32_t i = aList.Count() - 1;
    while (i >= 0 && isReservationLine(aList.Line(i)))
        --i;
    int64_t units = 0;
    for (; i >= 0 && isLayerLine(aList.Line(i)); --i)
        units += aList.Line(i).Units;
    return units;
}

}  // namespace vx

namespace {

std::atomic<uint64_t> nextSerial{1};

// A kit line's component code as the data files' index orders it, cut to 13 characters.
QByteArray kitSortCode(const product_line_record_type& l)
{
    return SortString(QByteArray(l.SetProdCode.Chars, 13));
}

bool sameBytes(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ItemNo shares its bytes with the end of a kit line's SetDescr: a description that reaches
// them keeps its characters and the line gets no number there.
bool kitNumberFits(const product_line_record_type& l)
{
    constexpr std::size_t itemNoAt = offsetof(product_line_record_type, ItemNo);
    constexpr std::size_t charsAt = offsetof(product_line_record_type, SetDescr) + 1;
    return charsAt + l.SetDescr.Length <= itemNoAt;
}

// What a cost layer holds beyond its kind and date: the walk keeps one per open cost, and a
// card of many open costs would otherwise hold a whole line for each.
struct OpenLayer {
    double Cost;
    int32_t Units;
    code_type CustCode;
    long_doc_type Doc;
};

// The layer a movement opens at its cost when none is open: its units (negative for an
// issue), with the receipt's customer and document.
OpenLayer openedBy(const product_line_record_type& aMove)
{
    const bool receipt = vx::isReceiptLine(aMove);
    OpenLayer l{aMove.Cost, vx::clampUnits(receipt ? int64_t(aMove.Units) : -int64_t(aMove.Units)), {}, {}};
    if (receipt) {
        l.CustCode = aMove.CustCode;
        l.Doc = aMove.Doc;
    }
    return l;
}

// The layer as a line of the list, dated aDate.
product_line_record_type layerLine(const OpenLayer& aLayer, int32_t aDate)
{
    product_line_record_type l{};
    l._type = plLAYER;
    l.Date = aDate;
    l.Cost = aLayer.Cost;
    l.Units = aLayer.Units;
    l.CustCode = aLayer.CustCode;
    l.Doc = aLayer.Doc;
    return l;
}

// The movement on the open layer of its cost (a line of the list or the walk's own); a
// receipt of another customer or document leaves the layer naming none.
template <typename Layer>
void moveLayer(Layer& aLayer, const product_line_record_type& aMove)
{
    const bool receipt = vx::isReceiptLine(aMove);
    const int64_t delta = receipt ? int64_t(aMove.Units) : -int64_t(aMove.Units);
    aLayer.Units = vx::clampUnits(int64_t(aLayer.Units) + delta);
    if (!receipt)
        return;
    if (!sameBytes(aLayer.CustCode, aMove.CustCode)) {
        aLayer.CustCode.clear();
        std::memset(&aLayer.Doc, 0, sizeof aLayer.Doc);
    } else if (!sameBytes(aLayer.Doc.Code, aMove.Doc.Code)) {
        std::memset(&aLayer.Doc, 0, sizeof aLayer.Doc);
    }
}

// A line of a kind whose place in Compare is a plain key: a receipt, an issue, a layer or a
// reservation (kit lines and other kinds are ordered by the comparison itself).
bool hasPlainOrder(const product_line_record_type& l)
{
    return vx::isReceiptLine(l) || vx::isIssueLine(l) || vx::isLayerLine(l) || vx::isReservationLine(l);
}

// TProdCollection::Compare's order of such lines up to the serial, by value: reservations
// last, then the date, receipts before issues before layers, the absolute number.
std::tuple<bool, int32_t, int, int64_t> plainHead(const product_line_record_type& l)
{
    const int rank = vx::isReceiptLine(l) ? 0 : vx::isIssueLine(l) ? 1 : 2;
    return {vx::isReservationLine(l), int32_t{l.Date}, rank, std::abs(int64_t(l.No))};
}

// Lines that come in the card file's key order (date, then number, as a load reads them) are
// in the list's order but on each date: there the receipts, the issues and the rest each keep
// the order they came in, and reservations go last in theirs. Putting them so is one pass,
// where a sort of a card whose receipts and issues alternate on a date would meet a run per
// line. False, nothing moved, for lines in any other order.
bool orderFromCardKey(std::vector<std::unique_ptr<product_line_class_type>>& aLines)
{
    struct Key {
        int32_t Date;
        int Rank;  // plainHead's, then reservations after every other line
        int64_t No;
        uint64_t Serial;
    };
    std::vector<Key> keys;
    keys.reserve(aLines.size());
    const Key* lastMove = nullptr;
    const Key* lastReservation = nullptr;
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (i + vx::kLinesAhead < aLines.size())
            vx::prefetchWalkFields(aLines[i + vx::kLinesAhead].get());  // the serial too
        const auto [reserved, date, rank, no] = plainHead(aLines[i]->Line);
        const Key& k = keys.emplace_back(Key{date, reserved ? 3 : rank, no, aLines[i]->Serial()});
        const Key*& last = reserved ? lastReservation : lastMove;
        if (last && std::tie(k.Date, k.No, k.Serial) < std::tie(last->Date, last->No, last->Serial))
            return false;
        last = &k;
    }
    std::vector<std::unique_ptr<product_line_class_type>> ordered;
    ordered.reserve(aLines.size());
    for (std::size_t from = 0; from < keys.size();) {
        if (keys[from].Rank == 3) {
            ++from;
            continue;
        }
        std::size_t to = from;  // past the date's lines, reservations among them passed over
        while (to < keys.size() && (keys[to].Rank == 3 || keys[to].Date == keys[from].Date))
            ++to;
        for (int rank = 0; rank < 3; ++rank)
            for (std::size_t i = from; i < to; ++i)
                if (keys[i].Rank == rank)
                    ordered.push_back(std::move(aLines[i]));
        from = to;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].Rank == 3)
            ordered.push_back(std::move(aLines[i]));
    aLines = std::move(ordered);
    return true;
}

// The objects of the layers a recomputation drops, made over into the layers it computes:
// as many layers come back as went, and a long card's layers would otherwise cost a release
// and an allocation each. A layer made over stands for a new line, with a serial of its own.
class LayerStorage {
public:
    void give(std::unique_ptr<product_line_class_type> aLayer) { spare_.push_back(std::move(aLayer)); }

    std::unique_ptr<product_line_class_type> layer(const OpenLayer& aLayer, int32_t aDate)
    {
        const product_line_record_type layer = layerLine(aLayer, aDate);
        if (next_ == spare_.size())
            return std::make_unique<product_line_class_type>(layer, serials_);
        std::unique_ptr<product_line_class_type> l = std::move(spare_[next_++]);
        // Most layers come back as they were (a card recomputed after a change at its end):
        // reading the old bytes costs the memory half of what writing them over does.
        if (std::memcmp(&l->Line, &layer, sizeof layer) != 0)
            l->Line = layer;
        l->Renew(serials_);
        return l;
    }

private:
    product_line_class_type::SerialBlock serials_;
    std::vector<std::unique_ptr<product_line_class_type>> spare_;
    std::size_t next_ = 0;  // taken in the order given, so that the list walks memory forwards
};

// Whether lines come in the order of TProdCollection::Compare: each line of a plain-order
// kind after the one before it (the serial read only where the rest ties). A kit line or a
// kind of no plain order ends the check: its place is the comparison's own.
class ListOrderCheck {
public:
    void next(const product_line_class_type& aLine)
    {
        if (!plain_ || !hasPlainOrder(aLine.Line)) {
            plain_ = false;
            return;
        }
        if (last_ && inOrder_)
            inOrder_ = before(*last_, aLine);
        last_ = &aLine;
    }
    // Every line of a plain-order kind, and each after the one before.
    bool inOrder() const { return plain_ && inOrder_; }
    // Every line of a plain-order kind, some out of order.
    bool outOfPlainOrder() const { return plain_ && !inOrder_; }

private:
    static bool before(const product_line_class_type& a, const product_line_class_type& b)
    {
        const auto headA = plainHead(a.Line), headB = plainHead(b.Line);
        if (headA != headB)
            return headA < headB;
        return a.Serial() < b.Serial();
    }

    const product_line_class_type* last_ = nullptr;
    bool plain_ = true;
    bool inOrder_ = true;
};

// The working set of SetOnHandData: one layer per exact unit cost, in the order opened. A
// layer used up is left as a gap (Units 0) and forgotten by cost, so that a card with many
// open costs finds each in constant time and never shifts the others.
class LayerSet {
public:
    bool empty() const { return open_ == 0; }

    // Snapshot copies of every layer, dated aDate.
    void copyTo(std::vector<std::unique_ptr<product_line_class_type>>& aOut, int32_t aDate,
                LayerStorage& aStorage) const
    {
        for (const OpenLayer& l : layers_)
            if (l.Units != 0)
                aOut.push_back(aStorage.layer(l, aDate));
    }

    // The movement's effect on the layer of its exact cost.
    void apply(const product_line_record_type& aMove)
    {
        uint32_t& at = byCost_[aMove.Cost];
        if (at == vx::CostTable::kNone || layers_[at].Units == 0) {
            const OpenLayer l = openedBy(aMove);
            if (l.Units != 0) {
                at = uint32_t(layers_.size());
                layers_.push_back(l);
                ++open_;
            }
            return;
        }
        OpenLayer& layer = layers_[at];
        moveLayer(layer, aMove);
        if (layer.Units == 0)
            --open_;
    }

    // The open layers in the order opened.
    template <typename F>
    void forEach(F&& aVisit) const
    {
        for (const OpenLayer& l : layers_)
            if (l.Units != 0)
                aVisit(l);
    }

private:
    std::vector<OpenLayer> layers_;
    vx::CostTable byCost_;  // the last layer opened at each cost; open while its Units are not 0
    std::size_t open_ = 0;
};

}  // namespace

product_line_class_type::product_line_class_type() : Line{}, serial_(nextSerial++) {}

product_line_class_type::product_line_class_type(const product_line_record_type& aLine)
    : Line(aLine), serial_(nextSerial++)
{
}

product_line_class_type::product_line_class_type(SerialBlock& aSerials) : Line{}, serial_(aSerials.next()) {}

product_line_class_type::product_line_class_type(const product_line_record_type& aLine, SerialBlock& aSerials)
    : Line(aLine), serial_(aSerials.next())
{
}

void product_line_class_type::Renew(SerialBlock& aSerials) { serial_ = aSerials.next(); }

uint64_t product_line_class_type::SerialBlock::next()
{
    constexpr uint64_t kBlock = 1024;
    if (next_ == end_) {
        next_ = nextSerial.fetch_add(kBlock);
        end_ = next_ + kBlock;
    }
    return next_++;
}

TProdCollection::TProdCollection(int32_t aLimit, int32_t aDelta, uint8_t aDecimal, const code_type& aProdCtrlAcct,
                                 const product_code_type& aProdCode, const code_type& aProdStore)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped),
      pcDecimal(aDecimal),
      pcCtrlAcct(aProdCtrlAcct),
      pcCode(aProdCode),
      pcStore(aProdStore)
{
}

void TProdCollection::Add(std::unique_ptr<product_line_class_type> aLine)
{
    if (Insert(std::move(aLine)))
        Error(-3, Count());  // only the same object twice compares equal
}

void TProdCollection::AddAll(std::vector<std::unique_ptr<product_line_class_type>> aLines)
{
    if (Count() > 0) {
        for (std::unique_ptr<product_line_class_type>& l : aLines)
            Add(std::move(l));
        return;
    }
    const auto before = [this](const auto& a, const auto& b) { return Compare(a.get(), b.get()) < 0; };
    if (!std::is_sorted(aLines.begin(), aLines.end(), before)) {  // a walk's output mostly is
        if (ordersByCardKey()
            && std::all_of(aLines.begin(), aLines.end(), [](const auto& l) { return hasPlainOrder(l->Line); })) {
            if (!orderFromCardKey(aLines))
                vx::sortLinesByKey(aLines, plainHead);
        } else {
            std::sort(aLines.begin(), aLines.end(), before);
        }
    }
    SetLimit(int32_t(aLines.size()));
    for (std::unique_ptr<product_line_class_type>& l : aLines)
        AtInsert(Count(), std::move(l));
}

int32_t TProdCollection::Compare(const product_line_class_type* const& aKey1,
                                 const product_line_class_type* const& aKey2) const
{
    const product_line_record_type& a = aKey1->Line;
    const product_line_record_type& b = aKey2->Line;
    const bool aReserved = vx::isReservationLine(a), bReserved = vx::isReservationLine(b);
    if (aReserved != bReserved)
        return aReserved ? 1 : -1;
    const bool aKit = vx::isKitLine(a), bKit = vx::isKitLine(b);
    if (!aKit && !bKit) {
        if (a.Date != b.Date)
            return vx::threeWay(a.Date, b.Date);
        if (vx::isReceiptLine(a) && vx::isIssueLine(b))
            return -1;
        if (vx::isIssueLine(a) && vx::isReceiptLine(b))
            return 1;
    }
    const bool aLayer = vx::isLayerLine(a), bLayer = vx::isLayerLine(b);
    if (aLayer != bLayer)
        return aLayer ? 1 : -1;
    if (aKit && bKit && !sameBytes(a.SetProdCode, b.SetProdCode)) {
        // Codes equal in the collating order fall through to the number, so that the
        // order stays antisymmetric.
        const int32_t byCode = vx::threeWay(kitSortCode(a), kitSortCode(b));
        if (byCode != 0)
            return byCode;
    }
    if (const int32_t byNo = vx::threeWay(std::abs(int64_t(a.No)), std::abs(int64_t(b.No))))
        return byNo;
    return vx::threeWay(aKey1->Serial(), aKey2->Serial());
}

int32_t TProdCollection::flDate() const
{
    int32_t latest = 0;
    for (const product_line_class_type* l : *this)
        if (vx::isIssueLine(l->Line))
            latest = std::max(latest, int32_t{l->Line.Date});  // a copy: no reference to a packed field
    return latest;
}

void TProdCollection::AvailableUnits(int32_t& aOnHand, int32_t& aOrdered) const
{
    int64_t onHand = 0, ordered = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const product_line_record_type& l = Line(i);
        if (vx::isLayerLine(l))
            onHand += l.Units;
        else if (vx::isReservationLine(l))
            ordered += l.Units;
        else
            break;
    }
    aOnHand = vx::clampUnits(onHand);
    aOrdered = vx::clampUnits(ordered);
}

bool TProdCollection::ordersByCardKey() const { return typeid(*this) == typeid(TProdCollection); }

void TProdCollection::SetOnHandData() { setLayers(true); }

void TProdCollection::SetFinalLayers() { setLayers(false); }

void TProdCollection::setLayers(bool aSnapshots)
{
    Negative.Line = {};
    const bool layersKnown = storedAt_ == Changes();
    std::vector<std::unique_ptr<product_line_class_type>> items = DeleteAll();
    std::vector<std::unique_ptr<product_line_class_type>> moves, reservations;
    LayerStorage spare;
    moves.reserve(items.size());
    std::size_t nextStored = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::unique_ptr<product_line_class_type>& l = items[i];
        if (layersKnown) {
            if (nextStored == stored_.size() || stored_[nextStored] != i) {
                spare.give(std::move(l));
                continue;
            }
            ++nextStored;
        } else {
            vx::prefetchAhead(items, i);
        }
        if (vx::isReservationLine(l->Line))
            reservations.push_back(std::move(l));
        else if (vx::isLayerLine(l->Line))
            spare.give(std::move(l));
        else
            moves.push_back(std::move(l));
    }

    std::vector<std::unique_ptr<product_line_class_type>> lines;
    lines.reserve(moves.size() * (aSnapshots ? 2 : 1) + reservations.size());
    std::vector<uint32_t> stored;  // the places in lines of what is not a layer
    stored.reserve(moves.size() + reservations.size());
    // Made in the walk's order, the layers fall into place among movements and reservations
    // that were in the list's order; only then may the lines go to the list as they come.
    ListOrderCheck moveOrder, reservationOrder;
    const auto walk = [&] {
        LayerSet set;
        int32_t date = 0;  // the date of the last movement walked; every layer of the set carries it
        bool walked = false;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            vx::prefetchAhead(moves, i);
            std::unique_ptr<product_line_class_type>& move = moves[i];
            const product_line_record_type& m = move->Line;
            moveOrder.next(*move);
            if (!vx::isKitLine(m)) {
                if (aSnapshots && !set.empty() && m.Date != date)
                    set.copyTo(lines, date, spare);
                date = m.Date;
                walked = true;
                set.apply(m);
            }
            stored.push_back(uint32_t(lines.size()));
            lines.push_back(std::move(move));
        }
        if (walked) {
            set.forEach([&](const OpenLayer& l) {
                lines.push_back(spare.layer(l, date));
                if (l.Units < 0)
                    Negative.Line = lines.back()->Line;
            });
        }
    };
    walk();
    if (ordersByCardKey() && moveOrder.outOfPlainOrder()) {
        // Lines changed where they lie: the layers are those of the movements in order.
        moves.clear();
        for (std::unique_ptr<product_line_class_type>& l : lines)
            if (!vx::isLayerLine(l->Line))
                moves.push_back(std::move(l));
        lines.clear();
        stored.clear();
        vx::sortLinesByKey(moves, plainHead);
        Negative.Line = {};
        moveOrder = {};
        walk();
    }
    for (std::unique_ptr<product_line_class_type>& l : reservations) {
        reservationOrder.next(*l);
        stored.push_back(uint32_t(lines.size()));
        lines.push_back(std::move(l));
    }
    if (!ordersByCardKey() || !moveOrder.inOrder() || !reservationOrder.inOrder()) {
        AddAll(std::move(lines));
        stored.clear();
        for (int32_t i = 0; i < Count(); ++i)
            if (!vx::isLayerLine(Line(i)))
                stored.push_back(uint32_t(i));
    } else {
        SetLimit(int32_t(lines.size()));
        for (std::unique_ptr<product_line_class_type>& l : lines)
            AtInsert(Count(), std::move(l));
    }
    stored_ = std::move(stored);
    storedAt_ = Changes();
}

std::vector<const product_line_class_type*> TProdCollection::StoredLines() const
{
    std::vector<const product_line_class_type*> lines;
    if (const std::optional<PlacedLines> known = KnownStoredLines()) {
        lines.reserve(known->size());
        for (std::size_t i = 0; i < known->size(); ++i)
            lines.push_back((*known)[i]);
        return lines;
    }
    const std::span<product_line_class_type* const> items(std::to_address(begin()), std::size_t(Count()));
    lines.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        vx::prefetchAhead(items, i);
        if (!vx::isLayerLine(items[i]->Line))
            lines.push_back(items[i]);
    }
    return lines;
}

void TProdCollection::AddAtEnd(std::vector<std::unique_ptr<product_line_class_type>> aMoves)
{
    const auto before = [this](const auto& a, const auto& b) { return Compare(a.get(), b.get()) < 0; };
    std::sort(aMoves.begin(), aMoves.end(), before);
    int32_t reserved = Count();
    while (reserved > 0 && vx::isReservationLine(Line(reserved - 1)))
        --reserved;
    int32_t layers = reserved;
    while (layers > 0 && vx::isLayerLine(Line(layers - 1)))
        --layers;
    bool atEnd = !aMoves.empty() && (layers == 0 || Compare(At(layers - 1), aMoves.front().get()) < 0);
    for (const std::unique_ptr<product_line_class_type>& m : aMoves)
        atEnd = atEnd && !vx::isKitLine(m->Line) && !vx::isLayerLine(m->Line) && !vx::isReservationLine(m->Line);
    if (!atEnd) {
        for (std::unique_ptr<product_line_class_type>& m : aMoves)
            Add(std::move(m));
        SetFinalLayers();
        return;
    }
    // The listed final layers are the walk's open layers in the order opened, one per cost,
    // so the walk goes on in them: a layer used up leaves, a new cost's layer comes last. Its
    // objects stay, so the layers keep the order of their serials.
    const int32_t date = aMoves.back()->Line.Date;
    for (std::unique_ptr<product_line_class_type>& m : aMoves) {
        const product_line_record_type& move = m->Line;
        int32_t open = layers;
        while (open < reserved && Line(open).Cost != move.Cost)
            ++open;
        if (open == reserved) {
            const OpenLayer l = openedBy(move);
            if (l.Units != 0)
                AtInsert(reserved++, std::make_unique<product_line_class_type>(layerLine(l, move.Date)));
        } else {
            moveLayer(At(open)->Line, move);
            if (Line(open).Units == 0) {
                static_cast<void>(AtDelete(open));
                --reserved;
            }
        }
        AtInsert(layers++, std::move(m));
        ++reserved;
    }
    Negative.Line = {};
    for (int32_t i = layers; i < reserved; ++i) {
        product_line_record_type& l = At(i)->Line;
        l.Date = date;
        if (l.Units < 0)
            Negative.Line = l;
    }
}

bool TProdCollection::UnitsWithCostOnHand(double& aCost, int32_t aDate, int32_t& aOnHand, QString& aErrMsg) const
{
    aErrMsg.clear();
    aOnHand = 0;
    if (Count() == 0)
        return false;
    double tolerance = 50;
    for (int i = 0; i < PurchasePriceDecimals; ++i)
        tolerance /= 10;

    int32_t p = 0;
    while (p < Count() && Line(p).Date <= aDate)
        ++p;
    while (p > 0 && vx::isReservationLine(Line(p - 1)))
        --p;
    if (aCost != 0)
        while (p > 0 && vx::isLayerLine(Line(p - 1)) && std::fabs(Line(p - 1).Cost - aCost) >= tolerance)
            --p;
    const int32_t candidate = p > 0 ? p - 1 : 0;
    const product_line_record_type& c = Line(candidate);
    if (vx::isLayerLine(c)) {
        if (aCost != 0) {
            aCost = c.Cost;
            aOnHand = c.Units;
        } else {
            int64_t sum = 0;
            for (int32_t i = candidate; i >= 0 && vx::isLayerLine(Line(i)); --i)
                sum += Line(i).Units;
            aOnHand = vx::clampUnits(sum);
        }
        return true;
    }
    const QString date = IntDate2Str4(aDate);
    if (aCost != 0) {
        aErrMsg = vx::numberedErrorMessage(1126, QStringLiteral("0"), Float2MoneyStr(PurchasePriceDecimals, aCost),
                                           date, 0);
    } else {
        const bool kit = vx::isKitLine(c);
        const QString key = Code2String(kit ? c.SetCtrlAcct : c.CtrlAcct) + QLatin1Char(':')
                            + Kbl2String(kit ? c.SetProdCode.raw() : c.ProdCode.raw()) + QLatin1Char(':')
                            + Code2String(kit ? c.SetStore : c.Store);
        aErrMsg = vx::numberedErrorMessage(1125, QStringLiteral("0"), date,
                                           QLatin1Char('"') + key + QLatin1Char('"'), 0);
    }
    return false;
}

bool TProdCollection::TotalProduct(uint8_t aDecimal, int32_t& aOnHandUnits, double& aOnHand, int32_t& aOnOrderUnits,
                                   QString& aErrMsg) const
{
    aOnOrderUnits = 0;
    if (!OnHandTotal(aDecimal, aOnHandUnits, aOnHand, aErrMsg))
        return false;
    int64_t ordered = 0;
    for (const product_line_class_type* l : *this)
        if (vx::isReservationLine(l->Line))
            ordered += l->Line.Units;
    aOnOrderUnits = vx::clampUnits(ordered);
    return true;
}

bool TProdCollection::OnHandTotal(uint8_t aDecimal, int32_t& aOnHandUnits, double& aOnHand, QString& aErrMsg) const
{
    aErrMsg.clear();
    aOnHandUnits = 0;
    aOnHand = 0;
    int32_t i = Count() - 1;
    while (i >= 0 && vx::isReservationLine(Line(i)))
        --i;
    int64_t units = 0;
    for (; i >= 0 && vx::isLayerLine(Line(i)); --i) {
        units += Line(i).Units;
        aOnHand += Fixed2Float(aDecimal, Line(i).Units) * Line(i).Cost;
    }
    if (units > INT32_MAX || units < -INT32_MAX) {
        aOnHandUnits = vx::clampUnits(units);
        const QStringList texts = vx::unitsOutOfRangeTexts(aDecimal, units);
        aErrMsg = vx::numberedErrorMessage(1017, texts[0], texts[1], texts[2], 0);
        return false;
    }
    aOnHandUnits = int32_t(units);
    return true;
}

void TProdCollection::SetRange(int32_t /*aRange*/)
{
    int32_t n = 0;
    int32_t date = 0;  // of the last numbered line that is not a kit line
    for (product_line_class_type* item : *this) {
        product_line_record_type& l = item->Line;
        if (vx::isLayerLine(l)) {
            l.ItemNo = 0;
            continue;
        }
        ++n;
        // A card past 32767 lines shows the largest number the field holds.
        const int16_t shown = int16_t(std::min(n, int32_t(INT16_MAX)));
        if (vx::isKitLine(l)) {
            if (kitNumberFits(l))
                l.ItemNo = shown;
            continue;
        }
        l.ItemNo = l.Date != date ? shown : int16_t(-shown);
        date = l.Date;
    }
}
