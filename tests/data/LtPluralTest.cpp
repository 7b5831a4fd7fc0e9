/*
 * Checks that LtCount writes a count followed by whichever of three noun forms its last digits
 * call for.
 */
#include "data/LtPlural.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(LtPluralTest, EachCountTakesTheFormOfItsLastDigits)
{
    struct Case {
        const char* Name;
        std::int64_t Count;
        const char* Expected;
    };
    // A last digit of 1 takes the first form, 2 to 9 the second and 0 the third, but 11 to 19 as
    // the last two digits take the third: 21 against 111. The lowest value has no positive
    // counterpart in 64 bits, so it tests the sign handling.
    const Case cases[] = {
        {"zero", 0, "0 įrašų"},
        {"one", 1, "1 įrašas"},
        {"two", 2, "2 įrašai"},
        {"nine", 9, "9 įrašai"},
        {"ten", 10, "10 įrašų"},
        {"eleven", 11, "11 įrašų"},
        {"nineteen", 19, "19 įrašų"},
        {"twenty", 20, "20 įrašų"},
        {"twenty-one", 21, "21 įrašas"},
        {"twenty-two", 22, "22 įrašai"},
        {"one hundred and one", 101, "101 įrašas"},
        {"one hundred and eleven", 111, "111 įrašų"},
        {"one hundred and twelve", 112, "112 įrašų"},
        {"one thousand and two", 1002, "1002 įrašai"},
        {"minus one", -1, "-1 įrašas"},
        {"minus twelve", -12, "-12 įrašų"},
        {"the highest", std::numeric_limits<std::int64_t>::max(), "9223372036854775807 įrašai"},
        {"the lowest", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 įrašai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LtCount(c.Count, u"įrašas", u"įrašai", u"įrašų").toStdString(), c.Expected);
    }
}

}  // namespace
