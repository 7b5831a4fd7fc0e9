// The money conversion's passes: the exact scaling of a stored amount checked against exact
// rational arithmetic; each field rule on table cases with the euro factor and with a
// denomination; the cards converted card by card with their rounding lines and the clean-up
// of lines no card reaches; every pass undone whole by the abort of its caller's transaction
// whatever write fails; and the card invariants over a fixture of many cards.
#include "maintenance/FileDenm.h"

#include "data/Acct_Dat.h"
#include "data/Adv_Dat.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/Money.h"
#include "data/Inv_Dat.h"
#include "data/MP_Dat.h"
#include "data/Pers_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/MyErrors.h"
#include "data/WayB_Dat.h"
#include "data/Cust_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/Tran_Dat.h"
#include "data/VxError.h"
#include "data/Wage_Dat.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/Python.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"
#include "maintenance/ToolRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace money_conversion_test {

// The factor for 3.4528 litas to one euro, about 0.28962002. Amounts are integers of a
// ten-thousandth, so 100.00 is stored as 1000000 and becomes 289620; most expected numbers below
// come from this one product.
constexpr double kEuro = 1.0 / 3.4528;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// --- scaling against exact fractions ---------------------------------------------------------

struct ScaleCase {
    // An amount in ten-thousandths and the factor it is multiplied by. The factor is kept as the
    // double the code under test receives, so the exact product is that of the double, not of the
    // decimal it was written as.
    std::int64_t Amount;
    double Factor;
};

// Writes the double in C's hexadecimal form, which holds its bits without a decimal rounding.
// Python's float.fromhex then gets the very same factor; a shortened decimal text could move a
// product across a half and make the comparison fail for no reason.
QString hexOf(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return QString::fromLatin1(buf);
}

// Compares scaleMoney with Python's exact fractions, pair by pair. Exact halves go to the even
// neighbour: 5 x 0.5 = 2.5 gives 2, 7 x 0.5 = 3.5 gives 4, 2 x 0.25 = 0.5 gives 0. A plain double
// product would not do as the model, since a double holds 53 bits and the amounts reach 63.
TEST(MoneyScaling, EveryProductIsTheExactProductRoundedHalfToEven)
{
    // Hand-picked edges: exact halves of both signs, the two ends of the integer range, factors so
    // small that the product vanishes, and products that come close to the range without leaving
    // it, as half of kMin times 1.99. An added case must keep its product inside the range,
    // because beyond it scaleMoney raises instead of returning.
    std::vector<ScaleCase> cases = {
        {1000000, kEuro},  {-1000000, kEuro}, {1, kEuro},         {-1, kEuro},      {5, 0.5},
        {-5, 0.5},         {7, 0.5},          {-7, 0.5},          {3, 0.5},         {6, 0.25},
        {2, 0.25},         {kMax, kEuro},     {kMin, kEuro},      {kMax, 0.5},      {kMin, 0.5},
        {kMax - 1, kEuro}, {kMin + 1, kEuro}, {kMax, 1.0 / 1000}, {kMin, 1e-300},   {1, 1e-300},
        {3, 1.5},          {kMin / 2, 1.99},  {kMax / 3, 2.999},  {123456789, 100}, {-987654321, 3.4528},
    };
    // The fixed seed gives the same 200 cases on each run, so a failure can be repeated.
    std::mt19937_64 random(157);
    // The amount takes the whole 64-bit range. The factor is built from the top 53 bits of a
    // random number divided by 2 to the 53rd, which lies from 0 up to but below 1, with the sign
    // alternating; the product therefore cannot overflow whatever the amount is.
    for (int i = 0; i < 200; ++i) {
        const auto a = std::int64_t(random());
        const double f = std::ldexp(double(random() >> 11), -53) * (i % 2 ? 1.0 : -1.0);  // |f| below 1
        cases.push_back({a, f});
    }
    // The arguments go in pairs, amount then factor, and the script walks them in steps of two. It
    // prints one line a pair in the same order, which is what ties expected[i] to cases[i].
    QStringList args;
    for (const ScaleCase& c : cases)
        args << QString::number(c.Amount) << hexOf(c.Factor);
    // Python's round of a Fraction takes exact halves to the even neighbour.
    const QString exact = vxtest::runPython(QStringLiteral("import sys\n"
                                                           "from fractions import Fraction\n"
                                                           "a = sys.argv[1:]\n"
                                                           "for i in range(0, len(a), 2):\n"
                                                           "    print(round(Fraction(int(a[i])) * "
                                                           "Fraction(float.fromhex(a[i + 1]))))\n"),
                                            args);
    // The split relies on an output without a closing newline; one left at the end would add an
    // empty element and fail the size check.
    const QStringList expected = exact.split(QLatin1Char('\n'));
    // An assertion and not an expectation, because the loop below indexes the expected lines by
    // the case number. The script's output is shown on a mismatch, so an error text from Python
    // can be read there.
    ASSERT_EQ(expected.size(), qsizetype(cases.size())) << qPrintable(exact);
    // The results are compared as decimal texts, so the expected value needs no parsing that could
    // itself overflow or round.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(QString::number(vx::scaleMoney(cases[i].Amount, cases[i].Factor)), expected[qsizetype(i)])
            << cases[i].Amount << " x " << qPrintable(hexOf(cases[i].Factor));
}

// A product that does not fit into 64 bits must raise and not wrap round or saturate, for a
// wrapped amount would be stored as if it were good. An infinite factor raises too, even with an
// amount of 1. The last line holds the limit from the inside: kMin times 1.0 still fits and comes
// back unchanged.
TEST(MoneyScaling, AProductBeyondTheMoneyRangeRaises)
{
    EXPECT_THROW(vx::scaleMoney(kMax, 2.0), vx::AssertionFailure);
    EXPECT_THROW(vx::scaleMoney(kMin, 1.5), vx::AssertionFailure);
    EXPECT_THROW(vx::scaleMoney(1, std::numeric_limits<double>::infinity()), vx::AssertionFailure);
    EXPECT_EQ(vx::scaleMoney(kMin, 1.0), kMin);
}

// The two roundings side by side. With Euro set the scaled amount is brought to whole cents:
// 1000000 becomes 289620 and then 289600. Halves go towards the greater number, not away from
// zero: 173 scales to 50 and ends at 100, while -173 scales to -50 and ends at 0. Without Euro the
// result stays at ten-thousandths, so 50 remains 50.
TEST(MoneyScaling, CentsOfTheEuroChangeoverTakeHalvesUpwardsAndADenominationKeepsFourDecimals)
{
    // Both conversions carry the same factor, so the rows differ by the Euro flag alone.
    vx::MoneyConversion euro;
    euro.Factor = kEuro;
    euro.Euro = true;
    vx::MoneyConversion denomination;
    denomination.Factor = kEuro;
    struct Row {
        std::int64_t Amount, Euro, Denomination;
    };
    // 0.0173 scales to 0.0050 exactly on the half of a cent.
    for (const Row& r : {Row{1000000, 289600, 289620}, Row{-1000000, -289600, -289620}, Row{173, 100, 50},
                         Row{-173, 0, -50}, Row{0, 0, 0}}) {
        EXPECT_EQ(vx::scaleMoneyToCents(euro, r.Amount), r.Euro) << r.Amount;
        EXPECT_EQ(vx::scaleMoneyToCents(denomination, r.Amount), r.Denomination) << r.Amount;
    }
}

// An extra holds an amount, a percentage or a number of times, told apart by _Type, and a currency
// change concerns the amount alone: 100000 becomes 28962. The other kinds are compared byte for
// byte with a copy taken before, which would also catch a write to a field the test does not name.
TEST(MoneyScaling, OnlyAnAmountExtraIsScaled)
{
    new_extra_payment_type amount{};
    amount._Type = wpAMOUNT;
    amount.Amount = 100000;
    vx::scaleExtra(amount, kEuro);
    EXPECT_EQ(amount.Amount, 28962);
    // Percent is filled for both kinds so that the record has a value other than zero that a wrong
    // scaling would change.
    for (const std::uint8_t kind : {std::uint8_t(wpPERCENT), std::uint8_t(wpTIMES)}) {
        new_extra_payment_type other{};
        other._Type = kind;
        other.Percent = 12.5f;
        const new_extra_payment_type was = other;
        vx::scaleExtra(other, kEuro);
        EXPECT_EQ(std::memcmp(&other, &was, sizeof other), 0) << int(kind);
    }
}

// A formula line is converted when its whole text is a plain number: an optional minus, digits and
// at most one point. "15" gives 4.3443 and is written as "4.34", "10" gives 2.8962 and is written
// as "2.90" with two decimals. A leading space, a comma, a second point or a reference such as B1
// leaves the text as it stands. The return value must agree with whether the text changed.
TEST(MoneyScaling, FormulaLinesThatAreNumbersOnly)
{
    struct Row {
        const char* Text;
        const char* After;  // nullptr: unchanged
    };
    for (const Row& r : {Row{"15", "4.34"}, Row{"10", "2.90"}, Row{"-20", "-5.79"}, Row{"0.5", "0.14"},
                         Row{"1000.", "289.62"}, Row{"A1*0.15", nullptr}, Row{"", nullptr}, Row{"1.5.2", nullptr},
                         Row{"1,5", nullptr}, Row{" 15", nullptr}, Row{"15+B1", nullptr}}) {
        wage_formula_string_type line{};
        line.setRaw(r.Text);
        const bool changed = vx::convertFormulaLine(line, kEuro);
        EXPECT_EQ(changed, r.After != nullptr) << r.Text;
        EXPECT_EQ(line.raw(), QByteArray(r.After ? r.After : r.Text)) << r.Text;
    }
}

// --- the passes over a company ---------------------------------------------------------------

class MoneyConversionPass : public vxtest::RunCompanyTest {
protected:
    // Makes a conversion wired to this fixture: files come from the fixture's own opening, status
    // texts and progress starts are collected for the tests to read. The defaults are the euro
    // changeover from LTL; a denomination passes its factor, false and an empty target. Confirm
    // and the journal and entry callbacks stay unset, so a test that needs one sets it itself. The
    // lambdas hold this fixture's address, so the result must not outlive the test.
    vx::MoneyConversion run(double aFactor = kEuro, bool aEuro = true, const char* aTarget = "EUR")
    {
        vx::MoneyConversion r;
        r.Factor = aFactor;
        r.Euro = aEuro;
        r.Target = QString::fromLatin1(aTarget);
        r.Source = QStringLiteral("LTL");
        r.File = [this](db_type d) -> TVexaBtrieve& { return file(d); };
        r.Hooks.status = [this](const QString& t) { statuses << t; };
        // Title and maximum are kept in one text, so a test can check both at once, as in
        // "minutėlę... 2" for two accounts.
        r.Hooks.progressStart = [this](int aMax, const QString& aTitle) { progress << QStringLiteral("%1 %2").arg(aTitle).arg(aMax); };
        return r;
    }
    // Reads the records of a file as values of R, in the order records() gives them. The bytes are
    // copied into a real R and not looked at through a cast pointer, which keeps alignment out of
    // the matter. R must be the record type of that file and a stored record must hold at least
    // sizeof R bytes, because the length is not checked.
    template <class R>
    std::vector<R> all(db_type aDb)
    {
        std::vector<R> out;
        for (const QByteArray& b : records(aDb)) {
            R r;
            std::memcpy(&r, b.constData(), sizeof r);
            out.push_back(r);
        }
        return out;
    }

    // Adds a card header without a balance; the pass has to work the balance out from the lines.
    // The unit price 34.528 is ten times the litas rate, so it should come out as 10.
    void debtCard(const char* aCode, const char* aCtrl = "2410", char aType = 'D')
    {
        drcr_header_record_type h{};
        h._Type = aType;
        h.CtrlAcct.setRaw(aCtrl);
        h.Code.setText(QString::fromUtf8(aCode));
        h.Subscription[0].UnitSalePrice = 34.528;
        insert(dbDCHD, h);
    }
    // Prepares a line and returns a reference through which the test can fill further fields
    // before putLines stores it. The reference points into a vector: the next debtLine may move
    // the elements and putLines clears them, so finish with one line before asking for another.
    drcr_line_record_type& debtLine(const char* aCode, std::uint16_t aLineNo, std::int64_t aDB, std::int64_t aCR = 0,
                                    std::int32_t aDate = 20240110, const char* aCtrl = "2410", char aType = 'D')
    {
        lines_.push_back({});
        drcr_line_record_type& l = lines_.back();
        l._Type = aType;
        l.CtrlAcct.setRaw(aCtrl);
        l.Code.setText(QString::fromUtf8(aCode));
        l.LineNo = aLineNo;
        l.Date = aDate;
        l.DB = aDB;
        l.CR = aCR;
        return l;
    }
    // Stores the prepared lines and empties the list, so that a second call would not insert the
    // same lines again. Until it is called the file holds none of them.
    void putLines()
    {
        for (const drcr_line_record_type& l : lines_)
            insert(dbDCLN, l);
        lines_.clear();
    }
    // The code is compared exactly, letter case included, so a line stored under another case is
    // not found here.
    std::vector<drcr_line_record_type> linesOf(const char* aCode)
    {
        std::vector<drcr_line_record_type> out;
        for (const auto& l : all<drcr_line_record_type>(dbDCLN))
            if (l.Code.text() == QString::fromUtf8(aCode))
                out.push_back(l);
        return out;
    }
    // A missing card fails the test and gives back a zeroed record, so the caller goes on and its
    // own checks show what else is wrong.
    drcr_header_record_type card(const char* aCode)
    {
        for (const auto& h : all<drcr_header_record_type>(dbDCHD))
            if (h.Code.text() == QString::fromUtf8(aCode))
                return h;
        ADD_FAILURE() << "no card " << aCode;
        return {};
    }

    // Both lists grow over the whole test; a test that runs several passes sees the texts of the
    // earlier ones too unless it clears them.
    QStringList statuses;
    QStringList progress;

private:
    // Lines prepared by debtLine and not yet stored.
    std::vector<drcr_line_record_type> lines_;
};

// Each balance is first scaled to ten-thousandths and then, in the euro changeover, brought to
// cents. 12.3456 is 123456, scales to 35755 and ends at 35800; 0.05 is 500, scales to 145 and ends
// at 100. The second run divides what the first one left by a hundred and keeps the four decimals:
// 289600 gives 2896 and 35800 gives 358, neither of them a whole number of cents.
TEST_F(MoneyConversionPass, AccountsEndInWholeCentsInTheEuroChangeoverOnly)
{
    addAccount({.Code = "2410", .CurrentBal = money(100), .BegBal = money(-100)});
    account_record_type a = account("2410");
    // 173 scales to 50, just half a cent, and so shows the upward rounding in a period amount;
    // 1.7264 scales to exactly 5000, which rounding must not disturb.
    a.PeriodAmounts[0] = 173;
    a.PeriodAmounts[59] = money(1.7264);
    a.TotalLY = money(0.05);
    putAccount(a);
    addAccount({.Code = "5000", .CurrentBal = money(12.3456)});

    vx::MoneyConversion euro = run();
    vx::convertAccounts(euro);
    a = account("2410");
    EXPECT_EQ(a.CurrentBal, 289600);
    EXPECT_EQ(a.BegBal, -289600);
    EXPECT_EQ(a.PeriodAmounts[0], 100);
    EXPECT_EQ(a.PeriodAmounts[59], 5000);
    EXPECT_EQ(a.TotalLY, 100);  // 0.0145 to the cent
    EXPECT_EQ(a.PeriodAmounts[1], 0);
    EXPECT_EQ(account("5000").CurrentBal, 35800);  // 3.5756 to the cent
    EXPECT_EQ(statuses.first(), QStringLiteral("Konvertuojame Sąskaitų planą..."));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Konvertuojame Sąskaitų planą... 2410")));
    EXPECT_EQ(progress, QStringList{QStringLiteral("minutėlę... 2")});

    vx::MoneyConversion hundred = run(0.01, false, "");
    vx::convertAccounts(hundred);
    EXPECT_EQ(account("2410").CurrentBal, 2896);
    EXPECT_EQ(account("5000").CurrentBal, 358);
}

// Customers are not brought to cents even in the euro changeover: 100.00 ends at 289620 where an
// account ends at 289600. The discount follows its kind, an amount of 10.00 becoming 28962 and
// five per cent remaining five.
TEST_F(MoneyConversionPass, CustomersKeepFourDecimalsAndAPercentageDiscount)
{
    customer_record_type c{};
    c.Code.setRaw("PIRK");
    c.Balance = money(100);
    c.CreditLimit = money(1000);
    c.Discount._Type = wpAMOUNT;
    c.Discount.Amount = money(10);
    insert(dbCUST, c);
    // The same record is inserted a second time under another code, so the balance and limit are
    // equal in both and the loop below can check them without looking at the code.
    c.Code.setRaw("PROC");
    c.Discount._Type = wpPERCENT;
    c.Discount.Percent = 5.0f;
    insert(dbCUST, c);

    vx::MoneyConversion r = run();
    vx::convertCustomers(r);
    const auto after = all<customer_record_type>(dbCUST);
    ASSERT_EQ(after.size(), 2u);
    for (const customer_record_type& x : after) {
        EXPECT_EQ(x.Balance, 289620);
        EXPECT_EQ(x.CreditLimit, 2896200);
        if (x.Code.raw() == "PIRK")
            EXPECT_EQ(x.Discount.Amount, 28962);
        else
            EXPECT_EQ(x.Discount.Percent, 5.0f);
    }
}

// Three passes with a special case each: an extra whose stored amount is 1 stays as it is, a
// formula is converted where its text is a bare number, and a standard transaction keeps four
// decimals.
TEST_F(MoneyConversionPass, PayrollExtrasDeductionFormulasAndStandardTransactions)
{
    extra_payment_record_type e{};
    e.Code.setRaw("ZYMA");
    // An amount of 1 would scale to 0.29 and round to nothing. It has to come through as 1, while
    // 10000 beside it becomes 2896.
    e.Amount = 1;
    insert(dbWEXT, e);
    e.Code.setRaw("PRIEDAS");
    e.Amount = 10000;
    insert(dbWEXT, e);

    deduction_record_type d{};
    d.Code.setRaw("GPM");
    // Number lines stand in the first and the last of the places used, with a real formula between
    // them, so the pass must go past a line that it leaves alone.
    d.Formulas[0].setRaw("15");
    d.Formulas[1].setRaw("A0*B1");
    d.Formulas[15].setRaw("10");
    d.DebitAccount.setRaw("6000");
    insert(dbWDED, d);
    deduction_record_type plain{};
    plain.Code.setRaw("PSD");
    plain.Formulas[0].setRaw("A0*0.06");
    insert(dbWDED, plain);

    trans_record_type t{};
    t.Code.setRaw("T1");
    t.Amount = money(100);
    insert(dbTRAN, t);

    vx::MoneyConversion r = run();
    vx::convertPayrollExtras(r);
    vx::convertStandardTransactions(r);
    {
        // The record without a number line is not written: its update would fail here.
        vxtest::BtrieveFault firstUpdateFails("update:2:ioerr");
        // The fault waits for the second update. GPM is written because two of its lines change,
        // PSD has no number line, so a pass that wrote both records would meet the fault and
        // raise. The surrounding block ends the fault before the records are read back.
        vx::convertDeductionCodes(r);
    }
    for (const auto& x : all<extra_payment_record_type>(dbWEXT))
        EXPECT_EQ(x.Amount, x.Code.raw() == "ZYMA" ? 1 : 2896) << x.Code.raw().constData();
    for (const auto& x : all<deduction_record_type>(dbWDED)) {
        if (x.Code.raw() == "GPM") {
            EXPECT_EQ(x.Formulas[0].raw(), "4.34");
            EXPECT_EQ(x.Formulas[1].raw(), "A0*B1");
            EXPECT_EQ(x.Formulas[15].raw(), "2.90");
            EXPECT_EQ(x.DebitAccount.raw(), "6000");
        } else {
            EXPECT_EQ(x.Formulas[0].raw(), "A0*0.06");
        }
    }
    EXPECT_EQ(all<trans_record_type>(dbTRAN).at(0).Amount, 289620);
}

// The card's balance is its former sum converted once, while the lines are converted one by one,
// and the two can drift apart. Three lines of 0.10 make 300 units each in cents, 900 together,
// against 869 for the card: 31 is under half a cent and nothing is added. Seven lines make 2100
// against 2027, and the 73 between them goes into a line of its own.
TEST_F(MoneyConversionPass, DebtCardsGetTheirConvertedSumAndARoundingLineFromHalfACent)
{
    debtCard("VIENA");
    debtLine("VIENA", 1, money(100));
    debtCard("TRYS");
    for (std::uint16_t i = 1; i <= 3; ++i)
        debtLine("TRYS", i, money(0.10));
    // The lines get the dates 20240101 to 20240107, so the test can tell that the rounding line
    // takes the latest one.
    debtCard("SEPT");
    for (std::uint16_t i = 1; i <= 7; ++i)
        debtLine("SEPT", i, money(0.10), 0, 20240100 + i);
    // The same seven amounts as credits and without a date: the drift changes sign, so the
    // correction must stand on the debit side, and there is no line date to take.
    debtCard("NEDATA");
    for (std::uint16_t i = 1; i <= 7; ++i)
        debtLine("NEDATA", i, 0, money(0.10), 0);
    putLines();

    vx::MoneyConversion r = run();
    vx::convertDebtCards(r);

    EXPECT_EQ(card("VIENA").Balance, 289620);
    EXPECT_EQ(linesOf("VIENA").size(), 1u);
    // The stored line keeps its four decimals; cents are used to measure the drift, not to write
    // the line.
    EXPECT_EQ(linesOf("VIENA")[0].DB, 289620);
    EXPECT_EQ(card("TRYS").Balance, 869);
    EXPECT_EQ(linesOf("TRYS").size(), 3u);
    EXPECT_EQ(card("SEPT").Balance, 2027);
    const auto sept = linesOf("SEPT");
    ASSERT_EQ(sept.size(), 8u);
    const drcr_line_record_type& rounding = sept.back();
    // One past the highest line number of the card, as the new line must not collide with one
    // already there.
    EXPECT_EQ(rounding.LineNo, 8);
    EXPECT_EQ(rounding.Date, 20240107);
    EXPECT_EQ(rounding.DB, 0);
    // The lines exceed the card by 73, so a debit card is brought down by a credit: 2100 - 73 =
    // 2027.
    EXPECT_EQ(rounding.CR, 73);
    EXPECT_EQ(rounding.Notes.raw(), "Apvalinimo paklaida");
    EXPECT_EQ(rounding.TransNo, 0);
    const auto nedata = linesOf("NEDATA");
    ASSERT_EQ(nedata.size(), 8u);
    EXPECT_EQ(nedata.back().DB, 73);
    EXPECT_EQ(nedata.back().Date, 20240615) << "today";
    EXPECT_EQ(card("NEDATA").Balance, -2027);
    // Checked over the whole file, the added rounding lines included: the pass must leave tmpNo at
    // zero behind it.
    for (const auto& l : all<drcr_line_record_type>(dbDCLN))
        EXPECT_EQ(l.tmpNo, 0);
    // The price is a double and is multiplied without rounding to money, hence a tolerance instead
    // of an equality.
    EXPECT_NEAR(card("VIENA").Subscription[0].UnitSalePrice, 10.0, 1e-12);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Konvertuojame Debitorius/Kreditorius... SEPT")));
}

// Five lines and one card. The three that belong to it are kept, the one typed in small letters
// among them, and take over the card's own spelling; the line with an unknown code and the one
// under control account 4430 are deleted, because a line belongs to a card by account and code
// together.
TEST_F(MoneyConversionPass, DebtLinesReachedInOtherLetterCaseKeptOrphansDeletedCurrencyLinesRated)
{
    debtCard("ĄŽUOLAS");
    debtLine("ąžuolas", 1, money(10));
    // A dollar line holds 10.00 dollars at a rate of 3.4528, which is 34.528 litas. After the
    // conversion the dollars are still 10.00 and the rate is 1, so that dollars times rate again
    // gives the line's new amount of 10.00. The fields are filled before the next debtLine call,
    // which may make this reference invalid.
    drcr_line_record_type& foreign = debtLine("ĄŽUOLAS", 2, money(34.528));
    foreign.Cash.Currency.Curr.setRaw("USD");
    foreign.Cash.Currency.Rate2015 = 3.4528f;
    foreign.Cash.DB = money(10);
    // A line without a currency code has its cash amounts in the home currency, so they are scaled
    // like the line itself: 100.00 to 289620 and the discount of 1.00 to 2896.
    drcr_line_record_type& home = debtLine("ĄŽUOLAS", 3, money(100));
    home.Cash.DB = money(100);
    home.Cash.Discount = money(1);
    debtLine("NIEKIENO", 1, money(5));
    debtLine("ĄŽUOLAS", 4, money(5), 0, 20240110, "4430");  // another control account: no card
    putLines();
    // Read back from the file so that the lines are compared with the bytes the card really has.
    drcr_header_record_type h = all<drcr_header_record_type>(dbDCHD).at(0);

    vx::MoneyConversion r = run();
    vx::convertDebtCards(r);

    const auto after = all<drcr_line_record_type>(dbDCLN);
    ASSERT_EQ(after.size(), 3u) << "the two lines of no card deleted";
    for (const auto& l : after) {
        EXPECT_EQ(l.Code.raw(), h.Code.raw()) << l.LineNo;
        EXPECT_EQ(l.CtrlAcct.raw(), "2410");
        if (l.LineNo == 2) {
            EXPECT_EQ(l.Cash.DB, money(10));
            EXPECT_FLOAT_EQ(l.Cash.Currency.Rate2015, 1.0f);
            EXPECT_EQ(l.DB, money(10));
        }
        if (l.LineNo == 3) {
            EXPECT_EQ(l.Cash.DB, 289620);
            EXPECT_EQ(l.Cash.Discount, 2896);
        }
    }
}

// The same drift as on the debt cards, but these lines have one signed amount: the correction is
// -73 and not a credit. PETRAS has a line and no header, so his line is deleted.
TEST_F(MoneyConversionPass, AccountableCardsGetASignedRoundingLine)
{
    on_account_header_record_type h{};
    h.PersonCode.setRaw("JONAS");
    insert(dbOAHD, h);
    on_account_line_record_type l{};
    l.PersonCode.setRaw("JONAS");
    for (std::uint16_t i = 1; i <= 7; ++i) {
        l.LineNo = i;
        l.Amount = money(0.10);
        insert(dbOALN, l);
    }
    // The record still carries the last line's amount, so the orphan is a line like the others
    // except for its person.
    l.PersonCode.setRaw("PETRAS");
    l.LineNo = 1;
    insert(dbOALN, l);

    vx::MoneyConversion r = run();
    vx::convertAccountableCards(r);

    const auto cards = all<on_account_header_record_type>(dbOAHD);
    EXPECT_EQ(cards.at(0).Balance, 2027);
    const auto lines = all<on_account_line_record_type>(dbOALN);
    ASSERT_EQ(lines.size(), 8u) << "seven lines, the rounding line, the orphan gone";
    const on_account_line_record_type& rounding = lines.back();
    EXPECT_EQ(rounding.LineNo, 8);
    EXPECT_EQ(rounding.Amount, -73);
    // None of the seven lines has a date, so the rounding line takes the day of the fixture's
    // clock.
    EXPECT_EQ(rounding.Date, 20240615);
    EXPECT_EQ(rounding.Doc.Code.raw(), "Apvalinimo paklaida");
    std::int64_t sum = 0;
    for (const auto& x : lines) {
        EXPECT_EQ(x.tmpNo, 0);
        sum += x.Amount;
    }
    // The stored lines add up to 2030 - 73 = 1957 and not to the balance of 2027. The correction
    // is measured against the lines rounded to cents, 7 x 300 - 73 = 2027, and that is the sum
    // that has to agree with the card.
    EXPECT_EQ(sum, 7 * 290 - 73);  // seven lines of 0.0290 and the rounding line
}

// Four kinds of documents, each with integer money and some with prices held as doubles. Money is
// rounded to ten-thousandths, 21.00 giving 60820; prices are multiplied and left unrounded. Where
// a target code is given it replaces the document's currency.
TEST_F(MoneyConversionPass, DocumentsScaleTheirMoneyMultiplyTheirPricesAndTakeTheTargetCurrency)
{
    invoice_header_record_type inv{};
    inv.InvCode.setRaw("A1");
    inv.Currency.setRaw("LTL");
    inv.Amount = money(100);
    inv.Tax.Amnt = money(21);
    inv.DiscTaken._Type = wpPERCENT;
    inv.DiscTaken.Percent = 3.0f;
    inv.ExtraTax._Type = wpAMOUNT;
    inv.ExtraTax.Amount = money(10);
    insert(dbINVC, inv);
    invoice_detail_record_type il{};
    il.InvCode.setRaw("A1");
    il.LineNo = 1;
    il.UnitSale.Price = 3.4528;
    // 0.725088 is 0.21 times 3.4528, so the tax of one unit comes out at 0.21.
    il.UnitSale.Tax.Amnt = 0.725088;
    il.Prch.UnitCost = 1.0;
    insert(dbINLN, il);
    purchase_header_record_type ph{};
    ph.PrchCode.setRaw("P1");
    ph.Currency.setRaw("LTL");
    ph.Amount = money(100);
    insert(dbPCHD, ph);
    purchase_detail_record_type pl{};
    pl.PrchCode.setRaw("P1");
    pl.PrchPrice = 1.0;
    pl.UnitCost = 2.0;
    pl.iSAF.Tax.Amnt = money(21);
    pl.iSAF.TaxableAmnt = money(100);
    insert(dbPCLN, pl);
    way_bill_header_record_type w{};
    w.No = 7;
    w.Currency.setRaw("LTL");
    w.Amount = money(100);
    // A late element of the array, so that a pass stopping after the first details would be
    // caught.
    w.Details[9].Cost = money(1);
    insert(dbWAYB, w);
    mp_trans_header_record_type d{};
    d.OrderType = 'B';
    d.Code.setRaw("MN1");
    d.Payer.Amount = money(100);
    d.Payer.Currency.setRaw("LTL");
    insert(dbMPTH, d);

    vx::MoneyConversion r = run();
    vx::convertInvoices(r);
    vx::convertPurchases(r);
    vx::convertWayBills(r);
    vx::convertMoneyDocuments(r);

    const auto i = all<invoice_header_record_type>(dbINVC).at(0);
    EXPECT_EQ(i.Amount, 289620);
    EXPECT_EQ(i.Tax.Amnt, 60820);
    EXPECT_EQ(i.DiscTaken.Percent, 3.0f);
    EXPECT_EQ(i.ExtraTax.Amount, 28962);
    EXPECT_EQ(i.Currency.raw(), "EUR");
    const auto l = all<invoice_detail_record_type>(dbINLN).at(0);
    EXPECT_DOUBLE_EQ(l.UnitSale.Price, 1.0);
    EXPECT_DOUBLE_EQ(l.UnitSale.Tax.Amnt, 0.21);
    EXPECT_DOUBLE_EQ(l.Prch.UnitCost, kEuro);
    const auto p = all<purchase_header_record_type>(dbPCHD).at(0);
    EXPECT_EQ(p.Amount, 289620);
    EXPECT_EQ(p.Currency.raw(), "EUR");
    const auto q = all<purchase_detail_record_type>(dbPCLN).at(0);
    // Compared for exact equality: 1.0 times the factor is the factor itself, and a rounding to
    // four decimals would show at once.
    EXPECT_EQ(q.PrchPrice, kEuro) << "multiplied, not rounded";
    EXPECT_EQ(q.UnitCost, 2.0 * kEuro);
    EXPECT_EQ(q.iSAF.Tax.Amnt, 60820);
    EXPECT_EQ(q.iSAF.TaxableAmnt, 289620);
    const auto b = all<way_bill_header_record_type>(dbWAYB).at(0);
    EXPECT_EQ(b.Amount, 289620);
    EXPECT_EQ(b.Details[9].Cost, 2896);
    EXPECT_EQ(b.Currency.raw(), "EUR");
    const auto m = all<mp_trans_header_record_type>(dbMPTH).at(0);
    EXPECT_EQ(m.Payer.Amount, 289620);
    EXPECT_EQ(m.Payer.Currency.raw(), "EUR");

    // A denomination without a target code changes no document's currency.
    vx::MoneyConversion blank = run(0.01, false, "");
    // The records are already converted, so this run multiplies the results of the first: the
    // purchase of 289620 becomes 2896. The codes must still say EUR, which shows that an empty
    // target is passed over and not written as a blank currency.
    vx::convertInvoices(blank);
    vx::convertPurchases(blank);
    vx::convertWayBills(blank);
    vx::convertMoneyDocuments(blank);
    EXPECT_EQ(all<invoice_header_record_type>(dbINVC).at(0).Currency.raw(), "EUR");
    EXPECT_EQ(all<purchase_header_record_type>(dbPCHD).at(0).Amount, 2896);
    EXPECT_EQ(all<way_bill_header_record_type>(dbWAYB).at(0).Currency.raw(), "EUR");
    EXPECT_EQ(all<mp_trans_header_record_type>(dbMPTH).at(0).Payer.Currency.raw(), "EUR");
}

// With no document in the file the pass must return before it sets a status text or starts the
// progress.
TEST_F(MoneyConversionPass, TheMoneyDocumentPassOfAnEmptyFileShowsNothing)
{
    vx::MoneyConversion r = run();
    vx::convertMoneyDocuments(r);
    EXPECT_TRUE(statuses.isEmpty()) << qPrintable(statuses.join(QLatin1Char('|')));
    EXPECT_TRUE(progress.isEmpty());
}

// Runs six passes over one record or a few of each kind, with values chosen to give round results:
// 3.4528 to 1, 34.528 to 10, 6.9056 to 2. The journal lines are the exception to the four decimals
// and end in whole cents.
TEST_F(MoneyConversionPass, StockPayrollAndJournalLines)
{
    product_header_record_type ph{};
    ph.ProdCode.setRaw("PR1");
    ph.UnitSalePrice = 3.4528;
    ph.Sale[3] = 34.528;
    ph.Cost[0] = 6.9056;
    // The product's OnHand is scaled with the prices, 345.28 to 100, whereas the Units of a
    // movement line remain 5.
    ph.OnHand = 345.28;
    ph.Customs.Price = money(100);
    insert(dbPDHD, ph);
    product_line_record_type set{};
    set.ProdCode.setRaw("PR1");
    set._type = 'S';
    set.Cost = 3.4528;
    set.SetUnitSalePrice = 3.4528;
    insert(dbPDLN, set);
    // A line of another type in the same file. The pass has to look at _type before it touches the
    // prices, or this line's count would be changed.
    product_line_record_type move{};
    move.ProdCode.setRaw("PR1");
    move._type = 'I';
    move.Date = 1;
    move.Units = 5;
    insert(dbPDLN, move);

    person_record_type who{};
    who.PersonCode.setRaw("JONAS");
    who.PNPD = money(100);
    who.Advance._Type = wpAMOUNT;
    who.Advance.Amount = money(100);
    // A percentage deep in the wages array, which must stay 10 while the advance in the same
    // record is scaled.
    who.Wages[7].Extra._Type = wpPERCENT;
    who.Wages[7].Extra.Percent = 10.0f;
    insert(dbPERS, who);
    job_record_type post{};
    post.Code.setRaw("VAD");
    post.Extra._Type = wpAMOUNT;
    post.Extra.Amount = money(100);
    insert(dbJOB, post);
    wage_payment_header_record_type sheet{};
    sheet.PeriodDate = 20240131;
    sheet.Sume = money(100);
    sheet.AddTaxes[3].Amnt = money(100);
    insert(dbWPHD, sheet);
    wage_payment_line_record_type pay{};
    pay.PeriodDate = 20240131;
    pay.Wages[0].Amount = money(100);
    pay.Taxes[14].Amnt = money(100);
    pay.AddTaxes[2] = money(100);
    insert(dbWPLN, pay);
    advance_header_record_type adv{};
    adv.PeriodDate = 20240115;
    adv.Sume = money(100);
    insert(dbAVHD, adv);
    advance_line_record_type advLine{};
    advLine.PeriodDate = 20240115;
    advLine.Amount = money(100);
    insert(dbAVLN, advLine);

    const int32_t entry = addTransaction("BENDR", 20240110, {{"2410", 100, 0}, {"5000", 0, 100}});

    vx::MoneyConversion r = run();
    // Collects the amount before and after for each journal line. A line here has either a debit
    // or a credit and the other is 0, so their sum is the line's amount.
    std::vector<std::pair<std::int64_t, std::int64_t>> captured;
    // The callback gets the line both as it was and as it has become, which lets the caller follow
    // the differences that rounding makes.
    r.JournalLineConverted = [&](const trans_detail_record_type& aBefore, const trans_detail_record_type& aAfter) {
        captured.emplace_back(aBefore.Bal.Debit + aBefore.Bal.Credit, aAfter.Bal.Debit + aAfter.Bal.Credit);
    };
    vx::convertProducts(r);
    vx::convertEmployees(r);
    vx::convertPosts(r);
    vx::convertPaySheets(r);
    vx::convertAdvanceSheets(r);
    vx::convertJournalLines(r);

    const auto p = all<product_header_record_type>(dbPDHD).at(0);
    EXPECT_DOUBLE_EQ(p.UnitSalePrice, 1.0);
    EXPECT_DOUBLE_EQ(p.Sale[3], 10.0);
    EXPECT_DOUBLE_EQ(p.Cost[0], 2.0);
    EXPECT_DOUBLE_EQ(p.OnHand, 100.0);
    EXPECT_EQ(p.Customs.Price, 289620);
    for (const auto& x : all<product_line_record_type>(dbPDLN)) {
        if (x._type == 'S') {
            EXPECT_DOUBLE_EQ(x.Cost, 1.0);
            EXPECT_DOUBLE_EQ(x.SetUnitSalePrice, 1.0);
        } else {
            EXPECT_EQ(x.Units, 5) << "the movement view is not a price";
        }
    }
    const auto e = all<person_record_type>(dbPERS).at(0);
    EXPECT_EQ(e.PNPD, 289620);
    EXPECT_EQ(e.Advance.Amount, 289620);
    EXPECT_EQ(e.Wages[7].Extra.Percent, 10.0f);
    EXPECT_EQ(all<job_record_type>(dbJOB).at(0).Extra.Amount, 289620);
    const auto sh = all<wage_payment_header_record_type>(dbWPHD).at(0);
    EXPECT_EQ(sh.Sume, 289620);
    EXPECT_EQ(sh.AddTaxes[3].Amnt, 289620);
    const auto pl = all<wage_payment_line_record_type>(dbWPLN).at(0);
    EXPECT_EQ(pl.Wages[0].Amount, 289620);
    EXPECT_EQ(pl.Taxes[14].Amnt, 289620);
    EXPECT_EQ(pl.AddTaxes[2], 289620);
    EXPECT_EQ(all<advance_header_record_type>(dbAVHD).at(0).Sume, 289620);
    EXPECT_EQ(all<advance_line_record_type>(dbAVLN).at(0).Amount, 289620);
    for (const trans_detail_record_type& x : lines(entry))
        EXPECT_EQ(x.Bal.Debit + x.Bal.Credit, 289600) << "to the cent in the euro changeover";
    // Two calls for the two lines of the entry, 1000000 to 289600 in both; this also fixes that a
    // line is reported once.
    EXPECT_EQ(captured, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1000000, 289600}, {1000000, 289600}}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Konvertuojame Atlyginimų žiniaraščius    20240131")));
}

// The depreciation lines are brought to cents even outside the euro changeover, and what that
// loses against the converted sum is put back into one line when it is more than 49 units. The
// factor 0.5 makes the limit easy to hit: 98 gives 49 and is left at 0, 100 gives 50 and is
// corrected.
TEST_F(MoneyConversionPass, FixedAssetsCorrectTheirLastPositiveLineAboveFortyNineUnits)
{
    // Adds an asset and its depreciation lines, numbered by month from January in the order of the
    // list. The start value of 1000 becomes 500 with the factor used here.
    const auto card = [&](const char* aCode, std::initializer_list<std::int64_t> aLines) {
        fixed_assets_header_record_type h{};
        h.Code.setRaw(aCode);
        h.StartValue = 1000;
        insert(dbFAHD, h);
        std::uint16_t month = 0;
        for (const std::int64_t d : aLines) {
            fixed_assets_line_record_type l{};
            l.Code.setRaw(aCode);
            l.Year = 2024;
            l.Month = ++month;
            l.Depreciation = d;
            insert(dbFALN, l);
        }
    };
    card("A49", {98});      // 0.0049 after the lines' cents: left
    card("B50", {100, 0});  // 0.0050: the positive line takes it, the later empty one stays
    // Half of 1000000 is 500000, already whole cents, so no line needs a correction.
    card("C", {1000000, 1000000});

    vx::MoneyConversion r = run(0.5, false, "");
    vx::convertFixedAssets(r);

    std::map<std::string, std::vector<std::int64_t>> by;
    // Grouped by code, with the amounts of a card in the order the file gives them, so the
    // position in the vector tells which line took the correction.
    for (const auto& l : all<fixed_assets_line_record_type>(dbFALN))
        by[l.Code.raw().toStdString()].push_back(l.Depreciation);
    EXPECT_EQ(by["A49"], std::vector<std::int64_t>{0});
    // The first line ends at exactly 50, the converted sum, and the second stays 0; had the last
    // line of the card taken the correction, the 50 units would stand in the second place.
    EXPECT_EQ(by["B50"], (std::vector<std::int64_t>{50, 0}));
    EXPECT_EQ(by["C"], (std::vector<std::int64_t>{500000, 500000}));
    for (const auto& h : all<fixed_assets_header_record_type>(dbFAHD))
        EXPECT_EQ(h.StartValue, 500);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Konvertuojame Ilgalaikį turtą... B50: 2024.2")));
}

// The settings are long byte records read at fixed offsets. The target currency is put at the head
// of the currency list and the former ones move down one place, the document defaults in litas
// become euro, and the five payroll amounts are scaled and rounded to cents.
TEST_F(MoneyConversionPass, SettingsRecordsOfPayrollAmountsCurrenciesAndDocumentDefaults)
{
    putCurrencies(QStringLiteral("LTL"), {QStringLiteral("USD"), QStringLiteral("GBP")});
    // Where the nth payroll amount begins in the record: 132, 215, 298 and so on, in steps of 83
    // bytes. An amount takes six bytes there and not eight, hence Money2Money6 and its
    // counterpart.
    const auto wageAt = [](int n) { return 121 + 83 * n + 11; };
    changeSettings("DEFAULT WAGES", [&](QByteArray& r) {
        // The amounts are 100.00, 200.00 up to 500.00. Different values show which place was
        // converted, and 300.00 is of use for the rounding, 868860 going up to 868900.
        for (int n = 0; n < 5; ++n)
            Money2Money6(money(100) * (n + 1), std::span<unsigned char, 6>(reinterpret_cast<unsigned char*>(r.data() + wageAt(n)), 6));
    });
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) { vx::setCountedTextAt(r, vx::gnrl::InvoiceCurrencyAt, 3, "LTL"); });
    changeSettings("DEFAULT PURCHASE", [](QByteArray& r) { vx::setCountedTextAt(r, vx::gnrl::PurchaseCurrencyAt, 3, "LTL"); });
    // Reads the three-letter code of the ith entry from the loaded list, so it shows the global as
    // the pass left it and not the file.
    const auto code = [](int i) {
        return vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt + i * vx::gnrl::CurrencyEntrySize, 3);
    };

    vx::MoneyConversion r = run();
    vx::convertSettings(r);

    EXPECT_EQ(code(0), "EUR");
    EXPECT_EQ(code(1), "LTL");
    EXPECT_EQ(code(2), "USD");
    EXPECT_EQ(code(3), "GBP");
    // A new first entry needs its unit and cent names as well as the code.
    EXPECT_EQ(vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyUnitOffset, 11), "euras");
    EXPECT_EQ(vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt + vx::gnrl::CurrencyCentOffset, 11), "centas");
    EXPECT_EQ(vx::homeCurrencyCode(), QStringLiteral("EUR"));
    EXPECT_EQ(vx::countedTextAt(DefaultInvoice, vx::gnrl::InvoiceCurrencyAt, 3), "EUR");
    EXPECT_EQ(vx::countedTextAt(DefaultPurchase, vx::gnrl::PurchaseCurrencyAt, 3), "EUR");
    // 100.00 x n in litas: 28.96, 57.92, 86.89, 115.85, 144.81 in whole cents.
    const std::int64_t wages[] = {289600, 579200, 868900, 1158500, 1448100};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(Money62Money(std::span<const unsigned char, 6>(reinterpret_cast<const unsigned char*>(DefaultWages.constData() + wageAt(n)), 6)), wages[n]) << n;

    // Stored as loaded: the settings read afresh from the file say the same.
    QByteArray stored;
    // Without this the test would pass even if the pass changed the loaded global alone; the
    // record read from the file must be equal to it byte for byte.
    GetGnrl("CURRENCIES", vx::gnrlRecordSize("CURRENCIES"), stored);
    EXPECT_EQ(stored, Currencies);

    // A second run: the first code is already the target; a 13th entry would be the same.
    const QByteArray before = Currencies;
    // Were the target put in front again without looking, the list would begin with EUR twice and
    // the last entries would move towards the end. Comparing the whole record shows that nothing
    // moved.
    vx::convertSettings(r);
    EXPECT_EQ(Currencies, before);

    // A denomination with no target leaves every currency code.
    vx::MoneyConversion blank = run(0.01, false, "");
    changeSettings("DEFAULT INVOICE", [](QByteArray& x) { vx::setCountedTextAt(x, vx::gnrl::InvoiceCurrencyAt, 3, "LTL"); });
    vx::convertSettings(blank);
    // The list still begins with EUR from the earlier run, and the invoice default set back to LTL
    // just above stays LTL: with an empty target neither is rewritten.
    EXPECT_EQ(vx::countedTextAt(Currencies, vx::gnrl::CurrencyEntryAt, 3), "EUR");
    EXPECT_EQ(vx::countedTextAt(DefaultInvoice, vx::gnrl::InvoiceCurrencyAt, 3), "LTL");
}

// Invoices in dollars and litas with exchange rates on both sides of 2015, for the question
// whether foreign invoices are to be converted as if they were in litas.
class MoneyConversionForeign : public MoneyConversionPass {
protected:
    void SetUp() override
    {
        // The code is stored in small letters with a space after it; the A1 results below come out
        // only if it is still matched with USD.
        rate(20140101, "usd ", 2.5f);
        rate(20150105, "USD", 1.25f);  // dollars for one euro
        // Five months after the rate's date, so the rate to use is the latest one on or before the
        // invoice's day and not one of the same day.
        invoice("A1", "USD", 20140601);
        invoice("A2", "LTL", 20140601);
        invoice("A3", "USD", 20150110);
    }
    // Stores the rates of one day. The wanted currency stands in the eighth place with pounds at
    // 4.0 before it, so code that took a rate by its position, or the first one filled, would get
    // a wrong amount.
    void rate(std::int32_t aDate, const char* aCode, float aRate)
    {
        currency_rates_record_type r{};
        r.Date = aDate;
        r.Origin[4].Picture.setRaw("GBP");
        r.Origin[4].Rate2015 = 4.0f;
        r.Origin[7].Picture.setRaw(aCode);
        r.Origin[7].Rate2015 = aRate;
        insert(dbRATE, r);
    }
    // An invoice of 100.00 with an extra tax of 10.00 and two lines priced 10. Two lines let the
    // tests see that the rate reaches more than the first line.
    void invoice(const char* aCode, const char* aCurrency, std::int32_t aDate)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.Currency.setRaw(aCurrency);
        h.Date = aDate;
        h.Amount = money(100);
        h.ExtraTax._Type = wpAMOUNT;
        h.ExtraTax.Amount = money(10);
        insert(dbINVC, h);
        invoice_detail_record_type l{};
        l.InvCode.setRaw(aCode);
        for (std::uint16_t n = 1; n <= 2; ++n) {
            l.LineNo = n;
            l.UnitSale.Price = 10.0;
            insert(dbINLN, l);
        }
    }
    // The header with this code, or a failed test and a zeroed record when there is none.
    invoice_header_record_type header(const char* aCode)
    {
        for (const auto& h : all<invoice_header_record_type>(dbINVC))
            if (h.InvCode.raw() == aCode)
                return h;
        ADD_FAILURE() << aCode;
        return {};
    }
    // The unit prices of one invoice's lines, in file order and as raw doubles, so the tests can
    // compare them exactly.
    std::vector<double> prices(const char* aCode)
    {
        std::vector<double> out;
        for (const auto& l : all<invoice_detail_record_type>(dbINLN))
            if (l.InvCode.raw() == aCode)
                out.push_back(l.UnitSale.Price);
        return out;
    }
    // The questions put through Confirm, so a test can check both their wording and their number.
    QStringList asked;
};

// After a "no" a dollar invoice is converted in two steps, to litas at its day's rate and then to
// euro. A1: 100.00 x 2.5 = 250.00, which gives 724050; its price 10 becomes 25 and then 25 times
// the factor. The invoice in litas takes the second step alone. Whatever the route, the currency
// ends as EUR.
TEST_F(MoneyConversionForeign, AnsweredNoEachIsBroughtToLitasByTheRateOfItsDayFirst)
{
    vx::MoneyConversion r = run();
    r.Confirm = [&](const QString& q) {
        asked << q;
        return false;
    };
    vx::convertInvoices(r);
    // One question although two invoices are in dollars: the answer holds for the whole pass.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Yra išrašytų sąskaitų, kuriose nurodyta valiuta ne \"LT\". Jas "
                                                "konvertuoti į Eurus kaip išrašytas Litais?")});
    EXPECT_EQ(header("A1").Amount, vx::scaleMoney(money(250), kEuro));
    EXPECT_EQ(header("A1").ExtraTax.Amount, vx::scaleMoney(money(25), kEuro));
    EXPECT_EQ(prices("A1"), (std::vector<double>{25.0 * kEuro, 25.0 * kEuro}));
    // From 2015 the stored rate is dollars for one euro: one dollar is 1 / 1.25 litas here.
    EXPECT_EQ(header("A3").Amount, vx::scaleMoney(vx::scaleMoney(money(100), double(float(1.0 / 1.25f))), kEuro));
    EXPECT_EQ(header("A2").Amount, 289620);
    EXPECT_EQ(prices("A2"), (std::vector<double>{10.0 * kEuro, 10.0 * kEuro}));
    for (const auto& h : all<invoice_header_record_type>(dbINVC))
        EXPECT_EQ(h.Currency.raw(), "EUR");
}

// After a "yes" the dollar invoice is treated as litas and its rate is not used: 100.00 gives
// 289620 and the price 10 gives 10 times the factor. The second half runs with EUR as the source,
// where the question about litas must not come up.
TEST_F(MoneyConversionForeign, AnsweredYesTheyAreConvertedAsLitasAndBooksInEurosAreNotAsked)
{
    vx::MoneyConversion r = run();
    r.Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    vx::convertInvoices(r);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(header("A1").Amount, 289620);
    EXPECT_EQ(prices("A1"), (std::vector<double>{10.0 * kEuro, 10.0 * kEuro}));

    asked.clear();
    vx::MoneyConversion fromEuro = run(0.01, false, "");
    fromEuro.Source = QStringLiteral("EUR");
    fromEuro.Confirm = r.Confirm;
    vx::convertInvoices(fromEuro);
    EXPECT_TRUE(asked.isEmpty());
}

// A0 is dated the day before the first stored rate. The pass must raise 1107 and not convert with
// a later rate or with none, and the caller's abort must leave the books as they were.
TEST_F(MoneyConversionForeign, AnInvoiceWithoutARateOnOrBeforeItsDayStopsTheRunWith1107)
{
    invoice("A0", "USD", 20131231);
    // Opened before the first dump, since a file that came into being later would make the two
    // dumps differ though no record had changed.
    file(dbACCT);  // made empty on its first opening
    const std::string before = vxtest::companyDump(*this);
    vx::MoneyConversion r = run();
    r.Confirm = [](const QString&) { return false; };
    // The run opens its files before its transaction.
    for (const db_type d : {dbRATE, dbINVC, dbINLN})
        file(d);
    TVexaBtrieve& any = file(dbACCT);
    // Begun on the accounts file, yet it covers the other files of the company too: the abort
    // below also takes back what the pass wrote to invoices.
    any.BeginTransaction();
    int code = 0;
    try {
        vx::convertInvoices(r);
    } catch (const EVexadorException& e) {
        code = e.ErrorCode();
    } catch (...) {
        // An exception of another kind still has to end the transaction before it goes on, or it
        // would stay open while the fixture is taken down.
        any.AbortTransaction();
        throw;
    }
    any.AbortTransaction();
    EXPECT_EQ(code, 1107);
    EXPECT_EQ(vxtest::companyDump(*this), before);
}

// --- all or nothing --------------------------------------------------------------------------

class MoneyConversionFaults : public MoneyConversionPass {
protected:
    // Fills the files. Many records are reused with a new code, so the second has the amounts of
    // the first and is changed by the pass as well. Anyone adding a pass to the tests below needs
    // a record here that the pass writes, or that pass's failures stay at 0.
    void fixture()
    {
        addAccount({.Code = "2410", .CurrentBal = money(100)});
        addAccount({.Code = "5000", .CurrentBal = money(-7.5)});
        customer_record_type c{};
        c.Code.setRaw("PIRK");
        c.Balance = money(100);
        insert(dbCUST, c);
        c.Code.setRaw("TIEK");
        insert(dbCUST, c);
        // Seven lines of 0.10 make the debt pass insert a rounding line and the line of NIEKIENO,
        // which has no card, makes it delete one; without them the insert and delete faults would
        // find nothing to hit.
        debtCard("SEPT");
        for (std::uint16_t i = 1; i <= 7; ++i)
            debtLine("SEPT", i, money(0.10));
        debtCard("VIENA");
        debtLine("VIENA", 1, money(3));
        debtLine("NIEKIENO", 1, money(5));
        putLines();
        on_account_header_record_type h{};
        h.PersonCode.setRaw("JONAS");
        insert(dbOAHD, h);
        on_account_line_record_type l{};
        // JONAS gets two lines here and five more below, seven of 0.10 in all, enough drift for a
        // rounding line. The line of PETRAS has no header and gives the pass something to delete.
        // The line number runs on through the loop, so the three have 1, 2 and 3.
        for (const char* who : {"JONAS", "JONAS", "PETRAS"}) {
            l.PersonCode.setRaw(who);
            ++l.LineNo;
            l.Amount = money(0.10);
            insert(dbOALN, l);
        }
        for (std::uint16_t i = 8; i <= 12; ++i) {
            l.PersonCode.setRaw("JONAS");
            l.LineNo = i;
            insert(dbOALN, l);
        }
        extra_payment_record_type e{};
        e.Code.setRaw("PRIEDAS");
        e.Amount = 10000;
        insert(dbWEXT, e);
        e.Code.setRaw("KITAS");
        insert(dbWEXT, e);
        deduction_record_type d{};
        d.Code.setRaw("GPM");
        d.Formulas[0].setRaw("15");
        insert(dbWDED, d);
        // The formula "15" is still in the record, so both deductions have a number line and both
        // are written.
        d.Code.setRaw("PSD");
        insert(dbWDED, d);
        trans_record_type t{};
        t.Code.setRaw("T1");
        t.Amount = money(1);
        insert(dbTRAN, t);
        t.Code.setRaw("T2");
        insert(dbTRAN, t);
        putCurrencies(QStringLiteral("LTL"), {QStringLiteral("USD")});
        for (const char* code : {"F1", "F2"}) {
            fixed_assets_header_record_type a{};
            a.Code.setRaw(code);
            a.StartValue = money(10);
            insert(dbFAHD, a);
            fixed_assets_line_record_type l{};
            l.Code.setRaw(code);
            l.Year = 2024;
            for (std::uint16_t m = 1; m <= 3; ++m) {
                l.Month = m;
                l.Depreciation = 1000;
                insert(dbFALN, l);
            }
        }
        addTransaction("BENDR", 20240110, {{"2410", 100, 0}, {"5000", 0, 100}});
        for (const char* code : {"A1", "A2"}) {
            invoice_header_record_type i{};
            i.InvCode.setRaw(code);
            i.Amount = money(1);
            insert(dbINVC, i);
            invoice_detail_record_type il{};
            il.InvCode.setRaw(code);
            il.UnitSale.Price = 1;
            insert(dbINLN, il);
            purchase_header_record_type ph{};
            ph.PrchCode.setRaw(code);
            insert(dbPCHD, ph);
            purchase_detail_record_type pl{};
            pl.PrchCode.setRaw(code);
            pl.PrchPrice = 1;
            insert(dbPCLN, pl);
            product_header_record_type pr{};
            pr.ProdCode.setRaw(code);
            pr.UnitSalePrice = 1;
            insert(dbPDHD, pr);
            product_line_record_type ml{};
            ml.ProdCode.setRaw(code);
            ml.Cost = 1;
            insert(dbPDLN, ml);
            person_record_type who{};
            who.PersonCode.setRaw(code);
            who.PNPD = money(1);
            insert(dbPERS, who);
            job_record_type post{};
            post.Code.setRaw(code);
            post.Extra.Amount = money(1);  // an amount: the kind of 0
            insert(dbJOB, post);
            mp_trans_header_record_type d{};
            d.OrderType = 'B';
            d.Code.setRaw(code);
            d.Payer.Amount = money(1);
            insert(dbMPTH, d);
        }
        for (std::int32_t n = 1; n <= 2; ++n) {
            way_bill_header_record_type w{};
            w.No = n;
            w.Amount = money(1);
            insert(dbWAYB, w);
            wage_payment_header_record_type sheet{};
            sheet.PeriodDate = 20240131 + n;
            sheet.Sume = money(1);
            insert(dbWPHD, sheet);
            wage_payment_line_record_type pay{};
            pay.PeriodDate = 20240131 + n;
            pay.Advance = money(1);
            insert(dbWPLN, pay);
            advance_header_record_type adv{};
            adv.PeriodDate = 20240115 + n;
            adv.Sume = money(1);
            insert(dbAVHD, adv);
            advance_line_record_type al{};
            al.PeriodDate = 20240115 + n;
            al.Amount = money(1);
            insert(dbAVLN, al);
        }
    }
};

// For each pass, one write after another is made to fail, and after the caller's abort the company
// must be the same as before. The attempt in which nothing fails is aborted too, so each pass
// starts from the same books and the passes need no order among themselves.
TEST_F(MoneyConversionFaults, EveryPassIsUndoneWholeByItsCallersAbortWhateverWriteFails)
{
    fixture();
    const std::string before = vxtest::companyDump(*this);
    // A pass, the file by which its effect is recognised, and the kinds of writes to make fail.
    // Only the two card passes insert and delete, so only they name those kinds.
    struct Pass {
        const char* Name;
        db_type Db;  // a file the pass changes
        void (*Run)(vx::MoneyConversion&);
        std::initializer_list<const char*> Kinds;
    };
    const Pass passes[] = {
        {"accounts", dbACCT, vx::convertAccounts, {"update"}},
        {"customers", dbCUST, vx::convertCustomers, {"update"}},
        {"debts", dbDCLN, vx::convertDebtCards, {"update", "insert", "delete"}},
        {"accountable", dbOALN, vx::convertAccountableCards, {"update", "insert", "delete"}},
        {"extras", dbWEXT, vx::convertPayrollExtras, {"update"}},
        {"deductions", dbWDED, vx::convertDeductionCodes, {"update"}},
        {"transactions", dbTRAN, vx::convertStandardTransactions, {"update"}},
        {"advances", dbAVLN, vx::convertAdvanceSheets, {"update"}},
        {"assets", dbFALN, vx::convertFixedAssets, {"update"}},
        {"journal", dbGLTD, vx::convertJournalLines, {"update"}},
        {"invoices", dbINLN, vx::convertInvoices, {"update"}},
        {"posts", dbJOB, vx::convertPosts, {"update"}},
        {"money documents", dbMPTH, vx::convertMoneyDocuments, {"update"}},
        {"purchases", dbPCLN, vx::convertPurchases, {"update"}},
        {"products", dbPDLN, vx::convertProducts, {"update"}},
        {"employees", dbPERS, vx::convertEmployees, {"update"}},
        {"way bills", dbWAYB, vx::convertWayBills, {"update"}},
        {"pay sheets", dbWPLN, vx::convertPaySheets, {"update"}},
        {"settings", dbGNRL, vx::convertSettings, {"update"}},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.Name);
        // Taken before the pass so that the records inside the transaction can be compared with
        // it.
        const std::vector<QByteArray> stored = records(p.Db);
        bool converted = false;
        // The first callback is one attempt and says whether the pass came to its end; the second
        // checks the books after a failure. The loop gives back how many attempts failed.
        const int failures = vxtest::faultLoop(
            p.Kinds,
            [&] {
                vx::MoneyConversion r = run();
                LoadGnrlSettings();  // the globals as stored: the last run's reload was aborted
                TVexaBtrieve& any = file(dbACCT);
                any.BeginTransaction();
                try {
                    // The pass runs inside a transaction it did not begin. Were it to commit on
                    // its own, the abort would come too late and the dump would differ.
                    p.Run(r);
                } catch (const vx::Error&) {
                    any.AbortTransaction();
                    return false;
                }
                // Inside the transaction the pass has changed the books.
                converted = p.Db == dbGNRL ? vx::homeCurrencyCode() == QStringLiteral("EUR") : records(p.Db) != stored;
                // Aborted after the look at the changed records, not before it, for afterwards the
                // change can no longer be seen.
                any.AbortTransaction();
                EXPECT_EQ(vxtest::companyDump(*this), before) << "a completed pass aborted";
                return true;
            },
            [&] { EXPECT_EQ(vxtest::companyDump(*this), before); });
        // These two checks keep the test from passing emptily: at least one write must have been
        // hit, and the unhindered attempt must really have changed something.
        EXPECT_GT(failures, 0) << "the pass writes";
        EXPECT_TRUE(converted);
    }
}

// The same fault loop over the whole conversion, with a look at the order. A failure late in the
// run must take back the work of the passes before it too. The titles and steps checked at the end
// are those of the completed attempt.
TEST_F(MoneyConversionFaults, TheWholeConversionTakesThePassesInTheirOrderAndIsUndoneWhole)
{
    fixture();
    // The files are opened before the dump, so that a file made on its first opening is already
    // part of the picture being compared.
    for (const db_type d : {dbACCT, dbAVHD, dbAVLN, dbCUST, dbDCHD, dbDCLN, dbFAHD, dbFALN, dbGLTD, dbINVC, dbINLN, dbJOB,
                            dbMPTH, dbOAHD, dbOALN, dbPCHD, dbPCLN, dbPDHD, dbPDLN, dbPERS, dbTRAN, dbWAYB, dbWDED, dbWEXT,
                            dbWPHD, dbWPLN, dbRATE})
        file(d);
    const std::string before = vxtest::companyDump(*this);
    QStringList steps;
    const int failures = vxtest::faultLoop(
        {"update", "insert", "delete"},
        [&] {
            vx::MoneyConversion r = run();
            LoadGnrlSettings();
            // The two callbacks note their names instead of making entries; the order of the notes
            // shows that the rebalancing comes before the correction entries and that each is
            // called once.
            r.RebalanceEntries = [&] { steps << QStringLiteral("rebalance"); };
            r.CorrectionEntries = [&] { steps << QStringLiteral("corrections"); };
            // Cleared at the start of an attempt, because the failed attempts before it have left
            // a part of the texts and steps behind.
            statuses.clear();
            steps.clear();
            // Opened again before each attempt and ahead of BeginTransaction, so that the opening
            // is not part of what the abort takes back.
            for (const db_type d : {dbACCT, dbAVHD, dbAVLN, dbCUST, dbDCHD, dbDCLN, dbFAHD, dbFALN, dbGLTD, dbINVC, dbINLN,
                                    dbJOB, dbMPTH, dbOAHD, dbOALN, dbPCHD, dbPCLN, dbPDHD, dbPDLN, dbPERS, dbTRAN, dbWAYB,
                                    dbWDED, dbWEXT, dbWPHD, dbWPLN, dbRATE})
                file(d);
            TVexaBtrieve& any = file(dbACCT);
            any.BeginTransaction();
            try {
                vx::convertCompanyFiles(r);
            } catch (const vx::Error&) {
                any.AbortTransaction();
                return false;
            }
            any.AbortTransaction();
            EXPECT_EQ(vxtest::companyDump(*this), before);
            return true;
        },
        [&] { EXPECT_EQ(vxtest::companyDump(*this), before); });
    // A lower limit and not an exact count, so that a record more in the fixture does not break
    // the test, while a conversion that skipped much of its work would.
    EXPECT_GT(failures, 40);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("rebalance"), QStringLiteral("corrections")}));
    QStringList titles;
    // A pass repeats its title with the record in hand, as in "Konvertuojame Sąskaitų planą...
    // 2410"; cutting to two words and keeping the first appearance leaves one title for a pass.
    // Two passes whose titles began with the same two words would merge into one.
    for (const QString& t : statuses)  // each pass's title by its first two words, in order
        if (!titles.contains(t.section(QLatin1Char(' '), 0, 1)))
            titles << t.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(titles, (QStringList{"Konvertuojame Sąskaitų", "Konvertuojame Avansinius", "Konvertuojame Klientus...",
                                   "Konvertuojame Debitorius/Kreditorius...", "Konvertuojame Ilgalaikį",
                                   "Konvertuojame Operacijų", "Konvertuojame Sąskaitas...", "Konvertuojame Pareigybių",
                                   "Konvertuojame Banką", "Konvertuojame Atskaitingų", "Konvertuojame Įsigijimo",
                                   "Konvertuojame Atsargas...", "Konvertuojame Darbuotojų", "Konvertuojame Standartines",
                                   "Konvertuojame Gabenimo", "Konvertuojame Atskaitymus...", "Konvertuojame Išmokas...",
                                   "Konvertuojame Atlyginimų"}));
}

// --- card invariants over many cards ---------------------------------------------------------

TEST_F(MoneyConversionPass, EveryCardEndsAtItsConvertedSumWithinHalfACent)
{
    // A fixed seed, so the same cards come up in each run and a failing code can be looked at
    // again.
    std::mt19937 random(1157);
    std::map<std::string, std::int64_t> debtSums;
    for (int c = 0; c < 40; ++c) {
        const std::string code = "K" + std::to_string(c);
        debtCard(code.c_str());
        // From none to eleven lines. A card without lines belongs to the test too: its balance
        // must come out as 0.
        const int n = int(random() % 12);
        std::int64_t sum = 0;
        for (int i = 1; i <= n; ++i) {
            const std::int64_t db = std::int64_t(random() % 200000) * 100;  // whole cents
            const std::int64_t cr = (random() % 3 == 0) ? std::int64_t(random() % 50000) * 100 : 0;
            drcr_line_record_type& l = debtLine(code.c_str(), std::uint16_t(i), db, cr);
            // Discounts are stored as negative numbers and are added, so a discount lowers the
            // sum. The reference is used before the next debtLine call, as it has to be.
            l.Discount[0] = (random() % 4 == 0) ? -std::int64_t(random() % 1000) * 100 : 0;
            sum += db - cr + l.Discount[0];
        }
        debtSums[code] = sum;
    }
    putLines();
    std::map<std::string, std::int64_t> personSums;
    for (int c = 0; c < 20; ++c) {
        const std::string code = "P" + std::to_string(c);
        on_account_header_record_type h{};
        h.PersonCode.setRaw(code.c_str());
        insert(dbOAHD, h);
        on_account_line_record_type l{};
        l.PersonCode.setRaw(code.c_str());
        const int n = int(random() % 10);
        for (int i = 1; i <= n; ++i) {
            l.LineNo = std::uint16_t(i);
            l.Date = 20240101 + i;
            // From -300.00 up to 699.99, so some lines and some whole sums are negative and the
            // rounding is tried on both sides of zero.
            l.Amount = (std::int64_t(random() % 100000) - 30000) * 100;
            // The map makes a missing entry as 0, which is the right sum for a person without
            // lines.
            personSums[code] += l.Amount;
            insert(dbOALN, l);
        }
    }

    vx::MoneyConversion r = run();
    vx::convertDebtCards(r);
    vx::convertAccountableCards(r);

    // The model: the former sum (whole cents already) times the factor to the money unit;
    // the new lines in cents plus the rounding line within 0.0049 of it.
    const auto toUnit = [](std::int64_t aSum) { return std::int64_t(std::llround(static_cast<long double>(aSum) / 3.4528L)); };
    // Rounds to whole cents with exact halves to the even cent: 150 gives 200, 250 gives 200 as
    // well, and -150 gives -200. Division in C++ cuts towards zero, so the rest has the sign of
    // the amount, and the two signs need their own conditions.
    const auto cents = [](std::int64_t v) {
        const std::int64_t q = v / 100, rest = v % 100;
        const std::int64_t c = rest > 50 || (rest == 50 && q % 2) ? q + 1 : rest < -50 || (rest == -50 && q % 2) ? q - 1 : q;
        return c * 100;
    };
    std::map<std::string, std::int64_t> debtLines;
    for (const auto& l : all<drcr_line_record_type>(dbDCLN)) {
        const std::int64_t v = l.DB - l.CR + l.Discount[0] + l.Discount[1];
        // The rounding line is taken as it stands, since it is there for the part below a cent,
        // such as 73; rounding it to 100 would bring back the drift it removes.
        debtLines[l.Code.raw().toStdString()] += l.Notes.raw() == "Apvalinimo paklaida" ? v : cents(v);
    }
    for (const auto& h : all<drcr_header_record_type>(dbDCHD)) {
        const std::string code = h.Code.raw().toStdString();
        EXPECT_EQ(h.Balance, toUnit(debtSums[code])) << code;
        // A difference of 49 units already fails, so at most 48 may remain. With three lines of
        // 0.10 it would be 900 - 869 = 31.
        EXPECT_LT(std::llabs(debtLines[code] - h.Balance), 49) << code;
    }
    std::map<std::string, std::int64_t> personLines;
    for (const auto& l : all<on_account_line_record_type>(dbOALN))
        personLines[l.PersonCode.raw().toStdString()] +=
            l.Doc.Code.raw() == "Apvalinimo paklaida" ? l.Amount : cents(l.Amount);
    for (const auto& h : all<on_account_header_record_type>(dbOAHD)) {
        const std::string code = h.PersonCode.raw().toStdString();
        EXPECT_EQ(h.Balance, toUnit(personSums[code])) << code;
        EXPECT_LT(std::llabs(personLines[code] - h.Balance), 49) << code;
    }
}

}  // namespace money_conversion_test
