#pragma once
// A card's line list with a long history for the stock benchmarks: a receipt at one of five
// costs and an issue on every date, a reservation every tenth line; no layers yet.
#include "stock/Prod_Det.h"

#include <memory>
#include <vector>

namespace vxbench {

inline std::unique_ptr<TProdCollection> cardHistory(int aLines)
{
    code_type acct{}, store{};
    product_code_type code{};
    acct.setRaw("2010");
    code.setRaw("P1");
    store.setRaw("S1");
    auto list = std::make_unique<TProdCollection>(10, 10, 2, acct, code, store);
    static const double costs[] = {150, 162.5, 170, 181.25, 199.99};
    std::vector<std::unique_ptr<product_line_class_type>> lines;
    int32_t date = 20200101;
    for (int no = 1, day = 0; no <= aLines; ++date, ++day) {
        for (char kind : {plRECEIPT, plFIFO_ISSUE, plRESERVATION}) {
            if (no > aLines || (kind == plRESERVATION && no % 10 != 0))
                continue;
            product_line_record_type l{};
            l.No = no;
            l.Date = date;
            l.flDate = date;
            l._type = kind;
            l.Units = kind == plRECEIPT ? 1000 : kind == plFIFO_ISSUE ? 900 : 50;
            l.Cost = kind == plRESERVATION ? 0 : costs[day % 5];
            lines.push_back(std::make_unique<product_line_class_type>(l));
            ++no;
        }
    }
    list->AddAll(std::move(lines));
    return list;
}

}  // namespace vxbench
