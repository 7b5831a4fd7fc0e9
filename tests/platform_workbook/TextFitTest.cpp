/*
 * Checks the line count for a cell's text against expected results at given column widths,
 * including blank and overlong text.
 */
#include "platform/workbook/TextFit.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFit, WrappedLinesOfACell)
{
    // One unit of width stays unused: nine digits fit a width of 10, ten need two lines. Likewise
    // 15 letters at width 6 break into three fives.
    struct Case {
        const char* name;
        QString text;
        double width;
        int lines;
    } cases[] = {
        {"fits", QStringLiteral("Penki eurai"), 20, 1},
        {"exactly the line", QStringLiteral("123456789"), 10, 1},
        {"one over", QStringLiteral("1234567890"), 10, 2},
        {"words wrap whole", QStringLiteral("vienas du trys keturi"), 10, 3},
        {"a long word is broken", QStringLiteral("Nepriklausomybė"), 6, 3},
        {"line breaks", QStringLiteral("a\nb\n\nc"), 20, 4},
        {"empty", QString(), 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::xlsx::wrappedLineCount(c.text, c.width), c.lines);
    }
}

}  // namespace
