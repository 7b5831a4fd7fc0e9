/*
 * Evaluates arithmetic formulas over 128 cells, A0 to D31, kept in one array for the whole
 * process. prepare rewrites the text so that each operator is one character; Parser then reads one
 * token ahead and computes while it parses, building no tree. A syntax error ends the parse by
 * exception, while range and division errors set flags and let it run on, so a syntax error
 * further right takes precedence. evaluateFormula returns the outcome as codes, and
 * EvaluateFormula throws on a failure. Cells must be filled before the formula that reads them,
 * since an empty one counts as 0.
 */
#include "data/MCParser.h"

#include "data/DUtils.h"
#include "data/KBL.h"
#include "data/MyErrors.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int CellColumns = 4;
constexpr int CellRows = 32;

// Every evaluation shares these cells and no lock guards them, so writing cells and evaluating
// must not overlap on different threads.
std::array<std::optional<vx::FormulaCell>, CellColumns * CellRows> cells;

std::optional<vx::FormulaCell>& cellAt(int column, int row)
{
    if (column < 1 || column > CellColumns || row < 0 || row >= CellRows)
        throw std::out_of_range("formula cell outside A0..D31");
    // The cells lie column by column: A0 is 0, A31 is 31, B0 is 32 and D31 is 127.
    return cells[(column - 1) * CellRows + row];
}

// The prepared text carries the two-letter comparisons as one character each; blanks
// and control bytes all read as blanks, so these three cannot come from the user.
constexpr char GeChar = '\x01';
constexpr char LeChar = '\x02';
constexpr char NeChar = '\x03';

enum class Tok : quint8 {
    Plus, Minus, Mul, Div, Colon, Gt, Eq, Lt, Ge, Le, Ne, Or, And, LParen, RParen,
    Number, Func, Cell, End, Bad
};

// Value belongs to a Number, Row and Col to a Cell, FuncName to a Func; in other tokens they stay
// zero.
struct TokenRec {
    Tok State = Tok::End;
    double Value = 0;
    qint32 Row = 0;
    qint32 Col = 0;
    char FuncName = 0;
};

// The three marks have codes below the blank's and must be excepted. The cast keeps bytes from 80
// up, negative where char is signed, from passing as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != GeChar && c != LeChar && c != NeChar; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // The search goes on in the source after each hit, so inserted text is not searched again. The
    // searched text must not be empty, since pos moves on by its length.
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out.append(text, pos, hit - pos).append(to);
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

// Upper case, "%" as "/100", comparisons as single characters; nullopt when too long.
std::optional<std::string> prepare(const QByteArray& formula)
{
    std::string text(formula.constData(), static_cast<size_t>(formula.size()));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (static_cast<unsigned char>(c) <= ' ')
            c = ' ';
    }
    // This is a plain text change: "50%" becomes "50/100", and "100/50%" becomes "100/50/100",
    // which is 0.02.
    replaceAll(text, "%", "/100");
    // Measured at this point, a percent sign counts as four characters and ">=" still as two.
    if (text.size() > static_cast<size_t>(vx::FormulaMaxLength))
        return std::nullopt;
    replaceAll(text, ">=", std::string(1, GeChar));
    replaceAll(text, "<=", std::string(1, LeChar));
    replaceAll(text, "<>", std::string(1, NeChar));
    return text;
}

struct SyntaxError {};

// Recursive descent over the formula grammar. The eight comparison and logical operators
// take the whole expression before them (within the same brackets) as their left operand
// and one factor as their right; the result goes on as a primary. Depth is bounded by the
// text length (every nesting level consumes a bracket).
class Parser {
public:
    // The text is held by reference and must outlive the parser. The callback may be null.
    Parser(const std::string& text, TFormulaCallback callback) : text_(text), callback_(callback) {}

    double run()
    {
        next();
        const double value = expression();
        // Whatever is left over is an error: in "1 2" the expression ends after 1 with a number
        // still waiting.
        if (tok_.State != Tok::End)
            throw SyntaxError();
        return value;
    }

    bool valueError = false;
    bool divisionError = false;

private:
    void next()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
        // Clears the former token, which is why operand and primary copy the fields they need
        // before they call next.
        tok_ = TokenRec();
        if (pos_ >= text_.size()) {
            tok_.State = Tok::End;
            return;
        }
        const char c = text_[pos_];
        if (isDigit(c) || c == '.')
            return readNumber();
        if (c >= 'A' && c <= 'D')
            return readCell();
        ++pos_;
        switch (c) {
        case 'R': case 'T': case 'M': case 'Q': case 'Y': case 'F':
            tok_.State = Tok::Func;
            tok_.FuncName = c;
            return;
        case '+': tok_.State = Tok::Plus; return;
        case '-': tok_.State = Tok::Minus; return;
        case '*': tok_.State = Tok::Mul; return;
        case '/': tok_.State = Tok::Div; return;
        case ':': tok_.State = Tok::Colon; return;
        case '>': tok_.State = Tok::Gt; return;
        case '=': tok_.State = Tok::Eq; return;
        case '<': tok_.State = Tok::Lt; return;
        case GeChar: tok_.State = Tok::Ge; return;
        case LeChar: tok_.State = Tok::Le; return;
        case NeChar: tok_.State = Tok::Ne; return;
        case '!': tok_.State = Tok::Or; return;
        case '&': tok_.State = Tok::And; return;
        case '(': tok_.State = Tok::LParen; return;
        case ')': tok_.State = Tok::RParen; return;
        // Nothing is thrown here; the parser fails when it meets the token, as no rule accepts
        // Bad.
        default: tok_.State = Tok::Bad; return;
        }
    }

    void readNumber()
    {
        const size_t start = pos_;
        bool dot = false;
        // A second dot ends the number, so "1.2.3" reads as 1.2 and .3, which no rule accepts side
        // by side. There is no exponent form.
        while (pos_ < text_.size() && (isDigit(text_[pos_]) || (text_[pos_] == '.' && !dot))) {
            dot = dot || text_[pos_] == '.';
            ++pos_;
        }
        const std::string_view read(text_.data() + start, pos_ - start);
        if (read == ".") {
            tok_.State = Tok::Bad;
            return;
        }
        QByteArray numeral;
        if (read.front() == '.')
            numeral += '0';
        numeral.append(read.data(), qsizetype(read.size()));
        tok_.State = Tok::Number;
        bool ok = false;
        tok_.Value = numeral.toDouble(&ok);
        // A number too large for a double is a value error, not a syntax error, so parsing goes on
        // with 0.
        if (!ok || !std::isfinite(tok_.Value)) {
            valueError = true;
            tok_.Value = 0;
        }
    }

    void readCell()
    {
        tok_.Col = text_[pos_] - 'A' + 1;
        ++pos_;
        size_t digits = 0;
        qint32 row = 0;
        // Four digits at most keep row within 9999, so it cannot overflow. "A007" is A7; "A12345"
        // stops at 1234 and fails the row limit.
        while (digits < 4 && pos_ < text_.size() && isDigit(text_[pos_])) {
            row = row * 10 + (text_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digits == 0 || row >= CellRows) {  // also a second letter: "AB1" 
            tok_.State = Tok::Bad;
            return;
        }
        tok_.State = Tok::Cell;
        tok_.Row = row;
    }

    void expect(Tok kind)
    {
        if (tok_.State != kind)
            throw SyntaxError();
        next();
    }

    static bool isCondition(Tok kind)
    {
        switch (kind) {
        case Tok::Gt: case Tok::Eq: case Tok::Lt: case Tok::Ge: case Tok::Le: case Tok::Ne:
        case Tok::And: case Tok::Or:
            return true;
        default:
            return false;
        }
    }

    double checked(double value)
    {
        // The 0 keeps the rest of the parse on finite numbers; the flag has already decided the
        // result.
        if (!std::isfinite(value)) {
            valueError = true;
            return 0;
        }
        return value;
    }

    // Continues a term whose first factor is already known.
    double termFrom(double value)
    {
        while (tok_.State == Tok::Mul || tok_.State == Tok::Div) {
            const Tok op = tok_.State;
            next();
            const double right = factor();
            if (op == Tok::Mul) {
                value = checked(value * right);
            } else if (right == 0) {
                // Dividing 0 by 0 ends here too, before checked could see it, so it counts as a
                // division error and not a value error.
                divisionError = true;
                value = 0;
            } else {
                value = checked(value / right);
            }
        }
        return value;
    }

    double expression()
    {
        double value = factor();
        // Each round takes up the result of the last condition as a first factor. "1+2>2*5"
        // compares 3 with 2, gets 1 and multiplies that by 5, giving 5; "1+2>(2*5)" gives 0.
        for (;;) {
            value = termFrom(value);
            while (tok_.State == Tok::Plus || tok_.State == Tok::Minus) {
                const Tok op = tok_.State;
                next();
                // The right side works out its own products first, so "1+2*3" adds 6.
                const double right = termFrom(factor());
                value = checked(op == Tok::Plus ? value + right : value - right);
            }
            if (!isCondition(tok_.State))
                return value;
            const Tok op = tok_.State;
            next();
            value = condition(op, value, factor());
        }
    }

    static double condition(Tok op, double left, double right)
    {
        bool holds = false;
        switch (op) {
        case Tok::Gt: holds = left > right; break;
        case Tok::Eq: holds = left == right; break;
        case Tok::Lt: holds = left < right; break;
        case Tok::Ge: holds = left >= right; break;
        case Tok::Le: holds = left <= right; break;
        case Tok::Ne: holds = left != right; break;
        // For these two operators an operand is true from 1 upward: 0.5 and -3 both count as
        // false.
        case Tok::And: holds = left >= 1 && right >= 1; break;
        case Tok::Or: holds = left >= 1 || right >= 1; break;
        default: break;
        }
        return holds ? 1 : 0;
    }

    double factor()
    {
        if (tok_.State == Tok::Minus) {
            next();
            // One sign is allowed: "2*-3" is -6, while "--3" fails in primary. It covers a whole
            // range, so "-A1:A3" is minus the sum.
            return -operand();
        }
        return operand();
    }

    double operand()
    {
        if (tok_.State != Tok::Cell)
            return primary();
        const TokenRec first = tok_;
        next();
        if (tok_.State != Tok::Colon)
            return cellValue(first.Col, first.Row);
        next();
        if (tok_.State != Tok::Cell)
            throw SyntaxError();
        const TokenRec last = tok_;
        next();
        double sum = 0;
        // A range is one row or one column in rising order. "A1:C1" adds three cells and "A1:A1"
        // one; the block "A1:B2" and the reversed "C1:A1" are syntax errors.
        if (first.Row == last.Row && first.Col <= last.Col) {
            for (int col = first.Col; col <= last.Col; ++col)
                sum += cellValue(col, first.Row);
        } else if (first.Col == last.Col && first.Row <= last.Row) {
            for (int row = first.Row; row <= last.Row; ++row)
                sum += cellValue(first.Col, row);
        } else {
            throw SyntaxError();
        }
        return checked(sum);
    }

    double primary()
    {
        switch (tok_.State) {
        case Tok::Number: {
            const double value = tok_.Value;
            next();
            return value;
        }
        case Tok::LParen: {
            next();
            const double value = expression();
            expect(Tok::RParen);
            return value;
        }
        case Tok::Func: {
            const char name = tok_.FuncName;
            next();
            expect(Tok::LParen);
            const double x = expression();
            expect(Tok::RParen);
            return function(name, x);
        }
        default:
            throw SyntaxError();
        }
    }

    double function(char name, double x)
    {
        const bool dateFunction = name == 'M' || name == 'Q' || name == 'Y';
        // The limits must be tested before the cast further down, because converting a double that
        // does not fit qint32 is undefined.
        const bool inRange = dateFunction ? x >= 0 && x <= 29991231 : x >= -1e19 && x <= 1e19;
        if (!inRange) {
            valueError = true;
            return 0;
        }
        if (dateFunction) {
            const qint32 n = static_cast<qint32>(std::nearbyint(x));
            // Numbers the quarters on across years: 20231231 gives (24276 + 12 - 1) / 3 = 8095,
            // 20240101 gives 8096 and 20240515 gives 8097. The integer division drops the rest.
            if (name == 'Q')
                return (n / 10000 * 12 + (n / 100) % 100 - 1) / 3;
            qint32 day = 0, month = 0, year = 0;
            IntDate2DMY(n, day, month, year);
            // Months run on across years as well: month 5 of 2024 is 2024 * 12 + 5 = 24293.
            return name == 'M' ? double(year) * 12 + month : double(year);
        }
        switch (name) {
        case 'R': return std::trunc(x + 0.5);
        case 'T': return std::trunc(x);
        // Only F comes here, and without a callback it gives x itself.
        default: return checked(callback_ ? callback_(x) : x);
        }
    }

    double cellValue(int column, int row)
    {
        const std::optional<vx::FormulaCell>& cell = cellAt(column, row);
        if (!cell)
            return 0;
        // A cell with an error spoils the whole result, yet its number is still used so that the
        // parse can reach the end.
        if (cell->errorFlag != 0 || cell->kind != vx::FormulaCellValue)
            valueError = true;
        return checked(cell->value);
    }

    const std::string& text_;
    TFormulaCallback callback_;
    size_t pos_ = 0;
    TokenRec tok_;
};

}  // namespace

namespace vx {

FormulaResult evaluateFormula(const QByteArray& formula, TFormulaCallback callback)
{
    const std::optional<std::string> text = prepare(formula);
    if (!text)
        return {0, 1033, 0};
    Parser parser(*text, callback);
    double value = 0;
    try {
        value = parser.run();
    } catch (const SyntaxError&) {
        return {0, 1033, 0};
    }
    // When a formula has both errors, the value error is the one reported. The code is the same
    // for both and only the last number tells them apart.
    if (parser.valueError)
        return {0, 1034, 0};
    if (parser.divisionError)
        return {0, 1034, 1};
    return {value, 0, 0};
}

}  // namespace vx

double EvaluateFormula(const QByteArray& formula, TFormulaCallback callback)
{
    const vx::FormulaResult result = vx::evaluateFormula(formula, callback);
    // The formula is stored text, so it is turned into screen text for the exception.
    if (result.errorCode != 0)
        throw EVexadorException(result.errorCode, Kbl2String(formula), QString(), QString(), result.errorNumber);
    return result.value;
}

void SetFormulaCell(int column, int row, double value)
{
    // Replaces whatever the cell held, an error included.
    cellAt(column, row) = vx::FormulaCell{0, vx::FormulaCellValue, value};
}

void UpdateFormulaCell(int column, int row, double value)
{
    std::optional<vx::FormulaCell>& cell = cellAt(column, row);
    // Refreshes existing values only: an empty cell stays empty, and one with an error or of
    // another kind is left as it is.
    if (cell && cell->errorFlag == 0 && cell->kind == vx::FormulaCellValue)
        cell->value = value;
}

void ClearFormulaCells()
{
    cells.fill(std::nullopt);
}

namespace vx {

std::optional<FormulaCell> formulaCell(int column, int row)
{
    // Gives a copy, nullopt for an empty cell. Outside A0 to D31 cellAt throws, here as in the
    // other cell functions.
    return cellAt(column, row);
}

void putFormulaCell(int column, int row, const FormulaCell& cell)
{
    // Stores the cell as given, so an error can be put in; a formula that reads it then ends in a
    // value error.
    cellAt(column, row) = cell;
}

}  // namespace vx
