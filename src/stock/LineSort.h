#pragma once
// Sorting a card's lines by a key taken from each line by value. A long card's lines lie all
// over memory, and a sort that reads them where they lie for every comparison waits on the
// memory more than it compares: the keys go into a compact array, are sorted there, and the
// lines follow in their order.
#include "stock/Prod_Det.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

// aKeyOf(line) must order the lines as the list's Compare does, distinct lines never equal.
template <typename KeyOf>
void sortLinesByKey(std::vector<std::unique_ptr<product_line_class_type>>& aLines, KeyOf aKeyOf)
{
    using Key = decltype(aKeyOf(*aLines.front()));
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(aLines.size());
    for (std::size_t i = 0; i < aLines.size(); ++i)
        keys.emplace_back(aKeyOf(*aLines[i]), i);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<product_line_class_type>> sorted;
    sorted.reserve(aLines.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(aLines[k.second]));
    aLines = std::move(sorted);
}

}  // namespace vx
