#pragma once
// Walking and sorting a card's lines. A long card's lines lie all over memory, and a walk or
// sort that reads them where they lie waits on the memory more than it works: the walks ask
// for a line's memory some lines before they reach it, and a sort puts the keys into a
// compact array, sorts them there, and the lines follow in their order.
#include "stock/Prod_Det.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

// How far ahead: first the cache line of a line's kind (which says what else the walk reads),
// then, nearer, the fields of a movement; a layer or reservation is mostly passed over on its
// kind alone.
constexpr std::size_t kLinesAhead = 16;
constexpr std::size_t kKindsAhead = 64;

// Every cache line of an object, for a walk that copies it whole.
template <typename T>
void prefetchWhole(const T* aObject)
{
    const char* at = reinterpret_cast<const char*>(aObject);
    for (std::size_t b = 0; b < sizeof(T); b += 64)
        __builtin_prefetch(at + b);
    __builtin_prefetch(at + sizeof(T) - 1);
}

// The fields the card's orders read: number, date, cost, kind, units, layer date.
inline void prefetchKeyFields(const product_line_class_type* aLine)
{
    const char* at = reinterpret_cast<const char*>(aLine);
    __builtin_prefetch(at + offsetof(product_line_record_type, No));
    __builtin_prefetch(at + offsetof(product_line_record_type, Cost));
    __builtin_prefetch(at + offsetof(product_line_record_type, Units));
    __builtin_prefetch(at + offsetof(product_line_record_type, flDate));
}

// The fields the card's walks read: those of the orders and the serial.
inline void prefetchWalkFields(const product_line_class_type* aLine)
{
    prefetchKeyFields(aLine);
    __builtin_prefetch(reinterpret_cast<const char*>(aLine) + sizeof(product_line_class_type) - 1);
}

// Before a walk over aLines reads line aAt; called for every line, so never a call itself.
template <typename Lines>
[[gnu::always_inline]] inline void prefetchAhead(const Lines& aLines, std::size_t aAt)
{
    const std::size_t n = aLines.size();
    if (aAt + kKindsAhead < n)
        __builtin_prefetch(&std::to_address(aLines[aAt + kKindsAhead])->Line._type);
    if (aAt + kLinesAhead < n) {
        const product_line_class_type* l = std::to_address(aLines[aAt + kLinesAhead]);
        if (!isLayerLine(l->Line) && !isReservationLine(l->Line))
            prefetchWalkFields(l);
    }
}

// A number per exact unit cost (-0 and 0 being one cost, each NaN a cost of its own), in one
// flat table: a card's walk looks a cost up for every line, and a card of a cost per lot
// would otherwise chase a node of its own for each.
class CostTable {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The number kept for aCost; kNone for a cost not met before, for the caller to set.
    uint32_t& operator[](double aCost)
    {
        if (2 * (used_ + 1) > entries_.size())
            grow();
        const double cost = aCost == 0 ? 0.0 : aCost;
        std::size_t at = slotOf(cost);
        while (entries_[at].Used && !(entries_[at].Cost == cost))
            at = (at + 1) & (entries_.size() - 1);
        if (!entries_[at].Used) {
            entries_[at] = {cost, kNone, true};
            ++used_;
        }
        return entries_[at].Value;
    }

private:
    struct Entry {
        double Cost = 0;
        uint32_t Value = kNone;
        bool Used = false;
    };

    // The product's top bits: every bit of the cost reaches them. Its middle bits see only
    // the low bits of the mantissa, which are zero for whole and half costs, so such costs
    // fell into a few runs of slots and a card of many paid a walk along a run for each.
    std::size_t slotOf(double aCost) const
    {
        uint64_t bits;
        std::memcpy(&bits, &aCost, sizeof bits);
        return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void grow()
    {
        std::vector<Entry> old(std::max<std::size_t>(16, 2 * entries_.size()));
        old.swap(entries_);
        shift_ = 64 - std::countr_zero(entries_.size());
        for (const Entry& e : old) {
            if (!e.Used)
                continue;
            std::size_t at = slotOf(e.Cost);
            while (entries_[at].Used)
                at = (at + 1) & (entries_.size() - 1);
            entries_[at] = e;
        }
    }

    std::vector<Entry> entries_;
    std::size_t used_ = 0;
    int shift_ = 64;  // 64 less the bits of a slot number
};

// Merges ascending runs of aKeys, aRuns their starts and then the end, pairwise until one is
// left.
template <typename Key, typename Less>
void mergeKeyRuns(std::vector<Key>& aKeys, std::vector<std::size_t> aRuns, Less aLess)
{
    std::vector<Key> merged(aKeys.size());
    while (aRuns.size() > 2) {
        std::vector<std::size_t> next{0};
        for (std::size_t r = 0; r + 1 < aRuns.size(); r += 2) {
            const auto first = aKeys.begin();
            if (r + 2 < aRuns.size()) {
                std::merge(first + aRuns[r], first + aRuns[r + 1], first + aRuns[r + 1], first + aRuns[r + 2],
                           merged.begin() + aRuns[r], aLess);
                next.push_back(aRuns[r + 2]);
            } else {
                std::copy(first + aRuns[r], first + aRuns[r + 1], merged.begin() + aRuns[r]);
                next.push_back(aRuns[r + 1]);
            }
        }
        aKeys.swap(merged);
        aRuns = std::move(next);
    }
}

// Keys that interleave a few ascending sequences (a card's receipts and its issues, each in
// the file's order of date and number) dealt into as few ascending piles as take them, each
// key onto the pile whose last key is the greatest below it, then merged. False, the keys as
// they were, when more than a few piles would be needed.
template <typename Key, typename Less>
bool sortKeysInPiles(std::vector<Key>& aKeys, Less aLess)
{
    constexpr std::size_t kPiles = 8;
    std::vector<std::vector<Key>> piles;
    for (const Key& k : aKeys) {
        std::vector<Key>* onto = nullptr;
        for (std::vector<Key>& p : piles)
            if (aLess(p.back(), k) && (!onto || aLess(onto->back(), p.back())))
                onto = &p;
        if (!onto) {
            if (piles.size() == kPiles)
                return false;
            onto = &piles.emplace_back();
        }
        onto->push_back(k);
    }
    std::vector<std::size_t> runs{0};
    std::size_t at = 0;
    for (const std::vector<Key>& p : piles) {
        std::copy(p.begin(), p.end(), aKeys.begin() + std::ptrdiff_t(at));
        at += p.size();
        runs.push_back(at);
    }
    mergeKeyRuns(aKeys, std::move(runs), aLess);
    return true;
}

// Sorts keys that mostly come as a few ascending runs (a card's lines of one cost each in
// date order, the cost groups one after another): the runs are merged pairwise, n log(runs)
// instead of n log n. Keys of many short runs are dealt into piles when a few take them, else
// go to std::sort. Distinct keys never equal, so any way gives the one order.
template <typename Key, typename Less>
void sortKeysInRuns(std::vector<Key>& aKeys, Less aLess)
{
    std::vector<std::size_t> runs{0};  // where each run starts, then the end
    for (std::size_t i = 1; i < aKeys.size(); ++i)
        if (aLess(aKeys[i], aKeys[i - 1]))
            runs.push_back(i);
    if (runs.size() == 1)
        return;
    if (runs.size() * 8 > aKeys.size()) {
        if (!sortKeysInPiles(aKeys, aLess))
            std::sort(aKeys.begin(), aKeys.end(), aLess);
        return;
    }
    runs.push_back(aKeys.size());
    mergeKeyRuns(aKeys, std::move(runs), aLess);
}

// Sorts a list's lines as its Compare orders them: by aHeadOf(record), which orders them as
// Compare does up to the serial, then by the serial for lines whose heads tie. The serial, on
// the object's last cache line, is read only there.
template <typename HeadOf>
void sortLinesByKey(std::vector<std::unique_ptr<product_line_class_type>>& aLines, HeadOf aHeadOf)
{
    using Head = decltype(aHeadOf(aLines.front()->Line));
    struct Key {
        Head Of;
        std::size_t At;
    };
    std::vector<Key> keys;
    keys.reserve(aLines.size());
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (i + kLinesAhead < aLines.size())
            prefetchKeyFields(aLines[i + kLinesAhead].get());
        keys.push_back({aHeadOf(aLines[i]->Line), i});
    }
    sortKeysInRuns(keys, [&aLines](const Key& a, const Key& b) {
        if (a.Of < b.Of)
            return true;
        if (b.Of < a.Of)
            return false;
        return aLines[a.At]->Serial() < aLines[b.At]->Serial();
    });
    std::vector<std::unique_ptr<product_line_class_type>> sorted;
    sorted.reserve(aLines.size());
    for (const Key& k : keys)
        sorted.push_back(std::move(aLines[k.At]));
    aLines = std::move(sorted);
}

}  // namespace vx
