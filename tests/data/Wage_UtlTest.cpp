/*
 * Tests the wage arithmetic: deduction and tax formulas, the variables named in them, and pay
 * specs applied to money or to cents. Formula texts and variables are packed into fixed arrays by
 * small helpers and handed to the evaluators, which work through a shared table of cells. That
 * table has to be empty after an evaluation, whether it returned or threw, so the formula tests
 * look at it through cellsEmpty(). Money is an integer with four decimal places, while variables
 * and tax amounts are in cents, so expected values differ by a factor of 100 between the two
 * evaluators.
 */
#include "data/Wage_Utl.h"

#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/MCParser.h"
#include "data/MyErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// The sixteen lines of a code (a C array cannot be returned as it is).
struct Formulas {
    // The braces leave unused lines empty, and the evaluators skip empty lines.
    deduction_formula_string_array_type lines{};
};

// Text number i lands in line i + 1 of the code, which is the row that a reference such as A2
// means. Pass no more than sixteen texts, as the index is not checked.
Formulas lines(std::initializer_list<const char*> texts)
{
    Formulas formulas;
    int i = 0;
    for (const char* text : texts)
        formulas.lines[i++].setRaw(text);
    return formulas;
}

// The position in the list matters: the first variable is bound to cell B1, the second to B2.
// Places not given keep an empty name.
vx::DeductionVariables variables(std::initializer_list<vx::DeductionVariable> list)
{
    vx::DeductionVariables out;
    int i = 0;
    for (const vx::DeductionVariable& v : list)
        out[size_t(i++)] = v;
    return out;
}

// Columns count from 1 but rows from 0, because row 0 holds inputs such as A0. One filled cell is
// enough to return false.
bool cellsEmpty()
{
    for (int column = 1; column <= 4; ++column)
        for (int row = 0; row < 32; ++row)
            if (vx::formulaCell(column, row))
                return false;
    return true;
}

// Money amounts in these tests are in the home currency, not the shown one.
class WageUtlTest : public ::testing::Test {
protected:
    // As a fixture member it is constructed before the test body and destroyed after it, so the
    // whole body runs under this rate.
    vx::MoneyDisplayRateScope rate{0};
};

// Turns whole currency units into the four-decimal integer form: units(290) is 2900000.
constexpr std::int64_t units(std::int64_t n) { return n * 10000; }

TEST_F(WageUtlTest, DeductionAndTaxFormulas)
{
    // 15000 cents are 150,00, so PREMIJA*2 gives 300,00.
    const vx::DeductionVariables premija = variables({{"PREMIJA", 15000}});
    // Rows follow the line's place in the code even when lines before it are empty, so A2 in the
    // third case is the second line. In "a later line reads 0", A1 is 0 + 5 because A2 has no
    // value yet, A2 becomes 7, and the last line gives 12.
    const struct {
        const char* name;
        Formulas formulas;
        vx::DeductionVariables variables;
        std::int64_t deduction;  // Base 1000,00, Min 123,45, Pnpd 50,00, Decimals -2
        double tax;              // X = 100000 cents
    } cases[] = {
        {"all lines empty", lines({}), {}, 0, 0},
        {"line refers to the line above", lines({"A0*0.3", "A1-10"}), {}, units(290), 29000},
        {"empty lines are skipped", lines({"", "A0*0.3", "  \t", "A2-10", "\x01"}), {}, units(290), 29000},
        {"blanks and control bytes trimmed", lines({" \tA0/2\r\n"}), {}, units(500), 50000},
        {"a later line reads 0", lines({"A2+5", "7", "A1+A2"}), {}, units(12), 1200},
        {"the last non-empty line wins", lines({"A0", "1"}), {}, units(1), 100},
        {"named variable", lines({"PREMIJA*2"}), premija, units(300), 30000},
        {"variable of no name reads 0", lines({"B2+1"}), premija, units(1), 100},
        {"cents rounded", lines({"A0/3"}), {}, 3333300, 100000.0 / 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With Decimals -2 a third of 1000,00 becomes 333,33, stored as 3333300. The tax evaluator
        // below keeps the unrounded 33333.33... cents.
        EXPECT_EQ(vx::evalDeductionFormulas(c.formulas.lines, -2, units(1000), 1234500, units(50), c.variables),
                  c.deduction);
        // Checked between the two calls as well, since a cell left by the first evaluator could
        // supply a value to the second.
        EXPECT_TRUE(cellsEmpty());
        EXPECT_DOUBLE_EQ(vx::evalTaxFormulas(c.formulas.lines, 100000, c.variables), c.tax);
        EXPECT_TRUE(cellsEmpty());
    }
}

TEST_F(WageUtlTest, MinAndPnpdOnlyInDeductions)
{
    const auto min = lines({"MIN"});
    const auto pnpd = lines({"PNPD+1"});
    // The fourth argument is what MIN reads and the fifth what PNPD reads, so the next formula
    // gives 50 + 1 = 51.
    EXPECT_EQ(vx::evalDeductionFormulas(min.lines, -2, units(1000), 1234500, units(50), {}), 1234500);
    EXPECT_EQ(vx::evalDeductionFormulas(pnpd.lines, -2, units(1000), 0, units(50), {}), units(51));
    for (const Formulas* formulas : {&min, &pnpd}) {
        try {
            vx::evalTaxFormulas(formulas->lines, 100000, {});
            // Reached when the evaluator does not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "the tax evaluator knows no MIN or PNPD";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1033);
        }
        EXPECT_TRUE(cellsEmpty());
    }
    // C0 and D0 are not set for taxes: they read 0.
    EXPECT_DOUBLE_EQ(vx::evalTaxFormulas(lines({"C0+D0+1"}).lines, 0, {}), 100);
}

TEST_F(WageUtlTest, DecimalsZeroKeepsTheMoneyTypesOwnPrecision)
{
    const auto third = lines({"A0/3"});
    // The input 100 stands for 0.0100, and a third of it is 33.33 in stored form. Decimals 0
    // rounds that to 33, whereas -2 rounds 0.0033 to whole cents and leaves 0.
    EXPECT_EQ(vx::evalDeductionFormulas(third.lines, 0, 100, 0, 0, {}), 33);  // 0.0033 units
    EXPECT_EQ(vx::evalDeductionFormulas(third.lines, -2, 100, 0, 0, {}), 0);
    EXPECT_EQ(vx::evalDeductionFormulas(third.lines, 0, -100, 0, 0, {}), -33);
}

TEST_F(WageUtlTest, VariableNamesAreReplacedInOnePass)
{
    // Variables are replaced one after another in list order, each in a single pass that does not
    // rescan the text it has just inserted. So B+B becomes B1+B1 without growing further, but A
    // turns into B1 and the second variable, itself named B1, then makes it B2. Order also decides
    // between overlapping names: with PREM first, PREMIJA is left as B1IJA. An unnamed variable
    // still uses up its number.
    const struct {
        const char* name;
        vx::DeductionVariables variables;
        const char* line;
        const char* bound;
    } cases[] = {
        {"case-sensitive", variables({{"PREMIJA", 0}}), "premija*2+PREMIJA", "premija*2+B1"},
        {"every occurrence", variables({{"X", 0}, {"Y", 0}}), "X+Y*X", "B1+B2*B1"},
        {"name inside its replacement", variables({{"B", 0}}), "B+B", "B1+B1"},
        {"digit name", variables({{"1", 0}}), "1+11", "B1+B1B1"},
        {"longer name first", variables({{"PREMIJA", 0}, {"PREM", 0}}), "PREMIJA+PREM", "B1+B2"},
        {"prefix name first", variables({{"PREM", 0}, {"PREMIJA", 0}}), "PREMIJA", "B1IJA"},
        {"a later variable sees the earlier one's text", variables({{"A", 0}, {"B1", 0}}), "A", "B2"},
        {"unnamed variables skipped", variables({{"", 0}, {"Q", 0}}), "Q", "B2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::bindDeductionVariables(c.line, c.variables), QByteArray(c.bound));
    }
}

TEST_F(WageUtlTest, FormulaErrorsPropagateWithTheCellsCleared)
{
    const vx::DeductionVariables premija = variables({{"PREMIJA", 15000}});
    // Code 1033 goes with text that cannot be parsed, 1034 with a calculation that fails. In
    // "division by zero" the third line is empty, so A3 reads 0.
    const struct {
        const char* name;
        Formulas formulas;
        int code;
        QString message;
    } cases[] = {
        {"lower-case variable is no name", lines({"premija*2"}), 1033,
         QStringLiteral("Klaidinga išraiška premija*2.")},
        {"division by zero", lines({"1", "A1/A3"}), 1034, QStringLiteral("Matematinė klaida skaičiuojant A1/A3.")},
        {"message shows the bound text", lines({"PREMIJA/0"}), 1034,
         QStringLiteral("Matematinė klaida skaičiuojant B1/0.")},
        // "%" grows the line past the evaluator's limit: refused, not cut into another formula.
        {"percent lengthens past the limit", lines({(std::string("1") + std::string(64, '%')).c_str()}), 1033,
         QStringLiteral("Klaidinga išraiška 1") + QString(64, u'%') + QStringLiteral(".")},
        {"result beyond the money type", lines({"99999999999999999999*99999999999999999999"}), 1034,
         QStringLiteral("Matematinė klaida skaičiuojant 99999999999999999999*99999999999999999999.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vx::evalDeductionFormulas(c.formulas.lines, -2, units(1000), 0, 0, premija);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            // The text is compared too, because it must quote the line as evaluated: PREMIJA/0 is
            // reported as B1/0.
            EXPECT_EQ(e.message(), c.message);
        }
        // The evaluator has thrown by now, so this shows that the cells are cleared on the error
        // path too.
        EXPECT_TRUE(cellsEmpty());
    }
}

// Puts deduction variable n (1..5) into a "DEFAULT WAGES" record image.
void putVariable(QByteArray& record, int n, const QByteArray& name, std::int64_t cents)
{
    // Slots are 83 bytes apart from offset 121, so variable 3 starts at 121 + 166 = 287.
    const int at = 121 + 83 * (n - 1);
    // A length byte comes first, then up to ten name bytes; a longer name would run into the cents
    // at offset 11.
    record[at] = char(name.size());
    record.replace(at + 1, name.size(), name);
    // Stores six bytes, lowest first. 15000 is 0x3A98 and becomes 98 3A 00 00 00 00; -250 becomes
    // 06 FF FF FF FF FF, so the reader must extend the sign.
    for (int i = 0; i < 6; ++i)
        record[at + 11 + i] = char((cents >> (8 * i)) & 0xFF);
}

TEST_F(WageUtlTest, DeductionVariablesOfTheSettingsRecord)
{
    // Slots left at zero have a name length of 0 and must read back as unnamed, as slot 2 does
    // below.
    QByteArray record(825, '\0');
    auto put = [&](int n, const QByteArray& name, std::int64_t cents) { putVariable(record, n, name, cents); };
    put(1, "PREMIJA", 15000);
    put(3, "ALIM", -250);
    put(5, "0123456789", 1);
    record[121 + 83 * 3] = char(200);  // a damaged length reads no more than ten bytes
    const vx::DeductionVariables v = vx::deductionVariables(record);
    EXPECT_EQ(v[0].Name, "PREMIJA");
    EXPECT_EQ(v[0].Cents, 15000);
    EXPECT_TRUE(v[1].Name.isEmpty());
    EXPECT_EQ(v[2].Name, "ALIM");
    EXPECT_EQ(v[2].Cents, -250);
    EXPECT_EQ(v[3].Name.size(), 10);
    EXPECT_EQ(v[4].Name, "0123456789");
    EXPECT_EQ(v[4].Cents, 1);

    const vx::DeductionVariables none = vx::deductionVariables(QByteArray(100, 'x'));  // too short
    for (const vx::DeductionVariable& variable : none)
        EXPECT_TRUE(variable.Name.isEmpty());
}

// The loaded settings record is where the system's callers take the variables from.
TEST_F(WageUtlTest, EvaluatorsReadTheLoadedWageSettings)
{
    // DefaultWages is global, so the destructor puts the old record back even if an evaluator
    // throws, and later tests do not see this one's settings.
    struct Restore {
        QByteArray saved = DefaultWages;
        ~Restore() { DefaultWages = saved; }
    } restore;
    QByteArray record(825, '\0');
    // Using slot 2 binds PREMIJA to B2 and leaves B1 at 0, so the formula below gives 150 * 2 + 0
    // = 300.
    putVariable(record, 2, "PREMIJA", 15000);
    DefaultWages = record;
    const Formulas premija = lines({"PREMIJA*2+B1"});
    EXPECT_EQ(EvalDeductionFormulas(premija.lines, -2, units(1000), 0, 0), units(300));
    EXPECT_DOUBLE_EQ(EvalTaxFormulas(premija.lines, 100000), 30000);
    const Formulas example = lines({"A0*0.3", "A1-10"});
    EXPECT_EQ(EvalDeductionFormulas(example.lines, -2, units(1000), 0, 0), units(290));
    EXPECT_DOUBLE_EQ(EvalTaxFormulas(example.lines, 100000), 29000);
    EXPECT_EQ(EvalDeductionFormulas(lines({"MIN+PNPD"}).lines, -2, 0, units(2), units(3)), units(5));
    EXPECT_TRUE(cellsEmpty());
}

// The percentage is a fraction: 0.1 means ten percent.
new_extra_payment_type percent(float p)
{
    new_extra_payment_type s{};
    s._Type = wpPERCENT;
    s.Percent = p;
    return s;
}
new_extra_payment_type times(float t)
{
    new_extra_payment_type s{};
    s._Type = wpTIMES;
    s.Times = t;
    return s;
}
new_extra_payment_type amount(std::int64_t a)
{
    new_extra_payment_type s{};
    s._Type = wpAMOUNT;
    s.Amount = a;
    return s;
}
// Carries a non-zero amount, so that a result of 0 can come from the kind and not from an empty
// value.
new_extra_payment_type unknownKind()
{
    new_extra_payment_type s = amount(units(5));
    s._Type = 7;
    return s;
}

TEST_F(WageUtlTest, PaySpecsOnMoney)
{
    // For money the sign does not affect a fixed amount: 5,00 is added for '-' as well. It does
    // affect the other two kinds, where 200 less ten percent is 180 and 200 times 1.5 turns into
    // -300. In the last case 3 * 0.5 = 1.5 is rounded to 2.
    const struct {
        const char* name;
        char sign;
        new_extra_payment_type spec;
        std::int64_t amount;
        std::int64_t result;
    } cases[] = {
        {"percent up", '+', percent(0.1f), units(200), units(220)},
        {"percent down", '-', percent(0.1f), units(200), units(180)},
        {"percent of a negative amount", '+', percent(0.05f), -units(200), -units(210)},
        {"amount added", '+', amount(units(5)), units(200), units(205)},
        {"amount added for '-' too", '-', amount(units(5)), units(200), units(205)},
        {"times", '+', times(2), units(200), units(400)},
        {"times negated", '-', times(1.5f), units(200), -units(300)},
        {"other sign acts as '+'", '*', percent(0.1f), units(200), units(220)},
        {"unknown kind", '+', unknownKind(), units(200), 0},
        {"rounded to the money type", '+', times(0.5f), 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyPaySpec(c.sign, c.spec, c.amount), c.result);
    }
    // The product is far beyond a 64-bit integer and must throw instead of wrapping.
    EXPECT_THROW(ApplyPaySpec('+', times(3e38f), units(1000)), EVexadorException);
}

TEST_F(WageUtlTest, PaySpecsOnCents)
{
    // The cents version treats amounts differently from the money version: '-' subtracts, giving
    // 1000 - 500 = 500, and a sign other than '+' or '-' gives 0. Times and percent still treat
    // such a sign as '+'.
    const struct {
        const char* name;
        char sign;
        new_extra_payment_type spec;
        double result;  // of 1000 cents
    } cases[] = {
        {"amount subtracted", '-', amount(units(5)), 500},
        {"amount added", '+', amount(units(5)), 1500},
        {"amount with another sign", '*', amount(units(5)), 0},
        {"times", '+', times(2), 2000},
        {"times negated", '-', times(2), -2000},
        {"times with another sign", '*', times(2), 2000},
        {"percent up", '+', percent(0.25f), 1250},
        {"percent down", '-', percent(0.25f), 750},
        {"percent with another sign", '*', percent(0.25f), 1250},
        {"unknown kind", '+', unknownKind(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ApplyExtraPaymentFloat(c.sign, c.spec, 1000), c.result);
    }
}

TEST_F(WageUtlTest, EmptyPaySpecs)
{
    EXPECT_TRUE(IsEmptyExtraPayment(amount(0)));
    EXPECT_FALSE(IsEmptyExtraPayment(amount(1)));
    EXPECT_TRUE(IsEmptyExtraPayment(percent(0)));
    EXPECT_FALSE(IsEmptyExtraPayment(percent(0.05f)));
    EXPECT_TRUE(IsEmptyExtraPayment(times(0)));
    EXPECT_FALSE(IsEmptyExtraPayment(times(1)));
    // An unknown kind counts as empty although its amount is set, in line with the 0 it yields
    // when applied.
    EXPECT_TRUE(IsEmptyExtraPayment(unknownKind()));
}

TEST_F(WageUtlTest, ClearedPrintLineIsAllZero)
{
    wp_print_line_record_type line;
    // Filling with a non-zero pattern first makes any byte that ClearPrintLine leaves untouched
    // show up in the scan below.
    std::memset(&line, 0xA5, sizeof line);
    ClearPrintLine(line);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&line);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof line, [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(line.AddPTax.Code.isEmpty());
}

}  // namespace
