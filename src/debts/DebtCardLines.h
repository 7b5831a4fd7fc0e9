#pragma once
// A debt card's lines as the debt reports read them: straight from DCLN on key 2 (customer,
// control account, kind, then the stored line number and date), without a line list.
// UI thread only: the walk moves the file's cursor.
#include "data/DrCr_Dat.h"

#include <functional>

class TVexaBtrieve;

namespace vx {

// The lines from aProbe's key on, while aLine answers true.
void eachLineFrom(TVexaBtrieve& aLines, const drcr_line_record_type& aProbe,
                  const std::function<bool(const drcr_line_record_type&)>& aLine);
// Every line of aCard, in its stored order.
void eachCardLine(TVexaBtrieve& aLines, const drcr_header_record_type& aCard,
                  const std::function<void(const drcr_line_record_type&)>& aLine);

}  // namespace vx
