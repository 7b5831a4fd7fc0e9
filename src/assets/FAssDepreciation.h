#pragma once
// The depreciation of one fixed asset for one month, or in quarterly mode one quarter:
// by the asset's formula (the 16 lines of a tax and deduction code evaluated over the asset's
// dates and values, with F giving the depreciation before a month) or by its fixed amounts.
// The asset card and the monthly run share these routines. A formula sees money in cents,
// the stored value / 100, and its result comes back x 100, each in one place; it sees only
// its input cells (any other raises 1034), and the cells and the rows F reads are released on
// every way out. Results are not rounded to cents: callers round with RoundMoney(-2, 1).
// UI thread only: the formula cells are one table for the program.
#include "assets/FAssLines.h"
#include "data/Dedu_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <cstdint>

// The values one computation starts from; money x 10000, dates yyyymmdd.
struct DepreciationInputs {
    int32_t RunDate = 0;  // the last day of the month computed
    int32_t PrchDate = 0;
    int32_t StartDate = 0;
    int32_t EndDate = 0;
    int64_t StartValue = 0;
    int64_t Revaluation = 0;
    int64_t EndValue = 0;
    int64_t FirstSume = 0;
    int64_t MonthDepr = 0;
    bool Quarterly = false;  // the company's depreciation period
};

// A card's values for a run date, in the company's period as "DEFAULT FA" sets it.
DepreciationInputs CardDepreciationInputs(const fixed_assets_header_record_type& aCard, int32_t aRunDate);

// The quarterly flag of a "DEFAULT FA" image, and of the loaded one: any non-zero value.
bool QuarterlyDepreciation(const QByteArray& aDefaultFA);
bool QuarterlyDepreciation();

// The formula's amount, money not yet rounded to cents. aRows may be null or empty.
// Formula errors (1033 syntax, 1034 value or division) propagate.
int64_t EvaluateDepreciationFormula(const DepreciationInputs& aInputs, const TfaLineCollection* aRows,
                                    const deduction_formula_string_array_type& aFormulas);

// The money total of the rows' amounts before month index aMonthIndex (year x 12 + month):
// monthly, the months before it; quarterly, the quarter amounts of the quarters before its.
int64_t SumDepreciationBefore(int32_t aMonthIndex, const TfaLineCollection* aRows, bool aQuarterly);

// The formula function F: SumDepreciationBefore of its argument rounded to a whole month
// index (ties to even), over the rows of the computation under way, in cents; 0 outside one.
double DepreciationBeforeCallback(double x);

// An asset without a formula: FirstSume in the start month, MonthDepr after it, 0 after
// EndDate; a quarter takes the same amounts, not three times them.
int64_t FixedDepreciation(const DepreciationInputs& aInputs);

// Whether a tax and deduction code's lines compute depreciation: one of them names an input the
// depreciation alone sets (B0, B10 to B15; B1 to B3 are payroll's named amounts as well).
bool IsDepreciationFormula(const deduction_record_type& aCode);
