#include "debts/DrCrLines.h"

#include "data/DcmRound.h"

#include <cmath>

namespace {

constexpr int32_t kLastLitasDate = 20141231;  // rates up to this day are litas for one unit

int32_t signOf(int64_t aValue) { return aValue > 0 ? 1 : aValue < 0 ? -1 : 0; }

// Pass 1 on one line: t is the card balance before it, u its net.
void resplitLine(drcr_line_record_type& aLine, int64_t t, int64_t u)
{
    const int64_t v = t + u;
    const int64_t db = aLine.DB, cr = aLine.CR;
    if (t > 0 && (u > 0 || v >= 0)) {
        aLine.DB = db - cr;
        aLine.CR = 0;
    } else if (t > 0) {  // a repayment that turns the balance over
        aLine.DB = -t;
        aLine.CR = (cr - db) - t;
    } else if (u > 0 && v > 0) {  // a debt that turns the balance over or starts it
        aLine.DB = (db - cr) + t;
        aLine.CR = t;
    } else {
        aLine.CR = cr - db;
        aLine.DB = 0;
    }
    // A discount can leave the wrong side negative; it goes over to the balance's side.
    if (t < 0 && aLine.DB < 0) {
        aLine.CR -= aLine.DB;
        aLine.DB = 0;
    }
    if (t > 0 && aLine.CR < 0) {
        aLine.DB -= aLine.CR;
        aLine.CR = 0;
    }
}

// One amount in the line's currency, to the nearest 1/10000 of a unit (halves to even).
int64_t inCurrency(int64_t aAmount, double aFactor)
{
    return vx::moneyFromDouble(double(aAmount) / aFactor);
}

void fillCash(drcr_line_record_type& aLine)
{
    if (aLine.Cash.Currency.Rate2015 == 0)
        aLine.Cash.Currency.Rate2015 = 1;
    const float rate = aLine.Cash.Currency.Rate2015;
    // Up to 2014 a rate is litas for one unit; later, units for one euro.
    const float factor = aLine.Date <= kLastLitasDate ? rate : 1.0f / rate;
    aLine.Cash.DB = inCurrency(aLine.DB, factor);
    aLine.Cash.CR = inCurrency(aLine.CR, factor);
    aLine.Cash.Discount = inCurrency(aLine.Discount[0], factor);
}

}  // namespace

namespace vx {

int64_t drcrLineNet(const drcr_line_record_type& aLine)
{
    return aLine.DB - aLine.CR + aLine.Discount[0] + aLine.Discount[1];
}

int64_t drcrLineRoundedNet(const drcr_line_record_type& aLine) { return vx::roundedToCents(drcrLineNet(aLine)); }

}  // namespace vx

TDrCrLineCollection::TDrCrLineCollection(int32_t aLimit, bool aCurrencyMode, int32_t aDelta)
    : TSortedCollection(aLimit, aDelta, vx::CollectionCap::Uncapped), cryFlag(aCurrencyMode)
{
    Duplicates = false;
}

int32_t TDrCrLineCollection::Compare(const drcr_line_class_type* const& aKey1,
                                     const drcr_line_class_type* const& aKey2) const
{
    const drcr_line_record_type& a = aKey1->Line;
    const drcr_line_record_type& b = aKey2->Line;
    if (a.Date != b.Date)
        return a.Date < b.Date ? -1 : 1;
    // Same day: a debit before a credit; a zero net has no side and goes by tmpNo.
    const int32_t sa = signOf(vx::drcrLineNet(a)), sb = signOf(vx::drcrLineNet(b));
    if (sa * sb < 0)
        return sa > 0 ? -1 : 1;
    if (a.tmpNo != b.tmpNo)
        return a.tmpNo < b.tmpNo ? -1 : 1;
    return 0;
}

void TDrCrLineCollection::SetRange()
{
    resplitAgainstBalance(false);
    matchFirstInFirstOut(creditTotal());
}

void TDrCrLineCollection::ResplitExact() { resplitAgainstBalance(true); }

void TDrCrLineCollection::FillCurrencyAmounts()
{
    for (drcr_line_class_type* item : *this)
        fillCash(item->Line);
}

void TDrCrLineCollection::resplitAgainstBalance(bool aExact)
{
    auto cents = [aExact](int64_t aAmount) { return aExact ? aAmount : vx::roundedToCents(aAmount); };
    int64_t a = 0, b = 0;  // debit and credit sides so far
    int32_t i = 0;
    for (drcr_line_class_type* item : *this) {
        drcr_line_record_type& l = item->Line;
        resplitLine(l, a - b, cents(vx::drcrLineNet(l)));
        a += cents(l.DB + l.Discount[0] + l.Discount[1]);
        b += cents(l.CR);
        l.tmpNo = i++;
    }
}

int64_t TDrCrLineCollection::creditTotal() const
{
    int64_t s = 0;
    for (const drcr_line_class_type* item : *this) {
        const int64_t u = vx::drcrLineRoundedNet(item->Line);
        if (u < 0)
            s += u;
    }
    return s;
}

void TDrCrLineCollection::matchFirstInFirstOut(int64_t aCredits)
{
    int64_t s = aCredits;  // what the credits leave unpaid, once above 0
    for (drcr_line_class_type* item : *this) {
        drcr_line_record_type& l = item->Line;
        l.LineNo = 0;
        l.tmpPaid = 0;  // no stored line keeps a stale covered part
        const int64_t u = vx::drcrLineRoundedNet(l);
        if (u > 0) {
            s += u;
            if (s > 0) {
                l.LineNo = 1;
                l.tmpPaid = u <= s ? 0 : u - s;
            }
        }
        if (cryFlag)
            fillCash(l);
    }
}
