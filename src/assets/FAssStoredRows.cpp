#include "assets/FAssStoredRows.h"

#include "data/SysUtils.h"
#include "data/TxBtrieve.h"

#include <cstring>

namespace {

// Places one line in its row; false once the line lies past the last row's year. Within a
// year the line key puts the quarterly lines after all twelve months, so a monthly line past
// the last row does not end the reading: the year's quarterly lines are still to come.
bool placeLine(TfaLineCollection& aRows, int32_t aFirstQuarter, const fixed_assets_line_record_type& aLine)
{
    const fa_line_record_type& last = aRows.At(aRows.Count() - 1)->Line;
    if (aLine.Year > last.Q[2].Year)
        return false;
    const int32_t month = faLineMonth(aLine);
    if (month < 1 || month > 12)
        return true;  // a damaged Month belongs to no row
    const int32_t row = faLineQuarterIndex(aLine) - aFirstQuarter;
    if (row < 0 || row >= aRows.Count())
        return true;
    fa_line_record_type& target = aRows.At(row)->Line;
    // A quarterly line lends its amount to the quarter alone: the third month's entry keeps
    // what a monthly line of that month put there, which monthly mode still reads.
    if (faQuarterlyLine(aLine))
        target.QSume = aLine.Depreciation;
    else
        target.Q[(month - 1) % 3] = aLine;
    return true;
}

}  // namespace

std::unique_ptr<TfaLineCollection> DepreciationRowsFromLines(int32_t aStartDate, int32_t aRunDate,
                                                             const std::vector<fixed_assets_line_record_type>& aLines)
{
    std::unique_ptr<TfaLineCollection> rows = NewDepreciationRows(aStartDate, aRunDate);
    if (rows->Count() == 0)
        return rows;
    const int32_t firstQuarter = faLineQuarterIndex(rows->At(0)->Line.Q[1]);
    for (const fixed_assets_line_record_type& line : aLines)
        if (!placeLine(*rows, firstQuarter, line))
            break;
    return rows;
}

std::vector<fixed_assets_line_record_type> StoredAssetLines(TxBtrieve& aLines, const code_type& aCode)
{
    std::vector<fixed_assets_line_record_type> lines;
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    fixed_assets_line_record_type line{};
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::FALN::CodeYearMonth, key, ref, &line);
         aLines.IsamOK && std::memcmp(line.Code.Chars, aCode.Chars, sizeof aCode.Chars) == 0;
         aLines.xNextRecord(keys::FALN::CodeYearMonth, key, ref, &line))
        lines.push_back(line);
    return lines;
}

std::unique_ptr<TfaLineCollection> StoredDepreciationRows(TxBtrieve& aLines, const fixed_assets_header_record_type& aCard,
                                                          int32_t aRunDate)
{
    return DepreciationRowsFromLines(aCard.StartDate, aRunDate, StoredAssetLines(aLines, aCard.Code));
}
