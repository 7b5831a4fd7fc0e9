#pragma once
// The arithmetic of the debt card's line page without its widgets: the amounts netted into
// the one field the page shows, the home amounts of a currency line, the closing cent
// adjustment and the card's exchange difference that a currency line takes over as its
// revaluation. UI thread only (the loaded settings).
#include "data/DrCr_Dat.h"

#include <cstdint>

class TDrCrLineCollection;

namespace vx {

class RateRecords;

// A line's debit and credit, taken out of its packed record and put back by value.
struct DebitCredit {
    int64_t DB;
    int64_t CR;
};

// DB and CR into one of them: with aDebitField DB := DB - CR and CR := 0, else CR := CR - DB
// and DB := 0; a negative result moves to the other field as its magnitude.
DebitCredit netIntoOneField(DebitCredit aAmounts, bool aDebitField);

// The sum of the lines' nets, unrounded.
int64_t cardNet(const TDrCrLineCollection& aLines);

// What aLine's CR takes so that the card balance is exactly 0: aLine's own net plus the
// other lines' nets, each rounded to whole cents, when that is at most 0,0050 from zero;
// otherwise 0. aOthers does not hold aLine.
int64_t closingAdjustment(const TDrCrLineCollection& aOthers, const drcr_line_record_type& aLine);

// DB, CR and Discount[0] from the Cash amounts by the line's stored rate: times Rate2015 on
// a date up to 2014, divided by it later, to the nearest 1/10000.
void homeAmountsOfCash(drcr_line_record_type& aLine);

// The exchange difference of the card on aDate: over the lines dated up to then, the home
// balance minus the home equivalent of the currency balances plus the revaluations already
// made (home lines that carry only Discount[1]). Unrounded.
int64_t revaluationAt(const TDrCrLineCollection& aLines, int32_t aDate, RateRecords& aRates);

}  // namespace vx
