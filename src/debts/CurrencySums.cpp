/*
 * Groups money by stored currency code and turns the groups into one home amount. AddLine filters
 * and rounds a line and passes it to AddAmount, which finds or creates the item through the sorted
 * order that Compare defines. currencySumsEquivalent then walks the finished items and looks up a
 * rate for each.
 */
#include "debts/CurrencySums.h"

#include "data/DcmRound.h"
#include "data/Globals.h"
#include "data/Rate_Dat.h"
#include "debts/DebtRates.h"

#include <QByteArrayView>
#include <memory>

currency_sume_class_type::currency_sume_class_type(const QByteArray& aCode, int64_t aAmount)
    : currency_sume_class_type()
{
    Pict.setRaw(aCode);
    Amnt = aAmount;
}

// Looks at the code alone, so changing Amnt in a stored item never disturbs the order.
int32_t TCurrencyLineCollection::Compare(const currency_sume_class_type* const& aKey1,
                                         const currency_sume_class_type* const& aKey2) const
{
    // QByteArrayView compares unsigned bytes, a prefix first.
    const int c = QByteArrayView(aKey1->Pict.raw()).compare(QByteArrayView(aKey2->Pict.raw()));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TCurrencyLineCollection::AddAmount(const QByteArray& aCode, int64_t aAmount)
{
    // The probe serves both the search and, when the code is new, as the item itself: its raw
    // pointer is kept before Insert takes ownership, and the amount is added to it afterwards.
    auto probe = std::make_unique<currency_sume_class_type>(aCode, 0);
    const int32_t at = IndexOf(probe.get());
    currency_sume_class_type* item = nullptr;
    if (at < 0) {
        item = probe.get();
        if (Insert(std::move(probe)))
            Error(-2, at);  // cannot happen: the code is not there
    } else {
        item = At(at);
    }
    item->Amnt += aAmount;
}

void TCurrencyLineCollection::AddLine(const drcr_line_record_type& aLine)
{
    const QByteArray code = aLine.Cash.Currency.Curr.raw();
    if (aLine.DB == 0 && aLine.CR == 0 && aLine.Discount[0] == 0 && vx::isHomeOrNoCurrency(code))
        return;  // a home revaluation line: it has no currency amount
    // Each line is rounded before it is added, so the sum is one of rounded lines. Cash.DB 500,
    // Cash.CR 200 and Cash.Discount 20 give 320 before rounding.
    const int64_t net = aLine.Cash.DB - aLine.Cash.CR + aLine.Cash.Discount;
    AddAmount(code, vx::roundedToCents(net));
}

const currency_sume_class_type* TCurrencyLineCollection::Find(const QByteArray& aCode) const
{
    const currency_sume_class_type probe(aCode, 0);
    const int32_t at = IndexOf(&probe);
    return at < 0 ? nullptr : At(at);
}

namespace vx {

double currencySumsEquivalent(const TCurrencyLineCollection& aSums, int32_t aDate, RateRecords& aRates)
{
    double equivalent = 0;
    for (const currency_sume_class_type* item : aSums) {
        const QByteArray code = item->Pict.raw();
        const StoredRate found = RateAtDate(code, aDate, aRates);
        double rate = found.Rate2015;
        if (!isHomeOrNoCurrency(code) && MoneyDisplayRate != 0)
            rate *= MoneyDisplayRate;
        if (found.Date == 0 && rate < 0) {
            equivalent += double(item->Amnt);
            continue;
        }
        // The display rate is already multiplied in, so inverting divides by both: a sum of 300 at
        // 1.5 with a display rate of 2 gives 300 / 3 = 100. A zero rate is not inverted and adds
        // nothing.
        if (found.Date > kLastLtlRateDate && rate > 0)
            rate = 1.0 / rate;
        equivalent += double(item->Amnt) * rate;
    }
    return equivalent;
}

}  // namespace vx
