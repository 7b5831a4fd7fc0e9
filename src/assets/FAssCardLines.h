#pragma once
// An asset card's depreciation lines as its save leaves them, with the fewest writes: the
// lines of the kind the card edits (monthly, or quarterly in quarterly mode) become exactly
// the edited ones (a line equal in every byte stays, one of the same year and Month is
// updated in place, the stored ones left over are deleted, the edited ones left over are
// inserted with No 0 for the file to number); lines of the other kind are not touched. When
// the card's code changed, every line of the old code goes to the new one in the same
// writes, so that no line stays behind for a later card of the old code; a line already
// stored under the new code (a code no card had) is the card's own then, and one of the same
// year and Month as a line of the old code gives way to it. Writes through aLines inside the
// caller's transaction; a failure leaves the rest to the caller's abort.
#include "data/FAss_Dat.h"

#include <vector>

class TxBtrieve;

namespace vx::fa {

// The stored lines of aCode in the order of the line key, the code compared in upper case as
// the key compares it, each with its record position.
struct PlacedLine {
    fixed_assets_line_record_type Line;
    int32_t Position;
};
std::vector<PlacedLine> placedLines(TxBtrieve& aLines, const code_type& aCode);

// aOldCode is the code the card was read with (empty for a new card); aEdited carry aCode.
void saveCardLines(TxBtrieve& aLines, const code_type& aOldCode, const code_type& aCode,
                   std::vector<fixed_assets_line_record_type> aEdited, bool aQuarterly);

}  // namespace vx::fa
