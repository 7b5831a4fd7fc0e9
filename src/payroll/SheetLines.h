#pragma once
// The stored lines of one pay or advance sheet, the two kinds alike: read in the sheet's
// order, made equal to the sheet's lines with the fewest writes, deleted by their numbers.
// R is a line record that starts with No, PeriodDate and LineNo; key 1 of its file is No and
// aOrderKey is (PeriodDate, LineNo). Writes only in the caller's transaction. UI thread only.
#include "data/LineRewrite.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {

// Read from aPeriodDate while the line's PeriodDate is the sheet's, so that the lines of the
// next sheet are never taken in.
template <class R>
std::vector<R> readSheetLines(TBtrieve& aLines, TKeyNumber aOrderKey, std::int32_t aPeriodDate)
{
    std::vector<R> lines;
    const std::uint16_t firstLine = 0;
    char key[sizeof aPeriodDate + sizeof firstLine];
    std::memcpy(key, &aPeriodDate, sizeof aPeriodDate);
    std::memcpy(key + sizeof aPeriodDate, &firstLine, sizeof firstLine);
    for (bool found = findGreaterOrEqual(aLines, aOrderKey, key, sizeof key); found; found = aLines.NextRecord()) {
        const auto& line = *static_cast<const R*>(aLines.Data());
        if (line.PeriodDate != aPeriodDate)
            break;
        lines.push_back(line);
    }
    return lines;
}

// Each line first given aPeriodDate and its index as LineNo; equal lines untouched, a
// changed one updated by No, stored ones left over deleted, new ones inserted with No 0.
template <class R>
void saveSheetLinesOf(TBtrieve& aLines, TKeyNumber aOrderKey, std::int32_t aPeriodDate, std::vector<R>& aSheet)
{
    std::vector<R*> edited;
    for (std::size_t i = 0; i < aSheet.size(); ++i) {
        aSheet[i].PeriodDate = aPeriodDate;
        aSheet[i].LineNo = std::uint16_t(i);
        edited.push_back(&aSheet[i]);
    }
    std::vector<StoredLine<R>> stored;
    for (const R& l : readSheetLines<R>(aLines, aOrderKey, aPeriodDate)) {
        const std::int32_t no = l.No;
        if (findEqual(aLines, TKeyNumber{1}, &no, sizeof no))
            stored.push_back({l, aLines.Position()});
    }
    rewriteLines(aLines, stored, edited);
}

// aLine computed again by aCompute from its person's card; a person no longer on file keeps
// the line's identity (PeriodDate aPeriodDate, codes, name) with every amount 0. No and LineNo
// stay the line's.
template <class R, class F>
R recomputedFromCard(const R& aLine, TBtrieve& aPersons, std::int32_t aPeriodDate, F aCompute)
{
    R l{};
    const person_code_type code = aLine.PersonCode;
    if (findEqual(aPersons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars)) {
        l = aCompute(*static_cast<const person_record_type*>(aPersons.Data()));
    } else {
        l.PeriodDate = aPeriodDate;
        l.PersonCode = aLine.PersonCode;
        l.ControlAcct = aLine.ControlAcct;
        l.Dept = aLine.Dept;
        l.Name = aLine.Name;
    }
    l.No = aLine.No;
    l.LineNo = aLine.LineNo;
    return l;
}

template <class R>
void deleteSheetLinesOf(TBtrieve& aLines, const std::vector<R>& aSheet)
{
    for (const R& l : aSheet) {
        const std::int32_t no = l.No;
        if (no != 0 && findEqual(aLines, TKeyNumber{1}, &no, sizeof no))
            aLines.DeleteRecord();
    }
}

}  // namespace vx
