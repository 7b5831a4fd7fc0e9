/*
 * Reads an asset card's lines with their file positions and saves an edited set of them, also when
 * the card's code has changed. A save deals with one kind of line, quarterly or not, and leaves
 * lines of the other kind alone unless the code changed. On a change of code, lines already under
 * the new code are first dropped or adopted, then the edited kind is rewritten, and last the other
 * kind is moved over.
 */
#include "assets/FAssCardLines.h"

#include "data/LineRewrite.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"

#include <algorithm>
#include <cstring>

namespace vx::fa {

namespace {

bool sameCodeAnyCase(const code_type& a, const code_type& b) { return a.text().toUpper() == b.text().toUpper(); }

bool samePeriod(const fixed_assets_line_record_type& a, const fixed_assets_line_record_type& b)
{
    return a.Year == b.Year && a.Month == b.Month;
}

}  // namespace

// The key holds the code followed by zeros, so the search starts ahead of the code's first period.
// Reading stops at a failed read or at another code.
std::vector<PlacedLine> placedLines(TxBtrieve& aLines, const code_type& aCode)
{
    std::vector<PlacedLine> lines;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    fixed_assets_line_record_type line{};
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::FALN::CodeYearMonth, key, ref, &line); aLines.IsamOK && sameCodeAnyCase(line.Code, aCode);
         aLines.xNextRecord(keys::FALN::CodeYearMonth, key, ref, &line))
        lines.push_back({line, ref});
    return lines;
}

void saveCardLines(TxBtrieve& aLines, const code_type& aOldCode, const code_type& aCode,
                   std::vector<fixed_assets_line_record_type> aEdited, bool aQuarterly)
{
    // An empty old code means a new card, and a change of letter case alone is no move.
    const bool moved = !aOldCode.isEmpty() && !sameCodeAnyCase(aOldCode, aCode);
    std::vector<PlacedLine> own = placedLines(aLines, aOldCode.isEmpty() ? aCode : aOldCode);
    if (moved) {
        // Lines under the new code belong to no card: the card's own of a period win.
        for (const PlacedLine& o : placedLines(aLines, aCode)) {
            const bool taken = std::any_of(own.begin(), own.end(),
                                           [&o](const PlacedLine& p) { return samePeriod(p.Line, o.Line); });
            if (taken) {
                // The record is fetched by its position first, so that the delete hits this one.
                aLines.GetDirect(o.Position);
                aLines.DeleteRecord();
            } else {
                // Adopted lines count as taken for the rest of the loop, so a second one of the
                // same period is deleted.
                own.push_back(o);
            }
        }
    }

    std::vector<StoredLine<fixed_assets_line_record_type>> stored;
    std::vector<PlacedLine> otherKind;
    for (const PlacedLine& p : own) {
        if (faQuarterlyLine(p.Line) == aQuarterly)
            stored.push_back({p.Line, p.Position});
        else
            otherKind.push_back(p);
    }
    // A line of a stored period takes over its number: identical lines are then left alone
    // and changed ones updated in place.
    std::vector<bool> numbered(stored.size(), false);
    std::vector<fixed_assets_line_record_type*> edited;
    for (fixed_assets_line_record_type& e : aEdited) {
        // Zero marks a line without a stored match. A stored number is given out once: with one
        // stored line of a period and two edited ones, the first gets its number and the second
        // keeps 0.
        e.No = 0;
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (!numbered[i] && samePeriod(stored[i].Line, e)) {
                numbered[i] = true;
                e.No = stored[i].Line.No;
                break;
            }
        // These pointers lead into aEdited, which must not grow or shrink until rewriteLines is
        // done.
        edited.push_back(&e);
    }
    rewriteLines(aLines, stored, edited);

    if (!moved)
        return;
    auto& buffer = *static_cast<fixed_assets_line_record_type*>(aLines.Data());
    for (const PlacedLine& p : otherKind) {
        // Adopted lines already carry the new code byte for byte; ones differing in letter case
        // are still rewritten.
        if (std::memcmp(p.Line.Code.Chars, aCode.Chars, sizeof aCode.Chars) == 0)
            continue;
        // The fetch fills the buffer with the stored record, so replacing the code afterwards
        // keeps its other fields.
        aLines.GetDirect(p.Position);
        buffer.Code = aCode;
        aLines.UpdateRecord();
    }
}

}  // namespace vx::fa
