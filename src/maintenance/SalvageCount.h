#pragma once
// The counting walks of a salvage over a damaged table's headers, each forward and, when the
// forward walk broke off, backward from the end: in physical order, and along a key. The
// salvage picks the order that reached most. UI thread only.
#include "data/lBtrType.h"

#include <QString>

#include <cstdint>
#include <functional>

class TxBtrieve;

namespace vx {

struct SalvageHooks;

// What the walks show of where they are: a step of the bar, the header or key reached on status
// line 1 and the count so far against the registered one on line 2.
struct SalvageCountShow {
    std::function<void()> Step;
    std::function<void(int aLine, const QString& aText)> Status;
};

// The walks' view through a salvage's hooks (which must outlive it).
SalvageCountShow salvageCountShow(const SalvageHooks& aHooks);

// A pass's bar over aHeaders and its status lines: the headers on lines 1 and 2, with aWithLines
// the lines on 3 and 4; aWhat ("ORŽ " or none) goes before "įrašus" and "įrašų".
void salvageStartPass(const SalvageHooks& aHooks, const QString& aWhat, int32_t aHeaders, int32_t aLines,
                      bool aWithLines);

// The headers of aFile counted in physical order into aPhysical; aWhere: the text of the header
// in aFile's buffer.
void salvageCountPhysical(TxBtrieve& aFile, int32_t aRegistered, int32_t& aPhysical, const SalvageCountShow& aShow,
                          const std::function<QString(bool aForward)>& aWhere);
// The headers counted along aKey of aKeys into aByKey; aWhere: a key value's text, aFound:
// whether the value leads to a readable header.
void salvageCountByKey(TxBtrieve& aKeys, TKeyNumber aKey, int32_t aRegistered, int32_t& aByKey,
                       const SalvageCountShow& aShow,
                       const std::function<QString(bool aForward, const TKeyBuff& aValue)>& aWhere,
                       const std::function<bool(const TKeyBuff& aValue)>& aFound);

// "Užregistruota: <registered><aWhat><count>" of status line 2.
QString salvageRegistered(int32_t aRegistered, const char* aWhat, int32_t aCount);

}  // namespace vx
