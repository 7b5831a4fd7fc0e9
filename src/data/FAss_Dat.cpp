/*
 * Pins the stored layout of asset cards and depreciation lines at compile time, and decodes the
 * period of a line. faLineMonth reduces both kinds of line to a calendar month, faLineMonthIndex
 * turns that into a running month number and faLineQuarterIndex divides it by three, so monthly
 * and quarterly lines compare on one scale. faQuarterlyMonth goes the other way and makes the
 * Month a quarterly line is stored with.
 */
#include "data/FAss_Dat.h"

#include <cstddef>

// Byte layout as stored on disk: record length and the offset of every field.

static_assert(sizeof(fixed_assets_header_record_type) == 348);
static_assert(offsetof(fixed_assets_header_record_type, ControlAccount) == 0);
static_assert(offsetof(fixed_assets_header_record_type, Code) == 10);
static_assert(offsetof(fixed_assets_header_record_type, ItemName) == 20);
static_assert(offsetof(fixed_assets_header_record_type, PersonCode) == 74);
static_assert(offsetof(fixed_assets_header_record_type, TransNo) == 86);
static_assert(offsetof(fixed_assets_header_record_type, PersonName) == 90);
static_assert(offsetof(fixed_assets_header_record_type, PrchSource) == 144);
static_assert(offsetof(fixed_assets_header_record_type, PrchDate) == 176);
static_assert(offsetof(fixed_assets_header_record_type, StartDate) == 180);
static_assert(offsetof(fixed_assets_header_record_type, EndDate) == 184);
static_assert(offsetof(fixed_assets_header_record_type, Exploitated) == 188);
static_assert(offsetof(fixed_assets_header_record_type, DBAccount) == 220);
static_assert(offsetof(fixed_assets_header_record_type, CRAccount) == 230);
static_assert(offsetof(fixed_assets_header_record_type, StartValue) == 240);
static_assert(offsetof(fixed_assets_header_record_type, Depreciation) == 248);
static_assert(offsetof(fixed_assets_header_record_type, FirstSume) == 256);
static_assert(offsetof(fixed_assets_header_record_type, MonthDepr) == 264);
static_assert(offsetof(fixed_assets_header_record_type, EndValue) == 272);
static_assert(offsetof(fixed_assets_header_record_type, FormulaCode) == 280);
static_assert(offsetof(fixed_assets_header_record_type, Revaluation) == 290);
static_assert(offsetof(fixed_assets_header_record_type, Mode) == 298);
static_assert(offsetof(fixed_assets_header_record_type, Units) == 299);
static_assert(offsetof(fixed_assets_header_record_type, Measure) == 303);
static_assert(offsetof(fixed_assets_header_record_type, PrchDoc) == 316);
static_assert(offsetof(fixed_assets_header_record_type, FromCode) == 337);
// Pad is the one spare byte, 347 + 1 = 348; a larger new field would change the record length.
static_assert(offsetof(fixed_assets_header_record_type, Pad) == 347);

static_assert(sizeof(fixed_assets_line_record_type) == 62);
static_assert(offsetof(fixed_assets_line_record_type, No) == 0);
static_assert(offsetof(fixed_assets_line_record_type, Code) == 4);
static_assert(offsetof(fixed_assets_line_record_type, Year) == 14);
static_assert(offsetof(fixed_assets_line_record_type, Month) == 16);
static_assert(offsetof(fixed_assets_line_record_type, TransNo) == 18);
static_assert(offsetof(fixed_assets_line_record_type, Depreciation) == 22);
static_assert(offsetof(fixed_assets_line_record_type, Pad) == 30);

bool faQuarterlyLine(const fixed_assets_line_record_type& aLine) { return aLine.Month > 99; }

int32_t faLineMonth(const fixed_assets_line_record_type& aLine)
{
    const int32_t month = aLine.Month;
    return faQuarterlyLine(aLine) ? month / 100 : month;
}

// Integer division finds the quarter from a zero-based month: 5 gives 4 / 3 = 1, then 1 * 3 + 3 =
// 6, stored as 600. The range is not checked: 13 would give 1500.
uint16_t faQuarterlyMonth(int32_t aMonth) { return uint16_t(((aMonth - 1) / 3 * 3 + 3) * 100); }

int32_t faLineMonthIndex(const fixed_assets_line_record_type& aLine)
{
    // Subtracting 1 makes January the first of its year's twelve: 2024 with Month 300 gives 24288
    // + 3 - 1 = 24290.
    return int32_t(aLine.Year) * 12 + faLineMonth(aLine) - 1;
}

// Year x 12 divides by 3, so quarters start in January: 24288 and 24290 both give 8096, April's
// 24291 gives 8097.
int32_t faLineQuarterIndex(const fixed_assets_line_record_type& aLine) { return faLineMonthIndex(aLine) / 3; }
