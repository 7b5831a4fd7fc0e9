/*
 * Calculates and orders payroll data: it evaluates deduction and tax formulas, reads, prints and
 * applies pay specifications, and compares pay lines for the sorted collections. Both kinds of
 * formula go through evalLines, which loads the inputs into formula cells and runs the lines top
 * to bottom; the callers only convert units on the way in and out. The global entry points take
 * the named variables and the sort letter from DefaultWages, while the vx functions get the
 * variables as an argument. Money is an integer of amount x 10000, but the tax and floating-point
 * routines work in hundredths.
 */
#include "data/Wage_Utl.h"

#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MCParser.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"

#include <cmath>
#include <cstring>
#include <span>

namespace {

// Both the number of formula lines read and the number of result cells, A1 to A16, so the formula
// array must hold at least this many.
constexpr int FormulaLines = 16;

QByteArray replaceEach(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    // Unused variable slots arrive here with an empty name. An empty pattern matches at every
    // position without moving pos on, so the loop below would not end.
    if (from.isEmpty())
        return text;
    QByteArray out;
    qsizetype pos = 0;
    // The search resumes behind the hit in the source text, so inserted text is not searched again
    // in the same call.
    for (qsizetype hit; (hit = text.indexOf(from, pos)) >= 0; pos = hit + from.size())
        out.append(text.constData() + pos, hit - pos).append(to);
    out.append(text.constData() + pos, text.size() - pos);
    return out;
}

// Blanks and control bytes off both ends.
QByteArray trimmed(const QByteArray& text)
{
    qsizetype begin = 0, end = text.size();
    // Compared as unsigned, because legacy code page letters from 0x80 up would be negative as
    // signed char and be trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// The money type holds |value| < 2^63; a larger result is a calculation error.
std::int64_t toMoney(double value, const QString& what)
{
    // The negated test also catches NaN, for which a comparison is false. The limit lies a little
    // under 2^63 (about 9.223e18), which leaves room for the conversion to a 64-bit integer.
    if (!(std::fabs(value) < 9.2e18))
        throw EVexadorException(1034, what, QString(), QString(), 0);
    return vx::moneyFromDouble(value);
}

enum class Binding { Deduction, Tax };

// Fills the cells, evaluates the lines in order, and answers the last value (currency
// units) together with the text of the line that gave it.
double evalLines(const deduction_formula_string_array_type& formulas, double a0, double min, double pnpd,
                 Binding binding, const vx::DeductionVariables& variables, QByteArray& lastLine)
{
    vx::FormulaCellsScope cells;
    SetFormulaCell(1, 0, a0);
    // The base is in A0 and the line results go to A1 to A16. Zeroing them first makes a reference
    // to a blank or later line read 0.
    for (int row = 1; row <= FormulaLines; ++row)
        SetFormulaCell(1, row, 0);
    // Variable n goes to cell B(n + 1), the same number that bindDeductionVariables writes into
    // the text; the two must stay in step.
    for (int n = 0; n < int(variables.size()); ++n)
        if (!variables[size_t(n)].Name.isEmpty())
            SetFormulaCell(2, n + 1, double(variables[size_t(n)].Cents) / 100);
    // C0 and D0 are the cells that MIN and PNPD are replaced with below. Tax formulas have neither
    // word, so their cells stay unset.
    if (binding == Binding::Deduction) {
        SetFormulaCell(3, 0, min);
        SetFormulaCell(4, 0, pnpd);
    }
    double last = 0;
    for (int i = 0; i < FormulaLines; ++i) {
        QByteArray line = trimmed(formulas[i].raw());
        // A blank line keeps its row number and leaves the last value alone, so the result comes
        // from the last line with text, or is 0 if there is none.
        if (line.isEmpty())
            continue;
        // Variables are bound before the fixed words, so a variable whose name contains MIN is
        // replaced whole and not broken up.
        line = vx::bindDeductionVariables(line, variables);
        if (binding == Binding::Deduction)
            line = replaceEach(replaceEach(line, "MIN", "C0"), "PNPD", "D0");
        last = EvaluateFormula(line);
        // Stored before the next line runs, so that later lines can refer to this result by its
        // row.
        UpdateFormulaCell(1, i + 1, last);
        lastLine = line;
    }
    return last;
}

}  // namespace

namespace vx {

DeductionVariables deductionVariables(QByteArrayView defaultWages)
{
    DeductionVariables variables;
    using namespace gnrl;
    static_assert(std::tuple_size_v<DeductionVariables> == WagesVariables);
    for (int n = 0; n < int(variables.size()); ++n) {
        const qsizetype at = WagesVariablesAt + n * WagesVariableSize;
        // The whole entry, up to the end of its 6-byte amount, must lie inside the data. With
        // shorter data the remaining slots keep empty names, which evaluation passes over.
        if (defaultWages.size() < at + WagesVariableCentsOffset + 6)
            break;
        const auto* entry = reinterpret_cast<const unsigned char*>(defaultWages.data() + at);
        // The stored length byte is capped, so an oversized one cannot stretch the name past its
        // maximum.
        const int length = std::min<int>(entry[0], WagesVariableNameMax);
        variables[size_t(n)].Name = QByteArray(reinterpret_cast<const char*>(entry + 1), length);
        variables[size_t(n)].Cents =
            Money6ToCents(std::span<const unsigned char, 6>(entry + WagesVariableCentsOffset, 6));
    }
    return variables;
}

QByteArray bindDeductionVariables(QByteArray line, const DeductionVariables& variables)
{
    // Slots are taken in ascending order, each working on the text the previous one left. Matching
    // is by exact bytes, case included.
    for (int n = 0; n < int(variables.size()); ++n)
        line = replaceEach(line, variables[size_t(n)].Name, "B" + QByteArray::number(n + 1));
    return line;
}

std::int64_t evalDeductionFormulas(const deduction_formula_string_array_type& formulas, std::int32_t decimals,
                                   std::int64_t base, std::int64_t min, std::int64_t pnpd,
                                   const DeductionVariables& variables)
{
    QByteArray lastLine;
    const double last = evalLines(formulas, double(base) / 10000, double(min) / 10000, double(pnpd) / 10000,
                                  Binding::Deduction, variables, lastLine);
    // Back from currency units to amount x 10000: a last line giving 50 becomes 500000. Decimals 0
    // skips RoundMoney, and the last line's text goes along for the error message.
    const double money = last * 10000;
    return toMoney(decimals != 0 ? RoundMoney(decimals, 1, money) : money, Kbl2String(lastLine));
}

double evalTaxFormulas(const deduction_formula_string_array_type& formulas, double x,
                       const DeductionVariables& variables)
{
    QByteArray lastLine;
    // X is in hundredths: 12345 enters the formula as 123.45, and a result of 10 returns as 1000.
    // Nothing is rounded or range-checked here.
    return evalLines(formulas, x / 100, 0, 0, Binding::Tax, variables, lastLine) * 100;
}

}  // namespace vx

std::int64_t EvalDeductionFormulas(const deduction_formula_string_array_type& Formulas, std::int32_t Decimals,
                                   std::int64_t Base, std::int64_t Min, std::int64_t Pnpd)
{
    return vx::evalDeductionFormulas(Formulas, Decimals, Base, Min, Pnpd, vx::deductionVariables(DefaultWages));
}

double EvalTaxFormulas(const deduction_formula_string_array_type& Formulas, double X)
{
    return vx::evalTaxFormulas(Formulas, X, vx::deductionVariables(DefaultWages));
}

namespace {

// The number after its mark ("%" or "x") is taken out: blanks trimmed, "0" for nothing,
// the first "," read as the decimal point.
double markedNumber(QString text, QChar mark, std::int32_t& errorPos)
{
    // Only the first mark is removed, and it may stand before or after the number. The callers
    // have already found it in the text.
    text.remove(text.indexOf(mark), 1);
    text = text.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (const qsizetype comma = text.indexOf(u','); comma >= 0)
        text[comma] = u'.';
    double value = 0;
    errorPos = vx::valReal(text, value);
    return value;
}

}  // namespace

void String2ExtraPayment(const QString& Text, new_extra_payment_type& Spec, std::int32_t& ErrorPos)
{
    // Percent and Times are four-byte floats, so clearing the whole record keeps old bytes of a
    // former Amount from surviving beside them.
    std::memset(&Spec, 0, sizeof Spec);
    const QString text = Text.trimmed();
    // "%" is tested before "x", and text with neither is an amount. "12,5%" is stored as Percent
    // 0.125 and "x1,5" as Times 1.5.
    if (text.contains(u'%')) {
        Spec._Type = wpPERCENT;
        Spec.Percent = float(markedNumber(text, u'%', ErrorPos) / 100);
    } else if (text.contains(u'x')) {
        Spec._Type = wpTIMES;
        Spec.Times = float(markedNumber(text, u'x', ErrorPos));
    } else {
        Spec._Type = wpAMOUNT;
        Spec.Amount = Str2Money(text, ErrorPos);
    }
}

QString ExtraPayment2String(const new_extra_payment_type& Spec)
{
    switch (Spec._Type) {
    case wpPERCENT:
        return Spec.Percent == 0 ? QString() : Float2Str6(double(Spec.Percent) * 100) + u'%';
    case wpTIMES:
        // Blank stands for a factor of 1, which changes nothing, so a factor of 0 needs a visible
        // text of its own.
        if (Spec.Times == 0)
            return QStringLiteral("x0");
        return Spec.Times == 1 ? QString() : u'x' + Float2Str6(double(Spec.Times));
    case wpAMOUNT:
        return Spec.Amount == 0 ? QString() : Money2Str(12, Spec.Amount);
    default:
        return {};
    }
}

// Sign matters only to factors and percentages; a fixed amount is added with the sign it carries
// itself. For 10000000 (1000.00) and '-', Percent 0.125 gives 8750000 and Times 1.5 gives
// -15000000. An unknown type yields 0, not the unchanged amount.
std::int64_t ApplyPaySpec(char Sign, const new_extra_payment_type& Spec, std::int64_t Amount)
{
    const double amount = double(Amount);
    double result = 0;
    switch (Spec._Type) {
    case wpAMOUNT:
        result = amount + double(Spec.Amount);
        break;
    case wpTIMES:
        result = Sign == '-' ? -amount * Spec.Times : amount * Spec.Times;
        break;
    case wpPERCENT:
        result = Sign == '-' ? amount * (1 - double(Spec.Percent)) : amount * (1 + double(Spec.Percent));
        break;
    default:
        return 0;
    }
    return toMoney(result, QString::number(result / 10000, 'g', 16));
}

// X is in hundredths, so the fixed amount is divided by 100 to match: 50000 (5.00) added to X =
// 1000 gives 1500. A fixed amount needs '+' or '-' and otherwise yields 0, whereas factors and
// percentages treat any sign but '-' as plus.
double ApplyExtraPaymentFloat(char Sign, const new_extra_payment_type& Spec, double X)
{
    switch (Spec._Type) {
    case wpAMOUNT:
        if (Sign == '+')
            return X + double(Spec.Amount) / 100;
        if (Sign == '-')
            return X - double(Spec.Amount) / 100;
        return 0;
    case wpTIMES:
        return Sign == '-' ? -X * Spec.Times : X * Spec.Times;
    case wpPERCENT:
        return Sign == '-' ? X * (1 - double(Spec.Percent)) : X * (1 + double(Spec.Percent));
    default:
        return 0;
    }
}

// Tests the stored value for zero, not its effect: a factor of 1 is not empty although
// ExtraPayment2String shows it blank, and a factor of 0 is.
bool IsEmptyExtraPayment(const new_extra_payment_type& Spec)
{
    switch (Spec._Type) {
    case wpAMOUNT: return Spec.Amount == 0;
    case wpPERCENT: return Spec.Percent == 0;
    case wpTIMES: return Spec.Times == 0;
    default: return true;
    }
}

char PaySortMode() { return char(vx::byteAt(DefaultWages, vx::gnrl::PaySortModeAt)); }

namespace {

// A code's sort string at its full width, so that what follows it always starts at the
// same place ("A" + "ZZ" stays before "AB" + "A").
QByteArray fullCodeSortString(const code_type& code)
{
    return Code2SortString(code).leftJustified(code_type::Size, '\0');
}

// The sort text of a pay or advance line (both hold the four fields).
template <class Line>
QByteArray payLineSortKey(const Line& line, char mode)
{
    // The letters are case-sensitive, and an unlisted one sorts by name alone.
    switch (mode) {
    case 'A':
    case 'd': return fullCodeSortString(line.Dept) + SortString(line.Name.raw());
    case 'K': return SortString(line.PersonCode.raw());
    case 'S': return fullCodeSortString(line.ControlAcct) + SortString(line.Name.raw());
    default: return SortString(line.Name.raw());
    }
}

int sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

template <class Line>
std::int32_t comparePayLines(const Line& line1, const Line& line2, char mode)
{
    if (const int c = payLineSortKey(line1, mode).compare(payLineSortKey(line2, mode)))
        return sign(c);
    // Lines with equal sort text, such as namesakes in one department, are separated by person
    // code, so 0 is left for lines whose person codes sort alike too.
    return sign(SortString(line1.PersonCode.raw()).compare(SortString(line2.PersonCode.raw())));
}

}  // namespace

std::int32_t TWPayLineCollection::Compare(const wp_line_class_type* const& aKey1,
                                          const wp_line_class_type* const& aKey2) const
{
    // The order depends on SortMode, so lines arranged under one letter are not in order for
    // another.
    return comparePayLines(aKey1->Line, aKey2->Line, SortMode);
}

std::int32_t TYearLineCollection::Compare(const wy_line_class_type* const& aKey1,
                                          const wy_line_class_type* const& aKey2) const
{
    const wy_line_record_type& l1 = aKey1->Line;
    const wy_line_record_type& l2 = aKey2->Line;
    if (!monthFlag)
        return comparePayLines(l1, l2, SortMode);
    // With monthFlag set, PeriodDate takes the place of the person code as tie-breaker, which puts
    // the months of equal keys in ascending order.
    if (const int c = payLineSortKey(l1, SortMode).compare(payLineSortKey(l2, SortMode)))
        return sign(c);
    return l1.PeriodDate < l2.PeriodDate ? -1 : l1.PeriodDate > l2.PeriodDate ? 1 : 0;
}

std::int32_t T3_SD_LineCollection::Compare(const _3_SD_line_class_type* const& aKey1,
                                           const _3_SD_line_class_type* const& aKey2) const
{
    return comparePayLines(aKey1->Line, aKey2->Line, SortMode);
}

std::int32_t TAdvanceLineCollection::Compare(const advance_line_class_type* const& aKey1,
                                             const advance_line_class_type* const& aKey2) const
{
    return comparePayLines(aKey1->Line, aKey2->Line, SortMode);
}

void ClearPrintLine(wp_print_line_record_type& Line)
{
    // Overwrites raw bytes, so the record must stay free of members that own memory or have
    // virtual functions.
    std::memset(&Line, 0, sizeof Line);
}
