// The code comparison the ledger and debt walks make on every line they read: the stored
// text up to its first NUL (all ten bytes when the code fills the field), byte for byte.
#include "ledger/LedgerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

code_type storedCode(const std::string& aBytes)
{
    code_type c;
    std::memset(c.Chars, 'x', sizeof c.Chars);  // what lies past a NUL must not count
    std::memcpy(c.Chars, aBytes.data(), std::min(aBytes.size(), sizeof c.Chars));
    return c;
}

TEST(LedgerRunCodes, SameCodeTakesTheStoredTextUpToItsEnd)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string a, b;
        bool same;
    } cases[] = {
        {"the same text", "K12\0"s, "K12\0"s, true},
        {"other bytes after the end", "K12\0abc"s, "K12\0zz"s, true},
        {"one the start of the other", "K12\0"s, "K123\0"s, false},
        {"the same length, a byte differs", "K12\0"s, "K13\0"s, false},
        {"case counts", "k12\0"s, "K12\0"s, false},
        {"both empty", "\0a"s, "\0b"s, true},
        {"ten bytes without an end", "ABCDEFGHIJ"s, "ABCDEFGHIJ"s, true},
        {"ten bytes, the last differs", "ABCDEFGHIJ"s, "ABCDEFGHIK"s, false},
        {"ten bytes against nine", "ABCDEFGHIJ"s, "ABCDEFGHI\0"s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const code_type a = storedCode(c.a), b = storedCode(c.b);
        EXPECT_EQ(vx::sameCode(a, b), c.same);
        EXPECT_EQ(vx::sameCode(b, a), c.same);
        EXPECT_EQ(vx::sameCode(a, b), a.raw() == b.raw()) << "as the stored texts compare";
    }
}

}  // namespace
