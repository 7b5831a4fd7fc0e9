/*
 * Works out the run periods and amounts of a card without a formula and puts them into one
 * sentence. Period ends, skipped periods and amounts come from the run's own functions, so a
 * change of those rules changes the plan too.
 */
#include "assets/FAssPlan.h"

#include "assets/FAssRun.h"
#include "data/DUtils.h"
#include "data/Money.h"

#include <QStringList>

namespace vx::fa {

namespace {

QString periodText(int32_t aPeriodEnd)
{
    return QStringLiteral("%1.%2").arg(aPeriodEnd / 10000).arg(aPeriodEnd / 100 % 100, 2, 10, QLatin1Char('0'));
}

QString moneyText(int64_t aAmount) { return aAmount == 0 ? QStringLiteral("0,00") : Money2Text(aAmount).trimmed(); }

}  // namespace

std::vector<PlannedDepreciation> fixedAmountPlan(const fixed_assets_header_record_type& aCard, bool aQuarterly)
{
    std::vector<PlannedDepreciation> plan;
    if (!aCard.FormulaCode.isEmpty() || aCard.StartDate <= 0 || aCard.EndDate < aCard.StartDate)
        return plan;
    const int32_t last = runPeriodEnd(aCard.EndDate, aQuarterly);
    // The limit is the end of the period holding EndDate, so that period is included. Stepping
    // through the first day of the next month moves exactly one period on, monthly or quarterly.
    for (int32_t end = runPeriodEnd(aCard.StartDate, aQuarterly); end <= last;
         end = runPeriodEnd(FirstOfNextMonth(end), aQuarterly))
        if (!skippedByRun(aCard, end))
            plan.push_back({end, fixedRunAmount(aCard, end)});
    return plan;
}

QString fixedAmountPlanText(const std::vector<PlannedDepreciation>& aPlan, bool aQuarterly)
{
    if (aPlan.empty())
        return QStringLiteral("Nusidėvėjimo planas: nėra.");
    QStringList runs;
    int64_t total = 0;
    // Each pass takes the longest stretch of neighbouring equal amounts, from i to j. Amounts 100,
    // 50, 50 give a single period and then a stretch of two, with a total of 200. The count is of
    // plan entries, so skipped periods are not in it.
    for (std::size_t i = 0; i < aPlan.size();) {
        std::size_t j = i;
        while (j + 1 < aPlan.size() && aPlan[j + 1].Amount == aPlan[i].Amount)
            ++j;
        const std::size_t n = j - i + 1;
        runs << (n == 1 ? QStringLiteral("%1 – %2").arg(periodText(aPlan[i].PeriodEnd), moneyText(aPlan[i].Amount))
                        : QStringLiteral("%1–%2 po %3 (%4 %5)")
                              .arg(periodText(aPlan[i].PeriodEnd), periodText(aPlan[j].PeriodEnd),
                                   moneyText(aPlan[i].Amount))
                              .arg(n)
                              .arg(aQuarterly ? QStringLiteral("ketv.") : QStringLiteral("mėn.")));
        total += aPlan[i].Amount * int64_t(n);
        i = j + 1;
    }
    return QStringLiteral("Nusidėvėjimo planas: ") + runs.join(QStringLiteral("; ")) + QStringLiteral(". Iš viso ") +
           moneyText(total) + u'.';
}

}  // namespace vx::fa
