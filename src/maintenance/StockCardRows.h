#pragma once
// A product card's stored lines as the stock tools read and delete them: all of the card's
// lines in the order of the line key (date, then number), and one line found by its number.
// UI thread only.
#include "data/Prod_Dat.h"

#include <vector>

class TxBtrieve;

namespace vx {

std::vector<product_line_record_type> storedCardLines(TxBtrieve& aLines, const product_header_record_type& aCard);
// Positions aLines on the line of that number (its buffer holds it); false when there is none.
bool findStoredLine(TxBtrieve& aLines, int32_t aNo);
// The highest line number of the file, 0 when it is empty.
int32_t lastStoredLineNo(TxBtrieve& aLines);

}  // namespace vx
