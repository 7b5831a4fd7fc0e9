// The pay line computation against a model of its rules written apart from it: generated
// payrolls (deduction codes of every mode with formulas over the base, the named amounts, MIN
// and PNPD; payment codes of every kind; persons with up to eight wage entries of every
// specification, alimony, advances around their month) computed line by line, every field
// and the amount to pay compared to the stored money unit. The model evaluates the formulas by
// its own reading of the formula language and of the money rounding; the code's evaluator is
// not used.
#include "payroll/PayRoll.h"

#include "data/MyErrors.h"
#include "data/TaxMode.h"
#include "data/Wage_Utl.h"
#include "shell/Run.h"
#include "support/FormulaModel.h"
#include "support/PayrollFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace ex = vxtest::formula;
using ex::Expr;
using ex::Ratio;

// --- The model ----------------------------------------------------------------------------

struct MDeduction {
    std::string Code;
    // The mode decides how a line uses the code: 's' entries add their bases together, 'P' goes to
    // the separate additional tax, char(0xE1) is taken from what is left after the others, and the
    // remaining modes take an entry of their own each time.
    char Mode = 's';
    std::vector<Expr> Lines;  // null: an empty line
};

struct MPayCode {
    std::string Code;
    // Kind 'A' feeds its deductions but pays nothing itself. Kinds 'A', 'I' and 'N' stay out of
    // the net base, and 'A', 'B', 'I' and 'K' stay out of the employer-tax base.
    char Kind = 'U';
    // Stored money counts ten-thousandths of a currency unit, so 12345600 is 1234.56.
    std::int64_t Rate = 0;
    std::vector<std::string> Deductions;
};

struct MVariable {
    std::string Name;  // empty: no variable
    // Hundredths, unlike the other amounts here, which are ten-thousandths; evaluate() therefore
    // divides these by 100 and the base by 10000.
    std::int64_t Cents = 0;
};

struct MAdvance {
    std::int32_t Date = 0;
    std::string Person;  // as stored, maybe in lower case
    std::int64_t Amount = 0;
};

struct MWorld {
    std::map<std::string, MDeduction> Deductions;
    std::map<std::string, MPayCode> PayCodes;
    // The position gives the formula cell: index 0 is B1 and index 4 is B5. An unnamed variable
    // defines no cell.
    std::array<MVariable, 5> Variables;
    std::vector<MAdvance> Advances;
};

struct MTax {
    std::string Code;
    // Holds two things in turn: while line() gathers entries it is the base of the deduction, and
    // after evaluation it is the amount withheld.
    std::int64_t Amnt = 0;
};

struct MLine {
    // Kinds, Codes and Wages share the index of the person's wage entry. A skipped entry keeps a
    // zero kind, an empty code and a zero wage, and later entries do not move up.
    std::array<char, 8> Kinds{};
    std::array<std::string, 8> Codes{};
    std::array<std::int64_t, 8> Wages{};
    std::array<MTax, 15> Taxes{};
    std::array<std::int64_t, 4> AddTaxes{};
    std::int64_t Advance = 0;
    std::string AddPCode;
    std::int64_t AddPSume = 0;
    std::int64_t AddPAmnt = 0;
    std::int64_t ToPay = 0;
};

// Thrown by the model where the rules allow no line. The test then demands an exception from
// ComputePayLine with this number and with First somewhere in its message.
struct ModelRefusal {
    int Number;
    std::string First;
};

std::string upper(std::string s)
{
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives the exact binary value of the float, not the decimal it was typed as, since that
// difference can decide a rounding half. For 0.5f, m is 0.5 and e is 0, so the result is 8388608 /
// 2^24, which is 1/2.
Ratio exactFloat(float f)
{
    int e = 0;
    const double m = std::frexp(double(f), &e);  // f = m * 2^e, m of 24 bits
    const auto mant = ex::i128(std::llround(std::ldexp(m, 24)));
    e -= 24;
    return e >= 0 ? Ratio(mant * (ex::i128(1) << e)) : Ratio(mant, ex::i128(1) << -e);
}

// A person's rate: the payment code's rate with the person's specification on it, to the
// stored money unit.
std::int64_t applySpec(const new_extra_payment_type& aSpec, std::int64_t aRate)
{
    // Percent is read as a fraction: a rate of 1000000 with 0.25 gives 1250000, and Times of 1.5
    // gives 1500000. Both round to a whole stored unit, not to a cent. An unknown type yields 0,
    // yet the entry still keeps its kind and code.
    switch (aSpec._Type) {
    case wpAMOUNT:
        return aRate + aSpec.Amount;
    case wpPERCENT:
        return std::int64_t(ex::roundHalfEven(Ratio(aRate) * (Ratio(1) + exactFloat(aSpec.Percent))));
    case wpTIMES:
        return std::int64_t(ex::roundHalfEven(Ratio(aRate) * exactFloat(aSpec.Times)));
    default:
        return 0;
    }
}

// Keeps references only, so the world and the person must outlive it.
struct PayModel {
    const MWorld& World;
    const person_record_type& Person;

    // Returns null for an empty code and for one not in the world, such as the generated "NERA";
    // callers skip the deduction in both cases. The pointer leads into World's map.
    const MDeduction* deduction(const std::string& aCode) const
    {
        const auto it = World.Deductions.find(aCode);
        return aCode.empty() || it == World.Deductions.end() ? nullptr : &it->second;
    }

    // A code's lines on a base (in currency units), the last line's value rounded to cents,
    // halves to even.
    std::int64_t evaluate(const MDeduction& aCode, std::int64_t aBase) const
    {
        ex::Scope s;
        // A0 is the base in currency units, so a stored 12345600 enters the formula as 1234.56.
        // The result is multiplied back by 10000 before rounding.
        s.Cells["A0"] = double(aBase) / 10000;
        for (int n = 0; n < 5; ++n)
            if (!World.Variables[size_t(n)].Name.empty())
                s.Cells["B" + std::to_string(n + 1)] = double(World.Variables[size_t(n)].Cents) / 100;
        s.Cells["C0"] = double(Person.Privileges) / 10000;
        s.Cells["D0"] = double(Person.PNPD) / 10000;
        // The result is a multiple of 100 stored units. A value of 12.345 becomes 123450 and
        // rounds to 123400, because the half goes to the even cent.
        return std::int64_t(ex::roundMoney(-2, ex::evaluateLines(aCode.Lines, s) * 10000));
    }

    // An entry is free when its code is empty. Repeated codes are joined only at the end of
    // line(), so until then each repeat uses up one of the 15 entries and counts towards the
    // refusal.
    int freeTax(const MLine& l) const
    {
        for (int i = 0; i < 15; ++i)
            if (l.Taxes[size_t(i)].Code.empty())
                return i;
        throw ModelRefusal{1105, "Bendras atskaitymų skaičius"};
    }

    // The order of steps is part of the rules: bases are gathered first, then turned into amounts,
    // then the net is known, then the deductions on it follow, and only after that are repeated
    // codes joined.
    MLine line(std::int32_t aPeriodDate, const std::array<std::string, 4>& aAddTaxes) const
    {
        MLine l;
        // Earnings and the deductions of their payment codes.
        for (int k = 0; k < 8; ++k) {
            const person_wage_record_type& w = Person.Wages[k];
            const std::string code = w.Code.raw().toStdString();
            const auto pc = World.PayCodes.find(code);
            if (code.empty() || pc == World.PayCodes.end())
                continue;
            const std::int64_t f = applySpec(w.Extra, pc->second.Rate);
            l.Kinds[size_t(k)] = pc->second.Kind;
            l.Codes[size_t(k)] = code;
            // The wage of kind 'A' is zeroed here, but the deductions below still get the full f
            // as their base.
            l.Wages[size_t(k)] = pc->second.Kind == 'A' ? 0 : f;
            for (const std::string& dc : pc->second.Deductions) {
                const MDeduction* d = deduction(dc);
                if (!d)
                    continue;
                // Additional taxes bypass the 15 entries. A line has room for one such code:
                // further wage entries with the same code add to its base, while a second,
                // different code refuses the whole line.
                if (d->Mode == 'P') {
                    if (!l.AddPCode.empty() && l.AddPCode != d->Code)
                        throw ModelRefusal{1105, "Papildomų atskaitymų skaičius asmeniui"};
                    l.AddPSume += f;
                    l.AddPCode = d->Code;
                    continue;
                }
                bool merged = false;
                // Only mode 's' joins before evaluation, and that changes the result for formulas
                // that are not proportional. With a threshold of 100, two bases of 80 joined leave
                // 60 above it, while evaluated apart they leave nothing.
                if (d->Mode == 's')
                    for (MTax& t : l.Taxes)
                        if (!t.Code.empty() && t.Code == d->Code) {
                            t.Amnt += f;
                            merged = true;
                            break;
                        }
                // The base goes into the first free entry; with all 15 taken, freeTax() refuses
                // the line.
                if (!merged)
                    l.Taxes[size_t(freeTax(l))] = {d->Code, f};
            }
        }
        // The zero kind of a skipped entry passes this test too, which does no harm because its
        // wage is 0.
        auto inNetBase = [](char kind) { return kind != 'A' && kind != 'I' && kind != 'N'; };
        auto sumWages = [&](auto counts) {
            std::int64_t s = 0;
            for (int k = 0; k < 8; ++k)
                if (counts(l.Kinds[size_t(k)]))
                    s += l.Wages[size_t(k)];
            return s;
        };
        // Alimony on the earnings of the net base.
        const std::string alimony = Person.Alimony.Code.raw().toStdString();
        // Alimony always takes a new entry, even when a payment code has already brought the same
        // deduction code. The two are evaluated on their own bases and joined afterwards.
        if (deduction(alimony))
            l.Taxes[size_t(freeTax(l))] = {alimony, sumWages(inNetBase)};
        // Every deduction but the net-pay ones on its base, then those on what is left.
        auto fromNet = [&](const MTax& t) {
            const MDeduction* d = deduction(t.Code);
            // The cast keeps both sides of type char; where char is signed, the bare 0xE1 would be
            // 225 and never equal the stored negative value.
            return d && d->Mode == char(0xE1);
        };
        // Entries from the net are left alone here, as their base depends on the amounts this loop
        // produces.
        for (MTax& t : l.Taxes)
            if (const MDeduction* d = deduction(t.Code); d && !fromNet(t))
                t.Amnt = evaluate(*d, t.Amnt);
        // Net-pay entries must be left out of the subtraction: at this point they still hold
        // gathered bases, not amounts.
        std::int64_t net = sumWages(inNetBase);
        for (const MTax& t : l.Taxes)
            if (!fromNet(t))
                net -= t.Amnt;
        // Each of these works on the same net, so one does not reduce the base of the next, and
        // the base they gathered earlier is dropped. A negative net counts as 0.
        for (MTax& t : l.Taxes)
            if (fromNet(t))
                t.Amnt = evaluate(*deduction(t.Code), std::max<std::int64_t>(net, 0));
        // Entries of one code in the first of them.
        for (int i = 0; i < 14; ++i) {
            if (l.Taxes[size_t(i)].Code.empty())
                continue;
            // Amounts are added after each was rounded on its own. The later entry is cleared and
            // nothing moves up, so a free entry can stand between taken ones; the test compares
            // entry by entry and so expects the same gaps.
            for (int j = i + 1; j < 15; ++j)
                if (l.Taxes[size_t(j)].Code == l.Taxes[size_t(i)].Code) {
                    l.Taxes[size_t(i)].Amnt += l.Taxes[size_t(j)].Amnt;
                    l.Taxes[size_t(j)] = {};
                }
        }
        // The month's advances: from its first day up to, not including, its last.
        const std::int32_t first = aPeriodDate / 100 * 100 + 1;
        const std::string me = upper(Person.PersonCode.raw().toStdString());
        for (const MAdvance& a : World.Advances)
            if (a.Date >= first && a.Date < aPeriodDate && upper(a.Person) == me)
                l.Advance += a.Amount;
        // Employer taxes on the employer-tax base.
        const std::int64_t m = sumWages([](char kind) { return kind != 'A' && kind != 'B' && kind != 'I' && kind != 'K'; });
        // With a zero base the formulas are not run at all, so a formula with a constant in it
        // still gives 0.
        if (m != 0)
            for (int i = 0; i < 4; ++i)
                if (const MDeduction* d = deduction(aAddTaxes[size_t(i)]))
                    l.AddTaxes[size_t(i)] = evaluate(*d, m);
        if (const MDeduction* d = deduction(l.AddPCode))
            l.AddPAmnt = evaluate(*d, l.AddPSume);
        // All wages count here, also those kept out of the net base. Employer taxes and the
        // additional tax are not subtracted, and the result never falls below 0.
        std::int64_t pay = -l.Advance;
        for (std::int64_t w : l.Wages)
            pay += w;
        for (const MTax& t : l.Taxes)
            pay -= t.Amnt;
        l.ToPay = std::max<std::int64_t>(pay, 0);
        return l;
    }
};

// --- Generation ---------------------------------------------------------------------------

struct Generator {
    // Every draw comes from this one engine, so adding, removing or reordering a draw changes all
    // cases generated after it. The standard library's distributions are not fixed by the standard
    // either, so another library may give other cases from the same seed.
    std::mt19937 Rng;

    // Gives 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(Rng) < p; }
    std::int64_t cents(std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(Rng); }

    // Money: mostly whole cents, some with all four places.
    std::int64_t money(std::int64_t aMaxCents)
    {
        // The first branch draws ten-thousandths directly, so it can give 12.3456; the second
        // draws cents and scales them to stored units.
        return chance(0.2) ? cents(0, aMaxCents * 100) : cents(0, aMaxCents) * 100;
    }

    // A rate of four places, now and then one that makes halves of a cent.
    Ratio rate()
    {
        // A half or five thousandths of an odd amount lands on a rounding tie: 0.01 * 1/2 is
        // 0.005. The other four draws in six give 0.0001 to 0.35.
        switch (below(6)) {
        case 0:
            return Ratio(1, 2);
        case 1:
            return Ratio(5, 1000);
        default:
            return Ratio(cents(1, 3500), 10000);
        }
    }

    Expr aCell(const MWorld& w)
    {
        std::vector<int> named;
        for (int n = 0; n < 5; ++n)
            if (!w.Variables[size_t(n)].Name.empty())
                named.push_back(n);
        // A quarter of the draws each go to MIN and PNPD, and half to a variable, taken from the
        // named ones when there are any.
        switch (below(4)) {
        case 0:
            return ex::cell("C0", "MIN");
        case 1:
            return ex::cell("D0", "PNPD");
        default:
            if (named.empty())
                return ex::cell("B4");
            const int n = named[size_t(below(int(named.size())))];
            return ex::cell("B" + std::to_string(n + 1), w.Variables[size_t(n)].Name);
        }
    }

    // One element per formula line, where a later line reads the result of line n as cell An. Each
    // case aims at a different rule of the evaluation, down to a code with no lines at all.
    std::vector<Expr> formula(const MWorld& w)
    {
        const Expr a0 = ex::cell("A0");
        auto c = [&] { return ex::num(Ratio(cents(0, 50000), 100)); };
        switch (below(9)) {
        case 0:
            return {ex::bin("*", a0, ex::num(rate()))};
        case 1:  // the tax-free amounts off, not below 0, then a rate
            // The comparison serves as a factor of 1 or 0. A base of 500 less 200 and 400 gives
            // -100 in the first line, so the second multiplies by 0 and the result is 0.
            return {ex::bin("-", ex::bin("-", a0, ex::cell("D0", "PNPD")), ex::cell("C0", "MIN")),
                    ex::bin("*", ex::bin("*", ex::bin(">", ex::cell("A1"), ex::num(0)), ex::cell("A1")), ex::num(rate()))};
        case 2:
            return {ex::bin("+", ex::bin("*", a0, ex::num(rate())), c())};
        case 3:
            return {ex::bin("-", ex::bin("*", a0, ex::num(rate())), aCell(w))};
        case 4:
            return {};
        case 5:
            return {ex::fn('R', ex::bin("*", a0, ex::num(rate())))};
        case 6:
            return {a0};
        case 7:  // an empty line between, and the last line reads the first
            return {ex::bin("*", a0, ex::num(rate())), nullptr, ex::bin("+", ex::cell("A1"), aCell(w))};
        default: {  // above a threshold only
            const Expr t = c();
            // A base of 800 over a threshold of 500 at a rate of 0.1 gives 30; at or below the
            // threshold it gives 0.
            return {ex::bin("*", ex::bin("*", ex::bin(">", a0, t), ex::bin("-", a0, t)), ex::num(rate()))};
        }
        }
    }

    std::string specText()
    {
        // Writes hundredths with a decimal comma and drops a zero fraction: 1205 becomes "12,05"
        // and 1200 becomes "12".
        auto number = [&](int maxCents) {
            const std::int64_t v = cents(0, maxCents);
            std::string s = std::to_string(v / 100);
            if (v % 100 != 0)
                s += "," + std::to_string(v % 100 / 10) + std::to_string(v % 10);
            return s;
        };
        // Three draws in eight leave the specification empty. The rest cover amounts and
        // percentages of both signs, and factors from x0 to x4.
        switch (below(8)) {
        case 0:
        case 1:
        case 2:
            return "";
        case 3:
            return number(50000);
        case 4:
            return "-" + number(5000);
        case 5:
            return number(3000) + "%";
        case 6:
            return "-" + number(2000) + "%";
        default:
            return "x" + number(400);
        }
    }
};

std::string text(const std::vector<Expr>& aLines, std::size_t i) { return aLines[i] ? aLines[i]->text() : std::string(); }

class PayLineModel : public vxtest::RunCompanyTest {
protected:
    vxtest::PayrollFiles payroll{*this};
};

// Dates are integers of the form yyyymmdd, so they compare in calendar order; February 2024 gives
// 20240229.
std::int32_t lastDay(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int d = days[m - 1];
    if (m == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)))
        d = 29;
    return y * 10000 + m * 100 + d;
}

TEST_F(PayLineModel, GeneratedPersonsGetTheLinesOfTheRules)
{
    const unsigned seed = 18202;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g{std::mt19937(seed)};
    MWorld world;

    // The second and fourth variables stay unnamed, so cells B2 and B4 have no value of their own
    // in the model's scope.
    world.Variables = {MVariable{"PREMIJA", g.cents(0, 90000)}, MVariable{}, MVariable{"KOEF", g.cents(-5000, 5000)},
                       MVariable{}, MVariable{"BAZINE", g.cents(0, 60000)}};
    vx::DeductionVariables variables;
    for (int n = 0; n < 5; ++n)
        variables[size_t(n)] = {QByteArray::fromStdString(world.Variables[size_t(n)].Name), world.Variables[size_t(n)].Cents};

    // Deduction codes: three of mode 's', two 'A', two from the net pay, one of another mode
    // and five additional taxes ('P').
    const std::vector<char> modes = {'s', 's', 's', 'A', 'A', char(0xE1), char(0xE1), 'O', 'P', 'P', 'P', 'P', 'P'};
    // A mode's position gives its code, D0 to D12. The list for the fifth payment code below names
    // D3 to D7 literally, so reordering the modes would change what that list exercises.
    std::vector<std::string> deductionCodes, taxable, plain;
    {
        vx::TransactionScope written(payroll.file(dbWDED));
        for (std::size_t i = 0; i < modes.size(); ++i) {
            MDeduction d{"D" + std::to_string(i), modes[i], g.formula(world)};
            std::vector<std::string> texts;
            for (std::size_t j = 0; j < d.Lines.size(); ++j)
                texts.push_back(text(d.Lines, j));
            // The pointers are taken only once texts is complete, because a growing vector may
            // move its strings and leave earlier pointers dangling.
            std::vector<const char*> lines;
            for (const std::string& t : texts)
                lines.push_back(t.c_str());
            payroll.addDeduction({d.Code.c_str(), d.Mode, lines});
            // Codes of mode 'P' are kept apart, so the random lists and alimony draw only from the
            // others and additional taxes appear just where they are placed on purpose.
            deductionCodes.push_back(d.Code);
            (d.Mode == 'P' ? taxable : plain).push_back(d.Code);
            world.Deductions[d.Code] = d;
        }
        written.Commit();
    }
    // Payment codes: two of every kind; a third of them carry an additional tax.
    {
        vx::TransactionScope written(payroll.file(dbWEXT));
        const std::string kinds = "UKSABNI";
        for (std::size_t i = 0; i < 2 * kinds.size(); ++i) {
            // One rate in twenty is lowered by 300.00, which can make it negative and so test
            // negative bases and the floors at 0.
            MPayCode c{"W" + std::to_string(i), kinds[i % kinds.size()], g.money(300000) - (g.chance(0.05) ? 3000000 : 0), {}};
            const int count = g.below(4);
            for (int j = 0; j < count; ++j)
                c.Deductions.push_back(g.chance(0.05) ? "NERA" : plain[size_t(g.below(int(plain.size())))]);
            // Two entries of this code take 14 of the 15 places, which still leaves room for
            // alimony; a third needs 21 and must be refused.
            if (i == 4)  // seven that never merge: three entries of this code fill a line
                c.Deductions = {"D3", "D4", "D5", "D6", "D7", "D3", "D5"};
            else if (i % 3 == 0)
                c.Deductions.push_back(taxable[i / 3 % taxable.size()]);
            std::vector<const char*> ds;
            for (const std::string& d : c.Deductions)
                ds.push_back(d.c_str());
            payroll.addPayCode({c.Code.c_str(), c.Kind, c.Rate, ds});
            world.PayCodes[c.Code] = c;
        }
        written.Commit();
    }
    std::vector<std::string> payCodes;
    for (const auto& [code, c] : world.PayCodes)
        payCodes.push_back(code);

    struct Case {
        person_record_type Person;
        std::int32_t PeriodDate;
        std::array<std::string, 4> AddTaxes;
    };
    std::vector<Case> cases;
    const int persons = 300;
    {
        vx::TransactionScope written(payroll.file(dbAVLN));
        for (int p = 0; p < persons; ++p) {
            // The digits are the case index plus 1000; the check of stored advances below relies
            // on this to find the owner.
            const std::string code = "PA" + std::to_string(1000 + p);
            std::vector<std::string> codes, specs;
            const int entries = g.below(9);
            for (int k = 0; k < entries; ++k) {
                // One entry in twenty has an empty code and one in twenty an unknown code, both of
                // which the line must skip.
                const int pick = g.below(20);
                codes.push_back(pick == 0 ? "" : pick == 1 ? "NERA" : payCodes[size_t(g.below(int(payCodes.size())))]);
                specs.push_back(g.specText());
            }
            std::vector<vxtest::WageEntrySpec> wages;
            for (int k = 0; k < entries; ++k)
                wages.push_back({codes[size_t(k)].c_str(), specs[size_t(k)].c_str()});
            const std::string alimony = g.chance(0.6) ? "" : g.chance(0.1) ? "NERA" : plain[size_t(g.below(int(plain.size())))];
            const std::string name = "Asmuo " + std::to_string(p);
            // Braced initialisation evaluates its elements from left to right, which keeps the
            // order of the draws defined. The strings behind the pointers live until personRecord
            // has been called.
            const vxtest::PersonSpec spec{code.c_str(),  name.c_str(), wages, g.chance(0.3) ? 0 : g.money(50000),
                                          g.chance(0.3) ? 0 : g.money(80000), alimony.c_str(), "6100", "D1",
                                          float(g.below(3200)) / 100, g.money(10000)};
            Case c{vxtest::personRecord(spec), 0, {}};
            // Mostly the months of one year, so that sheets gather lines of many persons.
            const int year = g.chance(0.85) ? 2024 : 2023 + 2 * g.below(2), month = 1 + g.below(12);
            c.PeriodDate = lastDay(year, month);
            // Employer taxes draw from all deduction codes, including 'P' and the net-pay ones,
            // since their mode plays no part in this role.
            for (std::string& t : c.AddTaxes)
                t = g.chance(0.3) ? "" : g.chance(0.1) ? "NERA" : deductionCodes[size_t(g.below(int(deductionCodes.size())))];
            // Advances on the days around the month, some under the code in lower case.
            const std::int32_t prevLast = month == 1 ? lastDay(year - 1, 12) : lastDay(year, month - 1);
            const std::int32_t nextFirst = month == 12 ? (year + 1) * 10000 + 101 : year * 10000 + (month + 1) * 100 + 1;
            // Of the five days only the first of the month and the one inside it may count. For a
            // 30-day month the inner day runs from 2 to 29, so it never meets either edge.
            const std::int32_t days[] = {prevLast, c.PeriodDate / 100 * 100 + 1,
                                         c.PeriodDate / 100 * 100 + 2 + g.below(c.PeriodDate % 100 - 2), c.PeriodDate,
                                         nextFirst};
            for (std::int32_t day : days) {
                if (!g.chance(0.35))
                    continue;
                MAdvance a{day, g.chance(0.3) ? "pa" + code.substr(2) : code, g.money(100000)};
                payroll.addAdvanceLine({a.Date, a.Person.c_str(), a.Amount});
                // Kept in the order of storing, because the later check pairs stored lines with
                // these by index.
                world.Advances.push_back(a);
            }
            cases.push_back(c);
        }
        written.Commit();
    }

    std::map<std::string, int> seen;  // what the generated cases reached
    std::vector<std::string> refusedPersons;
    std::map<std::int32_t, std::vector<std::pair<wage_payment_line_record_type, MLine>>> sheets;
    for (std::size_t ci = 0; ci < cases.size(); ++ci) {
        const Case& c = cases[ci];
        SCOPED_TRACE("person " + c.Person.PersonCode.raw().toStdString() + " of " + std::to_string(c.PeriodDate));
        std::optional<MLine> want;
        std::optional<ModelRefusal> refused;
        try {
            // The model runs first, so its verdict decides whether the code below has to compute a
            // line or refuse it.
            want = PayModel{world, c.Person}.line(c.PeriodDate, c.AddTaxes);
        } catch (const ModelRefusal& r) {
            refused = r;
        }
        PayLineContext context = payroll.context(c.PeriodDate);
        for (int i = 0; i < 4; ++i)
            context.AddTaxCodes[size_t(i)] = QString::fromStdString(c.AddTaxes[size_t(i)]);
        context.Variables = variables;
        wage_payment_line_record_type got{};
        if (refused) {
            ++seen["refused " + refused->First];
            refusedPersons.push_back(c.Person.PersonCode.raw().toStdString());
            try {
                ComputePayLine(c.Person, context, got);
                ADD_FAILURE() << "computed a line the rules refuse: " << refused->First;
            } catch (const EVexadorException& e) {
                EXPECT_EQ(e.ErrorCode(), refused->Number);
                EXPECT_TRUE(e.message().contains(QString::fromStdString(refused->First))) << e.message().toStdString();
            }
            // A refused person adds nothing to the month's sheet.
            continue;
        }
        ASSERT_NO_THROW(ComputePayLine(c.Person, context, got));
        const MLine& l = *want;
        EXPECT_EQ(got.No, 0);
        EXPECT_EQ(got.LineNo, 0);
        EXPECT_EQ(got.PeriodDate, c.PeriodDate);
        EXPECT_EQ(got.PersonCode.raw(), c.Person.PersonCode.raw());
        EXPECT_EQ(got.ControlAcct.raw(), c.Person.ControlAcct.raw());
        EXPECT_EQ(got.Dept.raw(), c.Person.Dept.raw());
        EXPECT_EQ(got.Name.raw(), c.Person.Name.raw());
        EXPECT_EQ(got.DaysWorked, c.Person.DaysWorked);
        EXPECT_EQ(got.PrivSume, c.Person.PrivSume);
        for (int k = 0; k < 8; ++k) {
            const wage_type w = got.Wages[k];
            EXPECT_EQ(w._Type, l.Kinds[size_t(k)]) << "Wages " << k + 1;
            EXPECT_EQ(w.Code.raw().toStdString(), l.Codes[size_t(k)]) << "Wages " << k + 1;
            EXPECT_EQ(w.Amount, l.Wages[size_t(k)]) << "Wages " << k + 1;
        }
        for (int i = 0; i < 15; ++i) {
            const wage_tax_record_type t = got.Taxes[i];
            EXPECT_EQ(t.Code.raw().toStdString(), l.Taxes[size_t(i)].Code) << "Taxes " << i + 1;
            EXPECT_EQ(t.Amnt, l.Taxes[size_t(i)].Amnt) << "Taxes " << i + 1 << " " << l.Taxes[size_t(i)].Code;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.AddTaxes[i], l.AddTaxes[size_t(i)]) << "AddTaxes " << i + 1;
        EXPECT_EQ(got.Advance, l.Advance);
        const wage_add_ptax_record_type p = got.AddPTax;
        EXPECT_EQ(p.Code.raw().toStdString(), l.AddPCode);
        EXPECT_EQ(p.Sume, l.AddPSume);
        EXPECT_EQ(p.Amnt, l.AddPAmnt);
        EXPECT_EQ(NetToPay(got), l.ToPay);
        if (::testing::Test::HasFailure())
            return;  // the first person that differs is enough to read

        sheets[c.PeriodDate].push_back({got, l});
        seen["computed"] += 1;
        seen["advance"] += l.Advance != 0;
        seen["paid nothing"] += l.ToPay == 0;
        seen["additional tax"] += !l.AddPCode.empty();
        seen["employer taxes"] += l.AddTaxes != std::array<std::int64_t, 4>{};
        int taken = 0;
        bool gap = false;
        for (int i = 0; i < 15; ++i) {
            // An entry is preceded by a gap when fewer were taken than its index: with entries 0,
            // 1 and 3 in use, taken is 2 at index 3.
            if (!l.Taxes[size_t(i)].Code.empty()) {
                gap = gap || taken < i;
                ++taken;
            }
        }
        seen["a free entry between taken ones"] += gap;
    }
    // The advance lines of the computed months under their codes in upper case, the rest as
    // stored: a refused line ends before its advances are read.
    const std::vector<advance_line_record_type> stored = payroll.advanceLines();
    ASSERT_EQ(stored.size(), world.Advances.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const MAdvance& a = world.Advances[i];
        const Case& owner = cases[size_t(std::stoi(upper(a.Person).substr(2)) - 1000)];
        const bool refused = std::count(refusedPersons.begin(), refusedPersons.end(), upper(a.Person)) != 0;
        // Uses the same date limits as the model. Only advances read for a computed line are
        // expected to have their stored code rewritten.
        const bool inMonth = !refused && a.Date >= owner.PeriodDate / 100 * 100 + 1 && a.Date < owner.PeriodDate;
        EXPECT_EQ(stored[i].PersonCode.raw().toStdString(), inMonth ? upper(a.Person) : a.Person) << a.Date;
        // Counts only codes that really changed, so the final check proves that lower-case codes
        // were met.
        seen["upper-cased"] += inMonth && a.Person != upper(a.Person);
    }
    // Each month's lines as one sheet: its additional taxes by code in the order of the lines.
    for (auto& [period, lines] : sheets) {
        SCOPED_TRACE("the sheet of " + std::to_string(period));
        TWPayLineCollection collection(10, 10, 'K');
        for (const auto& entry : lines)
            ASSERT_EQ(collection.Insert(std::make_unique<wp_line_class_type>(wp_line_class_type{entry.first})), nullptr);
        // Totals are filled in the order in which codes first appear, so the expected lines must
        // be walked in the order of person codes, not in the order of generation.
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.first.PersonCode.raw() < b.first.PersonCode.raw();
        });
        std::array<std::tuple<std::string, std::int64_t, std::int64_t>, 4> totals{};
        bool tooMany = false;
        for (const auto& entry : lines) {
            const MLine& want = entry.second;
            if (want.AddPCode.empty())
                continue;
            // A known code adds to its own total, otherwise the first empty one is taken. With
            // five 'P' codes in the world, a month can meet a fifth, which finds no place and must
            // be refused.
            auto at = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return std::get<0>(t) == want.AddPCode; });
            if (at == totals.end())
                at = std::find_if(totals.begin(), totals.end(), [](const auto& t) { return std::get<0>(t).empty(); });
            if (at == totals.end()) {
                tooMany = true;
                break;
            }
            std::get<0>(*at) = want.AddPCode;
            std::get<1>(*at) += want.AddPSume;
            std::get<2>(*at) += want.AddPAmnt;
        }
        if (tooMany) {
            ++seen["a sheet of five additional taxes"];
            try {
                SumAddPTaxes(collection);
                ADD_FAILURE() << "totals of five additional taxes";
            } catch (const EVexadorException& e) {
                EXPECT_EQ(e.ErrorCode(), 1105);
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Papildomų atskaitymų skaičius žiniaraščiui")));
            }
            continue;
        }
        ++seen["a sheet of additional taxes"];
        const add_ptax_totals_type got = SumAddPTaxes(collection);
        // Unused totals are compared as well and must have an empty code and zero amounts.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[size_t(i)].Code.raw().toStdString(), std::get<0>(totals[size_t(i)])) << "total " << i + 1;
            EXPECT_EQ(got[size_t(i)].Sume, std::get<1>(totals[size_t(i)])) << "total " << i + 1;
            EXPECT_EQ(got[size_t(i)].Amnt, std::get<2>(totals[size_t(i)])) << "total " << i + 1;
        }
    }
    // The generated cases reach every way through the rules.
    for (const char* way : {"computed", "advance", "paid nothing", "additional tax", "employer taxes",
                            "a free entry between taken ones", "upper-cased", "refused Bendras atskaitymų skaičius",
                            "refused Papildomų atskaitymų skaičius asmeniui", "a sheet of additional taxes",
                            "a sheet of five additional taxes"})
        EXPECT_GT(seen[way], 0) << way;
}

}  // namespace
