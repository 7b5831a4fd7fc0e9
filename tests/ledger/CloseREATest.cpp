// Closing of income and expense accounts over a real company: what is closed from the
// posted and the unposted amounts, the three transactions and their numbering in the
// journal, the refusals, and failures and a stop that leave the store as it was.
#include "ledger/CloseREA.h"

#include "data/MyErrors.h"
#include "ledger/GlEntry.h"
#include "support/BtrieveFault.h"
#include "support/LedgerReference.h"
#include "support/PackedField.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>

namespace {

using LineRows = std::vector<std::tuple<QByteArray, int64_t, int64_t>>;

// The small chart the tests share: S is the summary account the closings pass through, R the
// profit or loss account, 50 an income account and 60 and 61 expense accounts. Account 69 is of
// type 'm' in the expense group, and the expected lines show that it gets none. Journal BZ starts
// with last numbers 5 for 2024 and 2 for 2025.
class CloseREA : public vxtest::RunCompanyTest {
public:
    void SetUp() override
    {
        addAccount({"S", '1', "", 'D', 'N'});
        addAccount({"R", '1', "", 'D', 'N'});
        addAccount({"100", '1', "", 'D', 'T'});
        addAccount({"50", '1', "", 'D', 'P'});
        addAccount({"60", '1', "", 'D', 'd'});
        addAccount({"61", '1', "", 'D', 'd'});
        addAccount({"69", '1', "", 'm', 'd'});
        addJournal({"BZ", 'B', {5, 2}});
    }

    // Period amounts (currency units); CurrentBal is their sum unless given.
    void setPosted(const char* code, std::vector<std::pair<int, double>> periods, std::optional<double> current = {})
    {
        // Starts from the stored record, so periods not named keep what an earlier call gave them;
        // only CurrentBal is started again from zero.
        account_record_type a = account(code);
        a.CurrentBal = 0;
        for (const auto& [p, amount] : periods) {
            // Periods count from 1 at January 2024, so 3 is March 2024 and 14 is February 2025,
            // stored at index 13.
            a.PeriodAmounts[p - 1] = money(amount);
            a.CurrentBal += money(amount);
        }
        // Lets a test make the current balance differ from the sum of the periods.
        if (current)
            a.CurrentBal = money(*current);
        putAccount(a);
    }

    // S is always the summary account; the defaults close the year 2024 into journal UZ, which
    // SetUp does not create.
    vx::CloseREAResult run(const char* journal = "UZ", const char* profit = "R", int32_t date = 20241231,
                           const vx::RunHooks& hooks = {})
    {
        return vx::CloseIncomeExpense({journal, "S", profit, date}, hooks);
    }

    // What the tests compare of a written transaction: its text, its number in the journal, and
    // its lines as account, debit and credit.
    struct Closing {
        QString description;
        int32_t transNo;
        LineRows lines;
    };
    // The transactions a run wrote, each checked as an unposted transaction that balances.
    std::vector<Closing> closings(const vx::CloseREAResult& r, int32_t date = 20241231)
    {
        // Keeps the order of r.Headers, so the tests can tell the expense, income and summary
        // closings apart by index.
        std::vector<Closing> out;
        for (int32_t no : r.Headers) {
            const gl_trans_header_record_type h = header(no);
            EXPECT_EQ(vxtest::fieldCopy(h.TransDate), date);
            EXPECT_EQ(h.Status, 'N');
            EXPECT_EQ(h.Mode, 'N');
            Closing c{h.Description[0].text(), vxtest::fieldCopy(h.TransNo), {}};
            int64_t net = 0;
            for (const auto& l : lines(no)) {
                EXPECT_EQ(l.Status, 'N');
                // fieldCopy passes a value, where emplace_back would otherwise bind a reference to
                // a field inside the record.
                c.lines.emplace_back(l.Account.raw(), vxtest::fieldCopy(l.Bal.Debit), vxtest::fieldCopy(l.Bal.Credit));
                // Debits less credits over the transaction's lines; anything but zero at the end
                // means it does not balance.
                net += l.Bal.Debit - l.Bal.Credit;
            }
            EXPECT_EQ(net, 0) << "unbalanced " << no;
            out.push_back(c);
        }
        return out;
    }
    // The raw records of the four files the tests hold a run to. The order matters to callers:
    // index 2 is the transaction headers.
    std::vector<std::vector<QByteArray>> snapshot()
    {
        return {records(dbACCT), records(dbGLJL), records(dbGLTH), records(dbGLTD)};
    }
};

// Descriptions of the three closings in the order a run writes them: expenses, income, then the
// summary account.
const QString kExpenses = QStringLiteral("ORŽ Metų Pabaiga: Sąnaudų sąskaitų uždarymas");
const QString kIncome = QStringLiteral("ORŽ Metų Pabaiga: Pajamų sąskaitų uždarymas");
const QString kSummary = QStringLiteral("ORŽ Metų Pabaiga: Pajamų ir sąnaudų suvestinės uždarymas");

// Expense 60 has 1000 posted and an unposted credit of 200, so 800 is closed; income 50 closes its
// full 1500. S is then left with 1500 - 800 = 700 in credit, which the third transaction moves to
// R as profit. The entries of 30 and 9 must not change these figures.
TEST_F(CloseREA, PostedLessUnpostedIsClosedIntoANewJournal)
{
    setPosted("60", {{3, 1000}});
    setPosted("50", {{2, 1500}});
    addTransaction("BZ", 20241130, {{"100", 200, 0}, {"60", 0, 200}});
    addTransaction("BZ", 20250110, {{"100", 30, 0}, {"60", 0, 30}});  // after the date
    addTransaction("BZ", 20241120, {{"100", 9, 0}, {"60", 0, 9}}, 'v');  // reversing: left alone
    std::vector<QString> shown;
    vx::RunHooks hooks;
    hooks.status = [&](const QString& t) { shown.push_back(t); };

    const vx::CloseREAResult r = run("UZ", "R", 20241231, hooks);
    EXPECT_EQ(r.Outcome, vx::RunOutcome::Done);
    const auto c = closings(r);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].description, kExpenses);
    EXPECT_EQ(c[0].lines, (LineRows{{"S", money(800), 0}, {"60", 0, money(800)}}));
    EXPECT_EQ(c[1].description, kIncome);
    EXPECT_EQ(c[1].lines, (LineRows{{"50", money(1500), 0}, {"S", 0, money(1500)}}));
    EXPECT_EQ(c[2].description, kSummary);
    EXPECT_EQ(c[2].lines, (LineRows{{"S", money(700), 0}, {"R", 0, money(700)}}));
    // UZ did not exist, so its numbering starts at 1.
    EXPECT_EQ(c[0].transNo, 1);
    EXPECT_EQ(c[1].transNo, 2);
    EXPECT_EQ(c[2].transNo, 3);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("PAJAMOS IR SĄNAUDOS UŽDARYTOS SĖKMINGAI"));
    EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("Sąskaita60")), shown.end());

    // The run has created the journal with type 'K'. Its last number for 2024 is 3, the count of
    // closings, and the 2025 number stays 0.
    const gl_journal_record_type j = journal("UZ");
    EXPECT_EQ(j._type, 'K');
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 3);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 0);
    // One flag a month over 60 months: index 11 is December 2024, the month of the closing, and
    // the only one no longer marked as printed.
    for (int q = 0; q < 60; ++q)
        EXPECT_EQ(j.Printed[q], q == 11 ? 'N' : 'T') << q;

    // The journal-entry rules number on from the run and open its transactions.
    const int32_t next = addEntry({"UZ", 20241231, {{"100", 1, 0}, {"50", 0, 1}}});
    EXPECT_EQ(vxtest::fieldCopy(header(next).TransNo), 4);
    vx::GlEntry entry([this](db_type db) { return &file(db); });
    // Called for its side effect: reading the header leaves the file positioned on it, and the
    // next line takes that position.
    header(r.Headers[0]);
    ASSERT_TRUE(entry.LoadAt(file(dbGLTH).Position()));
    EXPECT_EQ(vxtest::fieldCopy(entry.CurGlTh.TransNo), 1);
    EXPECT_EQ(entry.tdList.Count(), 2);
}

// The periods of 61 give 300 by December 2024 but 0 with February 2025. Because its current
// balance is zero, the 300 is not closed, only the unposted debit of 50. With 100 on 60 the
// expenses come to 150, and with no income that is a loss, so S is credited and R debited.
TEST_F(CloseREA, AZeroCurrentBalanceClosesOnlyTheUnpostedLines)
{
    // Periods up to the date are not zero, but the current balance is.
    setPosted("61", {{3, 300}, {14, -300}});
    setPosted("60", {{3, 100}});
    addTransaction("BZ", 20241010, {{"61", 50, 0}, {"100", 0, 50}});
    const auto c = closings(run());
    ASSERT_EQ(c.size(), 2u);  // no income: the summary goes straight on to R
    EXPECT_EQ(c[0].lines, (LineRows{{"S", money(150), 0}, {"60", 0, money(100)}, {"61", 0, money(50)}}));
    EXPECT_EQ(c[1].description, kSummary);
    EXPECT_EQ(c[1].lines, (LineRows{{"S", 0, money(150)}, {"R", money(150), 0}}));
}

// The first run's own closings are unposted lines and count against the posted amounts. Income 50
// shows it: 1500 posted less the debit of 40 closes 1460, and the second run finds 1500 - 40 -
// 1460 = 0.
TEST_F(CloseREA, ASecondRunWithoutPostingWritesNothing)
{
    setPosted("60", {{3, 1000}});
    setPosted("50", {{2, 1500}});
    addTransaction("BZ", 20241130, {{"50", 40, 0}, {"100", 0, 40}});
    ASSERT_EQ(run().Headers.size(), 3u);
    const auto before = snapshot();
    const vx::CloseREAResult second = run();
    EXPECT_EQ(second.Outcome, vx::RunOutcome::Nothing);
    EXPECT_TRUE(second.Headers.empty());
    EXPECT_EQ(snapshot(), before);
}

// A closing is written only when it has an amount to move: equal income and expenses leave S at
// zero and need no summary, and an empty profit account leaves the difference on S.
TEST_F(CloseREA, WhichTransactionsAreWritten)
{
    struct Case {
        const char* name;
        double expense, income;
        const char* profit;
        std::vector<QString> written;
    };
    const Case cases[] = {
        {"income equal to expenses", 600, 600, "R", {kExpenses, kIncome}},
        {"no profit or loss account", 600, 1000, "", {kExpenses, kIncome}},
        {"only income", 0, 1000, "R", {kIncome, kSummary}},
        {"nothing to close", 0, 0, "R", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The closings of the case before are still unposted and would cancel this case's amounts,
        // so both transaction files are emptied first.
        clearFile(dbGLTH);
        clearFile(dbGLTD);
        // Period 3 is overwritten even when the amount is 0, which removes what the previous case
        // put there.
        setPosted("60", {{3, k.expense}});
        setPosted("50", {{3, k.income}});
        std::vector<QString> written;
        for (const Closing& c : closings(run("UZ", k.profit)))
            written.push_back(c.description);
        EXPECT_EQ(written, k.written);
    }
}

// At 31 March 2025, period 15, account 60 closes 100 + 50 = 150; the 70 of period 21 is left out,
// although it is part of the current balance.
TEST_F(CloseREA, ALaterOpenYearSumsFromTheFirstPeriodAndCountsInItsYear)
{
    setPosted("60", {{1, 100}, {14, 50}, {21, 70}});  // the last after the date
    const auto c = closings(run("BZ", "R", 20250331), 20250331);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].lines, (LineRows{{"S", money(150), 0}, {"60", 0, money(150)}}));
    // Numbers go on from the 2 that BZ had for 2025, giving 3 and 4, while the 2024 number stays
    // at 5.
    EXPECT_EQ(c[0].transNo, 3);
    EXPECT_EQ(c[1].transNo, 4);
    const gl_journal_record_type j = journal("BZ");
    EXPECT_EQ(j._type, 'B');
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[0]), 5);
    EXPECT_EQ(vxtest::fieldCopy(j.LastTrans[1]), 4);
    for (int q = 0; q < 60; ++q)
        EXPECT_EQ(j.Printed[q], q == 14 ? 'N' : 'T') << q;
}

// Amounts keep four decimals, so 10,0000 - 9,9950 leaves 0,0050 on 61, which is just too little
// for a line. The closing then holds S and 60 only.
TEST_F(CloseREA, ANetOfHalfACentOrLessGivesNoLine)
{
    setPosted("60", {{3, 100}});
    setPosted("61", {{3, 10}});
    // 10,00 posted less 9,995 unposted leaves half a cent on 61.
    addTransaction("BZ", 20241010, {{"100", 9.995, 0}, {"61", 0, 9.995}});
    const auto c = closings(run("UZ", ""));
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].lines.size(), 2u);
    EXPECT_EQ(std::get<0>(c[0].lines[1]), "60");
}

TEST_F(CloseREA, RefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(CloseREA&)> prepare;
        const char* profit;
        QString message;
    };
    // In this order: each case keeps what the earlier ones left.
    const Case cases[] = {
        {"profit or loss account missing", [](CloseREA&) {}, "RX", QStringLiteral("Sąskaita RX nėra duomenų bazėje.")},
        {"an unposted line of a missing account",
         [](CloseREA& t) { t.addTransaction("BZ", 20240210, {{"100", 1, 0}, {"ZZ", 0, 1}}); }, "R",
         QStringLiteral("Sąskaita ZZ nėra duomenų bazėje.")},
        {"technical account with a balance",
         [](CloseREA& t) {
             t.addAccount({"D", '1', "", 'D', 'T'});
             t.setPosted("D", {{2, 12.5}});
         },
         "R", QStringLiteral("Negalima: \"\"D\"\" sąskaitos likutis 12,50 nelygus nuliui.")},
        {"summary account missing", [](CloseREA& t) { t.clearFile(dbACCT); }, "R",
         QStringLiteral("Sąskaita S nėra duomenų bazėje.")},
    };
    // Order matters inside the loop too: the amount on 60 is set while the chart still exists,
    // then the transactions of the case before are removed, and only then does the case add its
    // own obstacle. The last case empties the chart, so no case can follow it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setPosted("60", {{3, 100}});
        clearFile(dbGLTH);
        clearFile(dbGLTD);
        k.prepare(*this);
        // Taken after prepare, whose own writes belong to the starting state.
        const auto before = snapshot();
        try {
            run("BZ", k.profit);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), k.message);
        }
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(CloseREA, ALineWithoutItsHeaderIsRefused)
{
    setPosted("60", {{3, 100}});
    // The line is inserted directly, without a header, so its number 77 points to nothing.
    trans_detail_record_type d{};
    d.HeaderNo = 77;
    d.Account.setRaw("60");
    d.Status = 'N';
    d.Bal.Debit = money(1);
    insert(dbGLTD, d);
    const auto before = snapshot();
    try {
        run();
        ADD_FAILURE() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Įrašo # 77 nėra duomenų bazėje."));
    }
    EXPECT_EQ(snapshot(), before);
}

// Each write of the run failed in turn, until the run goes through: every failure leaves
// the store as it was.
class CloseREAFaults : public CloseREA, public ::testing::WithParamInterface<const char*> {};

// The fault spec reads kind:n:ioerr, so "insert:3:ioerr" fails the third insert. Counting n up
// moves the failure through the run one write at a time, until n is larger than the number of such
// writes and the run succeeds.
TEST_P(CloseREAFaults, EveryFailedWriteLeavesTheStoreAsItWas)
{
    setPosted("60", {{3, 1000}});
    setPosted("50", {{2, 1500}});
    addTransaction("BZ", 20241130, {{"100", 200, 0}, {"60", 0, 200}});
    const auto before = snapshot();
    int failures = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE(n);
        const QByteArray spec = QByteArray(GetParam()) + ':' + QByteArray::number(n) + ":ioerr";
        bool failed = false;
        {
            // The fault lives only in this block, so it is gone before snapshot() reads the files.
            vxtest::BtrieveFault fault(spec.constData());
            try {
                run("BZ");
            } catch (const vx::Error&) {
                failed = true;
            }
        }
        if (!failed)
            break;
        ++failures;
        EXPECT_EQ(snapshot(), before);
    }
    // Without this the test would also pass if the fault never struck.
    EXPECT_GT(failures, 0);
    EXPECT_EQ(records(dbGLTH).size(), before[2].size() + 3);  // the run that went through
}

INSTANTIATE_TEST_SUITE_P(Writes, CloseREAFaults, ::testing::Values("insert", "update", "commit"));

// The stop is asked for once two progress steps have been made, so the run is already under way
// when it gives up. The snapshot includes the journals, so UZ must not be left behind either.
TEST_F(CloseREA, AStopDuringThePostedScanLeavesNothingAndClosesTheTransaction)
{
    setPosted("60", {{3, 1000}});
    const auto before = snapshot();
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    hooks.stopRequested = [&] { return steps >= 2; };
    EXPECT_EQ(run("UZ", "R", 20241231, hooks).Outcome, vx::RunOutcome::Stopped);
    EXPECT_EQ(snapshot(), before);
    // A new transaction can begin and commit: the stopped one is closed.
    const vx::CloseREAResult again = run();
    EXPECT_EQ(again.Outcome, vx::RunOutcome::Done);
    // Two closings, expenses and summary, as there is no income here.
    EXPECT_EQ(closings(again).size(), 2u);
}

// The standard company, its reversing entries posted, an unposted expense added, closed at
// the end of 2024 and posted: every income and expense account is then zero at the closing
// date, in the store and by the outside reference.
TEST(CloseREAStandard, AfterPostingEveryIncomeAndExpenseAccountIsZeroAtTheDate)
{
    vxtest::RunCompany company;
    company.addStandardLedger();
    company.post(20240531);
    // Added after the posting and left unposted, so the closing has to take in both kinds of
    // amounts.
    company.addEntry({"KASA", 20241115, {{"6110", 12.34, 0}, {"2711", 0, 12.34}}});
    const vx::CloseREAResult r = vx::CloseIncomeExpense({"BENDR", "3985", "300", 20241231});
    ASSERT_EQ(r.Outcome, vx::RunOutcome::Done);
    std::vector<vxtest::MadeEntry> made;
    // A deque does not move its elements when it grows, so the text pointers put into the lines
    // stay good; the container must outlive the use of made.
    std::deque<QByteArray> codes;  // the lines' account texts live here
    for (int32_t no : r.Headers) {
        const gl_trans_header_record_type h = company.header(no);
        vxtest::MadeEntry e{no, h.Journal.raw(), h.TransNo, h.TransDate, 'N', false, {}};
        for (const trans_detail_record_type& l : company.lines(no)) {
            codes.push_back(l.Account.raw());
            e.Lines.push_back({codes.back().constData(), double(l.Bal.Debit) / 10000.0, double(l.Bal.Credit) / 10000.0});
        }
        made.push_back(e);
    }
    // The closings were copied into made beforehand; posting now brings them into the stored
    // period amounts, which the loop below adds up.
    company.post(20241231);
    made.insert(made.begin(), company.entries().begin(), company.entries().end());

    const QString path = company.install.root() + QStringLiteral("/closed.journal");
    vxtest::writeHledgerJournal(made, path);
    const vxtest::AccountTotals totals = vxtest::hledgerBalance(path, 20240101, 20241231);
    // An account missing from the totals counts as zero below, so an empty result would make those
    // checks pass for nothing.
    EXPECT_FALSE(totals.empty());
    int closed = 0;
    for (const QByteArray& rec : company.records(dbACCT)) {
        const auto* a = reinterpret_cast<const account_record_type*>(rec.constData());
        // Only detail accounts in the income group 'P' and the expense group 'd' have to be zero.
        if (a->AccType != 'D' || (a->Group != 'P' && a->Group != 'd'))
            continue;
        SCOPED_TRACE(a->Code.raw().constData());
        int64_t atDate = 0;
        // The first twelve periods are the year 2024, up to the closing date.
        for (int q = 0; q < 12; ++q)
            atDate += a->PeriodAmounts[q];
        EXPECT_EQ(atDate, 0);
        EXPECT_EQ(totals.count(a->Code.raw()), 0u);
        ++closed;
    }
    // Guards against a chart in which the filter above lets nothing through.
    EXPECT_GE(closed, 3);
}

}  // namespace
