/*
 * Orders an asset's stored lines and builds the empty calendar rows that the grid and the
 * computation fill. The row count and each row's months both start from the quarter of the start
 * date, so row numbers mean the same quarter everywhere.
 */
#include "assets/FAssLines.h"

#include "data/SysUtils.h"

#include <algorithm>

int32_t TfalnCollection::Compare(const fixed_assets_line_class_type* const& aKey1,
                                 const fixed_assets_line_class_type* const& aKey2) const
{
    const fixed_assets_line_record_type& a = aKey1->Line;
    const fixed_assets_line_record_type& b = aKey2->Line;
    if (a.Year != b.Year)
        return a.Year < b.Year ? -1 : 1;
    if (a.Month != b.Month)
        return a.Month < b.Month ? -1 : 1;
    return 0;
}

// The search key sets only Year and Month, which is enough because Compare reads nothing else.
int32_t TfalnCollection::IndexOf(uint16_t aYear, uint16_t aMonth) const
{
    fixed_assets_line_class_type key;
    key.Line.Year = aYear;
    key.Line.Month = aMonth;
    return IndexOf(&key);
}

void BuildDepreciationRow(int32_t aStartDate, int32_t aRow, fa_line_class_type& aLine)
{
    aLine.Line = {};
    const int32_t startYear = aStartDate / 10000;
    const int32_t startMonth = aStartDate / 100 % 100;
    // Months are counted from January of the start year. Start 20240515 and row 3 give 4 + 9 = 13,
    // so the year is 2025 and the first month 13 % 12 / 3 * 3 + 1 = 1.
    const int32_t months = startMonth - 1 + 3 * aRow;
    const int32_t year = (startYear * 12 + months) / 12;
    const int32_t first = months % 12 / 3 * 3 + 1;
    for (int32_t i = 0; i < 3; ++i) {
        aLine.Line.Q[i].Year = uint16_t(year);
        aLine.Line.Q[i].Month = uint16_t(first + i);
    }
}

namespace {
constexpr int32_t LastNoDate = 18991230;  // the empty date edit's day and everything before it
}

int32_t DepreciationRowCount(int32_t aStartDate, int32_t aLastDate)
{
    if (aStartDate <= LastNoDate)
        return 0;
    // Both end quarters count: May to August 2024 makes two rows.
    return std::max(0, IntDate2Quarter(aLastDate) - IntDate2Quarter(aStartDate) + 1);
}

std::unique_ptr<TfaLineCollection> NewDepreciationRows(int32_t aStartDate, int32_t aLastDate)
{
    const int32_t count = DepreciationRowCount(aStartDate, aLastDate);
    auto rows = std::make_unique<TfaLineCollection>(std::max(count, 1), 8);
    for (int32_t r = 0; r < count; ++r) {
        auto row = std::make_unique<fa_line_class_type>();
        BuildDepreciationRow(aStartDate, r, *row);
        rows->Insert(std::move(row));
    }
    return rows;
}
