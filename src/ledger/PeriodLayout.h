#pragma once
// The rules of the accounting periods form, without widgets: a working copy of the
// "PERIOD_DATES" record and the open year shown (0..4); the set-up of the first year, the
// rows of a year, taking edited rows back, opening a further year, the February check of
// the loaded record, whether the layout is in use, the journal transactions of a period
// and the save of the whole record. Every set-up year holds twelve
// monthly periods. UI thread only (it writes the loaded PeriodDates).
#include "data/Period_Dat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TxBtrieve;

namespace vx {

constexpr int kFirstPeriodYear = 1980;  // the first years a layout may start in
constexpr int kLastPeriodYear = 2079;
constexpr int kMonthsPerYear = 12;
constexpr int kMaxOpenYears = 5;

// One period as its row shows it.
struct PeriodRow {
    int Number = 0;     // counted over the open years from 1
    QString Name;
    int32_t EndDate = 0;
    char Status = 0;    // the stored letter
};

// What a row gives back: its name text and the letter its status group shows.
struct PeriodRowEdit {
    QString Name;
    char Status = 0;
};

// The letter a status group item stands for: "Atviras", "Aktyvus", "Pabaigtas", "Sekančių".
char periodStatusOfItem(int aItem);
// The item a stored letter shows; every unknown letter shows as "Atviras".
int periodItemOfStatus(char aStatus);

class PeriodLayout {
public:
    explicit PeriodLayout(const period_dates_record_type& aLoaded) : Copy(aLoaded) {}

    period_dates_record_type Copy;
    int currYear = 0;

    int firstYear() const { return Copy.BegDate / 10000; }
    // The periods of the shown year.
    std::vector<PeriodRow> rows() const;
    // The first day and the end of period aNumber of the open years.
    int32_t periodBegin(int aNumber) const;
    int32_t periodEnd(int aNumber) const;

    // Set-up of the first year: error 1017 outside 1980..2079, else twelve periods from
    // January 1 of aYear.
    void setUp(int aYear);
    // Another first year typed: January 1 of it; the first year is shown.
    void setFirstYear(int aYear);
    // The shown rows into the copy. The first year keeps its four digits.
    void storeYear(const std::vector<PeriodRowEdit>& aRows);
    // Whether the year after the shown one is set up (else it must be opened first).
    bool nextYearSetUp() const;
    // Opens year aYear (1..4): the first year's names and ends moved on, status 'm'.
    void addYear(int aYear);
    int totalPeriods() const;

    // The first year's shape is fixed once periods were closed or more years opened and
    // the chart has accounts, or once a transaction was posted.
    static bool inUse(const period_dates_record_type& aPeriods, bool aHasAccounts, bool aHasPostedTransaction);
    // Corrects the February end of every open year of aLoaded to its month's last day;
    // the messages (error 1037) of the dates corrected.
    static QStringList checkFebruary(period_dates_record_type& aLoaded);

private:
    int32_t storedEnd(int aYear, int aPeriod) const;
};

// Journal transaction headers dated from aFrom to aTo, whatever their status (GLTH by date).
int32_t countTransactions(TxBtrieve& aHeaders, int32_t aFrom, int32_t aTo);
// Whether a posted transaction header exists (GLTH by status and date).
bool hasPostedTransaction(TxBtrieve& aHeaders);
// The copy becomes the loaded record, with NPeriods the sum of the years, and is written
// (the form runs it in its dialog transaction).
void savePeriodDates(period_dates_record_type& aCopy);

}  // namespace vx
