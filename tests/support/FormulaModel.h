#pragma once
// Formulas for the models of the computations that evaluate tax and deduction codes: a small
// expression tree that writes itself as formula text (every operation in brackets) and
// evaluates itself as the formula language defines it, each operation in double precision,
// with the money rounding that follows an evaluation; and exact fractions for the models'
// own sums and products of money. Only the forms the models generate: numbers, cells, the
// four operations, comparisons and the functions R, T, M, Q, Y, F.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>

namespace vxtest::formula {

using i128 = __int128;

inline i128 gcd128(i128 a, i128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// A fraction Num / Den, Den > 0, in lowest terms.
struct Ratio {
    i128 Num = 0;
    i128 Den = 1;

    Ratio() = default;
    Ratio(i128 n, i128 d = 1) : Num(n), Den(d)
    {
        if (Den == 0)
            throw std::domain_error("a fraction over 0");
        if (Den < 0) {
            Num = -Num;
            Den = -Den;
        }
        const i128 g = gcd128(Num, Den);
        if (g > 1) {
            Num /= g;
            Den /= g;
        }
    }
    friend Ratio operator+(Ratio a, Ratio b) { return {a.Num * b.Den + b.Num * a.Den, a.Den * b.Den}; }
    friend Ratio operator-(Ratio a, Ratio b) { return {a.Num * b.Den - b.Num * a.Den, a.Den * b.Den}; }
    friend Ratio operator*(Ratio a, Ratio b) { return {a.Num * b.Num, a.Den * b.Den}; }
    friend Ratio operator/(Ratio a, Ratio b) { return {a.Num * b.Den, a.Den * b.Num}; }
    friend bool operator<(Ratio a, Ratio b) { return a.Num * b.Den < b.Num * a.Den; }
    friend bool operator==(Ratio a, Ratio b) { return a.Num == b.Num && a.Den == b.Den; }
};

// The integer nearest to r, exact halves to the even one.
inline i128 roundHalfEven(Ratio r)
{
    i128 q = r.Num / r.Den;  // towards zero
    i128 rem = r.Num % r.Den;
    if (rem < 0) {
        q -= 1;
        rem += r.Den;
    }
    // r = q + rem / Den, 0 <= rem < Den
    const i128 twice = 2 * rem;
    if (twice > r.Den || (twice == r.Den && (q % 2 != 0)))
        q += 1;
    return q;
}

inline i128 truncate(Ratio r) { return r.Num / r.Den; }

// A decimal text as the formula reads it ("12.5"): only for fractions with a finite decimal form.
inline std::string decimalText(Ratio r)
{
    int places = 0;
    i128 pow10 = 1;
    while (pow10 % r.Den != 0 && places < 12) {
        pow10 *= 10;
        ++places;
    }
    if (pow10 % r.Den != 0)
        throw std::logic_error("no finite decimal form");
    i128 n = r.Num * (pow10 / r.Den);
    if (n < 0)
        throw std::logic_error("a negative literal");
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n != 0);
    while (int(digits.size()) <= places)
        digits.insert(digits.begin(), '0');
    if (places > 0)
        digits.insert(digits.end() - places, '.');
    return digits;
}

// Money rounded at `decimals` places (negative: tens, hundreds of the unit), halves to the even
// neighbour; a value within about 2.5 units of the last place of a half-way point counts as
// lying on it. Negative values are rounded as their magnitude.
inline double roundMoney(int decimals, double v)
{
    if (v < 0)
        return -roundMoney(decimals, -v);
    const double p = std::pow(10.0, std::abs(decimals));
    const double tolerance = std::fabs(v * 5.481726184209375e-16);
    const double s = decimals >= 0 ? v * p : v / p;
    const double t = decimals >= 0 ? tolerance * p : tolerance / p;
    auto nearestHalfDown = [](double x) { return std::ceil(x - 0.5); };
    const double lo = nearestHalfDown(s - t), hi = nearestHalfDown(s + t);
    const double f = std::fmod(lo, 2.0) == 0 ? lo : hi;
    return decimals >= 0 ? f / p : f * p;
}

// What a formula reads: its cells by name ("A0", "B12") and the function F.
struct Scope {
    std::map<std::string, double> Cells;
    std::function<double(double)> F;
};

struct Node {
    virtual ~Node() = default;
    virtual std::string text() const = 0;
    virtual double value(const Scope& s) const = 0;
};
using Expr = std::shared_ptr<const Node>;

// A literal: its decimal text, read as the nearest double.
struct Number : Node {
    Ratio V;
    explicit Number(Ratio v) : V(v) {}
    std::string text() const override { return decimalText(V); }
    double value(const Scope&) const override { return std::stod(text()); }
};

// A cell; Shown is how the formula names it (a variable name, MIN, PNPD), Cell the cell read.
struct Cell : Node {
    std::string Cell_, Shown;
    Cell(std::string c, std::string shown = {}) : Cell_(std::move(c)), Shown(shown.empty() ? Cell_ : std::move(shown)) {}
    std::string text() const override { return Shown; }
    double value(const Scope& s) const override
    {
        const auto it = s.Cells.find(Cell_);
        return it == s.Cells.end() ? 0.0 : it->second;
    }
};

// A date yyyymmdd as year x 12 + month; four-digit years only.
inline double monthIndexOfDate(double x)
{
    const auto n = std::int64_t(std::nearbyint(x));
    return double(n / 10000 * 12 + (n / 100) % 100);
}

struct Binary : Node {
    std::string Op;
    Expr L, R;
    Binary(std::string op, Expr l, Expr r) : Op(std::move(op)), L(std::move(l)), R(std::move(r)) {}
    std::string text() const override { return "(" + L->text() + Op + R->text() + ")"; }
    double value(const Scope& s) const override
    {
        const double a = L->value(s), b = R->value(s);
        if (Op == "+")
            return a + b;
        if (Op == "-")
            return a - b;
        if (Op == "*")
            return a * b;
        if (Op == "/") {
            if (b == 0)
                throw std::domain_error("a division by 0");
            return a / b;
        }
        if (Op == ">")
            return a > b ? 1 : 0;
        if (Op == "<")
            return a < b ? 1 : 0;
        if (Op == "=")
            return a == b ? 1 : 0;
        if (Op == ">=")
            return a >= b ? 1 : 0;
        if (Op == "<=")
            return a <= b ? 1 : 0;
        throw std::logic_error("an operator the models do not write");
    }
};

struct Function : Node {
    char Letter;
    Expr Arg;
    Function(char letter, Expr arg) : Letter(letter), Arg(std::move(arg)) {}
    std::string text() const override { return std::string(1, Letter) + "(" + Arg->text() + ")"; }
    double value(const Scope& s) const override
    {
        const double x = Arg->value(s);
        switch (Letter) {
        case 'R':
            return std::trunc(x + 0.5);
        case 'T':
            return std::trunc(x);
        case 'M':
            return monthIndexOfDate(x);
        case 'Q': {
            const auto n = std::int64_t(std::nearbyint(x));
            return double((n / 10000 * 12 + (n / 100) % 100 - 1) / 3);
        }
        case 'Y':
            return double(std::int64_t(std::nearbyint(x)) / 10000);
        case 'F':
            return s.F ? s.F(x) : x;
        default:
            throw std::logic_error("a function the models do not write");
        }
    }
};

inline Expr num(Ratio v) { return std::make_shared<Number>(v); }
inline Expr cell(const std::string& c, const std::string& shown = {}) { return std::make_shared<Cell>(c, shown); }
inline Expr bin(const std::string& op, Expr l, Expr r) { return std::make_shared<Binary>(op, std::move(l), std::move(r)); }
inline Expr fn(char letter, Expr arg) { return std::make_shared<Function>(letter, std::move(arg)); }

// A code's formula lines in order; an empty pointer is an empty line. The value of the last
// non-empty line, each line's value stored into A<line> before the next is read.
inline double evaluateLines(const std::vector<Expr>& aLines, Scope aScope)
{
    for (int i = 1; i <= 16; ++i)
        aScope.Cells["A" + std::to_string(i)] = 0;
    double last = 0;
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (!aLines[i])
            continue;
        last = aLines[i]->value(aScope);
        aScope.Cells["A" + std::to_string(i + 1)] = last;
    }
    return last;
}

}  // namespace vxtest::formula
