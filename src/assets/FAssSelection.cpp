/*
 * Decides which asset cards a report takes and which stored depreciation it adds up. AssetFilter
 * turns the typed ranges into key bounds once, and its tests are then asked card by card: ranges,
 * dates, an end already passed, and the use letter. None of these tests calls another, so each
 * gives just its own part of the answer. listDefaults reads the register for the ranges and the
 * lower date a dialog starts from.
 */
#include "assets/FAssSelection.h"

#include "assets/FAssDepreciation.h"
#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "ledger/LedgerRun.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"

namespace vx::fa {

namespace {

constexpr int kWholeKey = int(sizeof(TKeyBuff));
// The same length must cut both the typed bounds and the card's own key, or the two would not
// compare alike.
constexpr int kAcctSortLength = 10;
constexpr int kPersonSortLength = 11;

// Leaves the file on aKey and at the record found, so a caller must not count on its earlier
// position.
QString firstOrLast(TVexaBtrieve& aCards, TKeyNumber aKey, uint8_t aItem, bool aLast)
{
    aCards.SetKeyNumber(aKey);
    if (!(aLast ? aCards.LastRecord() : aCards.FirstRecord()))
        return {};
    QString text;
    Data2String(aCards, aCards.Data(), aItem, text);
    return text.trimmed();
}

}  // namespace

// sel_ refers to aSelection, so that must outlive the filter; a temporary passed here would leave
// inDates and modeTaken reading a dead object.
AssetFilter::AssetFilter(const AssetSelection& aSelection)
    : sel_(aSelection),
      code_(typedKeyBounds(dbFAHD, keys::FAHD::Code, aSelection.FrCode, aSelection.ToCode, kWholeKey)),
      acct_(typedKeyBounds(dbFAHD, keys::FAHD::ControlAccountCode, aSelection.FrAcct, aSelection.ToAcct,
                           kAcctSortLength)),
      person_(typedKeyBounds(dbFAHD, keys::FAHD::PersonCodeCode, aSelection.FrPerson, aSelection.ToPerson,
                             kPersonSortLength)),
      monthIndex_(IntDate2MonthIndex(aSelection.Date)), quarterly_(QuarterlyDepreciation())
{
}

bool AssetFilter::inRanges(const fixed_assets_header_record_type& c) const
{
    return withinBounds(recordKeySort(dbFAHD, keys::FAHD::Code, &c, kWholeKey), code_) &&
           withinBounds(recordKeySort(dbFAHD, keys::FAHD::ControlAccountCode, &c, kAcctSortLength), acct_) &&
           withinBounds(recordKeySort(dbFAHD, keys::FAHD::PersonCodeCode, &c, kPersonSortLength), person_);
}

// Purchases on either bounding day are in. The start date has a lower bound only, so an asset
// bought by the report date but started later is taken.
bool AssetFilter::inDates(const fixed_assets_header_record_type& c) const
{
    return c.PrchDate <= sel_.Date && c.PrchDate >= sel_.FrDate && c.StartDate >= sel_.FrDate;
}

bool AssetFilter::endedInUse(const fixed_assets_header_record_type& c) const
{
    return c.EndDate < sel_.Date && c.Mode == faUSE_IN_USE && !sel_.Finished;
}

bool AssetFilter::modeTaken(const fixed_assets_header_record_type& c,
                            const std::vector<fixed_assets_line_record_type>& aLines) const
{
    switch (c.Mode) {
    case faUSE_MARKED:
        if (sel_.Marked)
            return true;
        break;
    case faUSE_FINISHED:
        if (sel_.Finished)
            return true;
        break;
    case faUSE_NOT_IN_USE:
        if (sel_.NotUsed)
            return true;
        break;
    case faUSE_IN_USE:
        if (sel_.Used)
            return true;
        break;
    // A letter none of the boxes stands for is taken whatever is ticked.
    default: return true;
    }
    if (!sel_.Depr)
        return false;
    // The month as such: a quarterly line, stored with its month x 100, never answers.
    const uint16_t year = uint16_t(sel_.Date / 10000), month = uint16_t(sel_.Date / 100 % 100);
    for (const fixed_assets_line_record_type& l : aLines)
        if (l.Year == year && l.Month == month && l.Depreciation != 0)
            return true;
    return false;
}

bool AssetFilter::counted(const fixed_assets_line_record_type& aLine) const
{
    return !quarterly_ || faQuarterlyLine(aLine);
}

int64_t AssetFilter::depreciationUpTo(const std::vector<fixed_assets_line_record_type>& aLines) const
{
    int64_t sum = 0;
    for (const fixed_assets_line_record_type& l : aLines)
        if (counted(l) && faLineMonthIndex(l) <= monthIndex_)
            sum += l.Depreciation;
    return sum;
}

ListDefaults listDefaults(TVexaBtrieve& aCards)
{
    if (aCards.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("ilgalaikio turto"));
    ListDefaults d;
    d.FrPerson = firstOrLast(aCards, keys::FAHD::PersonCodeCode, 4, false);
    d.ToPerson = firstOrLast(aCards, keys::FAHD::PersonCodeCode, 4, true);
    d.FrCode = firstOrLast(aCards, keys::FAHD::Code, 2, false);
    d.ToCode = firstOrLast(aCards, keys::FAHD::Code, 2, true);
    d.FrAcct = firstOrLast(aCards, keys::FAHD::ControlAccountCode, 1, false);
    d.ToAcct = firstOrLast(aCards, keys::FAHD::ControlAccountCode, 1, true);
    for (bool more = firstByKey(aCards, keys::FAHD::ControlAccountCode); more; more = aCards.NextRecord()) {
        const int32_t date = rec<fixed_assets_header_record_type>(aCards).PrchDate;
        // 0 stands for no date yet: purchase dates 0, 20230115, 20220301 and 0 leave 20220301.
        if (d.FrDate == 0 || (date > 0 && date < d.FrDate))
            d.FrDate = date;
    }
    return d;
}

int64_t baseValue(const fixed_assets_header_record_type& aCard)
{
    return aCard.Revaluation != 0 ? aCard.Revaluation : aCard.StartValue;
}

}  // namespace vx::fa
