#pragma once
// The pay line computation: one person's card made into one line of a monthly pay sheet (the
// earnings of the person's payment codes, the deductions of the tax and deduction codes, the
// alimony, the month's advances, four employer taxes and the person's additional tax), the
// amount a line pays out, and a sheet's totals of additional taxes. Rules without widgets: the
// pay sheet, its journal entry and its print-outs call them. Every formula is evaluated by
// EvalDeductionFormulas and rounded there to cents, halves to even; earnings, bases, merges and
// NetToPay stay exact stored money. The computation writes one thing only: an advance line whose
// person code differs from the person's only in letter case gets its code upper-cased (one
// update, in the caller's transaction when there is one). UI thread only (the formula cells).
#include "data/Pers_Dat.h"
#include "data/Wage_Dat.h"
#include "data/Wage_Utl.h"

#include <QString>
#include <array>
#include <cstdint>

class TBtrieve;

// What one computation reads besides the person: the files by their code keys, the sheet's
// month, the texts of its four employer-tax fields and the named amounts of "DEFAULT WAGES".
struct PayLineContext {
    TBtrieve& PayCodes;    // vexaWEXT
    TBtrieve& Deductions;  // vexaWDED
    TBtrieve& Advances;    // vexaAVLN
    std::int32_t PeriodDate = 0;  // the last day of the sheet's month
    std::array<QString, 4> AddTaxCodes{};  // as typed; an empty text is no tax
    vx::DeductionVariables Variables{};
};

// The person's line of the sheet, No and LineNo 0. Raises EVexadorException 1105 when more
// than fifteen deductions or a second additional-tax code come together, or the evaluator's
// 1033 / 1034; aLine is then left partly filled. Unknown codes are skipped.
void ComputePayLine(const person_record_type& aPerson, const PayLineContext& aSheet,
                    wage_payment_line_record_type& aLine);

// The amount to pay: the eight earnings less the advance and the fifteen deductions, never
// below 0.
std::int64_t NetToPay(const wage_payment_line_record_type& aLine);

// A sheet's four additional-tax totals, by code in the order first met. Raises 1105 for a
// fifth code.
using add_ptax_totals_type = std::array<wage_add_ptax_record_type, 4>;
add_ptax_totals_type SumAddPTaxes(const TWPayLineCollection& aLines);
