// The account journal and cash books over the standard ledger: the day blocks of the cash
// forms, the pages of empty days, the selection of debits, the totals of cancelled entries,
// and the opening balance of the day before the range for any period length and range.
#include "ledger/RepAccGl.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "shell/ReportLayout.h"
#include "support/LedgerReference.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vx::AccountJournalForm;
using vx::AccountJournalRequest;

// Blank lines inside the body stay, as they belong to the layout, but those at the end go, so that
// last() is the last printed row. Were the marker missing, indexOf would give -1 and the whole
// dump would come back.
QStringList bodyOf(const TReportGrids& aGrids)
{
    const QStringList lines = vxtest::dumpReport(aGrids).split(QLatin1Char('\n'));
    QStringList body = lines.mid(int(lines.indexOf(QStringLiteral("[body]"))) + 1);
    while (!body.isEmpty() && body.last().isEmpty())
        body.removeLast();
    return body;
}

// Counts rows and not occurrences: a row that holds the part twice counts once.
int countOf(const QStringList& aRows, const QString& aPart)
{
    return int(std::count_if(aRows.begin(), aRows.end(), [&](const QString& r) { return r.contains(aPart); }));
}

// Fixture for the journal and the cash books. The two names written into the settings in SetUp
// come back on the signature lines under each cash book block, so the expected text depends on
// them.
class AccountJournal : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        changeSettings("DEFAULT MANAGER", [](QByteArray& r) {
            // The settings record is raw bytes, so the text is converted with String2Kbl and
            // written at its place inside the record.
            vx::setCountedTextAt(r, 82, 63, String2Kbl(QStringLiteral("Rūta Finansė")));
        });
        changeSettings("DEFAULT RECEIPT", [](QByteArray& r) {
            vx::setCountedTextAt(r, 97, 47, String2Kbl(QStringLiteral("Jonas Kasa")));
        });
    }

    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }

    // Asks for all journals and all properties by taking the ends of their ranges from the files,
    // so a case narrows by account and date alone unless it changes the result itself.
    AccountJournalRequest request(const char* from, const char* to, int32_t fromDate, int32_t toDate,
                                  AccountJournalForm form)
    {
        AccountJournalRequest r;
        r.FromAccount = QString::fromLatin1(from);
        r.ToAccount = QString::fromLatin1(to);
        const vx::LedgerCodeRange j = vx::journalCodeRange(file(dbGLJL));
        r.FromJournal = j.First;
        r.ToJournal = j.Last;
        const vx::LedgerCodeRange p = vx::propertyCodeRange(file(dbGLTH));
        // The chosen range and the full range get the same ends, which leaves the properties
        // unrestricted.
        r.FromProperty = r.FirstProperty = p.First;
        r.ToProperty = r.LastProperty = p.Last;
        r.FromDate = fromDate;
        r.ToDate = toDate;
        r.Form = form;
        // The order is settled last, from the form and the request's initial order.
        r.Order = vx::accountJournalOrder(form, r.Order);
        return r;
    }

    int build(const AccountJournalRequest& r)
    {
        // Several tests build twice; starting from empty grids keeps the rows of the first report
        // out of the second.
        grids = TReportGrids{};
        return vx::buildAccountJournal(files(), PeriodDates, r, grids);
    }

    // Cash on 10 and 12 June: a sale and a rent paid on the first day, a sale on the third.
    void cashDays()
    {
        // On 2711 the three entries give 100 in debit, 30 in credit and 50 in debit. Nothing
        // happens on 11 June, which is the empty day the cash book has to pass over.
        addEntry({"KASA", 20240610, {{"2711", 100, 0}, {"5000", 0, 100}}, 'N', "Grynieji"});
        addEntry({"KASA", 20240610, {{"6110", 30, 0}, {"2711", 0, 30}}, 'N', "Nuoma grynais"});
        addEntry({"KASA", 20240612, {{"2711", 50, 0}, {"5000", 0, 50}}, 'N', "Grynieji 2"});
    }

    // Holds the report of the latest build(), so its rows must be read before the next call.
    TReportGrids grids;
};

TEST_F(AccountJournal, CashBookPrintsOneBlockPerDayWithEntriesAndSkipsTheEmptyDay)
{
    cashDays();
    EXPECT_EQ(build(request("2711", "2711", 20240610, 20240612, AccountJournalForm::CashBook)), 3);
    // Cash went 80,50 below zero in May; 10 June takes in 100 and pays 30, 12 June takes in 50.
    EXPECT_TRUE(vxtest::reportMatches(grids, QStringLiteral(R"(
[title]
Sąskaitų žurnalas

[columns]
 |  | TEXT
[page header]
 |  | Įrašo | Data /
 | Žurnalas | nr. | Sąskaita | Aprašymas | Debetai | Kreditai | Tipas
 | ---------- | --------- | -------- | ---- | --------- | --------- | --------
[body]
 |  |  | 2024.06.10 | Likutis dienos pradžioje |  | 80,50
mBeg | KASA | 4/12 | 2024.06.10 | Grynieji
 |  |  | 2711 | Kasa | 100,00
 |  |  | 5000 | Prekių pardavimas |  | 100,00
mEnd | ---------- | --------- | -------- | ---- | --------- | --------- | --------
mBeg | KASA | 5/13 | 2024.06.10 | Nuoma grynais
 |  |  | 6110 | Nuoma | 30,00
 |  |  | 2711 | Kasa |  | 30,00
mEnd | ---------- | --------- | -------- | ---- | --------- | --------- | --------
 | ---------- | --------- | 2024.06.10 | Iš viso per dieną | 100,00 | 30,00
 | ---------- | --------- | -------- | Likutis dienos pabaigoje |  | 10,50

mCenter |  |  |  | Įrašus patikrinau ir priėmiau .......... pajamų bei .......... išlaidų dokumentus
 |  |  |  | Rūta Finansė | ______________
 |  |  |  | Kasininkas Jonas Kasa | ______________
mNewPage
 |  |  | 2024.06.12 | Likutis dienos pradžioje |  | 10,50
mBeg | KASA | 6/14 | 2024.06.12 | Grynieji 2
 |  |  | 2711 | Kasa | 50,00
 |  |  | 5000 | Prekių pardavimas |  | 50,00
mEnd | ---------- | --------- | -------- | ---- | --------- | --------- | --------
 | ---------- | --------- | 2024.06.12 | Iš viso per dieną | 50,00
 |  |  |  | Likutis dienos pabaigoje | 39,50

mCenter |  |  |  | Įrašus patikrinau ir priėmiau .......... pajamų bei .......... išlaidų dokumentus

 |  |  |  | Rūta Finansė | ______________

 |  |  |  | Kasininkas Jonas Kasa | ______________
)")));
}

TEST_F(AccountJournal, CashBookOfARangeWithoutEntriesHasAPagePerDayWithItsBalance)
{
    cashDays();
    // There is no entry from 20 to 22 June, so the result of 3 matches the three days. An empty
    // day is skipped when the range has entries, but gets its own page when the range has none.
    EXPECT_EQ(build(request("2711", "2711", 20240620, 20240622, AccountJournalForm::CashBook)), 3);
    const QStringList body = bodyOf(grids);
    // The marker stands between pages, so three pages have two of them.
    EXPECT_EQ(countOf(body, QStringLiteral("mNewPage")), 2);
    QStringList openings, closings;
    for (const QString& row : body) {
        if (row.contains(QStringLiteral("Likutis dienos pradžioje")))
            openings << row.section(QStringLiteral(" | "), 3, 3) + row.section(QStringLiteral(" | "), 5);
        // Everything from cell 5 on is kept, so an amount in the credit column would show up with
        // an extra separator before it and fail the comparison.
        if (row.contains(QStringLiteral("Likutis dienos pabaigoje")))
            closings << row.section(QStringLiteral(" | "), 5);
    }
    // 80,50 paid in May, then 100 - 30 + 50 in June.
    EXPECT_EQ(openings, (QStringList{QStringLiteral("2024.06.2039,50"), QStringLiteral("2024.06.2139,50"),
                                     QStringLiteral("2024.06.2239,50")}));
    EXPECT_EQ(closings, (QStringList(3, QStringLiteral("39,50"))));
    // The confirmation with its signatures belongs to each day, even one without entries.
    EXPECT_EQ(countOf(body, QStringLiteral("Įrašus patikrinau")), 3);
}

TEST_F(AccountJournal, ShortCashBookTakesTheRangeAsOnePeriod)
{
    cashDays();
    EXPECT_EQ(build(request("2711", "2711", 20240610, 20240612, AccountJournalForm::ShortCash)), 3);
    const QStringList body = bodyOf(grids);
    QStringList totals;
    // Picks the opening, turnover and closing rows of the range by the words that replace the
    // day's wording in this form.
    for (const QString& row : body)
        if (row.contains(QStringLiteral("laikotarpio")) || row.contains(QStringLiteral("per laikotarpį")))
            totals << row;
    // The checks below use value(), which gives an empty string for a missing row, so a wrong
    // count fails them without reading past the list.
    EXPECT_EQ(totals.size(), 3) << totals.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(totals.value(0).contains(QStringLiteral("2024.06.10 | Likutis laikotarpio pradžioje")));
    EXPECT_TRUE(totals.value(0).endsWith(QStringLiteral("| 80,50")));  // credit: cash paid out in May
    // The turnover row carries the last day of the range, the opening row the first.
    EXPECT_TRUE(totals.value(1).contains(QStringLiteral("2024.06.12 | Iš viso per laikotarpį")));
    // Both days together: 100 + 50 in debit and 30 in credit. The closing follows as -80,50 + 150
    // - 30 = 39,50.
    EXPECT_TRUE(totals.value(1).endsWith(QStringLiteral("| 150,00 | 30,00")));
    EXPECT_TRUE(totals.value(2).contains(QStringLiteral("Likutis laikotarpio pabaigoje | 39,50")));
    EXPECT_EQ(countOf(body, QStringLiteral("Įrašus patikrinau")), 1);
    EXPECT_EQ(countOf(body, QStringLiteral("mNewPage")), 0);
}

TEST_F(AccountJournal, TheSelectionKeepsEntriesWithALineOfItsSideOnTheRange)
{
    cashDays();
    // What decides is the side of the line on 2711. The rent has a debit too, but on 6110, outside
    // the range, so it is listed among the credits and not among the debits.
    const struct {
        vx::DrCrSelection Select;
        QStringList Expected;
    } cases[] = {
        {vx::DrCrSelection::All, {"Grynieji", "Nuoma grynais", "Grynieji 2"}},
        {vx::DrCrSelection::Debits, {"Grynieji", "Grynieji 2"}},
        {vx::DrCrSelection::Credits, {"Nuoma grynais"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Select));
        AccountJournalRequest r = request("2711", "2711", 20240601, 20240630, AccountJournalForm::Journal);
        r.Select = c.Select;
        EXPECT_EQ(build(r), c.Expected.size());
        QStringList listed;
        // The block marker stands on the first row of an entry, whose cell 4 is the entry's
        // description; the account rows below it carry no marker.
        for (const QString& row : bodyOf(grids))
            if (row.startsWith(QStringLiteral("mBeg")))
                listed << row.section(QStringLiteral(" | "), 4, 4);
        EXPECT_EQ(listed, c.Expected);
    }
}

TEST_F(AccountJournal, ACancelledEntryCountsInTheGrandTotalButNotInTheDayTurnover)
{
    // The standard ledger's cancelled entry: 6000 / 2710 50 on 10 March, posted.
    AccountJournalRequest journal = request("2710", "2710", 20240301, 20240331, AccountJournalForm::Journal);
    EXPECT_EQ(build(journal), 1);
    QStringList body = bodyOf(grids);
    // The first row of the entry ends with its type, which marks it as cancelled.
    EXPECT_TRUE(body.value(0).endsWith(QStringLiteral("Panaikintas")));
    EXPECT_TRUE(body.last().contains(QStringLiteral("Viso:")));
    // The total takes both lines of the entry, the debit on 6000 as well as the credit on 2710,
    // though the range is 2710 alone.
    EXPECT_TRUE(body.last().endsWith(QStringLiteral("| 50,00 | 50,00"))) << body.last().toStdString();

    // The daily form on the same range keeps the entry in the count but out of the money: the
    // turnover is 0,00 and the balance stays at 1300,00 from opening to closing.
    EXPECT_EQ(build(request("2710", "2710", 20240301, 20240331, AccountJournalForm::Daily)), 1);
    body = bodyOf(grids);
    const QString turnover = body.filter(QStringLiteral("Iš viso per dieną")).value(0);
    EXPECT_TRUE(turnover.endsWith(QStringLiteral("Iš viso per dieną | 0,00"))) << turnover.toStdString();
    // Opening 1 300 (capital and the payment), closing the same.
    EXPECT_TRUE(body.filter(QStringLiteral("Likutis dienos pradžioje")).value(0).endsWith(QStringLiteral("| 1300,00")));
    EXPECT_TRUE(body.filter(QStringLiteral("Likutis dienos pabaigoje")).value(0).endsWith(QStringLiteral("| 1300,00")));
}

// The opening of the day before the range against the outside reference.
class AccountJournalOpening : public AccountJournal {
protected:
    // Writes the test's entries as an hledger journal and adds up the balances of the given
    // accounts from 1 January 2024 up to aDate. The accounts are listed one by one, because a from
    // and to code would mean repeating the selection under test.
    int64_t reference(const QStringList& aAccounts, int32_t aDate)
    {
        // The directory is removed with this object, so it has to live until hledger has read the
        // file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.journal"));
        vxtest::writeHledgerJournal(entries(), path);
        const vxtest::AccountTotals totals = vxtest::hledgerBalance(path, 20240101, aDate);
        int64_t sum = 0;
        for (const QString& a : aAccounts) {
            const auto it = totals.find(a.toLatin1());
            // An account without movement up to the date is absent from the totals and counts as
            // zero.
            sum += it == totals.end() ? 0 : it->second;
        }
        return sum;
    }
    // Takes the from-date of a report and asks for the balance at the end of the day before it.
    // Debit less credit gives one signed amount, comparable with the reference.
    int64_t opening(const char* from, const char* to, int32_t fromDate)
    {
        // The request serves here to fill in the whole journal range; the opening itself does not
        // receive the form.
        const AccountJournalRequest r = request(from, to, fromDate, fromDate, AccountJournalForm::Daily);
        vx::DrCr x = vx::accountRangeOpening(files(), PeriodDates, r.FromAccount, r.ToAccount, r.FromJournal,
                                             r.ToJournal, IncIntDate(fromDate, -1, 0, 0));
        return x.Dr - x.Cr;
    }
};

TEST_F(AccountJournalOpening, IsTheBalanceAtTheEndOfTheDayBeforeForAnyDayAndRange)
{
    cashDays();
    const struct {
        const char* From;
        const char* To;
        int32_t Date;
        QStringList Accounts;
    } cases[] = {
        {"2710", "2710", 20240220, {"2710"}},  // in the middle of a posted period: its payment of 15 February counts
        {"2710", "2710", 20240201, {"2710"}},  // a period's first day
        {"2710", "2710", 20240415, {"2710"}},  // unposted entries of the period before the day
        {"2710", "2711", 20240611, {"2710", "2711"}},  // two cash accounts summed
        {"2410", "2711", 20240301, {"2410", "2710", "2711"}},  // a summary account inside counts through its details
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Date);
        // Both sides get the day before: for 20 February they balance up to 19 February, which
        // takes in the payment of the 15th.
        EXPECT_EQ(opening(c.From, c.To, c.Date), reference(c.Accounts, IncIntDate(c.Date, -1, 0, 0)));
    }
    // A fixed amount beside the comparison: the capital of 1000 and the payment of 300.
    EXPECT_EQ(opening("2710", "2710", 20240220), money(1300));

    // Unposted entries of journals outside the range stay out; posted amounts count whatever their journal.
    const vx::DrCr bendr = vx::accountRangeOpening(files(), PeriodDates, QStringLiteral("2710"), QStringLiteral("2711"),
                                                   QStringLiteral("BENDR"), QStringLiteral("BENDR"), 20240610);
    // 1300 is posted and 150 is the unposted April sale. The June cash entries are in the KASA
    // journal as well, so they stay out too, although the last day counted is 10 June.
    EXPECT_EQ(bendr.Dr - bendr.Cr, money(1300 + 150));  // without the cash paid out through KASA in May
}

// Books of six two-month periods, the first posted.
class TwoMonthPeriods : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Works on a copy of the current calendar, so the fields not set here keep their values.
        period_dates_record_type p = PeriodDates;
        p.NextYears = 0;
        p.NPeriods = 6;
        p.YearNPeriods[0] = 6;
        // The later years get no periods, which leaves a calendar of one year with six periods.
        for (int y = 1; y < 5; ++y)
            p.YearNPeriods[y] = 0;
        const int32_t ends[] = {20240229, 20240430, 20240630, 20240831, 20241031, 20241231};
        for (int i = 0; i < 12; ++i) {
            // All twelve slots are cleared, as the copied record may still hold monthly periods in
            // the six that are not filled again.
            p.YearPeriods[0][i] = {};
            if (i < 6) {
                p.YearPeriods[0][i].EndDate = ends[i];
                p.YearPeriods[0][i].Name.setText(QStringLiteral("Dvimėnesis %1").arg(i + 1));
            }
        }
        // The new calendar is set and saved before any entry is added or posted, so that the
        // posting below works with two-month periods.
        PeriodDates = p;
        savePeriods();
        addAccount({"2711", '1', "", 'D', 'T', "Kasa"});
        addAccount({"5000", '1', "", 'D', 'P', "Pardavimas"});
        addJournal({"KASA"});
        addEntry({"KASA", 20240115, {{"2711", 100, 0}, {"5000", 0, 100}}});
        addEntry({"KASA", 20240210, {{"2711", 20, 0}, {"5000", 0, 20}}});
        addEntry({"KASA", 20240305, {{"2711", 7, 0}, {"5000", 0, 7}}});
        // Posts the January and February entries, which share the first period; the sale of 5
        // March stays unposted.
        post(20240229);
    }
};

TEST_F(TwoMonthPeriods, TheOpeningCountsThePostedDaysOfItsPeriodBeforeTheFromDate)
{
    const vx::LedgerReportFiles files{&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)};
    // The first case ends inside a posted period. Its whole posted amount is 120, so the expected
    // 100 requires leaving out the sale of 10 February. The second ends on the day of that sale,
    // which then counts.
    const struct {
        int32_t FromDate;
        double Expected;
    } cases[] = {
        {20240201, 100},  // a month's first day inside the first period: January's sale
        {20240211, 120},
        {20240301, 120},  // the second period's first day: the posted first period
        {20240306, 127},  // and the unposted sale of 5 March
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FromDate);
        // The date is the last day counted, hence the step back by one day: 1 March becomes 29
        // February and takes the full first period, 6 March becomes the 5th and adds the 7 sold
        // that day.
        const vx::DrCr x = vx::accountRangeOpening(files, PeriodDates, QStringLiteral("2711"), QStringLiteral("2711"),
                                                   QStringLiteral("KASA"), QStringLiteral("KASA"),
                                                   IncIntDate(c.FromDate, -1, 0, 0));
        EXPECT_EQ(x.Dr - x.Cr, money(c.Expected));
    }
}

}  // namespace
