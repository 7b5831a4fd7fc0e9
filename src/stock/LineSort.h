#pragma once
// Walking and sorting a card's lines. A long card's lines lie all over memory, and a walk or
// sort that reads them where they lie waits on the memory more than it works: the walks ask
// for a line's memory some lines before they reach it, and a sort puts the keys into a
// compact array, sorts them there, and the lines follow in their order.
#include "stock/Prod_Det.h"

#include <algorithm>
#include <cstddef>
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

// The fields the card's orders and walks read: number, date, cost, kind, units, layer date, serial.
inline void prefetchWalkFields(const product_line_class_type* aLine)
{
    const char* at = reinterpret_cast<const char*>(aLine);
    __builtin_prefetch(at + offsetof(product_line_record_type, No));
    __builtin_prefetch(at + offsetof(product_line_record_type, Cost));
    __builtin_prefetch(at + offsetof(product_line_record_type, Units));
    __builtin_prefetch(at + offsetof(product_line_record_type, flDate));
    __builtin_prefetch(at + sizeof(product_line_class_type) - 1);
}

// Before a walk over aLines reads line aAt.
template <typename Lines>
void prefetchAhead(const Lines& aLines, std::size_t aAt)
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

// aKeyOf(line) must order the lines as the list's Compare does, distinct lines never equal.
template <typename KeyOf>
void sortLinesByKey(std::vector<std::unique_ptr<product_line_class_type>>& aLines, KeyOf aKeyOf)
{
    using Key = decltype(aKeyOf(*aLines.front()));
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(aLines.size());
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (i + kLinesAhead < aLines.size())
            prefetchWalkFields(aLines[i + kLinesAhead].get());
        keys.emplace_back(aKeyOf(*aLines[i]), i);
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<product_line_class_type>> sorted;
    sorted.reserve(aLines.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(aLines[k.second]));
    aLines = std::move(sorted);
}

}  // namespace vx
