#pragma once
// The depreciation plan of a card of fixed amounts, as the card shows it before anything is
// posted: what the monthly run would write, run period by run period (a month, or a quarter
// in quarterly mode) from the start's to the end's, each by the run's own rule (the periods
// it passes the card over left out, the amount as it computes it). UI thread only.
#include "data/FAss_Dat.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vx::fa {

struct PlannedDepreciation {
    int32_t PeriodEnd = 0;  // the run period's last day
    int64_t Amount = 0;
};

// Empty for a card with a formula, without a start or end date, or one the run never takes.
std::vector<PlannedDepreciation> fixedAmountPlan(const fixed_assets_header_record_type& aCard, bool aQuarterly);

// "Nusidėvėjimo planas: 2024.05 – 100,00; 2024.06–2026.04 po 50,00 (23 mėn.). Iš viso 1 250,00.":
// the periods of equal amounts joined; "Nusidėvėjimo planas: nėra." for an empty plan.
QString fixedAmountPlanText(const std::vector<PlannedDepreciation>& aPlan, bool aQuarterly);

}  // namespace vx::fa
