// The journal entries the payroll proposes, on fixed sheets: the pay sheet's lines in the
// order gross pay, advances, deductions, net pay, employer taxes and additional taxes, each
// merged by account only where the rules merge them; the advance sheet's two lines.
#include "payroll/PayGlProposal.h"

#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/TaxMode.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"
#include "payroll/PayRoll.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

namespace {

using vxtest::units;

constexpr std::int64_t cents(std::int64_t n) { return n * 100; }

class PayGlProposal : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Codes with their credit accounts; X has none, VSD shares its account with DSD.
        for (const auto& [code, mode, account] : {std::tuple{"GPM", tmxFROM_SUM, "4481"},
                                                  std::tuple{"VSD", tmxFROM_SUM, "4482"},
                                                  std::tuple{"X", tmxFROM_SUM, ""},
                                                  std::tuple{"SAME", tmxSEPARATE, "6000"},
                                                  std::tuple{"DSD", tmxADDED, "4482"},
                                                  std::tuple{"DPSD", tmxADDED, "4490"},
                                                  std::tuple{"PENS", tmxADDED, "4495"},
                                                  std::tuple{"KAUP", tmxADDED, "4496"}}) {
            payroll.addDeduction({code, mode, {"A0"}});
            setAccount(code, account);
        }
        putWages("DU", "2440", "4480");
    }
    void setAccount(const char* aCode, const char* aAccount, const char* aDebitAccount = "")
    {
        code_type code{};
        code.setRaw(aCode);
        TVexaBtrieve& wded = file(dbWDED);
        ASSERT_TRUE(vx::findEqual(wded, keys::WDED::Code, code.Chars, sizeof code.Chars));
        auto* d = static_cast<deduction_record_type*>(wded.Data());
        d->Account.setRaw(aAccount);
        d->DebitAccount.setRaw(aDebitAccount);
        wded.UpdateRecord();
    }
    void putWages(const char* aJournal, const char* aAdvance, const char* aSalary)
    {
        changeSettings("DEFAULT WAGES", [=](QByteArray& r) {
            r.replace(vx::gnrl::WagesJournalAt, 10, QByteArray(aJournal).leftJustified(10, '\0'));
            r.replace(vx::gnrl::WagesAdvanceAccountAt, 10, QByteArray(aAdvance).leftJustified(10, '\0'));
            r.replace(vx::gnrl::WagesSalaryAccountAt, 10, QByteArray(aSalary).leftJustified(10, '\0'));
        });
    }

    struct Tax {
        const char* Code;
        std::int64_t Amount;
    };
    // A pay line: gross split over two earnings of different kinds, its deductions, its
    // advance and its additional tax.
    static wage_payment_line_record_type line(const char* aPerson, const char* aControl, std::int64_t aGross,
                                              std::int64_t aAdvance, std::vector<Tax> aTaxes,
                                              Tax aAddPTax = {"", 0})
    {
        wage_payment_line_record_type l{};
        l.PersonCode.setRaw(aPerson);
        l.ControlAcct.setRaw(aControl);
        l.Wages[0]._Type = 'U';
        l.Wages[0].Amount = aGross - aGross / 4;
        l.Wages[3]._Type = 'K';
        l.Wages[3].Amount = aGross / 4;
        l.Advance = aAdvance;
        for (std::size_t i = 0; i < aTaxes.size(); ++i) {
            l.Taxes[i].Code.setRaw(aTaxes[i].Code);
            l.Taxes[i].Amnt = aTaxes[i].Amount;
        }
        wage_add_ptax_record_type p{};
        p.Code.setRaw(aAddPTax.Code);
        p.Amnt = aAddPTax.Amount;
        l.AddPTax = p;
        return l;
    }
    static wage_payment_header_record_type sheet(std::vector<Tax> aEmployerTaxes = {})
    {
        wage_payment_header_record_type h{};
        h.PeriodDate = 20240630;
        for (std::size_t i = 0; i < aEmployerTaxes.size(); ++i) {
            h.AddTaxes[i].Code.setRaw(aEmployerTaxes[i].Code);
            h.AddTaxes[i].Amnt = aEmployerTaxes[i].Amount;
        }
        return h;
    }
    vx::GlProposal propose(const wage_payment_header_record_type& aHeader,
                           const std::vector<wage_payment_line_record_type>& aLines)
    {
        return vx::paySheetGlProposal(aHeader, aLines, file(dbWDED), DefaultWages);
    }
    static std::int64_t debits(const vx::GlProposal& p)
    {
        std::int64_t s = 0;
        for (const auto& l : p.Lines)
            s += l.Debit;
        return s;
    }
    static std::int64_t credits(const vx::GlProposal& p)
    {
        std::int64_t s = 0;
        for (const auto& l : p.Lines)
            s += l.Credit;
        return s;
    }

    vxtest::PayrollFiles payroll{*this};
};

struct Expected {
    const char* Account;
    std::int64_t Debit;
    std::int64_t Credit;
};

void expectLines(const vx::GlProposal& aProposal, const std::vector<Expected>& aExpected)
{
    ASSERT_EQ(aProposal.Lines.size(), aExpected.size());
    for (std::size_t i = 0; i < aExpected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aProposal.Lines[i].Account, QString::fromLatin1(aExpected[i].Account));
        EXPECT_EQ(aProposal.Lines[i].Debit, aExpected[i].Debit);
        EXPECT_EQ(aProposal.Lines[i].Credit, aExpected[i].Credit);
    }
}

// Two persons on one control account, a person without one, a deduction code without an
// account, one the file does not hold and one on a gross-pay account; employer taxes, one
// sharing its account with a deduction; two additional-tax codes.
TEST_F(PayGlProposal, LinesInOrderMergedByAccountWhereTheRulesMerge)
{
    const std::vector<wage_payment_line_record_type> lines{
        line("P1", "6000", units(1000), units(300), {{"GPM", units(150)}, {"VSD", cents(12520)}}, {"PENS", units(30)}),
        line("P2", "6000", units(2000), 0, {{"GPM", units(300)}, {"X", units(10)}, {"SAME", units(1)}},
             {"KAUP", units(20)}),
        line("P3", "", units(500), 0, {{"X", units(5)}, {"MISSING", units(7)}}),
    };
    const vx::GlProposal p = propose(sheet({{"DSD", units(50)}, {"", units(9)}, {"DPSD", units(20)}, {"PENS", 0}}), lines);
    expectLines(p, {
                       {"6000", units(3000), 0},           // P1 and P2's gross, every kind of earning
                       {"D", units(500), 0},               // P3 has no control account
                       {"2440", 0, units(300)},            // the advance
                       {"4481", 0, units(450)},            // GPM of both
                       {"4482", 0, cents(12520) + units(50)},  // VSD, and DSD's credit on its account
                       {"D", 0, units(10)},                // X has no account
                       {"6000", 0, units(1)},              // never onto the gross pay's line
                       {"D", 0, units(5)},                 // X again: a line of its own
                       {"D", 0, units(7)},                 // a code the file lacks
                       {"4480", 0, cents(42480) + units(1689) + units(488)},  // the net pay
                       {"D", units(50), 0},                // DSD's debit
                       {"D", units(20), 0},                // DPSD's debit
                       {"4490", 0, units(20)},             // DPSD's credit
                       {"D", units(50), 0},                // PENS and KAUP together
                       {"4496", 0, units(50)},             // on the account of the last line's code
                   });
    EXPECT_EQ(debits(p), credits(p));
    EXPECT_EQ(p.Journal, QStringLiteral("DU"));
    EXPECT_EQ(p.TransDate, 20240630);
    EXPECT_EQ(p.Status, 'N');
    EXPECT_EQ(p.Mode, 'N');
    EXPECT_EQ(p.Description, QStringLiteral("Priskaičiuotas atlyginimas "));
    // Every "D" line is named once, with what to fill: the settings are whole, the cards are not.
    EXPECT_EQ(p.MissingSettings,
              (QStringList{QStringLiteral("Žinynai -> Darbuotojai -> \"P3\" -> Debituojama sąnaudų sąskaita"),
                           QStringLiteral("Žinynai -> Atskaitymai -> \"X\" -> Sąskaita"),
                           QStringLiteral("Žinynai -> Atskaitymai -> \"MISSING\" -> Sąskaita"),
                           QStringLiteral("Darbdavio mokesčio \"DSD\" sąnaudų sąskaita (įrašykite ją įraše)"),
                           QStringLiteral("Darbdavio mokesčio \"DPSD\" sąnaudų sąskaita (įrašykite ją įraše)"),
                           QStringLiteral("Darbdavio mokesčio \"KAUP\" sąnaudų sąskaita (įrašykite ją įraše)")}));
}

// An employer tax whose code keeps no account: both its lines wait for the user, and both are named.
TEST_F(PayGlProposal, AnEmployerTaxWithoutAccountsIsNamedForBothSides)
{
    setAccount("DSD", "");
    const vx::GlProposal p = propose(sheet({{"DSD", units(50)}}), {line("P1", "6000", units(100), 0, {})});
    expectLines(p, {{"6000", units(100), 0}, {"4480", 0, units(100)}, {"D", units(50), 0}, {"D", 0, units(50)}});
    EXPECT_EQ(p.MissingSettings,
              (QStringList{QStringLiteral("Darbdavio mokesčio \"DSD\" sąnaudų sąskaita (įrašykite ją įraše)"),
                           QStringLiteral("Žinynai -> Atskaitymai -> \"DSD\" -> Sąskaita")}));
}

// Codes that keep a debit account spend their tax there: two employer taxes on one debit account
// give one line, an additional tax takes the debit account of the last line's code, and only a
// code without one is left for the user.
TEST_F(PayGlProposal, EmployerTaxesGoToTheirCodesDebitAccounts)
{
    setAccount("DSD", "4472", "6301");
    setAccount("DPSD", "4490", "6301");
    setAccount("KAUP", "4496", "6302");
    const std::vector<wage_payment_line_record_type> lines{
        line("P1", "6000", units(1000), 0, {}, {"PENS", units(30)}),
        line("P2", "6000", units(2000), 0, {}, {"KAUP", units(20)}),
    };
    const vx::GlProposal p =
        propose(sheet({{"DSD", cents(2655)}, {"DPSD", units(20)}, {"GPM", units(5)}}), lines);
    expectLines(p, {
                       {"6000", units(3000), 0},
                       {"4480", 0, units(3000)},
                       {"6301", cents(2655) + units(20), 0},  // DSD's and DPSD's debits
                       {"4472", 0, cents(2655)},
                       {"4490", 0, units(20)},
                       {"D", units(5), 0},                    // GPM keeps no debit account
                       {"4481", 0, units(5)},
                       {"6302", units(50), 0},                // PENS and KAUP on KAUP's
                       {"4496", 0, units(50)},
                   });
    EXPECT_EQ(debits(p), credits(p));
    EXPECT_EQ(p.MissingSettings,
              QStringList{QStringLiteral("Darbdavio mokesčio \"GPM\" sąnaudų sąskaita (įrašykite ją įraše)")});
}

TEST_F(PayGlProposal, NoAdvanceNoAdvanceLineAndTheNetPayLineAlsoAtZero)
{
    const vx::GlProposal p = propose(sheet(), {line("P1", "6000", units(100), 0, {{"GPM", units(100)}})});
    expectLines(p, {{"6000", units(100), 0}, {"4481", 0, units(100)}, {"4480", 0, 0}});
}

// The advances paid from the account the net pay goes to (a common set-up): one credit line
// on it, which the journal-entry form takes, where two lines of one account are refused; a
// deduction on that account joins it too, and a line of no amount joins either side.
TEST_F(PayGlProposal, OneAccountForAdvanceAndNetPayGivesOneLine)
{
    putWages("DU", "4470", "4470");
    setAccount("VSD", "4470");
    const vx::GlProposal p =
        propose(sheet(), {line("P1", "6000", units(1000), units(300), {{"GPM", units(150)}, {"VSD", units(50)}})});
    expectLines(p, {{"6000", units(1000), 0}, {"4470", 0, units(300) + units(50) + units(500)}, {"4481", 0, units(150)}});
    EXPECT_EQ(debits(p), credits(p));

    const vx::GlProposal all = propose(sheet(), {line("P1", "6000", units(100), units(100), {})});
    expectLines(all, {{"6000", units(100), 0}, {"4470", 0, units(100)}});  // the net pay of 0 adds no line
}

// Advance and deductions above the earnings: the line pays 0 and the credits exceed the
// debits by the difference; the proposal is not balanced for the user.
TEST_F(PayGlProposal, AClippedNetPayLeavesTheCreditsAbove)
{
    const vx::GlProposal p =
        propose(sheet(), {line("P1", "6000", units(100), units(80), {{"GPM", units(50)}}),
                          line("P2", "6000", units(200), 0, {{"GPM", units(20)}})});
    EXPECT_EQ(p.Lines.back().Credit, units(180)) << "P1 pays nothing";
    EXPECT_EQ(credits(p) - debits(p), units(30));
}

// Settings left empty: the journal stays empty and the accounts are "D", each named for the user.
TEST_F(PayGlProposal, EmptySettingsGiveFallbackAndAreNamed)
{
    putWages("", "", "");
    const vx::GlProposal p = propose(sheet(), {line("P1", "6000", units(100), units(10), {})});
    expectLines(p, {{"6000", units(100), 0}, {"D", 0, units(10)}, {"D", 0, units(90)}});
    EXPECT_TRUE(p.Journal.isEmpty());
    EXPECT_EQ(p.MissingSettings.size(), 3);
}

// The advance sheet: the sum of the amounts each rounded to cents, on both sides.
TEST_F(PayGlProposal, AdvanceEntryIsThePerLineRoundedSum)
{
    advance_header_record_type h{};
    h.PeriodDate = 20240615;
    std::vector<advance_line_record_type> lines(2);
    lines[0].Amount = 1000040;  // 100,004
    lines[1].Amount = 2000040;  // 200,004: together 300,008, which would round to 300,01
    const vx::GlProposal p = vx::advanceGlProposal(h, lines, DefaultWages);
    EXPECT_EQ(vx::advanceSheetTotal(lines), units(300));
    expectLines(p, {{"4480", units(300), 0}, {"2440", 0, units(300)}});
    EXPECT_EQ(p.Description, QStringLiteral("Išmokėtas avansas "));
    EXPECT_EQ(p.TransDate, 20240615);
    EXPECT_EQ(p.Journal, QStringLiteral("DU"));

    putWages("DU", "", "");
    const vx::GlProposal fallback = vx::advanceGlProposal(h, lines, DefaultWages);
    expectLines(fallback, {{"D", units(300), 0}, {"D", 0, units(300)}});
    // The advance owed on the pay account itself: paid out of a cash desk or bank the user names.
    putWages("DU", "4480", "4480");
    const vx::GlProposal owed = vx::advanceGlProposal(h, lines, DefaultWages);
    expectLines(owed, {{"4480", units(300), 0}, {"D", 0, units(300)}});
    EXPECT_TRUE(owed.MissingSettings.isEmpty());
    EXPECT_TRUE(vx::leavesAccountEmpty(owed));
}

}  // namespace
