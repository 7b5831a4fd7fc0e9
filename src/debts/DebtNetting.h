#pragma once
// The nettings of the debts report's grouped orders, over one customer's matched lines in
// list order, each standing for a line with its signed amount:
//   - the negatives netting: every positive line nets against the run of negative lines
//     just before it, then every negative line against the run of positive ones;
//   - the document netting: negatives against the positives before them, then positives
//     against the negatives before them, remembering each line's amount before.
// A netting pair is a line k and the oldest line r of the run just before it; their sum
// stays on one of them and the other goes (both when the sum is 0). A line with no such
// run nets with nothing: the pair is sought afresh for every line. A pass is repeated
// while its last line of the acting sign found a run and more than one line is left, so
// every repeat removes a line and the passes end. No files, no widgets.
#include "data/DrCr_Dat.h"

#include <cstdint>
#include <vector>

namespace vx {

struct NettedLine {
    const drcr_line_record_type* Line = nullptr;  // whose date and document the amount keeps
    int64_t Amount = 0;                           // signed, as netted so far
    int64_t Before = 0;                           // the amount before the document netting
};

// Zero amounts are dropped first.
void netNegatives(std::vector<NettedLine>& aLines);
void netDocuments(std::vector<NettedLine>& aLines);

}  // namespace vx
