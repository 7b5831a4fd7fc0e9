#pragma once
// The stored lines of a document made equal to its edited lines with the fewest writes, as
// the invoice, purchase and product card saves rewrite theirs: a line equal in every byte to
// a stored one stays, one whose No a stored line has replaces that line, the stored lines
// left over are deleted (in aStored's order) and the edited ones left over inserted with No 0
// for the file to number. R is a line record with an int32_t No. Writes through aFile inside
// the caller's transaction.
#include "data/lBtrieve.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {

template <class R>
struct StoredLine {
    R Line;
    int32_t Position;  // its record position
    bool Kept = false;
};

// What a rewrite did, line by line.
struct LineWrites {
    int Unchanged = 0;
    int Updated = 0;
    int Deleted = 0;
    int Inserted = 0;
};

template <class R>
LineWrites rewriteLines(TBtrieve& aFile, std::vector<StoredLine<R>>& aStored, const std::vector<R*>& aEdited)
{
    LineWrites w;
    std::vector<R*> pending;
    for (R* l : aEdited) {
        auto equal = std::find_if(aStored.begin(), aStored.end(), [l](const StoredLine<R>& s) {
            return !s.Kept && std::memcmp(&s.Line, l, sizeof *l) == 0;
        });
        if (equal != aStored.end()) {
            equal->Kept = true;
            ++w.Unchanged;
        } else {
            pending.push_back(l);
        }
    }
    R& buffer = *static_cast<R*>(aFile.Data());
    std::vector<R*> inserts;
    for (R* l : pending) {
        auto same = std::find_if(aStored.begin(), aStored.end(),
                                 [l](const StoredLine<R>& s) { return !s.Kept && l->No != 0 && s.Line.No == l->No; });
        if (same == aStored.end()) {
            inserts.push_back(l);
            continue;
        }
        same->Kept = true;
        aFile.GetDirect(same->Position);
        buffer = *l;
        aFile.UpdateRecord();
        ++w.Updated;
    }
    for (const StoredLine<R>& s : aStored)
        if (!s.Kept) {
            aFile.GetDirect(s.Position);
            aFile.DeleteRecord();
            ++w.Deleted;
        }
    for (R* l : inserts) {
        l->No = 0;
        buffer = *l;
        aFile.InsertRecord();
        ++w.Inserted;
    }
    return w;
}

}  // namespace vx
