#pragma once
// What payroll, invoice and purchase code share around the tax and deduction codes: a code's
// sixteen formula lines evaluated with the fixed cell binding (A0 the base, A1..A16 the lines
// above, B1..B5 the deduction variables, C0 MIN, D0 PNPD), pay specifications applied to
// amounts, and the in-memory pay-sheet rows. The evaluators leave the formula cells empty
// on every way out. UI thread only.
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "data/Adv_Dat.h"
#include "data/Wage_Dat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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

// Pay specification from its text: "5%" a percent, "x2" a factor, anything else an amount.
// ErrorPos is 0, or the 1-based position where the number went wrong.
void String2ExtraPayment(const QString& Text, new_extra_payment_type& Spec, std::int32_t& ErrorPos);
// "5,0%", "x2,0", an amount; empty for no change (0 %, factor 1, amount 0).
QString ExtraPayment2String(const new_extra_payment_type& Spec);

// Amount changed by the pay specification, rounded to the money type (Sign '-' counts for factors and
// percents only).
std::int64_t ApplyPaySpec(char Sign, const new_extra_payment_type& Spec, std::int64_t Amount);
// X (cents) changed by the pay specification; 0 for an amount spec with a sign other than '+' or '-'.
double ApplyExtraPaymentFloat(char Sign, const new_extra_payment_type& Spec, double X);
// True when the value of the kind in force is zero, and for an unknown kind.
bool IsEmptyExtraPayment(const new_extra_payment_type& Spec);

// One row of the pay sheet's column layout (in memory only).
struct wp_print_line_record_type {
    std::int64_t Taxes[10];     // money: deduction columns 1..10
    std::int64_t AddTaxes[4];   // money: employer taxes
    std::int64_t Advance;       // money
    std::int64_t Comps[3];      // money: compensation columns 1..3
    std::int64_t Earnings[4];   // money: earning columns 1..4
    std::int64_t privSume;      // money
    std::int64_t toPay;         // money
    float DaysWorked;
    wage_add_ptax_record_type AddPTax;
};
static_assert(sizeof(wp_print_line_record_type) == 224);

// Widths in characters of the printed pay sheet's columns (in memory only).
struct wp_print_line_width_record_type {
    std::int32_t Name;
    std::int32_t Taxes[10];
    std::int32_t AddTaxes[4];
    std::int32_t Comps[3];
    std::int32_t Earnings[4];
    std::int32_t privSume;
    std::int32_t DaysWorked;
    std::int32_t Total;
    std::int32_t TotalPay;
    std::int32_t Advance;
    std::int32_t ToPay;
    std::int32_t Signature;
};
static_assert(sizeof(wp_print_line_width_record_type) == 116);

// One person's (or one pay line's) totals over a period (in memory only).
struct wy_line_record_type {
    std::int32_t No;
    std::int32_t PeriodDate;
    std::uint16_t LineNo;
    person_code_type PersonCode;
    code_type ControlAcct;
    code_type Dept;
    name_type Name;
    float DaysWorked;
    std::int64_t PrivSume;                    // money
    std::int64_t Advance;                     // money
    wage_tax_record_type AddTaxes[12];        // by code, in order of first appearance
    wage_type Wages[40];                      // by payment code, in order of first appearance
    wage_tax_record_type Taxes[45];           // by deduction code, in order of first appearance
    wage_add_ptax_record_type AddPTaxes[12];  // 'P' codes
};
static_assert(sizeof(wy_line_record_type) == 2224);

struct wp_line_class_type {
    wage_payment_line_record_type Line{};
};
struct wy_line_class_type {
    wy_line_record_type Line{};
};
struct wp_print_line_class_type {
    wp_print_line_record_type Line{};
};

// The print rows of a sheet, one per pay line in sheet order.
class TWpPrintLineCollection : public TCollection<wp_print_line_class_type> {
public:
    using TCollection::TCollection;
};

// The pay-sheet lines of "DEFAULT WAGES" byte 824 order: 'A' or 'd' by department and
// name, 'K' by person code, 'S' by control account and name, any other by name; lines that
// tie go by person code, so that two lines of one person compare equal and a list keeps one.
// Letters collate as in the data files' indexes. A list takes the order when it is made: one
// that outlives a change of the settings is built again.
char PaySortMode();

class TWPayLineCollection : public TSortedCollection<wp_line_class_type> {
public:
    TWPayLineCollection(std::int32_t aLimit, std::int32_t aDelta, char aSortMode = PaySortMode())
        : TSortedCollection(aLimit, aDelta), SortMode(aSortMode)
    {
    }
    std::int32_t Compare(const wp_line_class_type* const& aKey1, const wp_line_class_type* const& aKey2) const override;

    char SortMode;
};

// The rows of the payroll summary in the order of the pay lines; with monthFlag (one row per
// pay line) rows of equal keys go by period date and may repeat.
class TYearLineCollection : public TSortedCollection<wy_line_class_type> {
public:
    TYearLineCollection(std::int32_t aLimit, std::int32_t aDelta, bool aMonthFlag, char aSortMode = PaySortMode())
        : TSortedCollection(aLimit, aDelta), SortMode(aSortMode), monthFlag(aMonthFlag)
    {
        Duplicates = aMonthFlag;
    }
    std::int32_t Compare(const wy_line_class_type* const& aKey1, const wy_line_class_type* const& aKey2) const override;

    char SortMode;
    bool monthFlag;
};

#pragma pack(push, 1)
// One person's row of the social-insurance report (in memory only).
struct [[gnu::packed]] _3_SD_line_record_type {
    std::int32_t No;
    std::int32_t PeriodDate;
    std::uint16_t LineNo;
    person_code_type PersonCode;
    code_type ControlAcct;
    code_type Dept;
    name_type Name;
    std::int64_t Payed;     // money: insured income of the range
    std::int64_t STaxes;    // money: social-insurance payments of the range
    std::int64_t sTaxs[3];  // money: the payments by month (written by no output)
    bool Fired;             // dismissed within the range
    bool pFlag;             // a positive payment of the pension group
};
#pragma pack(pop)
static_assert(sizeof(_3_SD_line_record_type) == 138);

struct _3_SD_line_class_type {
    _3_SD_line_record_type Line{};
};

// The social-insurance report's rows in the order of the pay lines, one per person.
class T3_SD_LineCollection : public TSortedCollection<_3_SD_line_class_type> {
public:
    T3_SD_LineCollection(std::int32_t aLimit, std::int32_t aDelta, char aSortMode = PaySortMode())
        : TSortedCollection(aLimit, aDelta), SortMode(aSortMode)
    {
    }
    std::int32_t Compare(const _3_SD_line_class_type* const& aKey1,
                         const _3_SD_line_class_type* const& aKey2) const override;

    char SortMode;
};

struct advance_line_class_type {
    advance_line_record_type Line{};
};

// Advance lines in the order of the pay lines, one line per person.
class TAdvanceLineCollection : public TSortedCollection<advance_line_class_type> {
public:
    TAdvanceLineCollection(std::int32_t aLimit, std::int32_t aDelta, char aSortMode = PaySortMode())
        : TSortedCollection(aLimit, aDelta), SortMode(aSortMode)
    {
    }
    std::int32_t Compare(const advance_line_class_type* const& aKey1,
                         const advance_line_class_type* const& aKey2) const override;

    char SortMode;
};

#pragma pack(push, 1)
// One deduction of the person card's pay preview (in memory only).
struct [[gnu::packed]] person_deduction_record_type {
    code_type Code;                                // vexaWDED; empty in the list's first item
    std::int64_t Amount;                           // money: the base, the wage amounts routed to it
    char eMode;                                    // not used by the preview
    std::int64_t DeduAmnt;                         // money: the part of Amount from kind 'A' codes
    code_type Account;                             // the deduction's account
    deduction_formula_string_array_type Formulas;  // the code's sixteen lines
    char Mode;                                     // the code's mode letter
};
#pragma pack(pop)
static_assert(sizeof(person_deduction_record_type) == 1334);

struct person_deduction_class_type {
    person_deduction_record_type Line{};
};

// The card preview's deductions in the order they were met.
class deduCollection : public TCollection<person_deduction_class_type> {
public:
    using TCollection::TCollection;
};

// All amounts and the days zero, AddPTax.Code the empty code.
void ClearPrintLine(wp_print_line_record_type& Line);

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
