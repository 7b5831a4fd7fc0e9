/*
 * Copies the rate file into days_ once, in the constructor; searches then move next_ over that
 * vector and hand days out through take, without touching the file.
 */
#include "data/RateList.h"

#include "data/Vexa_Dat.h"
#include "data/lBtrieve.h"

#include <algorithm>
#include <cstring>

namespace vx {

RateListRecords::RateListRecords(TBtrieve& aFile)
{
    aFile.SetKeyNumber(keys::RATE::Date);
    currency_rates_record_type day{};
    const std::size_t size = std::min<std::size_t>(aFile.RecSize(), sizeof day);
    for (bool found = aFile.FirstRecord(); found; found = aFile.NextRecord()) {
        std::memcpy(&day, aFile.Data(), size);
        days_.push_back(day);
    }
}

bool RateListRecords::findAtOrBefore(std::int32_t date, currency_rates_record_type& day)
{
    // Skips the days newer than date, which relies on the descending order: with 20240105,
    // 20240103 and 20240102 loaded, 20240104 stops at 20240103. A date older than all leaves next_
    // at the end.
    next_ = std::size_t(std::partition_point(days_.begin(), days_.end(),
                                             [date](const currency_rates_record_type& d) { return d.Date > date; }) -
                        days_.begin());
    return take(day);
}

bool RateListRecords::nextOlder(currency_rates_record_type& day)
{
    ++next_;
    return take(day);
}

bool RateListRecords::take(currency_rates_record_type& day) const
{
    if (next_ >= days_.size())
        return false;
    day = days_[next_];
    return true;
}

}  // namespace vx
