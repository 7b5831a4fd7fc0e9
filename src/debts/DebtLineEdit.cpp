/*
 * Works in ten-thousandths of the currency unit, so a cent is 100. Two functions rework one line's
 * amounts; the other three walk a card's lines without changing them.
 */
#include "debts/DebtLineEdit.h"

#include "data/DcmRound.h"
#include "data/Rate_Dat.h"
#include "debts/CurrencySums.h"
#include "debts/DebtRates.h"
#include "debts/DrCrLines.h"

#include <cmath>
#include <cstdlib>

namespace vx {

DebitCredit netIntoOneField(DebitCredit aAmounts, bool aDebitField)
{
    int64_t& field = aDebitField ? aAmounts.DB : aAmounts.CR;
    int64_t& other = aDebitField ? aAmounts.CR : aAmounts.DB;
    field -= other;
    other = 0;
    if (field < 0) {
        // DB 30 and CR 50 netted into DB give -20, which becomes CR 20.
        other = -field;
        field = 0;
    }
    return aAmounts;
}

int64_t cardNet(const TDrCrLineCollection& aLines)
{
    int64_t net = 0;
    for (const drcr_line_class_type* item : aLines)
        net += drcrLineNet(item->Line);
    return net;
}

int64_t closingAdjustment(const TDrCrLineCollection& aOthers, const drcr_line_record_type& aLine)
{
    // An own net of 10030 against others of -10000 leaves 30, which is returned; a remainder of 51
    // gives 0.
    constexpr int64_t kHalfCent = 50;
    int64_t p = drcrLineNet(aLine);
    for (const drcr_line_class_type* item : aOthers)
        p += drcrLineRoundedNet(item->Line);
    return std::llabs(p) <= kHalfCent ? p : 0;
}

void homeAmountsOfCash(drcr_line_record_type& aLine)
{
    const float rate = aLine.Cash.Currency.Rate2015;
    // A stored rate of 0 takes the amounts over unchanged and keeps the division from meeting 0.
    const float factor = rate == 0 ? 1.0f : aLine.Date <= kLastLtlRateDate ? rate : 1.0f / rate;
    auto home = [factor](int64_t aCash) { return moneyFromDouble(double(aCash) * double(factor)); };
    aLine.DB = home(aLine.Cash.DB);
    aLine.CR = home(aLine.Cash.CR);
    aLine.Discount[0] = home(aLine.Cash.Discount);
}

int64_t revaluationAt(const TDrCrLineCollection& aLines, int32_t aDate, RateRecords& aRates)
{
    int64_t balance = 0, revaluation = 0;
    TCurrencyLineCollection sums;
    for (const drcr_line_class_type* item : aLines) {
        const drcr_line_record_type& l = item->Line;
        if (l.Date > aDate)
            continue;
        // A revaluation already made has no currency amount, so it is kept apart and added last:
        // balance 100, equivalent 90 and revaluation -4 give 6.
        if (l.DB == 0 && l.CR == 0 && l.Discount[0] == 0 && isHomeOrNoCurrency(l.Cash.Currency.Curr.raw())) {
            revaluation += l.Discount[1];
            continue;
        }
        balance += drcrLineNet(l);
        sums.AddLine(l);
    }
    return balance - moneyFromDouble(currencySumsEquivalent(sums, aDate, aRates)) + revaluation;
}

}  // namespace vx
