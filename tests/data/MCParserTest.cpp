/*
 * Checks an evaluator of formulas with arithmetic, conditions, functions and cells in columns A to
 * D, rows 0 to 31. It answers a value, error 1033 for malformed text or 1034 for a failed
 * calculation. Cells live in a table that outlasts a call, so check() empties and refills it for
 * each case and the fixture empties it after each test. The earlier tests call
 * vx::evaluateFormula, which returns the error codes; the later ones call EvaluateFormula, which
 * throws them as EVexadorException.
 */
#include "data/MCParser.h"
#include "data/MyErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Columns count from 1 and rows from 0, so {A, 0, 200} puts 200 into A0.
struct CellValue {
    int column;
    int row;
    double value;
};

// With the defaults, a case that expects a value can end after it. In a case that expects an
// error, value is a filler that nothing compares.
struct FormulaCase {
    const char* name;
    std::string formula;
    std::vector<CellValue> cells;
    double value;         // when errorCode is 0
    int errorCode = 0;    // 1033 or 1034
    int errorNumber = 0;  // of 1034: 0 value, 1 division
};

constexpr int A = 1, B = 2, C = 3, D = 4;

class MCParserTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so cells never leak into the next test.
    void TearDown() override { ClearFormulaCells(); }

    // Clearing first keeps the cells of one case out of the next. It also wipes whatever a test
    // stored beforehand, so tests that need cells with error flags call the evaluator directly.
    static void check(const FormulaCase& c, TFormulaCallback callback = nullptr)
    {
        SCOPED_TRACE(std::string(c.name) + ": " + c.formula);
        ClearFormulaCells();
        for (const CellValue& cell : c.cells)
            SetFormulaCell(cell.column, cell.row, cell.value);
        const vx::FormulaResult result = vx::evaluateFormula(QByteArray::fromStdString(c.formula), callback);
        EXPECT_EQ(result.errorCode, c.errorCode);
        // Compares with a tolerance of a few units in the last place, since results such as 0.18
        // have no exact double.
        if (c.errorCode == 0)
            EXPECT_DOUBLE_EQ(result.value, c.value);
        else
            EXPECT_EQ(result.errorNumber, c.errorNumber);
    }
};

// A sum of n ones has 2n - 1 characters, so 128 ones make 255.
std::string longSum(int ones)  // "1+1+...+1"
{
    std::string text = "1";
    for (int i = 1; i < ones; ++i)
        text += "+1";
    return text;
}

TEST_F(MCParserTest, ArithmeticAndGrouping)
{
    // Operators of equal rank group from the left: 10-2-3 is (10-2)-3 = 5 and 12/4/3 is (12/4)/3 =
    // 1. The nesting case has 127 + 1 + 127 = 255 characters, the longest text accepted.
    const FormulaCase cases[] = {
        {"precedence", "2+3*4", {}, 14},
        {"brackets", "(2+3)*4", {}, 20},
        {"left subtraction", "10-2-3", {}, 5},
        {"left division", "12/4/3", {}, 1},
        {"percent", "18%", {}, 0.18},
        {"percent of a cell", "A0*18%", {{A, 0, 200}}, 36},
        {"lower case", "a0*2+b1", {{A, 0, 3}, {B, 1, 1}}, 7},
        {"blanks between tokens", "  2 +\t3 ", {}, 5},
        {"number with leading dot", ".5*4", {}, 2},
        {"number with trailing dot", "5.+1", {}, 6},
        {"unary minus after operator", "2*-3", {}, -6},
        {"unary minus after minus", "2--3", {}, 5},
        {"unary minus first", "-2+5", {}, 3},
        {"row with leading zeros", "A0001", {{A, 1, 9}}, 9},
        {"absent cell reads 0", "D31+1", {}, 1},
        {"nesting to the length limit",
         std::string(127, '(') + "1" + std::string(127, ')'), {}, 1},
    };
    for (const FormulaCase& c : cases)
        check(c);
}

TEST_F(MCParserTest, LongestTextIsAcceptedAndOneMoreCharacterIsNot)
{
    const std::string fits = longSum(128);  // 255 characters
    ASSERT_EQ(fits.size(), 255u);
    check({"255 characters", fits, {}, 128});
    check({"256 characters", fits + "1", {}, 0, 1033});
    // "%" becomes "/100": a text of 253 characters grows past the limit and is refused,
    // not cut into a different formula.
    const std::string reaches = longSum(125) + "+1%";
    // Replacing "%" by "/100" adds three characters: 252 + 3 = 255 still fits. With "+10%" the
    // text has 253 characters and grows to 256, one too many.
    ASSERT_EQ(reaches.size(), 252u);
    check({"lengthened to the limit", reaches, {}, 125.01});
    check({"lengthened past the limit", longSum(125) + "+10%", {}, 0, 1033});
}

// The comparison and logical operators take the whole expression before them and one
// factor after them; a textbook precedence parser gives other numbers for these.
TEST_F(MCParserTest, ConditionsTakeTheWholeLeftExpression)
{
    // With A0 = 5, "A0>2*3" is (5>2)*3 = 3 and "A0+1>2+3" is (6>2)+3 = 4. With A0 = 20,
    // "A0>1&A0<9" is ((20>1)&20)<9, that is 1<9 = 1, while brackets around both conditions give 0.
    // For "&" and "!" an operand counts as true from 1 upwards: 0.5, 0.99 and -1 are false. That
    // is why "A0>1&B1>0" with B1 = 0.5 becomes (1&0.5)>0 = 0.
    const FormulaCase cases[] = {
        {"right operand is one factor", "A0>2*3", {{A, 0, 5}}, 3},
        {"left operand is the whole sum", "A0+1>2+3", {{A, 0, 5}}, 4},
        {"chained condition", "A0>1&A0<9", {{A, 0, 20}}, 1},
        {"bracketed conditions", "(A0>1)&(A0<9)", {{A, 0, 20}}, 0},
        {"and chain", "A0>1&B1>0", {{A, 0, 5}, {B, 1, 0.5}}, 0},
        {"and of bracketed conditions", "(A0>1)&(B1>0)", {{A, 0, 5}, {B, 1, 0.5}}, 1},
        {"negated left operand", "-2>1", {}, 0},
        {"negated right operand", "0>-1", {}, 1},
        {"product on the left", "2*3>5", {}, 1},
        {"within brackets only", "1+(2>3)", {}, 1},
        {"greater or equal", "3>=3", {}, 1},
        {"less or equal", "4<=3", {}, 0},
        {"not equal", "1<>2", {}, 1},
        {"equal", "2=2", {}, 1},
        {"half is false in and", "0.5&1", {}, 0},
        {"one true side in or", "0.5!1", {}, 1},
        {"neither side in or", "0!0.99", {}, 0},
        {"negative is false", "-1&1", {}, 0},
        {"range as right operand", "A0>A1:A3", {{A, 0, 7}, {A, 1, 1}, {A, 2, 2}, {A, 3, 3}}, 1},
        {"condition in a function", "R(A0>1)", {{A, 0, 2}}, 1},
    };
    for (const FormulaCase& c : cases)
        check(c);
}

TEST_F(MCParserTest, RangesAndFunctions)
{
    // Powers of ten in row 1 show which cells a sum took: A1:C1 is 1 + 10 + 100 = 111.
    const std::vector<CellValue> row = {{A, 1, 1}, {A, 2, 2}, {A, 3, 3}, {B, 1, 10}, {C, 1, 100}};
    // A range sums one column downwards or one row to the right; other directions are syntax
    // errors, not 0. The R cases fit adding 0.5 and dropping the fraction: -2.7 + 0.5 = -2.2 gives
    // -2, not -3. M counts months across years, so March 2024 less November 2023 is 4. Q gives
    // 2024 * 4 = 8096 for the first quarter of 2024. F without a callback returns its argument.
    const FormulaCase cases[] = {
        {"range down a column", "A1:A3", row, 6},
        {"range along a row", "A1:C1", row, 111},
        {"one-cell range", "B1:B1", row, 10},
        {"range is an operand", "A1:A3*2", row, 12},
        {"negated range", "-A1:A3", row, -6},
        {"range over absent cells", "D1:D5", row, 0},
        {"range upwards", "A3:A1", row, 0, 1033},
        {"range leftwards", "C1:A1", row, 0, 1033},
        {"range diagonal", "A1:B2", row, 0, 1033},
        {"range of three", "A1:A2:A3", row, 0, 1033},
        {"range needs a cell", "A1:2", row, 0, 1033},
        {"round half up", "R(2.5)", {}, 3},
        {"round negative half", "R(-2.5)", {}, -2},
        {"round negative", "R(-2.7)", {}, -2},
        {"truncate", "T(-2.7)", {}, -2},
        {"truncate positive", "T(2.7)", {}, 2},
        {"months between dates", "M(20240315)-M(20231115)", {}, 4},
        {"quarter", "Q(20240315)", {}, 8096},
        {"two-digit year", "Y(240315)", {}, 2024},
        {"four-digit year", "Y(19991231)", {}, 1999},
        {"callback absent", "F(7)", {}, 7},
        {"round out of range", "R(2*10000000000000000000)", {}, 0, 1034},
        {"date below range", "M(-1)", {}, 0, 1034},
        {"date above range", "Y(29991232)", {}, 0, 1034},
        {"largest date", "Y(29991231)", {}, 2999},
        {"function needs brackets", "R 5", {}, 0, 1033},
        {"function not closed", "R(5", {}, 0, 1033},
    };
    for (const FormulaCase& c : cases)
        check(c);

    // The callback doubles its argument, so the result is 7 * 2 + 1 = 15.
    check({"callback given", "F(7)+1", {}, 15}, [](double x) { return x * 2; });
    // An infinite result from the callback must end as error 1034 and not reach the caller as a
    // value.
    check({"callback result infinite", "F(7)", {}, 0, 1034}, [](double) { return HUGE_VAL; });
}

TEST_F(MCParserTest, SyntaxErrors)
{
    // Several texts sit just outside what is accepted elsewhere: row 32 after 31, five row digits
    // after the four of "A0001", "--1" against "2--3", and "3> =3", where a blank splits the
    // operator. The long run of nines ends in a letter, so the answer must be the syntax error.
    const char* const formulas[] = {
        "X1", "2^3", "--1", "A32", "1,5", "", "   ", "1.2.3", ".", "()", "(1))", "(1", "1 2", "1+", "*2",
        "AB1", "A", "A00001", "E1", "3> =3", "A1(2)", "2(3)", "R(1)(2)", ">1", "1>", "1&&1", "- -1",
        "A0:", ":A0", "1;2", "+1", "1*+2", "\xDE", "9999999999999999999999999999999999999999x",
    };
    for (const char* formula : formulas)
        check({"syntax", formula, {}, 0, 1033});
    check({"control bytes are blanks", "1\n+\t2\x01", {}, 3});
}

TEST_F(MCParserTest, ValueAndDivisionErrors)
{
    // The first number is the error flag, the second the kind and the third the value. A5 has its
    // flag set; A6 has no flag but is of kind 2, where a sound cell has 1.
    vx::putFormulaCell(A, 5, vx::FormulaCell{1, 1, 3});
    vx::putFormulaCell(A, 6, vx::FormulaCell{0, 2, 3});
    // A syntax error outranks a value error, which outranks a division by zero. "1/0+A5" reports
    // number 0 and "1/0+" reports 1033, so a zero divisor must not end the parsing early.
    const struct {
        const char* name;
        const char* formula;
        int errorCode;
        int errorNumber;
    } cases[] = {
        {"division by zero", "1/0", 1034, 1},
        {"division by a zero expression", "1/(2-2)", 1034, 1},
        {"cell with its error flag", "A5+1", 1034, 0},
        {"cell of another kind", "A6", 1034, 0},
        {"error cell inside a range", "A4:A6", 1034, 0},
        {"value error wins over division", "1/0+A5", 1034, 0},
        {"syntax error wins over value error", "A5+", 1033, 0},
        {"syntax error after division", "1/0+", 1033, 0},
        {"overflow", "A0*A0", 1034, 0},
        {"bare infinite cell", "D8", 1034, 0},
        {"negated infinite cell", "-D8", 1034, 0},
        {"bare NaN cell", "D9", 1034, 0},
        {"NaN cell in a condition", "D9>0", 1034, 0},
        {"NaN cell inside a range", "D7:D9", 1034, 0},
    };
    // Squaring 1e200 gives 1e400, beyond the range of a double, so "A0*A0" becomes infinite and is
    // reported as a value error.
    SetFormulaCell(A, 0, 1e200);
    SetFormulaCell(D, 8, HUGE_VAL);
    // A NaN has to be refused when the cell is used: "D9>0" would otherwise be plainly false and
    // hide it behind a valid 0.
    SetFormulaCell(D, 9, std::nan(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vx::FormulaResult result = vx::evaluateFormula(c.formula);
        EXPECT_EQ(result.errorCode, c.errorCode);
        EXPECT_EQ(result.errorNumber, c.errorNumber);
    }
}

TEST_F(MCParserTest, ErrorsRaiseTheNumberedMessageWithTheFormulaInUnicode)
{
    // The literal is split as "\xDE" "1" because the hex escape would otherwise swallow the digit.
    // Byte 0xDE is the KBL letter Č, so the message shows Č1. The "a5" case shows that the message
    // quotes the formula in the case it was typed.
    const struct {
        QByteArray formula;
        int code;
        QString message;
    } cases[] = {
        {"X1", 1033, QStringLiteral("Klaidinga išraiška X1.")},
        {"\xDE" "1", 1033, QStringLiteral("Klaidinga išraiška Č1.")},
        {"1/0", 1034, QStringLiteral("Matematinė klaida skaičiuojant 1/0.")},
        {"a5", 1034, QStringLiteral("Matematinė klaida skaičiuojant a5.")},
    };
    // Without this flagged cell "a5" would read an absent cell as 0 and raise nothing.
    vx::putFormulaCell(A, 5, vx::FormulaCell{1, 1, 0});
    for (const auto& c : cases) {
        try {
            EvaluateFormula(c.formula);
            // Reached only when the call returns, so a formula that stops raising cannot pass
            // unnoticed.
            ADD_FAILURE() << c.formula.constData() << " did not raise";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_DOUBLE_EQ(EvaluateFormula("2+3*4"), 14);
}

TEST_F(MCParserTest, CellTable)
{
    SetFormulaCell(A, 0, 1);
    UpdateFormulaCell(A, 0, 2);
    UpdateFormulaCell(B, 0, 5);  // absent: stays absent
    vx::putFormulaCell(C, 0, vx::FormulaCell{1, 1, 7});
    UpdateFormulaCell(C, 0, 8);  // unsound: left as it is
    EXPECT_EQ(vx::formulaCell(A, 0)->value, 2);
    EXPECT_FALSE(vx::formulaCell(B, 0).has_value());
    EXPECT_EQ(vx::formulaCell(C, 0)->value, 7);
    SetFormulaCell(C, 0, 9);  // replaces the unsound cell with a sound one
    EXPECT_EQ(vx::formulaCell(C, 0)->errorFlag, 0);
    EXPECT_DOUBLE_EQ(EvaluateFormula("A0+C0"), 11);

    // Columns 0 and 5 and row 32 lie one step outside the table. Here they throw
    // std::out_of_range, whereas "A32" inside a formula is error 1033.
    EXPECT_THROW(SetFormulaCell(0, 0, 1), std::out_of_range);
    EXPECT_THROW(SetFormulaCell(5, 0, 1), std::out_of_range);
    EXPECT_THROW(UpdateFormulaCell(A, 32, 1), std::out_of_range);

    try {
        // The scope object lives inside the try block, so the exception from the division destroys
        // it on the way out. The loop below then expects the whole table to be empty, including A0
        // and C0, which were set before the scope began.
        vx::FormulaCellsScope scope;
        SetFormulaCell(D, 31, 1);
        EvaluateFormula("D31/0");
    } catch (const EVexadorException&) {
    }
    for (int column = A; column <= D; ++column)
        for (int row = 0; row < 32; ++row)
            EXPECT_FALSE(vx::formulaCell(column, row).has_value()) << column << "/" << row;
}

// Any text, however malformed, answers a finite value or 1033/1034, and leaves the cells
// as they were.
TEST_F(MCParserTest, RandomTextsNeverCrash)
{
    // The NUL piece is built with an explicit length, because a string made from the literal "\0"
    // would be empty.
    const std::string pieces[] = {"A0", "B1", "C31", "D7", "A32", "A", "1", "0", "2.5", ".", "..", "(", ")",
                                  "+", "-", "*", "/", ":", ">", "<", "=", ">=", "<=", "<>", "!", "&", "%",
                                  "R(", "T(", "M(", "Q(", "Y(", "F(", "20240315", " ", "x", "^", ",",
                                  "\xDE", std::string(1, '\0'), "\xFF", "99999999999999999999"};
    // A fixed seed makes a failing run repeatable, and the failure messages print it with the text
    // in hex, as the text may hold NULs and unprintable bytes.
    const unsigned seed = 20240315;
    std::mt19937 random(seed);
    SetFormulaCell(A, 0, 5);
    SetFormulaCell(B, 1, -2);
    vx::putFormulaCell(D, 7, vx::FormulaCell{1, 1, 1});
    int values = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray text;
        // Counts pieces, not characters, in the texts built from pieces. As many pieces are longer
        // than one character, 120 of them can pass the limit of 255 and exercise that refusal too.
        const int length = std::uniform_int_distribution<int>(0, 120)(random);
        const bool bytes = i % 5 == 0;  // every fifth text is raw bytes
        for (int n = 0; n < length; ++n) {
            if (bytes) {
                text += char(std::uniform_int_distribution<int>(0, 255)(random));
            } else {
                const std::string& piece = pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
                // Passing the length keeps the NUL piece; appending a plain char pointer would
                // stop before it.
                text += QByteArray(piece.data(), qsizetype(piece.size()));
            }
        }
        // Through the public entry, so that the message is built for every kind of text too.
        try {
            // The callback returns its argument, so F( takes the path through a real callback
            // without changing the value.
            const double value = EvaluateFormula(text, [](double x) { return x; });
            ++values;
            ASSERT_TRUE(std::isfinite(value)) << "seed " << seed << ": " << text.toHex().constData();
        } catch (const EVexadorException& e) {
            ASSERT_TRUE(e.ErrorCode() == 1033 || e.ErrorCode() == 1034)
                << "seed " << seed << ": " << text.toHex().constData();
            ASSERT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_GT(values, 0);  // the generator does reach sound formulas
    // None of the texts may have changed the table: the two values, the flag on D7 and the absence
    // of C0 must be as they were before the loop.
    EXPECT_EQ(vx::formulaCell(A, 0)->value, 5);
    EXPECT_EQ(vx::formulaCell(B, 1)->value, -2);
    EXPECT_EQ(vx::formulaCell(D, 7)->errorFlag, 1);
    EXPECT_FALSE(vx::formulaCell(C, 0).has_value());
}

}  // namespace
