#pragma once
// What payroll, invoice and purchase code share around the tax and deduction codes: a code's
// sixteen formula lines evaluated with the fixed cell binding (A0 the base, A1..A16 the lines
// above, B1..B5 the deduction variables, C0 MIN, D0 PNPD), pay specifications applied to
// amounts, and the in-memory pay-sheet rows. The evaluators leave the formula cells empty
// on every way out. UI thread only.
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

// Evaluates the lines with A0 = Base (money), C0 = Min, D0 = Pnpd and the deduction
// variables of DefaultWages; the value of the last non-empty line as money, rounded by
// RoundMoney(Decimals, 1) or, for Decimals 0, to the nearest unit of the money type.
std::int64_t EvalDeductionFormulas(const deduction_formula_string_array_type& Formulas, std::int32_t Decimals,
                                   std::int64_t Base, std::int64_t Min, std::int64_t Pnpd);
// As EvalDeductionFormulas with A0 = X / 100 (X in cents), no MIN and PNPD; the last value
// in cents, not rounded.
double EvalTaxFormulas(const deduction_formula_string_array_type& Formulas, double X);

// Amount changed by the spec, rounded to the money type (Sign '-' counts for factors and
// percents only).
std::int64_t ApplyPaySpec(char Sign, const new_extra_payment_type& Spec, std::int64_t Amount);
// X (cents) changed by the spec; 0 for an amount spec with a sign other than '+' or '-'.
double ApplyExtraPaymentFloat(char Sign, const new_extra_payment_type& Spec, double X);
// True when the value of the kind in force is zero, and for an unknown kind.
bool IsEmptyExtraPayment(const new_extra_payment_type& Spec);

namespace vx {

// One deduction variable: its name (stored text, empty = none) and its value in cents.
struct DeductionVariable {
    QByteArray Name;
    std::int64_t Cents = 0;
};
using DeductionVariables = std::array<DeductionVariable, 5>;

// The five variables of a "DEFAULT WAGES" record image (entries of 83 bytes from byte 121).
DeductionVariables deductionVariables(QByteArrayView defaultWages);

// The evaluators over explicit deduction variables.
std::int64_t evalDeductionFormulas(const deduction_formula_string_array_type& formulas, std::int32_t decimals,
                                   std::int64_t base, std::int64_t min, std::int64_t pnpd,
                                   const DeductionVariables& variables);
double evalTaxFormulas(const deduction_formula_string_array_type& formulas, double x,
                       const DeductionVariables& variables);

// Puts "B<n>" for every occurrence of variable n's name, variable 1 first; the search goes
// on after each inserted text, so a name found in its own replacement cannot loop.
QByteArray bindDeductionVariables(QByteArray line, const DeductionVariables& variables);

}  // namespace vx
