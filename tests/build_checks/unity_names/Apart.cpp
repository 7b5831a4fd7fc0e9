// Read by the unity-names check only, never compiled: ClashA.cpp's names where a unity batch
// keeps them apart.
#define VX_CLASH_MACRO 3
#undef VX_CLASH_MACRO

namespace other {

namespace {

constexpr int kWidth = 11;
struct Ranges {};

}  // namespace

}  // namespace other

namespace vx {

// The same alias for the same type, which a batch may hold twice.
using Rows = int;

enum class Kind { itemName, itemCode };

class Card {
public:
    static constexpr int kWidth = 3;
    struct Ranges {};
    int unitsOf(int aRows) const;
    int labelOf = 0;
};

int Card::unitsOf(int aRows) const
{
    const int kOther = aRows;
    struct Rows {
        int labelOf;
    };
    auto unitsOf = [](int itemName) { return itemName; };
    return unitsOf(kOther) + Rows{kWidth}.labelOf;
}

const char* texts() { return "constexpr int kWidth = 1; struct Ranges {};"; }  // int kOther;

// A function defined in a named namespace has a declaration in a header: overloads there are
// the header's to judge.
int unitsOf(long a);
int unitsOf(long a) { return int(a); }

}  // namespace vx
