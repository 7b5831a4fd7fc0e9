// Read by the unity-names check only, never compiled: the same names as ClashA.cpp's, each
// file-local in its own way.
#define VX_CLASH_MACRO 2

namespace vx {

const int kWidth = 13;

struct Ranges {
    Ranges() : From{0}, To(1) {}
    int From, To;
};

enum Item { itemCode = 4 };

typedef long Rows;

namespace {

// An overload is a clash too: a call in the batch may find either.
double unitsOf(double a) { return a; }

}  // namespace

static int labelOf(const char*) { return 0; }

}  // namespace vx
