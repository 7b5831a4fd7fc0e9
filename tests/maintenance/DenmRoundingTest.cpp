// The ledger rounding of the money conversion on small books whose amounts are worked out by
// hand (a factor of 0.1 in the euro changeover's rounding to cents): which accounts the lists
// take and when, the rebalancing of unposted entries on the rounding account, the correction
// entries with their journal numbers, the opening-balance fix from one cent, and the failures.
#include "maintenance/DenmRounding.h"

#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/MyErrors.h"
#include "data/VxError.h"
#include "ledger/LedgerRun.h"
#include "support/PeriodFixture.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace denm_rounding_test {

// Builds a small chart of accounts in a test company, runs the ledger part of a money conversion
// over it and compares the stored accounts, entry lines and journal with sums worked out by hand.
// The fixture writes periods and accounts and hands out a MoneyConversion;
// DenmLedgerRounding::Attach hooks its callbacks into that run, and ledgerPart calls them between
// the converting passes, so Attach has to come first. Stored money is an integer of
// ten-thousandths: one cent reads as 100 in the expected lines.
constexpr double kTenth = 0.1;

// One account for chartAccount, in currency units: 0.05 here becomes 500 in the record. Amounts
// are positive on the group's own side, which in this chart is debit for T and d and credit for N,
// P and K.
struct Amounts {
    const char* Code;
    char Group;
    double BegBal = 0;
    std::vector<double> Periods = {};  // from the first
    char AccType = 'D';
};

class DenmRoundingTest : public vxtest::RunCompanyTest {
protected:
    DenmRoundingTest()
    {
        PeriodDates = vxtest::monthlyPeriods(2014, 2);
        savePeriods();
        putCurrencies(QStringLiteral("LTL"), {});
    }

    // The record starts zeroed, so periods not given stay at 0. The loop goes by the length of
    // aSpec.Periods alone, so that list must fit into PeriodAmounts.
    void chartAccount(const Amounts& aSpec)
    {
        account_record_type a{};
        a.Code.setRaw(aSpec.Code);
        a.Level = '1';
        a.AccType = aSpec.AccType;
        a.Group = aSpec.Group;
        a.Reconcilable = 'N';
        a.BegBal = money(aSpec.BegBal);
        for (std::size_t p = 0; p < aSpec.Periods.size(); ++p)
            a.PeriodAmounts[p] = money(aSpec.Periods[p]);
        insert(dbACCT, a);
    }

    // A euro run rounds to cents, while a plain denomination has no target and keeps
    // ten-thousandths: 0.05 at a tenth is 0.01 in the first and 0.005 in the second. File captures
    // the fixture, which has to outlive the returned run.
    vx::MoneyConversion conversion(bool aEuro = true, double aFactor = kTenth)
    {
        vx::MoneyConversion r;
        r.Factor = aFactor;
        r.Euro = aEuro;
        r.Target = aEuro ? QStringLiteral("EUR") : QString();
        r.Source = QStringLiteral("LTL");
        r.File = [this](db_type d) -> TVexaBtrieve& { return file(d); };
        return r;
    }

    // The ledger's part of the conversion in its order.
    static void ledgerPart(vx::MoneyConversion& aRun)
    {
        // The rounding depends on this order: the account balances are on its lists before the
        // journal pass adds captured lines, and the corrections come last. That last step is tied
        // to Euro, so a denomination writes no correction entries even with the callback attached.
        vx::convertAccounts(aRun);
        if (aRun.AccountsConverted)
            aRun.AccountsConverted();
        vx::convertJournalLines(aRun);
        if (aRun.RebalanceEntries)
            aRun.RebalanceEntries();
        if (aRun.Euro && aRun.CorrectionEntries)
            aRun.CorrectionEntries();
    }

    static QStringList codes(const TDetCollection& aList)
    {
        QStringList out;
        for (int32_t i = 0; i < aList.Count(); ++i)
            out << aList.At(i)->Td.Account.text();
        return out;
    }

    // Account, debit, credit of each stored line, in line order.
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> stored(std::int32_t aHeaderNo)
    {
        std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> out;
        for (const trans_detail_record_type& l : lines(aHeaderNo))
            out.emplace_back(l.Account.raw().toStdString(), l.Bal.Debit, l.Bal.Credit);
        return out;
    }

    // Picks the correction entries out by their journal code, in the order of the stored records.
    // The tests index the result and rely on the groups coming as T, N, P, K.
    std::vector<gl_trans_header_record_type> euroEntries()
    {
        std::vector<gl_trans_header_record_type> out;
        for (const QByteArray& b : records(dbGLTH)) {
            gl_trans_header_record_type h;
            std::memcpy(&h, b.constData(), sizeof h);
            if (h.Journal.raw() == "EUR")
                out.push_back(h);
        }
        return out;
    }

    // The chart: the rounding account 3410 of equity, and accounts of four groups whose
    // three small period amounts each convert upwards (0.05 -> 0.01) while their sum of 0.15
    // converts to 0.02, one cent less; the rest convert exactly.
    void chart()
    {
        chartAccount({"3410", 'N'});
        chartAccount({"2710", 'T', 0, {0.05, 0.05, 0.05}});
        chartAccount({"2720", 'T', 0, {1000}});
        chartAccount({"6100", 'd', 50});
        chartAccount({"3420", 'N', 0, {0.05, 0.05, 0.05}});
        chartAccount({"4410", 'P', 0, {0.05, 0.05, 0.05}});
        chartAccount({"4480", 'P', 0.04});
        chartAccount({"5100", 'K', 0, {0.05, 0.05, 0.05}});
        chartAccount({"5200", 'K', 1050});
        // Has the same amounts as 2710 but is a summary account, so if it were taken onto the
        // lists it would show up there and bring a second T correction.
        chartAccount({"27", 'T', 0, {0.05, 0.05, 0.05}, 'm'});
        // These have no amounts of their own, so they reach the lists through captured entry lines
        // alone. The first digit picks the group: 5010 goes to K, 2730 to T.
        for (const char* c : {"2730", "2740", "2750", "2760", "5010", "5020", "5030"})
            chartAccount({c, c[0] == '5' ? 'K' : 'T'});
    }
};

TEST_F(DenmRoundingTest, TheListsTakeEveryDetailAccountWithABalanceOnEitherSideAndTheCapturedLines)
{
    chart();
    // The first entry is unposted, normal and within the cut-off; the other three each break one
    // of these conditions by date, status or mode. Each has its own T account, 2730 to 2760, so
    // the code on the list tells which entry was captured.
    addTransaction("BENDR", 20141210, {{"2730", 0.05, 0}, {"5010", 0, 0.05}});
    addTransaction("BENDR", 20150105, {{"2740", 0.05, 0}, {"5020", 0, 0.05}});
    addTransaction("BENDR", 20141210, {{"2750", 0.05, 0}, {"5030", 0, 0.05}}, 'N', 'I');
    addTransaction("BENDR", 20141210, {{"2760", 0.05, 0}, {"5030", 0, 0.05}}, 'P');
    vx::MoneyConversion r = conversion();
    vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
    rounding.Attach();
    vx::convertAccounts(r);
    r.AccountsConverted();
    const int T = vx::denmGroupIndex('T'), P = vx::denmGroupIndex('P'), K = vx::denmGroupIndex('K');
    // 4480 holds 0.04 before and nothing after; the summary account none.
    EXPECT_EQ(codes(rounding.Before(P)), (QStringList{"4410", "4480"}));
    EXPECT_EQ(codes(rounding.After(P)), (QStringList{"4410", "4480"}));
    EXPECT_EQ(rounding.After(P).At(1)->pair(), (vx::DrCr{0, 0}));
    EXPECT_EQ(rounding.Before(P).At(1)->pair(), (vx::DrCr{0, money(0.04)}));
    EXPECT_EQ(codes(rounding.After(T)), (QStringList{"2710", "2720"}));
    // Before holds the source sum and After the sum of the converted parts, 3 x 0.01. The
    // correction comes from converting the first, 0.015 and so 0.02, and comparing it with the
    // second, 0.03.
    EXPECT_EQ(rounding.Before(T).At(0)->pair(), (vx::DrCr{money(0.15), 0}));
    EXPECT_EQ(rounding.After(T).At(0)->pair(), (vx::DrCr{money(0.03), 0}));
    vx::convertJournalLines(r);
    // Only the unposted normal entry up to the cut-off is captured.
    EXPECT_EQ(codes(rounding.Before(T)), (QStringList{"2710", "2720", "2730"}));
    EXPECT_EQ(codes(rounding.After(T)), (QStringList{"2710", "2720", "2730"}));
    EXPECT_EQ(rounding.Before(T).At(2)->pair(), (vx::DrCr{money(0.05), 0}));
    EXPECT_EQ(rounding.After(T).At(2)->pair(), (vx::DrCr{money(0.01), 0}));
    EXPECT_EQ(codes(rounding.After(K)), (QStringList{"5010", "5100", "5200"}));
    // The openings' imbalance: debits 0.03 + 100 + 5, credits 0.03 + 0.03 + 0.03 + 105.
    EXPECT_EQ(rounding.Imbalance(), (vx::DrCr{money(105.03), money(105.09)}));
}

TEST_F(DenmRoundingTest, OneCorrectionEntryPerGroupWithDifferencesNumberedFromOneInANewSystemJournal)
{
    chart();
    vx::MoneyConversion r = conversion();
    vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
    rounding.Attach();
    ledgerPart(r);
    const auto entries = euroEntries();
    // T, N, P and K have a difference; d converts exactly and gets none.
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].TransNo, std::int32_t(i + 1));
        EXPECT_EQ(entries[i].TransDate, 20141231);
        EXPECT_EQ(entries[i].Status, 'N');
        EXPECT_EQ(entries[i].Mode, 'N');
        EXPECT_EQ(entries[i].Description[0].text(), QStringLiteral("LTL -> EUR konvertavimo paklaidų koregavimas"));
    }
    using L = std::tuple<std::string, std::int64_t, std::int64_t>;
    // Each account brought from 0.03 to 0.02, the rounding account taking the other side;
    // in N the rounding account's line is also the balancing one.
    EXPECT_EQ(stored(entries[0].HeaderNo), (std::vector<L>{{"2710", 0, 100}, {"3410", 100, 0}}));
    EXPECT_EQ(stored(entries[1].HeaderNo), (std::vector<L>{{"3410", 0, 100}, {"3420", 100, 0}}));
    EXPECT_EQ(stored(entries[2].HeaderNo), (std::vector<L>{{"3410", 0, 100}, {"4410", 100, 0}}));
    EXPECT_EQ(stored(entries[3].HeaderNo), (std::vector<L>{{"3410", 0, 100}, {"5100", 100, 0}}));
    const gl_journal_record_type j = journal("EUR");
    // A journal made by the run is of type S, with its first-year counter at the last number given
    // out and the second year's at 0. Just the first Printed slot is 'N'; the 59 checked after it
    // are 'T'.
    EXPECT_EQ(j._type, 'S');
    EXPECT_EQ(j.LastTrans[0], 4);
    EXPECT_EQ(j.LastTrans[1], 0);
    EXPECT_EQ(j.Printed[0], 'N');
    EXPECT_EQ(std::count(j.Printed + 1, j.Printed + 60, 'T'), 59);
    // The converted openings lean 0.06 to the credit side: the rounding account's opening
    // balance takes the debit difference.
    EXPECT_EQ(account("3410").BegBal, money(105.03 - 105.09));
}

TEST_F(DenmRoundingTest, AnExistingEuroJournalContinuesItsFirstYearCounter)
{
    chart();
    // Year counters 7 and 3: the four corrections go on from 8 to 11 and the second year's 3 is
    // left alone. The journal keeps its type B instead of becoming S, and its first Printed mark
    // turns from 'T' to 'N'.
    addJournal({"EUR", 'B', {7, 3}, 'T'});
    vx::MoneyConversion r = conversion();
    vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
    rounding.Attach();
    ledgerPart(r);
    std::vector<std::int32_t> numbers;
    for (const auto& h : euroEntries())
        numbers.push_back(h.TransNo);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{8, 9, 10, 11}));
    const gl_journal_record_type j = journal("EUR");
    EXPECT_EQ(j._type, 'B');
    EXPECT_EQ(j.LastTrans[1], 3);
    EXPECT_EQ(j.Printed[0], 'N');
}

TEST_F(DenmRoundingTest, UnpostedEntriesAreBalancedAgainOnTheRoundingAccount)
{
    chart();
    // Each line alone converts 0.05 -> 0.01; 0.004 -> 0; 0.105 -> 0.11 (halves upwards).
    const std::int32_t stillBalances =
        addTransaction("BENDR", 20141210, {{"2730", 1.00, 0}, {"3410", 0.04, 0}, {"5010", 0, 1.04}});
    const std::int32_t twoRounding = addTransaction(
        "BENDR", 20141211,
        {{"3410", 1.00, 0}, {"2730", 0.05, 0}, {"3410", 0.05, 0}, {"5010", 0, 0.05}, {"5020", 0, 1.05}});
    const std::int32_t january = addTransaction("BENDR", 20150105, {{"2740", 0.05, 0}, {"2750", 0.05, 0}, {"5030", 0, 0.10}});
    const std::int32_t posted =
        addTransaction("BENDR", 20141210, {{"2740", 0.05, 0}, {"2750", 0.05, 0}, {"5030", 0, 0.10}}, 'N', 'I');
    vx::MoneyConversion r = conversion();
    vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
    rounding.Attach();
    ledgerPart(r);
    using L = std::tuple<std::string, std::int64_t, std::int64_t>;
    // 1.00 gives 0.10 and 1.04 gives 0.104, so also 0.10: the other lines balance at 1000 each
    // side. The rounding account's own 0.04 has become 0, and its line is taken out of the entry.
    EXPECT_EQ(stored(stillBalances), (std::vector<L>{{"2730", 1000, 0}, {"5010", 0, 1000}}));
    // Without 3410 the debits are 100 and the credits 100 + 1100, so 1100 is due on the debit
    // side. The last rounding line takes it whole; the earlier one, 1000 after conversion, is set
    // to 0 but stays in the entry.
    EXPECT_EQ(stored(twoRounding),
              (std::vector<L>{{"3410", 0, 0}, {"2730", 100, 0}, {"3410", 1100, 0}, {"5010", 0, 100}, {"5020", 0, 1100}}));
    // Two debits of 0.01 stand against a credit of 0.01, so a credit of 100 is added in a new line
    // on the rounding account. Rebalancing reaches past the cut-off, unlike the capture for the
    // lists.
    EXPECT_EQ(stored(january), (std::vector<L>{{"2740", 100, 0}, {"2750", 100, 0}, {"5030", 0, 100}, {"3410", 0, 100}}));
    // A posted entry keeps its lines as converted, even with debits of 200 against a credit of
    // 100.
    EXPECT_EQ(stored(posted), (std::vector<L>{{"2740", 100, 0}, {"2750", 100, 0}, {"5030", 0, 100}}));
    // The entry after the cut-off was not captured.
    EXPECT_EQ(rounding.Before(vx::denmGroupIndex('T')).Find(vx::codeOf("2740")), nullptr);
}

TEST_F(DenmRoundingTest, ADenominationWithoutAnAccountTouchesNoEntryAndWritesNoCorrection)
{
    chart();
    const std::int32_t h = addTransaction("BENDR", 20141210, {{"2740", 0.05, 0}, {"2750", 0.05, 0}, {"5030", 0, 0.10}});
    // Outside a euro run 0.05 x 0.1 stays 0.005, stored as 50, so this entry balances by itself
    // with 50 + 50 against 100.
    vx::MoneyConversion r = conversion(false);
    vx::DenmLedgerRounding rounding(r, QString());
    rounding.Attach();
    ledgerPart(r);
    using L = std::tuple<std::string, std::int64_t, std::int64_t>;
    EXPECT_EQ(stored(h), (std::vector<L>{{"2740", 50, 0}, {"2750", 50, 0}, {"5030", 0, 100}}));
    EXPECT_TRUE(euroEntries().empty());
    EXPECT_EQ(account("3410").BegBal, 0);
}

TEST_F(DenmRoundingTest, ADenominationWithAnAccountBalancesItsEntriesButWritesNoCorrection)
{
    chart();
    // At a half, the stored 5, 5 and 10 become 2, 2 and 5. That leaves the entry one
    // ten-thousandth out of balance.
    const std::int32_t h = addTransaction("BENDR", 20141210, {{"2740", 0.0005, 0}, {"2750", 0.0005, 0}, {"5030", 0, 0.001}});
    vx::MoneyConversion r = conversion(false, 0.5);
    vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
    rounding.Attach();
    ledgerPart(r);
    // Below half a cent the entry counts as balanced: nothing is written.
    using L = std::tuple<std::string, std::int64_t, std::int64_t>;
    EXPECT_EQ(stored(h), (std::vector<L>{{"2740", 2, 0}, {"2750", 2, 0}, {"5030", 0, 5}}));
    EXPECT_TRUE(euroEntries().empty());
}

TEST_F(DenmRoundingTest, TheOpeningBalanceTakesTheConvertedImbalanceFromOneCent)
{
    chartAccount({"3410", 'N', 0, {0.0003}});  // below 0.0049: zeroed after the accounts pass
    chartAccount({"2710", 'T'});
    // The two rounds lie one ten-thousandth apart at the limit: an imbalance of 99 leaves the
    // opening at 0, one of 100 moves it to 100.
    for (const std::int64_t rest : {std::int64_t(99), std::int64_t(100)}) {
        SCOPED_TRACE(rest);
        vx::MoneyConversion r = conversion();
        vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
        rounding.Attach();
        account_record_type before = account("2710");
        account_record_type after = before;
        after.BegBal = rest;
        // The callback is fed directly because a conversion to cents leaves multiples of 100 and
        // could not produce 99. Nothing stands against the debit of 2710, so rest is the whole
        // imbalance.
        rounding.AccountConverted(before, after);
        rounding.AccountsConverted();
        rounding.CorrectionEntries();
        const account_record_type a = account("3410");
        EXPECT_EQ(a.PeriodAmounts[0], 0);
        EXPECT_EQ(a.BegBal, rest == 100 ? 100 : 0);
        // Sets the opening back to 0, so the second round does not start from a balance left by
        // the first.
        putAccount([&] {
            account_record_type z = a;
            z.BegBal = 0;
            return z;
        }());
    }
}

TEST_F(DenmRoundingTest, AMissingRoundingAccountHeaderOrLineAccountStopsWith1052)
{
    chart();
    {
        vx::MoneyConversion r = conversion();
        vx::DenmLedgerRounding rounding(r, QStringLiteral("3499"));
        try {
            // An unknown rounding account stops here already, before a pass has converted
            // anything.
            rounding.Attach();
            FAIL() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("sąskaitos 3499 nėra duomenų bazėje."));
        }
    }
    trans_detail_record_type orphan{};
    orphan.HeaderNo = 777;
    orphan.Account.setRaw("2710");
    orphan.Status = 'N';
    insert(dbGLTD, orphan);
    for (const bool header : {true, false}) {
        if (!header) {
            // The orphan line has to go, otherwise the run would stop on entry 777 again and not
            // get as far as the unknown account 2799.
            clearFile(dbGLTD);
            addTransaction("BENDR", 20141210, {{"2799", 0.05, 0}});
        }
        vx::MoneyConversion r = conversion();
        vx::DenmLedgerRounding rounding(r, QStringLiteral("3410"));
        rounding.Attach();
        try {
            ledgerPart(r);
            FAIL() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.message(), header ? QStringLiteral("ORŽ įrašo 777 nėra duomenų bazėje.")
                                          : QStringLiteral("sąskaitos 2799 nėra duomenų bazėje."));
        }
    }
}

}  // namespace denm_rounding_test
