// The standard company of the ledger-report and debt tests, read back through the record
// layer: what the fixture claims to have made is what the files hold.
#include "data/Data_Utl.h"
#include "data/DrCr_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Rate_Dat.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using vxtest::units;

// Builds one fixed company in the record files and compares what was stored with what the builders
// report: record counts, settings bytes, period totals, entry numbers, debt lines in key order and
// exchange rates. GoogleTest makes a new fixture for each test, so SetUp writes the ledger and
// then the debts again every time. Some checks read records through the file layer, others the
// globals loaded from the settings, such as DefaultCredit and PeriodDates. Tests that need other
// settings, an account loop or another year change the company after SetUp.
class StandardCompany : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        addStandardLedger();
        debts.addStandardDebts();
    }

    // Takes a reference to the fixture itself; the base class is already constructed when members
    // are initialised.
    vxtest::CustomerFiles debts{*this};
};

TEST_F(StandardCompany, EveryFileHoldsWhatTheFixtureMade)
{
    // The counts are exact, so a record added to or dropped from the standard company needs its
    // row changed here. The 11 GLTH records match the 11 entries below.
    const struct {
        db_type db;
        std::size_t records;
    } cases[] = {
        {dbACCT, 32}, {dbGLJL, 10}, {dbGLTH, 11}, {dbGLTD, 22}, {dbCUST, 5},
        {dbINVC, 4},  {dbPCHD, 1},  {dbDCHD, 6},  {dbDCLN, 10}, {dbRATE, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.db));
        EXPECT_EQ(records(c.db).size(), c.records);
    }
    EXPECT_EQ(entries().size(), 11u);
}

TEST_F(StandardCompany, SettingsRecordsAreStoredAndLoaded)
{
    QByteArray credit;
    ASSERT_TRUE(GetGnrl("DEFAULT CREDIT", vx::gnrlRecordSize("DEFAULT CREDIT"), credit));
    // The stored record equals the global byte for byte, so the offsets checked next on the copy
    // hold for DefaultCredit too.
    EXPECT_EQ(credit, DefaultCredit);
    EXPECT_EQ(credit.mid(18, 2), QByteArray("TN"));
    // Comparing all ten bytes also proves the NUL padding: text left behind after a shorter code
    // would fail.
    EXPECT_EQ(credit.mid(60, 10), QByteArray("KASA").leftJustified(10, '\0'));
    EXPECT_EQ(credit.mid(70, 10), QByteArray("PIRKK").leftJustified(10, '\0'));
    EXPECT_EQ(credit[100], 'N');
    EXPECT_EQ(vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt, 3), QByteArray("EUR"));
    EXPECT_EQ(vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyEntrySize, 3),
              QByteArray("USD"));
    EXPECT_EQ(MoneyDisplayRate, 0.0);
    EXPECT_EQ(DefaultInvoice.mid(18, 5), QByteArray("SAVAS"));
    EXPECT_FALSE(vx::anyDateAuthorized());
    EXPECT_EQ(PeriodDates.NPeriods, 24);
}

TEST_F(StandardCompany, TheEuroSignMakesBooksInLitasShownInEuros)
{
    putCurrencies(QStringLiteral("€"), {QStringLiteral("USD")});
    EXPECT_EQ(MoneyDisplayRate, LtlPerEuro);
    putCredit({.Netted = true, .Exchanged = true, .CurrencyMode = true});
    // Both bytes are the reverse of the standard company's "TN".
    EXPECT_EQ(DefaultCredit.mid(18, 2), QByteArray("NT"));
    EXPECT_EQ(DefaultCredit[100], 'T');
}

TEST_F(StandardCompany, PostingRollsTheFirstQuarterUpToTheTopAccounts)
{
    // Period index: 0 January, 1 February, 2 March, 3 April.
    const struct {
        // One posting shows up on every level: 200 on 2410 in February is also on 241 and 24,
        // while account 2 has 500 there because other accounts add to it. Rows with 0 catch
        // amounts that land in the wrong period.
        const char* code;
        int period;
        double amount;
    } cases[] = {
        {"2710", 0, 1000}, {"27", 0, 1000},  {"2", 0, 1000},  {"2410", 1, 200}, {"241", 1, 200},
        {"24", 1, 200},    {"2", 1, 500},    {"3", 0, 1000},  {"4", 0, 200},    {"4", 2, 40},
        {"6110", 2, 40},   {"6", 2, 40},     {"6000", 2, 0},  {"6", 0, 200},    {"5", 1, 500},
        {"5", 3, 0},       {"6", 4, 0},      {"8", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " period " + std::to_string(c.period + 1));
        EXPECT_EQ(account(c.code).PeriodAmounts[c.period], money(c.amount));
    }
    // January's 1000 plus February's 500 from the table above.
    EXPECT_EQ(account("2").CurrentBal, money(1500 - 0));
}

TEST_F(StandardCompany, NumbersAndPrintedMarksComeFromTheEntriesAndPostingKeepsThem)
{
    const gl_journal_record_type general = journal("BENDR");
    EXPECT_EQ(vxtest::fieldCopy(general.LastTrans[0]), 7);  // the cancelled entry keeps its number
    EXPECT_EQ(vxtest::fieldCopy(general.LastTrans[1]), 1);
    const gl_journal_record_type cash = journal("KASA");
    EXPECT_EQ(vxtest::fieldCopy(cash.LastTrans[0]), 3);
    // The length is given so that exactly 13 marks are compared; without it QByteArray would read
    // up to a NUL byte.
    EXPECT_EQ(QByteArray(general.Printed, 13), QByteArray("NTNNNNTTTTTTN"));
    EXPECT_EQ(QByteArray(cash.Printed, 13), QByteArray("TNTTNTTTTTTTT"));

    for (const vxtest::MadeEntry& e : entries()) {
        SCOPED_TRACE(e.HeaderNo);
        const gl_trans_header_record_type h = header(e.HeaderNo);
        EXPECT_EQ(vxtest::fieldCopy(h.TransNo), e.TransNo);
        EXPECT_EQ(h.Mode, e.Mode);
        EXPECT_EQ(vxtest::fieldCopy(h.TransDate), e.Date);
        EXPECT_EQ(h.Status, e.Posted ? 'I' : 'N');
    }
    // Posting moved the reversing entry of 25 March to the first day of April.
    EXPECT_EQ(entries()[5].Date, 20240401);
    // Entries are picked by position, so one inserted earlier in the fixture shifts these indexes
    // and the one in the debt card test.
    EXPECT_TRUE(entries()[5].Posted);
    EXPECT_FALSE(entries()[8].Posted);
}

TEST_F(StandardCompany, ADebtCardsLinesComeInKeyOrder)
{
    TVexaBtrieve& f = file(dbDCLN);
    drcr_line_record_type probe{};
    probe._Type = 'C';
    probe.CtrlAcct.setRaw("2410");
    probe.Code.setRaw("SKOL");
    TKeyBuff key{};
    Record2Key(dbDCLN, &probe, keys::DCLN::CodeCtrlAcctTypeLineNoDate, key);
    std::memcpy(f.Key(), key, sizeof key);
    // Selects the index that both the search and NextRecord follow; it has to match the one the
    // key was built for.
    f.SetKeyNumber(keys::DCLN::CodeCtrlAcctTypeLineNoDate);
    std::vector<std::pair<int, int64_t>> got;
    for (bool ok = f.FindGreaterOrEqualRecord(); ok; ok = f.NextRecord()) {
        const auto& l = *static_cast<const drcr_line_record_type*>(f.Data());
        // A greater-or-equal search runs on into the next card, so the walk stops at the first
        // record with another code, account or type.
        if (l.Code.raw() != "SKOL" || l.CtrlAcct.raw() != "2410" || l._Type != 'C')
            break;
        // Debit less credit gives one signed amount: the credit of 120 is expected as -120,
        // leaving 30 on the card.
        got.emplace_back(vxtest::fieldCopy(l.LineNo), l.DB - l.CR);
    }
    const std::vector<std::pair<int, int64_t>> want{{1, units(100)}, {2, units(50)}, {3, -units(120)}};
    EXPECT_EQ(got, want);

    const auto lines = debts.all<drcr_line_record_type>(dbDCLN);
    const auto usd = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.Code.raw() == "JAV"; });
    // A fatal check, because the lines below dereference the iterator.
    ASSERT_NE(usd, lines.end());
    EXPECT_EQ(usd->Cash.Currency.Curr.raw(), QByteArray("USD"));
    EXPECT_EQ(vxtest::fieldCopy(usd->Cash.DB), units(100));
    EXPECT_EQ(usd->Doc.Code.raw(), QByteArray("SF-4"));
    const auto linked = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.Code.raw() == "TIEK"; });
    ASSERT_NE(linked, lines.end());
    EXPECT_EQ(linked->TransNo, entries()[1].HeaderNo);
    EXPECT_EQ(vxtest::fieldCopy(linked->Discount[1]), units(4));
}

TEST_F(StandardCompany, ARateIsTheLatestNonZeroOneOnOrBeforeTheDay)
{
    vx::RateFileRecords rates(file(dbRATE));
    const struct {
        const char* code;
        int32_t date;
        // Rows written 1 / x expect a quoted rate turned round: 1 / 1.08 is about 0.926 home units
        // for a dollar. The 4.4 and 2.8 rows are expected as they stand.
        double rate;  // home units for one unit
    } cases[] = {
        {"USD", 20240215, 1 / 1.09f},  // between two records
        {"USD", 20240301, 1 / 1.08f},  // on the day
        {"USD", 20240102, 1 / 1.09f},
        {"PLN", 20240401, 1 / 4.35f},  // the latest record has none
        {"GBP", 20240315, 4.4f},       // an empty slot and a gap: back to litas per pound
        {"USD", 20141231, 2.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.date));
        // The tolerance absorbs float rounding: 4.4f is already about 1e-7 away from 4.4.
        EXPECT_NEAR(vx::homeRate(rates, QString::fromLatin1(c.code), c.date), c.rate, 1e-6);
    }
    // One day before the 2.8 row's date there is no earlier rate, and a later one is not used
    // instead.
    EXPECT_THROW(vx::homeRate(rates, QStringLiteral("USD"), 20141230), EVexadorException);
    EXPECT_THROW(vx::homeRate(rates, QStringLiteral("SEK"), 20240301), EVexadorException);
}

TEST_F(StandardCompany, AParentLoopAndATenPeriodYearAreThereOnRequest)
{
    addParentLoop();
    // Each account is the other's parent, so climbing from either never reaches a top account.
    EXPECT_EQ(account("70").Parent.raw(), QByteArray("700"));
    EXPECT_EQ(account("700").Parent.raw(), QByteArray("70"));
    setPeriods(1, 0, 10);
    EXPECT_EQ(PeriodDates.NPeriods, 10);
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.YearPeriods[0][9].EndDate), 20241231);
    // PeriodOfDate counts from 1, so 10 is the period at index 9 above.
    EXPECT_EQ(PeriodOfDate(20241115), 10);
}

}  // namespace
