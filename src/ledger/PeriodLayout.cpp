/*
 * Works on dates held as yyyymmdd integers and finds a period's days by counting months from
 * Copy.BegDate. rows and storeYear act on the year chosen by currYear; rows works the end dates
 * out afresh, while storeYear and addYear write them into the copy. Edits stay in Copy until
 * savePeriodDates makes it the loaded record and writes it. The two GLTH functions only walk keys
 * and change nothing.
 */
#include "ledger/PeriodLayout.h"

#include <QDate>
#include <algorithm>
#include <cstring>

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"

namespace vx {

namespace {

// The index is the status item number. Item 0 is also the fallback in both directions, which is
// why the search in periodItemOfStatus starts at 1.
constexpr char kStatusLetters[] = {'v', psACTIVE, psFINISHED, psNEXT_YEAR};

// A date moved aYears on; the end of February becomes the moved year's last February day.
int32_t movedEnd(int32_t aDate, int aYears)
{
    // 20240229 moved one year gives 20250228, and 20230228 moved one year gives 20240229; other
    // months keep their day.
    const int year = aDate / 10000 + aYears;
    const int month = aDate / 100 % 100;
    int day = aDate % 100;
    if (month == 2)
        day = LeapYear(uint16_t(year)) ? 29 : 28;
    return (year * 100 + month) * 100 + day;
}

int32_t readDate(const TKeyBuff& aKey, int aAt)
{
    int32_t d = 0;
    std::memcpy(&d, aKey + aAt, sizeof d);
    return d;
}

}  // namespace

char periodStatusOfItem(int aItem)
{
    return aItem >= 0 && aItem < int(std::size(kStatusLetters)) ? kStatusLetters[aItem] : kStatusLetters[0];
}

int periodItemOfStatus(char aStatus)
{
    for (int i = 1; i < int(std::size(kStatusLetters)); ++i)
        if (kStatusLetters[i] == aStatus)
            return i;
    return 0;
}

int32_t PeriodLayout::periodBegin(int aNumber) const
{
    return DateTime2IntDate(IntDate2DateRaw(Copy.BegDate).addMonths(aNumber - 1));
}

int32_t PeriodLayout::periodEnd(int aNumber) const
{
    // The day before the next period starts, which gives the right length for each month: from
    // 20240101, period 2 is 20240301 less one day, 20240229, and period 14 ends on 20250228.
    return DateTime2IntDate(IntDate2DateRaw(Copy.BegDate).addMonths(aNumber).addDays(-1));
}

std::vector<PeriodRow> PeriodLayout::rows() const
{
    std::vector<PeriodRow> result;
    int earlier = 0;
    // Numbers run on across the years: with twelve periods in year 0, the first row of year 1 is
    // number 13.
    for (int y = 0; y < currYear; ++y)
        earlier += std::min<int>(Copy.YearNPeriods[y], kMonthsPerYear);
    const int count = std::min<int>(Copy.YearNPeriods[currYear], kMonthsPerYear);
    for (int i = 0; i < count; ++i) {
        const auto& entry = Copy.YearPeriods[currYear][i];
        PeriodRow row;
        row.Number = earlier + i + 1;
        row.Name = entry.Name.text();
        row.EndDate = periodEnd(row.Number);
        row.Status = entry.Status;
        result.push_back(row);
    }
    return result;
}

void PeriodLayout::setUp(int aYear)
{
    // The range is checked before the copy is touched, so a refused year leaves it unchanged.
    if (aYear < kFirstPeriodYear || aYear > kLastPeriodYear)
        throw EVexadorException(1017, QString::number(aYear), QString::number(kFirstPeriodYear),
                                QString::number(kLastPeriodYear));
    Copy.YearNPeriods[0] = kMonthsPerYear;
    Copy.BegDate = aYear * 10000 + 101;
}

void PeriodLayout::setFirstYear(int aYear)
{
    Copy.BegDate = aYear * 10000 + 101;
    currYear = 0;
}

void PeriodLayout::storeYear(const std::vector<PeriodRowEdit>& aRows)
{
    const QDate first(firstYear(), std::max(1, Copy.BegDate / 100 % 100), 1);
    const int count = std::min<int>({int(aRows.size()), int(Copy.YearNPeriods[currYear]), kMonthsPerYear});
    for (int i = 0; i < count; ++i) {
        auto& entry = Copy.YearPeriods[currYear][i];
        entry.EndDate = movedEnd(DateTime2IntDate(first.addMonths(i + 1).addDays(-1)), currYear);
        entry.Name.setRaw(String2Kbl(aRows[i].Name).left(qsizetype(entry.Name.MaxLength)));
        // Later years keep their letters: they are opened and closed by the year end.
        if (currYear == 0)
            entry.Status = aRows[i].Status;
    }
}

bool PeriodLayout::nextYearSetUp() const
{
    const int next = currYear + 1;
    if (next >= kMaxOpenYears)
        return false;
    constexpr int32_t kBareFebruaryDay = 28;  // an end date that was never a date
    return Copy.YearNPeriods[next] >= kMonthsPerYear && Copy.NextYears >= next &&
           Copy.YearPeriods[next][1].EndDate != kBareFebruaryDay;
}

void PeriodLayout::addYear(int aYear)
{
    if (aYear < 1 || aYear >= kMaxOpenYears)
        return;
    // Filling a year that is already counted does not raise NextYears again.
    if (Copy.NextYears < aYear)
        ++Copy.NextYears;
    const int count = std::min<int>(Copy.YearNPeriods[0], kMonthsPerYear);
    Copy.YearNPeriods[aYear] = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        const auto& from = Copy.YearPeriods[0][i];
        auto& to = Copy.YearPeriods[aYear][i];
        to.Name = from.Name;
        to.EndDate = movedEnd(from.EndDate, aYear);
        to.Status = psNEXT_YEAR;
    }
    Copy.NPeriods = uint8_t(totalPeriods());
}

int PeriodLayout::totalPeriods() const { return periodCount(Copy); }

bool PeriodLayout::inUse(const period_dates_record_type& aPeriods, bool aHasAccounts, bool aHasPostedTransaction)
{
    bool closedPeriod = false;
    for (int i = 0; i < std::min<int>(aPeriods.YearNPeriods[0], kMonthsPerYear); ++i)
        closedPeriod = closedPeriod || aPeriods.YearPeriods[0][i].Status == psFINISHED;
    // Closed periods or further years count only together with accounts; a posted transaction is
    // enough alone.
    return ((aPeriods.NextYears > 0 || closedPeriod) && aHasAccounts) || aHasPostedTransaction;
}

QStringList PeriodLayout::checkFebruary(period_dates_record_type& aLoaded)
{
    QStringList messages;
    for (int y = 0; y < openYearCount(aLoaded); ++y) {
        if (periodsInYear(aLoaded, y) < 2)
            continue;
        // A stored 20230229 is reported with its old value and becomes 20230228. Ends without a
        // year are skipped.
        const int32_t end = aLoaded.YearPeriods[y][1].EndDate;  // packed: copied, never bound
        const int year = end / 10000;
        if (year == 0)
            continue;
        const int lastDay = LeapYear(uint16_t(year)) ? 29 : 28;
        if (end % 100 == lastDay)
            continue;
        messages << EVexadorException(1037, QString::number(end), QStringLiteral("yyyymmdd")).message();
        aLoaded.YearPeriods[y][1].EndDate = (year * 100 + 2) * 100 + lastDay;
    }
    return messages;
}

int32_t countTransactions(TxBtrieve& aHeaders, int32_t aFrom, int32_t aTo)
{
    TKeyBuff key{};
    std::memcpy(key, &aFrom, sizeof aFrom);
    int32_t count = 0;
    // Relies on the key's date order: the walk starts at aFrom and stops at the first header dated
    // after aTo.
    for (aHeaders.SearchKey(keys::GLTH::TransDate, key); aHeaders.IsamOK && readDate(key, 0) <= aTo;
         aHeaders.NextKey(keys::GLTH::TransDate, key))
        ++count;
    return count;
}

bool hasPostedTransaction(TxBtrieve& aHeaders)
{
    TKeyBuff key{};
    key[0] = vx::kGlPosted;
    aHeaders.SearchKey(keys::GLTH::StatusTransDate, key);
    // The search can land on a header of another status, so the letter found is compared too.
    return aHeaders.IsamOK && key[0] == vx::kGlPosted;
}

void savePeriodDates(period_dates_record_type& aCopy)
{
    // The total is refreshed first, so the loaded record and the written one both carry it.
    aCopy.NPeriods = uint8_t(periodCount(aCopy));
    PeriodDates = aCopy;
    PutGnrl(sizeof aCopy, &aCopy);
}

}  // namespace vx
