#include "debts/DrCrLines.h"

#include "data/DcmRound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

// What places a line: its date, then its side and load position within the day.
struct PlaceKey {
    int32_t Date;
    SameDayKey Day;
};

PlaceKey placeKeyOf(const drcr_line_record_type& aLine) { return {aLine.Date, sameDayKey(aLine)}; }

// Indexes of the keys placed: all of them in list order, and the load's declined ones.
struct Placing {
    std::vector<std::size_t> Order;
    std::vector<std::size_t> Declined;
};

// The places of a load after aListed lines already listed (the first aListed keys, in list
// order), as Insert gives them one by one.
Placing placeByDays(const std::vector<PlaceKey>& aKeys, std::size_t aListed, bool aDuplicates)
{
    // Every comparison across days goes by the date, so an item's binary search lands in
    // its own day: the search is replayed there, with the places of the other days counted,
    // and the same comparisons decide what they decide one by one. That holds for any order
    // within a day, the intransitive one of lines of zero net included.
    std::vector<int32_t> dates;
    dates.reserve(aKeys.size());
    for (const PlaceKey& key : aKeys)
        dates.push_back(key.Date);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    const auto dayOf = [&](const PlaceKey& aKey) {
        return std::size_t(std::lower_bound(dates.begin(), dates.end(), aKey.Date) - dates.begin());
    };
    // Per day, the places (indexes of aKeys) in list order, and beside them their keys, so
    // that a search reads no line but its own.
    std::vector<std::vector<std::size_t>> days(dates.size());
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
    for (std::size_t from = 0; from < aListed; ++from) {
        const std::size_t day = dayOf(aKeys[from]);
        count(day);
        keys[day].push_back(aKeys[from].Day);
        days[day].push_back(from);
    }
    Placing placing;
    int32_t total = int32_t(aListed);
    for (std::size_t from = aListed; from < aKeys.size(); ++from) {
        const std::size_t day = dayOf(aKeys[from]);
        std::vector<std::size_t>& same = days[day];
        std::vector<SameDayKey>& sameKeys = keys[day];
        const SameDayKey key = aKeys[from].Day;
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
                    if (!aDuplicates)
                        lo = mid;
                }
            }
        }
        if (found && !aDuplicates) {
            placing.Declined.push_back(from);
            continue;
        }
        sameKeys.insert(sameKeys.begin() + (lo - first), key);
        same.insert(same.begin() + (lo - first), from);
        count(day);
        ++total;
    }
    placing.Order.reserve(std::size_t(total));
    for (const std::vector<std::size_t>& same : days)
        placing.Order.insert(placing.Order.end(), same.begin(), same.end());
    return placing;
}

// A list placed by Insert has its dates in order; only then can a load be placed by days.
bool datesInOrder(const std::vector<std::unique_ptr<drcr_line_class_type>>& aItems)
{
    const auto dateOf = [](const std::unique_ptr<drcr_line_class_type>& aItem) {
        return int32_t{aItem->Line.Date};  // a copy of a packed field
    };
    return std::is_sorted(aItems.begin(), aItems.end(), [&](const auto& a, const auto& b) { return dateOf(a) < dateOf(b); });
}

// Places a load (items or lines) into aList at the places Insert gives them one after
// another: aLineOf(element) is an element's line, aTake(element) the item the list gets for
// it, and aGiveBack(element, item) hands back an item Insert declined. Answers the places in
// aLoad of the declined elements, in the order given.
template <class Load, class LineOf, class Take, class GiveBack>
std::vector<std::size_t> insertLoad(TDrCrLineCollection& aList, Load& aLoad, LineOf aLineOf, Take aTake,
                                    GiveBack aGiveBack)
{
    using Item = std::unique_ptr<drcr_line_class_type>;
    std::vector<std::size_t> declined;
    std::vector<Item> listed = aList.DeleteAll();
    if (!datesInOrder(listed)) {
        // Not placed by Insert: only inserting one by one knows where the new items go.
        aList.SetLimit(int32_t(listed.size() + aLoad.size()));
        for (Item& item : listed)
            aList.AtInsert(aList.Count(), std::move(item));
        for (std::size_t at = 0; at < aLoad.size(); ++at)
            if (Item back = aList.Insert(aTake(aLoad[at]))) {
                aGiveBack(aLoad[at], std::move(back));
                declined.push_back(at);
            }
        return declined;
    }
    std::vector<PlaceKey> keys;
    keys.reserve(listed.size() + aLoad.size());
    for (const Item& item : listed)
        keys.push_back(placeKeyOf(item->Line));
    for (const auto& element : aLoad)
        keys.push_back(placeKeyOf(aLineOf(element)));
    const Placing placing = placeByDays(keys, listed.size(), aList.Duplicates);
    const std::size_t inList = listed.size();
    aList.SetLimit(int32_t(placing.Order.size()));
    for (const std::size_t from : placing.Order)
        aList.AtInsert(aList.Count(), from < inList ? std::move(listed[from]) : aTake(aLoad[from - inList]));
    for (const std::size_t from : placing.Declined)
        declined.push_back(from - inList);
    return declined;
}

// Lines inserted one by one or moved in from other lists lie on the heap in no order of the
// list, so on a long card each line of a pass would be a wait for memory: a pass asks for
// the lines this far ahead while it works on the current one.
constexpr std::size_t kFetchAhead = 8;

// Every cache line from a line's number to its work fields: what the passes read and write.
void fetchLine(const drcr_line_class_type* aItem)
{
    constexpr std::size_t kCacheLine = 64;
    constexpr std::size_t from = offsetof(drcr_line_record_type, LineNo);
    constexpr std::size_t to = offsetof(drcr_line_record_type, docTransNo) - 1;
    const char* line = reinterpret_cast<const char*>(&aItem->Line);
    for (std::size_t at = from; at < to; at += kCacheLine)
        __builtin_prefetch(line + at, 1);
    __builtin_prefetch(line + to, 1);
}

// aVisit(item, place) for each line in list order, the lines ahead asked for.
template <class List, class Visit>
void forEachFetched(const List& aList, Visit aVisit)
{
    const auto first = aList.begin();
    const std::size_t count = std::size_t(aList.end() - first);
    for (std::size_t i = 0; i < std::min(count, kFetchAhead); ++i)
        fetchLine(first[std::ptrdiff_t(i)]);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count)
            fetchLine(first[std::ptrdiff_t(i + kFetchAhead)]);
        aVisit(*first[std::ptrdiff_t(i)], i);
    }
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
    const std::vector<std::size_t> refused = insertLoad(
        *this, aItems, [](const Item& aItem) -> const drcr_line_record_type& { return aItem->Line; },
        [](Item& aItem) { return std::move(aItem); }, [](Item& aItem, Item aBack) { aItem = std::move(aBack); });
    std::vector<Item> declined;
    for (const std::size_t at : refused)
        declined.push_back(std::move(aItems[at]));
    return declined;
}

std::vector<drcr_line_record_type> TDrCrLineCollection::InsertAllLines(const std::vector<drcr_line_record_type>& aLines)
{
    // Made in list order, so that the heap gives them their places one after another and the
    // passes over a long card walk its memory forward instead of jumping at every line.
    const std::vector<std::size_t> refused = insertLoad(
        *this, aLines, [](const drcr_line_record_type& aLine) -> const drcr_line_record_type& { return aLine; },
        [](const drcr_line_record_type& aLine) { return std::make_unique<drcr_line_class_type>(aLine); },
        [](const drcr_line_record_type&, std::unique_ptr<drcr_line_class_type>) {});
    std::vector<drcr_line_record_type> declined;
    for (const std::size_t at : refused)
        declined.push_back(aLines[at]);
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
    forEachFetched(*this, [&](drcr_line_class_type& aItem, std::size_t aPlace) {
        drcr_line_record_type& l = aItem.Line;
        const int64_t u = cents(vx::drcrLineNet(l));
        if (aNets)
            aNets->push_back(u);
        resplitLine(l, a - b, u);
        a += cents(l.DB + l.Discount[0] + l.Discount[1]);
        b += cents(l.CR);
        l.tmpNo = int32_t(aPlace);
    });
}

void TDrCrLineCollection::matchFirstInFirstOut(int64_t aCredits, const std::vector<int64_t>& aNets)
{
    int64_t s = aCredits;  // what the credits leave unpaid, once above 0
    forEachFetched(*this, [&](drcr_line_class_type& aItem, std::size_t aPlace) {
        drcr_line_record_type& l = aItem.Line;
        l.LineNo = 0;
        l.tmpPaid = 0;  // no stored line keeps a stale covered part
        const int64_t u = aNets[aPlace];
        if (u > 0) {
            s += u;
            if (s > 0) {
                l.LineNo = 1;
                l.tmpPaid = u <= s ? 0 : u - s;
            }
        }
        if (cryFlag)
            fillCash(l);
    });
}
