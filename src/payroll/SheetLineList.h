#pragma once
// A sheet's lines as its dialog holds them, the pay and the advance sheet alike: a sorted
// collection of items whose Line record carries No, LineNo and PersonCode. UI thread only.
#include "data/MyErrors.h"
#include "data/Pers_Dat.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

// The lines in the collection's order.
template <class R, class C>
std::vector<R> linesOf(const C& aList)
{
    std::vector<R> lines;
    for (const auto* l : aList)
        lines.push_back(l->Line);
    return lines;
}

// The collection holds aLines, or raises aRefusal (1133) at a line it refuses (a second line
// of one person).
template <class Item, class C, class R>
void refillLines(C& aList, const std::vector<R>& aLines, const char* aRefusal)
{
    aList.FreeAll();
    for (const R& l : aLines) {
        auto item = std::make_unique<Item>();
        item->Line = l;
        if (aList.Insert(std::move(item)))
            throw EVexadorException(1133, QString::fromLatin1(aRefusal));
    }
}

template <class C>
bool hasPersonLine(const C& aList, const person_code_type& aCode)
{
    for (const auto* l : aList)
        if (l->Line.PersonCode.raw() == aCode.raw())
            return true;
    return false;
}

// LineNo from 0 in the collection's order; answers the index of aCode's line.
template <class C>
int renumberLines(C& aList, const person_code_type& aCode)
{
    int at = -1;
    std::uint16_t n = 0;
    for (auto* l : aList) {
        if (l->Line.PersonCode.raw() == aCode.raw())
            at = int(n);
        l->Line.LineNo = n++;
    }
    return at;
}

// Each line replaced by aCompute's; true when any of them differs byte for byte.
template <class R, class F>
bool recomputeEach(std::vector<R>& aLines, F aCompute)
{
    bool changed = false;
    for (R& l : aLines) {
        const R again = aCompute(l);
        changed = changed || std::memcmp(&again, &l, sizeof l) != 0;
        l = again;
    }
    return changed;
}

}  // namespace vx
