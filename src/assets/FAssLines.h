#pragma once
// The fixed-asset card's in-memory objects. TfalnCollection holds an asset's lines in the
// order of the line key (year, then Month as stored), at most one per year and Month.
// TfaLineCollection holds its depreciation rows in row order: row r is the r-th calendar
// quarter after the one holding StartDate, always three months, the first row included (its
// months before StartDate belong to it). The depreciation computation reads the rows; the
// card fills them from its grid, the monthly run from the stored lines. No file access.
#include "data/Collect.h"
#include "data/FAss_Dat.h"

#include <cstdint>
#include <memory>

struct fixed_assets_line_class_type {
    fixed_assets_line_record_type Line{};
};

class TfalnCollection : public TSortedCollection<fixed_assets_line_class_type> {
public:
    TfalnCollection(int32_t aLimit = 24, int32_t aDelta = 24)
        : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
    {
    }
    int32_t Compare(const fixed_assets_line_class_type* const& aKey1,
                    const fixed_assets_line_class_type* const& aKey2) const override;

    using TSortedCollection::IndexOf;
    // The line of that year and Month as stored, -1 when there is none.
    int32_t IndexOf(uint16_t aYear, uint16_t aMonth) const;
};

// One depreciation row, one calendar quarter of an asset.
struct fa_line_record_type {
    fixed_assets_line_record_type Q[3];  // the quarter's months in order: Year, Month 1..12, amount
    int64_t QSume;                       // money: the quarter's amount
    int64_t Total;                       // money: running total up to this row, where the builder fills it
};

struct fa_line_class_type {
    fa_line_record_type Line{};
};

class TfaLineCollection : public TCollection<fa_line_class_type> {
public:
    TfaLineCollection(int32_t aLimit = 8, int32_t aDelta = 8)
        : TCollection(aLimit, aDelta, vx::CollectionCap::Uncapped)
    {
    }
};

// Row r of an asset that starts on aStartDate: all zero, then each of Q's entries given the
// row's year and its month 1..12.
void BuildDepreciationRow(int32_t aStartDate, int32_t aRow, fa_line_class_type& aLine);

// The rows from the quarter of aStartDate to the quarter of aLastDate, built and empty; none
// when aLastDate's quarter is earlier, or when aStartDate is no date (zero or below
// 18991231, as an empty date edit stores it).
std::unique_ptr<TfaLineCollection> NewDepreciationRows(int32_t aStartDate, int32_t aLastDate);
// How many rows NewDepreciationRows makes.
int32_t DepreciationRowCount(int32_t aStartDate, int32_t aLastDate);
