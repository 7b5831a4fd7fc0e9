// Year end over a real company: the closing transactions, the carried balances and the
// profit up the parent chain, the one-year shift, the preconditions and a failure that
// leaves the files and the loaded periods as they were.
#include "ledger/YearEnd.h"

#include "support/RunCompany.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/MessageHook.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

namespace {

using vxtest::Line;

// Every test starts from the same small company: income 1000 on 50, expenses 600 on 60, so a
// profit of 400 to pass through S to R and its parents.
class YearEnd : public vxtest::RunCompanyTest {
public:
    void SetUp() override
    {
        // Two years of periods are loaded with the first twelve closed, which the run demands.
        // With 10 instead of 12 it stops at November.
        setPeriods(2, 12);
        savePeriods();
        // The third field names the parent: R lies under R2, and R2 under R1. The profit booked on
        // R has to show up in all three.
        addAccount({"R1", '1', "", 'm', 'N'});
        addAccount({"R2", '2', "R1", 'm', 'N'});
        addAccount({"R", '3', "R2", 'D', 'N'});
        addAccount({"S", '1', "", 'D', 'N'});
        addAccount({"100", '1', "", 'D', 'T'});
        addAccount({"50", '1', "", 'D', 'P'});
        addAccount({"60", '1', "", 'D', 'd'});
        addJournal({"BZ"});
        // Account 100 opens at 500 and gains 200 in January, so it ends the year at 700.
        setBalance("100", 500, {{1, 200}});
        setBalance("50", 0, {{3, 1000}});
        setBalance("60", 0, {{3, 600}});
    }

    // Opening balance and period amounts (currency units); CurrentBal agrees with them.
    void setBalance(const char* code, double begBal, std::vector<std::pair<int, double>> periods)
    {
        // The stored record is changed in place: months not listed keep their amounts, but
        // CurrentBal is rebuilt from the opening balance and the listed months alone. To replace
        // an amount, pass the same month again.
        account_record_type a = account(code);
        a.BegBal = money(begBal);
        a.CurrentBal = a.BegBal;
        for (const auto& [p, amount] : periods) {
            a.PeriodAmounts[p - 1] = money(amount);
            a.CurrentBal += money(amount);
        }
        putAccount(a);
    }

    // S is the summary account that collects income and expenses. An empty profit code means the
    // result stays on S.
    vx::YearEndResult run(const char* profit = "R") { return vx::CloseYear({"S", profit}); }

    // The closing transactions in journal "SU": each its description and its lines as
    // account, debit, credit.
    struct Closing {
        QString description;
        std::vector<std::tuple<QByteArray, int64_t, int64_t>> lines;
    };
    std::vector<Closing> closings()
    {
        std::vector<Closing> out;
        for (const QByteArray& r : records(dbGLTH)) {
            // h points into the bytes of r, so it may be used only within this pass of the loop.
            const auto* h = reinterpret_cast<const gl_trans_header_record_type*>(r.constData());
            if (h->Journal.raw() != "SU")
                continue;
            // Checking date and status here makes each test that reads the closings also verify
            // that they are posted on the last day of the year.
            EXPECT_EQ(vxtest::fieldCopy(h->TransDate), 20241231);
            EXPECT_EQ(h->Status, 'I');
            Closing c{h->Description[0].text(), {}};
            for (const auto& l : lines(h->HeaderNo))
                c.lines.emplace_back(l.Account.raw(), vxtest::fieldCopy(l.Bal.Debit), vxtest::fieldCopy(l.Bal.Credit));
            out.push_back(c);
        }
        return out;
    }
    // Raw record bytes of accounts, journals, headers and lines, so that a change in any field
    // shows. The periods are not included; tests compare them separately.
    std::vector<std::vector<QByteArray>> snapshot()
    {
        return {records(dbACCT), records(dbGLJL), records(dbGLTH), records(dbGLTD)};
    }
};

TEST_F(YearEnd, ThePartsExampleWithAProfitAccount)
{
    const vx::YearEndResult r = run();
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    EXPECT_EQ(r.ClosingHeaders, 3);

    const auto c = closings();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].description, QStringLiteral("ORŽ Metų Pabaiga: Sąnaudų sąskaitų uždarymas"));
    // Expenses are closed first: S is debited with the 600 that 60 is credited with. Income then
    // credits S with 1000, and the third transaction moves the difference, 1000 - 600 = 400, from
    // S to R.
    EXPECT_EQ(c[0].lines, (decltype(c[0].lines){{"S", money(600), 0}, {"60", 0, money(600)}}));
    EXPECT_EQ(c[1].description, QStringLiteral("ORŽ Metų Pabaiga: Pajamų sąskaitų uždarymas"));
    EXPECT_EQ(c[1].lines, (decltype(c[1].lines){{"50", money(1000), 0}, {"S", 0, money(1000)}}));
    EXPECT_EQ(c[2].description, QStringLiteral("ORŽ Metų Pabaiga: Pajamų ir sąnaudų suvestinės uždarymas"));
    EXPECT_EQ(c[2].lines, (decltype(c[2].lines){{"S", money(400), 0}, {"R", 0, money(400)}}));

    for (const char* code : {"R", "R2", "R1"}) {
        SCOPED_TRACE(code);
        const account_record_type a = account(code);
        EXPECT_EQ(a.CurrentBal, money(400));
        EXPECT_EQ(a.TotalLY, money(400));
        EXPECT_EQ(a.BegBal, money(400));
    }
    EXPECT_EQ(account("S").CurrentBal, 0);
    for (const char* code : {"50", "60"}) {
        SCOPED_TRACE(code);
        const account_record_type a = account(code);
        EXPECT_EQ(a.CurrentBal, 0);
        EXPECT_EQ(a.BegBal, 0);
        EXPECT_EQ(a.PeriodAmounts[2], 0);
    }
    // The account is emptied for the new year, but last year's total keeps the 1000 it had before
    // closing.
    EXPECT_EQ(account("50").TotalLY, money(1000));
    const account_record_type asset = account("100");
    // The old opening balance 500 moves to BegBalLY; 500 + 200 = 700 becomes both last year's
    // total and the new opening balance, and January starts again at zero.
    EXPECT_EQ(asset.BegBalLY, money(500));
    EXPECT_EQ(asset.TotalLY, money(700));
    EXPECT_EQ(asset.BegBal, money(700));
    EXPECT_EQ(asset.CurrentBal, money(700));
    EXPECT_EQ(asset.PeriodAmounts[0], 0);

    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.BegDate), 20250101);
    EXPECT_EQ(PeriodDates.NextYears, 0);
    // February sits at index 1. Its end is recomputed rather than copied: 2024 had 29 days, 2025
    // has 28.
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.YearPeriods[0][1].EndDate), 20250228);
    EXPECT_EQ(PeriodDates.YearPeriods[0][0].Status, 'v');
    // The shifted periods must be stored as well as loaded, so the record is read back and
    // compared byte for byte.
    period_dates_record_type stored{};
    GetGnrl("PERIOD_DATES", sizeof stored, &stored);
    EXPECT_EQ(std::memcmp(&stored, &PeriodDates, sizeof stored), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(YearEnd, WithoutAProfitAccountTheSummaryAccountTakesTheProfit)
{
    run("");
    const auto c = closings();
    // The third transaction falls away, and S keeps 1000 - 600 = 400 as its new opening balance.
    ASSERT_EQ(c.size(), 2u);
    const account_record_type s = account("S");
    EXPECT_EQ(s.CurrentBal, money(400));
    EXPECT_EQ(s.BegBal, money(400));
    EXPECT_EQ(account("R").CurrentBal, 0);
}

TEST_F(YearEnd, IncomeEqualToExpensesWritesNoSummaryTransactionAndNoProfit)
{
    // Overwrites March's 600, so the result is 1000 - 1000 = 0. S is then already empty after the
    // two closings and there is nothing to carry to R.
    setBalance("60", 0, {{3, 1000}});
    run();
    EXPECT_EQ(closings().size(), 2u);
    for (const char* code : {"R", "R2", "R1", "S"})
        EXPECT_EQ(account(code).CurrentBal, 0) << code;
}

TEST_F(YearEnd, ANegativeExpenseGetsANegativeCredit)
{
    setBalance("60", 0, {{3, -50}});
    run();
    const auto c = closings();
    ASSERT_EQ(c.size(), 3u);
    // The account's own line stays on the credit side with a minus, while S gets the amount as a
    // positive credit. The profit becomes 1000 + 50 = 1050.
    EXPECT_EQ(c[0].lines, (decltype(c[0].lines){{"S", 0, money(50)}, {"60", 0, money(-50)}}));
    EXPECT_EQ(account("R").CurrentBal, money(1050));
}

TEST_F(YearEnd, ThePreconditionsRefuseAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(YearEnd&)> prepare;
        QString message;
    };
    // The order matters: the first case creates D, which the reset after each case relies on, and
    // the unposted entry comes last because nothing removes it.
    const Case cases[] = {
        {"fallback account with a balance",
         [](YearEnd& t) {
             t.addAccount({"D", '1', "", 'D', 'T'});
             t.setBalance("D", 0, {{2, 12.5}});
         },
         QStringLiteral("Negalima: \"D\" sąskaitos likutis 12,50 nelygus nuliui.")},
        {"a period not closed",
         [](YearEnd& t) {
             t.setPeriods(2, 10);
             t.savePeriods();
         },
         QStringLiteral("Negalima: Lapkritis laikotarpis neužbaigtas.")},
        {"an unposted entry",
         [](YearEnd& t) { t.addTransaction("BZ", 20240705, {{"100", 1, 0}, {"50", 0, 1}}); },
         QStringLiteral("Negalima: ORŽ 7-o laikotarpio įrašai neužfiksuoti.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        // Taken after prepare, so the comparison covers the refused run alone and not the setup of
        // the case.
        const auto before = snapshot();
        const period_dates_record_type periods = PeriodDates;
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(std::memcmp(&periods, &PeriodDates, sizeof periods), 0);
        // Undoes what the cases changed in the periods and in D's balance, so that the next one is
        // refused for its own reason.
        setPeriods(2, 12);
        savePeriods();
        setBalance("D", 0, {});
    }
}

TEST_F(YearEnd, FebruaryEndsFollowTheLeapYear)
{
    // The last day of February maps to the last day of February, in both directions. 27 February
    // 2023 is not a month end and keeps its day, even though 2024 is a leap year.
    const std::pair<int32_t, int32_t> cases[] = {
        {20230228, 20240229}, {20240229, 20250228}, {20240131, 20250131}, {20241231, 20251231}, {20230227, 20240227}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(vx::NextYearEndDate(from), to) << from;
}

TEST_F(YearEnd, TheLaterYearMovesIntoTheFirst)
{
    account_record_type a = account("100");
    // Periods run on across the years, twelve to each, so index 12 becomes index 0 after the
    // shift. The 70 stays out of the year-end total of 700 but counts in the current balance of
    // 770.
    a.PeriodAmounts[12] = money(70);  // January of the second year
    a.CurrentBal += money(70);
    putAccount(a);
    gl_journal_record_type j = journal("BZ");
    // The last transaction numbers are kept per year: the second year's 4 moves to the front and
    // the freed place restarts at 0.
    j.LastTrans[0] = 9;
    j.LastTrans[1] = 4;
    // The printed flags shift by twelve like the amounts, so this N must turn up at index 0 and
    // leave T behind.
    j.Printed[12] = 'N';
    putJournal(j);

    run();

    a = account("100");
    EXPECT_EQ(a.TotalLY, money(700));
    EXPECT_EQ(a.BegBal, money(700));
    EXPECT_EQ(a.PeriodAmounts[0], money(70));
    EXPECT_EQ(a.PeriodAmounts[12], 0);
    EXPECT_EQ(a.CurrentBal, money(770));
    j = journal("BZ");
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 4);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 0);
    EXPECT_EQ(j.Printed[0], 'N');
    EXPECT_EQ(j.Printed[1], 'T');
    EXPECT_EQ(j.Printed[12], 'T');
    EXPECT_EQ(PeriodDates.NextYears, 0);
}

// Next year's postings on the profit account and its parents stay out of the opening
// balance the profit is carried into.
TEST_F(YearEnd, TheProfitOpensAtTheYearEndBalanceOfALaterYearsAccount)
{
    for (const char* code : {"R", "R2", "R1"}) {
        account_record_type a = account(code);
        // Opening 10 plus next February's 30 gives the current 40. The profit of 400 raises the
        // year-end balance to 410, which is the new opening, and with the 30 the current balance
        // ends at 440.
        a.BegBal = money(10);
        a.PeriodAmounts[13] = money(30);  // February of the second year
        a.CurrentBal = money(40);
        putAccount(a);
    }
    run();
    for (const char* code : {"R", "R2", "R1"}) {
        SCOPED_TRACE(code);
        const account_record_type a = account(code);
        EXPECT_EQ(a.BegBalLY, money(10));
        EXPECT_EQ(a.TotalLY, money(410));
        EXPECT_EQ(a.BegBal, money(410));
        EXPECT_EQ(a.PeriodAmounts[1], money(30));
        EXPECT_EQ(a.CurrentBal, money(440));
    }
}

TEST_F(YearEnd, ABalanceThatDisagreesIsCorrectedOnRequest)
{
    account_record_type a = account("100");
    // The stored balance now says 705 while opening and periods add up to 700. The new opening
    // balance must follow the latter.
    a.CurrentBal += money(5);
    putAccount(a);
    // The answer has to be queued before the run, since the question comes up while it is working.
    boxes.queueAnswer(vx::mrYes);
    run();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Neteisingas balanso likutis. Ištaisyti?")});
    EXPECT_EQ(account("100").BegBal, money(700));
}

TEST_F(YearEnd, TheYearsPostedEntriesGoAndTheClosingOnesStay)
{
    // Both entries are posted, as an unposted one in the closing year would stop the run. This one
    // belongs to the year being closed and is deleted; the January 2025 entry must survive.
    const int32_t h = addTransaction("BZ", 20240310, {{"100", 1, 0}, {"50", 0, 1}}, 'N', 'I');
    const int32_t next = addTransaction("BZ", 20250110, {{"100", 1, 0}, {"50", 0, 1}}, 'N', 'I');
    const vx::YearEndResult r = run();
    EXPECT_EQ(r.Deleted, 1);
    EXPECT_FALSE(headerExists(h));
    EXPECT_TRUE(headerExists(next));
    EXPECT_EQ(closings().size(), 3u);
}

TEST_F(YearEnd, AFailureLeavesTheFilesAndTheLoadedPeriodsUnchanged)
{
    // A posted entry of the year gives the run something to delete, so the comparison also covers
    // deletions being undone.
    addTransaction("BZ", 20240310, {{"100", 1, 0}, {"50", 0, 1}}, 'N', 'I');
    const auto before = snapshot();
    const period_dates_record_type periods = PeriodDates;
    // The failures strike at an update, an insert and the commit itself, so the rollback is tried
    // at different stages of the run.
    for (const char* spec : {"update:3:ioerr", "insert:2:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(spec);
        {
            // The inner block ends the fault's lifetime before the files are read again for the
            // comparison.
            vxtest::BtrieveFault fault(spec);
            EXPECT_THROW(run(), vx::Error);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(std::memcmp(&periods, &PeriodDates, sizeof periods), 0);
        // The loaded periods alone prove too little: the stored record must also still describe
        // the old year, or the next start would load the shifted one.
        period_dates_record_type stored{};
        GetGnrl("PERIOD_DATES", sizeof stored, &stored);
        // The length field differs between a built and a read record; the fields must not.
        EXPECT_EQ(std::memcmp(&stored.BegDate, &periods.BegDate, sizeof stored - 18), 0);
    }
}

}  // namespace
