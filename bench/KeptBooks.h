#pragma once
// A benchmark's books made once for each set of sizes and kept until the program ends: the
// benchmark library runs a case several times at one size, and the books cost more than a run.
// They are measured once their store is settled.
#include "SettledStores.h"

#include <map>
#include <memory>
#include <tuple>

namespace vxbench {

template <class Books, class... Sizes>
Books& keptBooks(Sizes... aSizes)
{
    static std::map<std::tuple<Sizes...>, std::unique_ptr<Books>> kept;
    std::unique_ptr<Books>& b = kept[std::tuple<Sizes...>(aSizes...)];
    if (!b) {
        b = std::make_unique<Books>(aSizes...);
        settleStores();
    }
    return *b;
}

}  // namespace vxbench
