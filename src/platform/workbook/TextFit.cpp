/*
 * Estimates wrapped height from character counts alone, without font metrics, filling each line
 * greedily; an empty text or paragraph still counts as one line.
 */
#include "platform/workbook/TextFit.h"

#include <QStringList>
#include <algorithm>

namespace vx::xlsx {

int wrappedLineCount(const QString& text, double widthInCharacters)
{
    // A cell keeps about one character of padding.
    const int budget = std::max(1, static_cast<int>(widthInCharacters) - 1);
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        int used = 0;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            int length = static_cast<int>(word.size());
            if (used > 0 && used + 1 + length <= budget) {
                used += 1 + length;
                continue;
            }
            if (used > 0)
                ++lines;
            // With a budget of 9, a 20-character word adds two lines (20, 11, 2) and leaves 2
            // used, so a following short word can share its last line.
            for (; length > budget; length -= budget)
                ++lines;
            used = length;
        }
    }
    return lines;
}

}  // namespace vx::xlsx
