// The accounting periods form's rules over a working copy, a real journal file and the
// company's settings file.
#include "ledger/PeriodLayout.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/CompanyFixture.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

namespace {

// Builds the twelve rows that storeYear() takes, named prefix plus number: "M" gives "M1" to
// "M12". All rows share one status, open by default.
std::vector<vx::PeriodRowEdit> namedRows(const QString& prefix, char status = 'v')
{
    std::vector<vx::PeriodRowEdit> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back({prefix + QString::number(i), status});
    return rows;
}

// Collects the twelve end dates of one year, where index 0 is the first year. fieldCopy takes each
// value out of the record, because a reference cannot be bound to a packed field.
std::vector<int32_t> endsOf(const period_dates_record_type& p, int year)
{
    std::vector<int32_t> ends;
    for (int i = 0; i < 12; ++i)
        ends.push_back(vxtest::fieldCopy(p.YearPeriods[year][i].EndDate));
    return ends;
}

// 2024 is a leap year, so February ends on the 29th. Tests of later years must adjust that entry.
const std::vector<int32_t> kEnds2024{20240131, 20240229, 20240331, 20240430, 20240531, 20240630,
                                     20240731, 20240831, 20240930, 20241031, 20241130, 20241231};

// Returns the message of the exception, or an empty string if nothing was thrown, so a missing
// error shows up as a text mismatch. Exceptions of other types pass through to the test runner.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVexadorException& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(PeriodLayoutTest, SetUpOf2024GivesItsMonthEnds)
{
    vx::PeriodLayout layout(period_dates_record_type{});
    layout.setUp(2024);
    EXPECT_EQ(vxtest::fieldCopy(layout.Copy.BegDate), 20240101);
    layout.storeYear(namedRows(QStringLiteral("Mėn ")));
    EXPECT_EQ(endsOf(layout.Copy, 0), kEnds2024);
    EXPECT_EQ(layout.totalPeriods(), 12);
    const std::vector<vx::PeriodRow> rows = layout.rows();
    ASSERT_EQ(rows.size(), 12u);
    // Rows are indexed from 0 but numbered from 1, so rows[1] is period 2.
    EXPECT_EQ(rows[1].Number, 2);
    EXPECT_EQ(rows[1].Name, QStringLiteral("Mėn 2"));
    EXPECT_EQ(rows[1].EndDate, 20240229);
    EXPECT_EQ(rows[11].EndDate, 20241231);
    // A period begins on the day after the previous one ends: period 2 ends on 20240229, so period
    // 3 starts on 20240301.
    EXPECT_EQ(layout.periodBegin(3), 20240301);
}

TEST(PeriodLayoutTest, SetUpOutsideTheYearsOfTheLayoutIsRefused)
{
    // These are the nearest years on either side of the accepted range 1980 to 2079.
    for (int year : {1979, 2080}) {
        SCOPED_TRACE(year);
        vx::PeriodLayout layout(period_dates_record_type{});
        EXPECT_EQ(errorOf([&] { layout.setUp(year); }),
                  QStringLiteral("Reikšmė %1 už intervalo [1980, 2079] ribų.").arg(year));
        // The year is checked before anything is written, so a refused one leaves the working copy
        // as it was.
        EXPECT_EQ(vxtest::fieldCopy(layout.Copy.BegDate), 0);
        EXPECT_EQ(layout.Copy.YearNPeriods[0], 0);
    }
}

TEST(PeriodLayoutTest, OpeningTheNextYear)
{
    vx::PeriodLayout layout(period_dates_record_type{});
    layout.setUp(2024);
    layout.storeYear(namedRows(QStringLiteral("P")));
    EXPECT_FALSE(layout.nextYearSetUp());
    layout.addYear(1);
    EXPECT_TRUE(layout.nextYearSetUp());
    EXPECT_EQ(layout.Copy.NextYears, 1);
    // The total covers both years, twelve periods each.
    EXPECT_EQ(layout.Copy.NPeriods, 24);
    std::vector<int32_t> ends2025 = kEnds2024;
    // Adding 10000 to a yyyymmdd number moves it on by one year: 20240131 becomes 20250131.
    // February would become 20250229, a day that does not exist, so it is set separately below.
    for (int32_t& d : ends2025)
        d += 10000;
    ends2025[1] = 20250228;
    EXPECT_EQ(endsOf(layout.Copy, 1), ends2025);
    for (const auto& e : layout.Copy.YearPeriods[1])
        EXPECT_EQ(e.Status, psNEXT_YEAR);
    // The new year takes its period names from the year before it.
    EXPECT_EQ(layout.Copy.YearPeriods[1][4].Name.text(), QStringLiteral("P5"));

    // currYear chooses the year that rows() shows and storeYear() writes. Numbers run on across
    // years, so the second year starts at 13.
    layout.currYear = 1;
    const std::vector<vx::PeriodRow> rows = layout.rows();
    EXPECT_EQ(rows.front().Number, 13);
    EXPECT_EQ(rows[1].EndDate, 20250228);
    // A following year's statuses stay as the year end leaves them.
    layout.storeYear(namedRows(QStringLiteral("Kitas "), psACTIVE));
    EXPECT_EQ(layout.Copy.YearPeriods[1][0].Status, psNEXT_YEAR);
    EXPECT_EQ(layout.Copy.YearPeriods[1][0].Name.text(), QStringLiteral("Kitas 1"));
    // Storing new names does not touch the end dates.
    EXPECT_EQ(vxtest::fieldCopy(layout.Copy.YearPeriods[1][1].EndDate), 20250228);
}

// Items 0 to 3 stand for the letters v, k, P and m. The way back is case sensitive, and an unknown
// letter or a zero byte falls back to item 0, so 'K' does not read as 'k'.
TEST(PeriodLayoutTest, StatusItemsAndLetters)
{
    QByteArray letters;
    for (int item = 0; item < 4; ++item)
        letters += vx::periodStatusOfItem(item);
    EXPECT_EQ(letters, QByteArray("vkPm"));
    struct Case {
        char letter;
        int item;
    } cases[] = {{'v', 0}, {'k', 1}, {'P', 2}, {'m', 3}, {'\0', 0}, {'x', 0}, {'K', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(vx::periodItemOfStatus(c.letter), c.item);
    }
}

TEST(PeriodLayoutTest, FirstYearKeepsItsCenturyOutsideThePivotWindow)
{
    // With the pivot at 50 a two-digit 60 would read as 1960.
    vx::setDateSettingsSource([] { return vx::DateSettings{"YY.MM.DD", 50}; });
    vx::PeriodLayout layout(period_dates_record_type{});
    layout.setUp(2060);
    layout.storeYear(namedRows(QStringLiteral("M")));
    // The settings source is global, so it is reset here to keep the pivot of 50 out of later
    // tests.
    vx::setDateSettingsSource({});
    EXPECT_EQ(vxtest::fieldCopy(layout.Copy.BegDate), 20600101);
    // 2060 is divisible by four, so its February has 29 days.
    EXPECT_EQ(vxtest::fieldCopy(layout.Copy.YearPeriods[0][1].EndDate), 20600229);
    EXPECT_EQ(layout.Copy.YearPeriods[0][11].EndDate, 20601231);
}

TEST(PeriodLayoutTest, BadFebruaryEndIsReportedOnceAndCorrected)
{
    period_dates_record_type loaded{};
    vx::PeriodLayout setUp(loaded);
    setUp.setUp(2024);
    setUp.storeYear(namedRows(QStringLiteral("M")));
    // The second year is 2025, which lets one record hold both a leap and a common February.
    setUp.addYear(1);
    loaded = setUp.Copy;
    loaded.YearPeriods[0][1].EndDate = 20240228;  // 2024 is a leap year
    loaded.YearPeriods[1][1].EndDate = 20250228;  // right
    // checkFebruary both reports and corrects: it returns a message for each wrong date and writes
    // the right one into the record passed to it. A second call on the same record therefore finds
    // nothing.
    EXPECT_EQ(vx::PeriodLayout::checkFebruary(loaded),
              QStringList{QStringLiteral("Neteisinga data (formatas yyyymmdd): 20240228.")});
    EXPECT_EQ(vxtest::fieldCopy(loaded.YearPeriods[0][1].EndDate), 20240229);
    EXPECT_TRUE(vx::PeriodLayout::checkFebruary(loaded).isEmpty());
}

// A posted transaction alone puts the layout in use. Without one it takes accounts together with
// either a second year or a closed period; none of those three is enough by itself.
TEST(PeriodLayoutTest, LayoutInUse)
{
    period_dates_record_type oneYear{};
    oneYear.YearNPeriods[0] = 12;
    period_dates_record_type twoYears = oneYear;
    twoYears.NextYears = 1;
    period_dates_record_type closed = oneYear;
    closed.YearPeriods[0][0].Status = psFINISHED;
    struct Case {
        const char* name;
        const period_dates_record_type* periods;
        bool accounts, posted, inUse;
    } cases[] = {
        {"one year, accounts, nothing posted", &oneYear, true, false, false},
        {"one year, a posted transaction", &oneYear, false, true, true},
        {"second year without accounts", &twoYears, false, false, false},
        {"second year with accounts", &twoYears, true, false, true},
        {"closed period with accounts", &closed, true, false, true},
        {"closed period without accounts", &closed, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::PeriodLayout::inUse(*c.periods, c.accounts, c.posted), c.inUse);
    }
}

namespace {

// Keeps the journal header file of a fresh company open for the whole test, so the tests can
// insert transactions and hand the same open file to the functions they check.
class PeriodFiles : public vxtest::CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        LoadGnrlSettings();
        headers = std::make_unique<TVexaBtrieve>(dbGLTH);  // named after the company folder
        headers->Open();
    }
    void TearDown() override
    {
        // The journal file is released before the base class takes the company down, the reverse
        // of the order in SetUp.
        headers.reset();
        CompanyFixture::TearDown();
    }
    void addTransaction(int32_t date, char status)
    {
        gl_trans_header_record_type h{};
        h.Journal.setRaw("BZ");
        // The counter gives each header its own number, so two transactions on one day remain
        // distinct records.
        h.TransNo = ++number;
        h.TransDate = date;
        h.Status = status;
        // InsertRecord writes what is in the file's own buffer, so the header is built in a zeroed
        // local and copied there first.
        std::memcpy(glth().Data(), &h, sizeof h);
        glth().InsertRecord();
    }
    period_dates_record_type stored()
    {
        period_dates_record_type p{};
        GetGnrl("PERIOD_DATES", sizeof p, &p);
        return p;
    }

    // A pointer, because the file can be created only after the base SetUp has made the company.
    std::unique_ptr<TVexaBtrieve> headers;
    TVexaBtrieve& glth() { return *headers; }
    int32_t number = 0;
};

}  // namespace

TEST_F(PeriodFiles, TransactionOnTheLastDayCountsOnlyInItsPeriod)
{
    addTransaction(20240131, 'N');
    addTransaction(20240201, 'N');
    addTransaction(20240229, 'N');
    addTransaction(20240301, 'N');
    vx::PeriodLayout layout(period_dates_record_type{});
    layout.setUp(2024);
    layout.storeYear(namedRows(QStringLiteral("M")));
    // Both ends of a period are inclusive. 31 January counts in period 1 alone, 1 and 29 February
    // both count in period 2, and 1 March starts period 3.
    EXPECT_EQ(vx::countTransactions(glth(), layout.periodBegin(1), layout.periodEnd(1)), 1);
    EXPECT_EQ(vx::countTransactions(glth(), layout.periodBegin(2), layout.periodEnd(2)), 2);
    EXPECT_EQ(vx::countTransactions(glth(), layout.periodBegin(3), layout.periodEnd(3)), 1);
    EXPECT_EQ(vx::countTransactions(glth(), layout.periodBegin(4), layout.periodEnd(4)), 0);
}

TEST_F(PeriodFiles, OnlyAPostedTransactionPutsTheLayoutInUse)
{
    EXPECT_FALSE(vx::hasPostedTransaction(glth()));
    addTransaction(20240105, 'N');
    EXPECT_FALSE(vx::hasPostedTransaction(glth()));
    // The date lies outside 2024 and no year has been set up here: the status alone decides,
    // whatever the date.
    addTransaction(20231231, 'I');
    EXPECT_TRUE(vx::hasPostedTransaction(glth()));
}

TEST_F(PeriodFiles, SaveMakesTheCopyTheLoadedAndStoredRecord)
{
    vx::PeriodLayout layout(PeriodDates);
    layout.setUp(2024);
    layout.storeYear(namedRows(QStringLiteral("Laik. ")));
    layout.addYear(1);
    vx::savePeriodDates(layout.Copy);
    const period_dates_record_type saved = stored();
    // Compares whole records byte for byte, so a field that saving dropped or changed would show
    // even if no check names it.
    EXPECT_EQ(std::memcmp(&saved, &layout.Copy, sizeof saved), 0);
    EXPECT_EQ(saved.NPeriods, 24);
    EXPECT_EQ(std::memcmp(&PeriodDates, &layout.Copy, sizeof saved), 0);
}
