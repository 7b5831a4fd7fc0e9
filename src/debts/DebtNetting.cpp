#include "debts/DebtNetting.h"

#include <algorithm>

namespace vx {

namespace {

int signOf(int64_t aValue) { return aValue > 0 ? 1 : aValue < 0 ? -1 : 0; }

void dropZeros(std::vector<NettedLine>& aLines)
{
    std::erase_if(aLines, [](const NettedLine& l) { return l.Amount == 0; });
}

// Which line of a pair keeps a non-zero sum: NegativeOnActing puts a negative sum on the
// acting line k and a positive one on r; PositiveOnActing the other way round.
enum class Keeper { NegativeOnActing, PositiveOnActing };

// One pass of the lines of sign aSign; true when it should be repeated.
bool netPass(std::vector<NettedLine>& aLines, int aSign, Keeper aKeeper)
{
    bool met = false, lastHadRun = false;
    std::size_t k = 1;
    while (k < aLines.size()) {
        if (signOf(aLines[k].Amount) != aSign) {
            ++k;
            continue;
        }
        met = true;
        std::size_t r = k;
        while (r > 0 && signOf(aLines[r - 1].Amount) == -aSign)
            --r;
        lastHadRun = r < k;
        if (!lastHadRun) {
            ++k;
            continue;
        }
        const int64_t x = aLines[k].Amount + aLines[r].Amount;
        const bool onActing = x < 0 ? aKeeper == Keeper::NegativeOnActing : aKeeper == Keeper::PositiveOnActing;
        // The scan goes on with the line that followed k.
        if (x == 0) {
            aLines.erase(aLines.begin() + std::ptrdiff_t(k));
            aLines.erase(aLines.begin() + std::ptrdiff_t(r));
            k -= 1;
        } else if (onActing) {
            aLines[k].Amount = x;
            aLines.erase(aLines.begin() + std::ptrdiff_t(r));
        } else {
            aLines[r].Amount = x;
            aLines.erase(aLines.begin() + std::ptrdiff_t(k));
        }
    }
    return met && aLines.size() > 1 && lastHadRun;
}

void repeatPass(std::vector<NettedLine>& aLines, int aSign, Keeper aKeeper)
{
    while (netPass(aLines, aSign, aKeeper)) {
    }
}

}  // namespace

void netNegatives(std::vector<NettedLine>& aLines)
{
    dropZeros(aLines);
    repeatPass(aLines, +1, Keeper::NegativeOnActing);
    repeatPass(aLines, -1, Keeper::NegativeOnActing);
}

void netDocuments(std::vector<NettedLine>& aLines)
{
    dropZeros(aLines);
    for (NettedLine& l : aLines)
        l.Before = l.Amount;
    repeatPass(aLines, -1, Keeper::NegativeOnActing);
    repeatPass(aLines, +1, Keeper::PositiveOnActing);
}

}  // namespace vx
