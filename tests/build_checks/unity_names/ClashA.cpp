// Read by the unity-names check only, never compiled: file-local names of every kind.
#include <cstdint>
#define VX_CLASH_MACRO 1

namespace vx {

namespace {

constexpr int kWidth = 10, kOther = 2;
struct Ranges {
    int From, To;
};
enum : std::uint8_t { itemName = 2, itemCode = 3 };
using Rows = int;

int unitsOf(int a) { return a * kWidth; }

}  // namespace

static const char* labelOf(int) { return "kWidth"; }

}  // namespace vx
