#pragma once
// The person card's pay preview without widgets: from the card's sixteen wage texts, the
// alimony code and the two tax-free amounts as typed, the person's gross pay, the deductions
// the payment codes lead to (each evaluated on its base, those "Nuo į rankas" on the taxable
// sum less the other deductions, that base not held at 0), the applied tax-free amount and
// the net pay. The preview has rules of its own and is not the pay line computation: it
// leaves out employer taxes ('P' codes) and advances, and it never writes. A code or text
// that does not read puts the preview in its error state and names the control to tint; a
// formula error is raised (EVexadorException). UI thread only (the formula cells).
#include "data/Fld_Dat.h"
#include "data/Wage_Utl.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TBtrieve;

namespace vx {

constexpr int PreviewWages = 8;
constexpr int PreviewSlots = 6;

// What the preview reads of the card, as typed: the texts it runs again for.
struct PayPreviewTexts {
    std::array<QString, PreviewWages> WageCodes;
    std::array<QString, PreviewWages> WageSpecs;
    QString Alimony;
    QString Min;   // "Užduotas"
    QString Pnpd;  // "PNPD"
    bool operator==(const PayPreviewTexts&) const = default;
};

// The control a preview error tints.
enum class PreviewControl { None, WageCode, WageSpec, Alimony, Min, Pnpd };

struct PayPreviewResult {
    bool Error = false;                       // the totals are emptied and Save is off
    PreviewControl ErrorAt = PreviewControl::None;
    int ErrorWage = -1;                       // the wage entry (0..7) of WageCode and WageSpec
    std::vector<int> MissingDeduction;        // wage entries one of whose deductions is unknown (Save off)
    std::int64_t Gross = 0;                   // "Viso"
    std::int64_t Applied = 0;                 // "Pritaikytas"
    std::int64_t Deductions = 0;              // the deductions' "Viso"
    std::int64_t Net = 0;                     // "Viso išmokėjimui"
    std::int64_t Alimony = 0;                 // "Suma": 0 shows nothing
    std::vector<std::pair<QString, std::int64_t>> Slots;  // the first six deductions that are not 0
};

struct PayPreviewFiles {
    TBtrieve& PayCodes;    // vexaWEXT
    TBtrieve& Deductions;  // vexaWDED
    DeductionVariables Variables{};
};

// Steps 2 to 8 of the preview: every deduction entry built, evaluated and shown.
PayPreviewResult computePayPreview(const PayPreviewTexts& aTexts, const PayPreviewFiles& aFiles);

// The part of a deduction's base on which it charges nothing: aEntry's Amount A and
// DeduAmnt R, q its tax at A, aEvaluate(x) its tax at base x (unrounded). A first formula
// line that is a bare percentage p gives A - q x 100 / p; else a halving search for the base
// where the tax starts, to within 24.5 stored units; a tax of 0 or less gives A - R for a
// code with formula lines.
std::int64_t appliedTaxFree(const person_deduction_record_type& aEntry, std::int64_t q,
                            const std::function<std::int64_t(std::int64_t)>& aEvaluate);

}  // namespace vx
