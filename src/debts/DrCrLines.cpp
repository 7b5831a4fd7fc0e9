#include "debts/DrCrLines.h"

#include "data/DcmRound.h"

#include <algorithm>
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

// What orders two lines of one day, by value.
struct SameDayKey {
    int32_t Side;  // the sign of the net
    int32_t TmpNo;
};

SameDayKey sameDayKey(const drcr_line_record_type& aLine)
{
    return {signOf(vx::drcrLineNet(aLine)), aLine.tmpNo};
}

// A debit before a credit; a zero net has no side and goes by tmpNo.
int32_t sameDayOrder(const SameDayKey& a, const SameDayKey& b)
{
    if (a.Side * b.Side < 0)
        return a.Side > 0 ? -1 : 1;
    if (a.TmpNo != b.TmpNo)
        return a.TmpNo < b.TmpNo ? -1 : 1;
    return 0;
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
    return sameDayOrder(sameDayKey(a), sameDayKey(b));
}

std::vector<std::unique_ptr<drcr_line_class_type>> TDrCrLineCollection::InsertAll(
    std::vector<std::unique_ptr<drcr_line_class_type>> aItems)
{
    using Item = std::unique_ptr<drcr_line_class_type>;
    std::vector<Item> declined;
    const auto dateOf = [](const Item& aItem) { return int32_t{aItem->Line.Date}; };  // a copy of a packed field
    std::vector<Item> listed = DeleteAll();
    if (!std::is_sorted(listed.begin(), listed.end(),
                        [&](const Item& a, const Item& b) { return dateOf(a) < dateOf(b); })) {
        // Not placed by Insert: only inserting one by one knows where the new items go.
        SetLimit(int32_t(listed.size() + aItems.size()));
        for (Item& item : listed)
            AtInsert(Count(), std::move(item));
        for (Item& item : aItems)
            if (Item back = Insert(std::move(item)))
                declined.push_back(std::move(back));
        return declined;
    }

    // Every comparison across days goes by the date, so an item's binary search lands in
    // its own day: the search is replayed there, with the places of the other days counted,
    // and the same comparisons decide what they decide one by one. That holds for any order
    // within a day, the intransitive one of lines of zero net included.
    std::vector<int32_t> dates;
    dates.reserve(listed.size() + aItems.size());
    for (const Item& item : listed)
        dates.push_back(dateOf(item));
    for (const Item& item : aItems)
        dates.push_back(dateOf(item));
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    const auto dayOf = [&](const Item& aItem) {
        return std::size_t(std::lower_bound(dates.begin(), dates.end(), dateOf(aItem)) - dates.begin());
    };
    std::vector<std::vector<Item>> days(dates.size());
    // Beside each day's items their keys, so that a search reads no line but its own.
    std::vector<std::vector<SameDayKey>> keys(dates.size());
    std::vector<int32_t> counted(dates.size() + 1, 0);  // items per day, as a Fenwick tree
    const auto count = [&](std::size_t aDay) {
        for (std::size_t i = aDay + 1; i < counted.size(); i += i & (~i + 1))
            ++counted[i];
    };
    const auto before = [&](std::size_t aDay) {  // the items on earlier days
        int32_t n = 0;
        for (std::size_t i = aDay; i > 0; i -= i & (~i + 1))
            n += counted[i];
        return n;
    };
    for (Item& item : listed) {
        const std::size_t day = dayOf(item);
        count(day);
        keys[day].push_back(sameDayKey(item->Line));
        days[day].push_back(std::move(item));
    }
    int32_t total = int32_t(listed.size());
    for (Item& item : aItems) {
        const std::size_t day = dayOf(item);
        std::vector<Item>& same = days[day];
        std::vector<SameDayKey>& sameKeys = keys[day];
        const SameDayKey key = sameDayKey(item->Line);
        const int32_t first = before(day), end = first + int32_t(same.size());
        int32_t lo = 0, hi = total - 1;
        bool found = false;
        while (lo <= hi) {  // Search's own steps, over the whole list
            const int32_t mid = lo + (hi - lo) / 2;
            const int32_t c = mid < first ? -1 : mid >= end ? 1 : sameDayOrder(sameKeys[std::size_t(mid - first)], key);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    if (!Duplicates)
                        lo = mid;
                }
            }
        }
        if (found && !Duplicates) {
            declined.push_back(std::move(item));
            continue;
        }
        sameKeys.insert(sameKeys.begin() + (lo - first), key);
        same.insert(same.begin() + (lo - first), std::move(item));
        count(day);
        ++total;
    }
    SetLimit(total);
    for (std::vector<Item>& same : days)
        for (Item& item : same)
            AtInsert(Count(), std::move(item));
    return declined;
}

void TDrCrLineCollection::SetRange()
{
    // Each line's net in cents, from pass 1 (the re-split keeps it) for the other two.
    std::vector<int64_t> nets;
    nets.reserve(std::size_t(Count()));
    resplitAgainstBalance(false, &nets);
    int64_t credits = 0;
    for (const int64_t u : nets)
        if (u < 0)
            credits += u;
    matchFirstInFirstOut(credits, nets);
}

void TDrCrLineCollection::ResplitExact() { resplitAgainstBalance(true, nullptr); }

void TDrCrLineCollection::FillCurrencyAmounts()
{
    for (drcr_line_class_type* item : *this)
        fillCash(item->Line);
}

void TDrCrLineCollection::resplitAgainstBalance(bool aExact, std::vector<int64_t>* aNets)
{
    auto cents = [aExact](int64_t aAmount) { return aExact ? aAmount : vx::roundedToCents(aAmount); };
    int64_t a = 0, b = 0;  // debit and credit sides so far
    int32_t i = 0;
    for (drcr_line_class_type* item : *this) {
        drcr_line_record_type& l = item->Line;
        const int64_t u = cents(vx::drcrLineNet(l));
        if (aNets)
            aNets->push_back(u);
        resplitLine(l, a - b, u);
        a += cents(l.DB + l.Discount[0] + l.Discount[1]);
        b += cents(l.CR);
        l.tmpNo = i++;
    }
}

void TDrCrLineCollection::matchFirstInFirstOut(int64_t aCredits, const std::vector<int64_t>& aNets)
{
    int64_t s = aCredits;  // what the credits leave unpaid, once above 0
    std::size_t i = 0;
    for (drcr_line_class_type* item : *this) {
        drcr_line_record_type& l = item->Line;
        l.LineNo = 0;
        l.tmpPaid = 0;  // no stored line keeps a stale covered part
        const int64_t u = aNets[i++];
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
