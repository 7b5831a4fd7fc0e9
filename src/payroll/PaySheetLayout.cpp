/*
 * Turns the lines of a pay sheet into rows of amounts by column, and those into the text shown.
 * The settings give each column a group code; an earning or deduction is looked up by its own
 * code, and the group in its record picks the column. Build marks the tax columns, then takes the
 * lines one by one, collecting rows, widths and totals in a PrintLines. From these sheetColumns
 * chooses the columns to show, and ShowSheet lays them out. Searches number columns from 1, with 0
 * for none, while the arrays start at 0.
 */
#include "payroll/PaySheetLayout.h"

#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "ledger/LedgerRun.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace vx {

namespace {

// The stored code as the columns compare it: upper-cased, without trailing blanks.
QByteArray comparable(QByteArray aCode)
{
    // The cut comes first because trimming does not remove a NUL: "ab" followed by blanks and "AB"
    // followed by NULs must both give "AB".
    if (const qsizetype nul = aCode.indexOf('\0'); nul >= 0)
        aCode.truncate(nul);
    return KblUpperCase(aCode).trimmed();
}

PayColumnGroup groupAt(const QByteArray& aRecord, int aAt)
{
    PayColumnGroup g;
    g.Code = comparable(aRecord.mid(aAt, 10));
    g.Caption1 = Kbl2String(countedTextAt(aRecord, aAt + 10, 12));
    g.Caption2 = Kbl2String(countedTextAt(aRecord, aAt + 23, 12));
    return g;
}

// An amount as it enters a total: whole cents, the print-outs' rounding mode.
std::int64_t rounded(std::int64_t aAmount) { return moneyFromDouble(RoundMoney(-2, 2, double(aAmount))); }

template <std::size_t N>
std::int64_t sumOf(const std::int64_t (&aAmounts)[N])
{
    std::int64_t sum = 0;
    for (std::int64_t a : aAmounts)
        sum += a;
    return sum;
}

void widen(std::int32_t& aWidth, std::int64_t aAmount)
{
    // Widths only grow. One still 0 at the end tells sheetColumns that an Earnings, Comps,
    // privSume or Advance column is unused, so widening does more than spacing.
    aWidth = std::max<std::int32_t>(aWidth, std::int32_t(Money2Text(aAmount).size()));
}

// 1-based column among aGroups whose code is aGroup, trying aOrder; 0 for none. An empty
// group matches only under MatchEmpty, the first of aOrder whose code is empty.
template <std::size_t N>
int matching(const std::array<PayColumnGroup, N>& aGroups, const QByteArray& aGroup, std::initializer_list<int> aOrder,
             EmptyGroups aEmpty = EmptyGroups::NeverMatch)
{
    if (aGroup.isEmpty() && aEmpty == EmptyGroups::NeverMatch)
        return 0;
    for (int c : aOrder)
        if (aGroups[std::size_t(c - 1)].Code == aGroup)
            return c;
    return 0;
}

// Looks each code up once and remembers misses too, as an empty optional, so an unknown code on
// many lines costs one lookup. The answered pointer leads into the map, whose entries do not move
// when others are added, so it holds as long as the cache does.
template <class R>
const R* findOnce(std::map<QByteArray, std::optional<R>>& aRead, TBtrieve& aFile, TKeyNumber aKey,
                  const code_type& aCode)
{
    if (aCode.isEmpty())
        return nullptr;
    const QByteArray key = comparable(aCode.raw());
    auto hit = aRead.find(key);
    if (hit == aRead.end()) {
        std::optional<R> record;
        if (findEqual(aFile, aKey, aCode.Chars, sizeof aCode.Chars))
            record = *static_cast<const R*>(aFile.Data());
        hit = aRead.emplace(key, record).first;
    }
    return hit->second ? &*hit->second : nullptr;
}

}  // namespace

const extra_payment_record_type* PayCodeCache::payCode(const code_type& aCode)
{
    return findOnce(payCodes_, files_.PayCodes, keys::WEXT::Code, aCode);
}

const deduction_record_type* PayCodeCache::deduction(const code_type& aCode)
{
    return findOnce(deductions_, files_.Deductions, keys::WDED::Code, aCode);
}

// A null record, an empty group and a group without a column all give 0. When two columns share a
// group, the lower number wins.
int deductionColumnOf(const PaySheetColumns& aColumns, const deduction_record_type* aCode)
{
    return aCode ? matching(aColumns.Deductions, comparable(aCode->GroupCode.raw()), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                 : 0;
}

// Types 'K' and 'S' go to Comps column 1 or 2, or to 3 without a match. Other earnings try columns
// 4, 3 and 2 and fall back to 1, as does a code not on file, so no amount is lost: a match in
// column 4 lands in Earnings[3], no match in Earnings[0]. aEmpty affects the Comps only.
void addWageToColumn(const PaySheetColumns& aColumns, PayCodeCache& aCodes, const wage_type& aWage,
                     wp_print_line_record_type& r, EmptyGroups aEmpty)
{
    const extra_payment_record_type* code = aCodes.payCode(aWage.Code);
    const QByteArray group = code ? comparable(code->GroupCode.raw()) : QByteArray();
    if (code && (code->_Type == 'K' || code->_Type == 'S')) {
        const int c = matching(aColumns.Comps, group, {1, 2}, aEmpty);
        r.Comps[c == 0 ? 2 : c - 1] += aWage.Amount;
    } else {
        const int c = code ? matching(aColumns.Earnings, group, {4, 3, 2}) : 0;
        r.Earnings[c == 0 ? 0 : c - 1] += aWage.Amount;
    }
}

// Column 10 collects every deduction without a match in columns 1 to 9, codes not on file
// included. In deductionColumnOf no match means 0 instead, and the tax then enters no deduction
// column.
void addDeductionToColumn(const PaySheetColumns& aColumns, PayCodeCache& aCodes, const wage_tax_record_type& aTax,
                          wp_print_line_record_type& r, EmptyGroups aEmpty)
{
    const deduction_record_type* code = aCodes.deduction(aTax.Code);
    const int c =
        code ? matching(aColumns.Deductions, comparable(code->GroupCode.raw()), {1, 2, 3, 4, 5, 6, 7, 8, 9}, aEmpty) : 0;
    r.Taxes[c == 0 ? 9 : c - 1] += aTax.Amnt;
}

namespace {

// Gathers one PrintLines. taxColumns has to run before the first row, since employerTaxes and
// additionalTax rely on the columns it marked; take moves the result out, so it comes last. The
// column settings are held by reference and must outlive the object.
class Build {
public:
    Build(const PaySheetColumns& aColumns, const PayLayoutFiles& aFiles) : columns_(aColumns), codes_(aFiles)
    {
        ClearPrintLine(p_.Totals);
    }

    // Steps 2 and 3: the columns the employer and additional taxes belong to are shown.
    void taxColumns(const std::vector<wage_payment_line_record_type>& aLines, const std::array<QString, 4>& aAddTaxCodes)
    {
        for (std::size_t i = 0; i < aAddTaxCodes.size(); ++i) {
            code_type code{};
            code.setText(aAddTaxCodes[i].trimmed());
            p_.At[i] = deductionColumnOf(columns_, codes_.deduction(code));
            if (p_.At[i] != 0)
                p_.Shown[std::size_t(p_.At[i] - 1)] = true;
        }
        for (const wage_payment_line_record_type& l : aLines) {
            const wage_add_ptax_record_type tax = l.AddPTax;
            if (const int c = deductionColumnOf(columns_, codes_.deduction(tax.Code)); c != 0)
                p_.Shown[std::size_t(c - 1)] = true;
        }
    }

    // Step 4: one row.
    void row(const wage_payment_line_record_type& aLine)
    {
        wp_print_line_record_type r;
        ClearPrintLine(r);
        spread(aLine, r);
        // Must see the row before the taxes are put into it: it totals the person's own
        // deductions, and the two calls after it add their share to the totals themselves.
        sum(r);
        std::int64_t inside = employerTaxes(r);
        inside += additionalTax(r);
        widen(w().privSume, r.privSume);
        widen(w().Advance, r.Advance);
        t().privSume += rounded(r.privSume);
        t().Advance += rounded(r.Advance);

        const std::int64_t earnings = sumOf(r.Earnings), comps = sumOf(r.Comps), deducted = sumOf(r.Taxes);
        const std::int64_t employer = sumOf(r.AddTaxes);
        const std::int64_t owner = earnings + comps + employer + (r.AddPTax.Code.isEmpty() ? 0 : r.AddPTax.Amnt);
        if (columns_.TotalOwner)
            widen(w().Total, owner);
        // deducted already holds the employer and additional taxes placed in the columns, which
        // must not lower the pay, so inside gives them back. With earnings 1000, own deductions
        // 200, an employer tax of 50 in a column and an advance of 300, deducted is 250, pay is
        // 1000 - 250 + 50 = 800 and toPay is 500.
        const std::int64_t pay = earnings - deducted + inside + comps;
        if (columns_.TotalPay)
            widen(w().TotalPay, pay);
        r.toPay = pay - r.Advance;
        widen(w().ToPay, r.toPay);
        t().toPay += rounded(r.toPay);
        const name_type name = aLine.Name;
        w().Name = std::max<std::int32_t>(w().Name, std::int32_t(name.text().size()));
        if (columns_.Signature)
            w().Signature = std::int32_t(QStringLiteral(" Parašas     ").size());
        // Rows, OwnerTotals and PayBeforeAdvance grow together, so one index reads the same person
        // in all three.
        p_.Rows.push_back(r);
        p_.OwnerTotals.push_back(owner);
        p_.PayBeforeAdvance.push_back(pay);
    }

    PrintLines take() { return std::move(p_); }

private:
    wp_print_line_width_record_type& w() { return p_.Widths; }
    wp_print_line_record_type& t() { return p_.Totals; }

    // Steps 4.1 to 4.3: each earning and deduction into its column.
    void spread(const wage_payment_line_record_type& aLine, wp_print_line_record_type& r)
    {
        for (const wage_type& wage : aLine.Wages)
            if (!wage.Code.isEmpty())
                addWageToColumn(columns_, codes_, wage, r);
        for (const wage_tax_record_type& tax : aLine.Taxes)
            if (!tax.Code.isEmpty())
                addDeductionToColumn(columns_, codes_, tax, r);
        for (int i = 0; i < 4; ++i)
            r.AddTaxes[i] = aLine.AddTaxes[i];
        r.Advance = aLine.Advance;
        r.privSume = aLine.PrivSume;
        r.DaysWorked = aLine.DaysWorked;
        if (!aLine.AddPTax.Code.isEmpty())
            r.AddPTax = aLine.AddPTax;
    }

    // Step 4.4.
    void sum(const wp_print_line_record_type& r)
    {
        // Zeros are passed over so that they do not bring up a column without amounts. Each row is
        // rounded before it is added, so a total is the sum of rounded amounts, not a rounded sum.
        for (int i = 0; i < 4; ++i)
            if (r.Earnings[i] != 0) {
                widen(w().Earnings[i], r.Earnings[i]);
                t().Earnings[i] += rounded(r.Earnings[i]);
            }
        for (int i = 0; i < 3; ++i)
            if (r.Comps[i] != 0) {
                widen(w().Comps[i], r.Comps[i]);
                t().Comps[i] += rounded(r.Comps[i]);
            }
        for (int i = 0; i < 10; ++i)
            if (r.Taxes[i] != 0) {
                widen(w().Taxes[i], r.Taxes[i]);
                t().Taxes[i] += rounded(r.Taxes[i]);
                p_.Shown[std::size_t(i)] = true;
            }
    }

    // Step 4.5: the employer taxes shown inside their deduction columns; answers their sum.
    std::int64_t employerTaxes(wp_print_line_record_type& r)
    {
        std::int64_t inside = 0;
        for (int i = 0; i < 4; ++i) {
            const std::int64_t a = rounded(r.AddTaxes[i]);
            t().AddTaxes[i] += a;
            const int c = p_.At[std::size_t(i)];
            // taxColumns marked every column it put in At, so a tax stays out of the columns only
            // when At is 0; its amount is in the AddTaxes total either way.
            if (c == 0 || !p_.Shown[std::size_t(c - 1)])
                continue;
            r.Taxes[c - 1] += a;
            t().Taxes[c - 1] += a;
            widen(w().Taxes[c - 1], r.Taxes[c - 1]);
            widen(w().Taxes[c - 1], a);
            inside += a;
        }
        return inside;
    }

    // Step 4.6: the additional tax inside its deduction column; answers what it added.
    std::int64_t additionalTax(wp_print_line_record_type& r)
    {
        if (r.AddPTax.Code.isEmpty())
            return 0;
        const int c = deductionColumnOf(columns_, codes_.deduction(r.AddPTax.Code));
        if (c == 0 || !p_.Shown[std::size_t(c - 1)])
            return 0;
        const std::int64_t a = rounded(r.AddPTax.Amnt);
        r.Taxes[c - 1] += a;
        t().Taxes[c - 1] += a;
        widen(w().Taxes[c - 1], r.Taxes[c - 1]);
        // The totals keep the code of the last line whose tax had a column, while the amounts of
        // all such lines add up in one figure.
        t().AddPTax.Code = r.AddPTax.Code;
        t().AddPTax.Amnt += a;
        return a;
    }

    const PaySheetColumns& columns_;
    PayCodeCache codes_;
    PrintLines p_;
};

QString centred(const QString& aText, int aWidth)
{
    // An odd blank goes to the right, so "Nr" in a width of 3 gives "Nr "; a text longer than the
    // width is left whole.
    const int blanks = std::max(0, aWidth - int(aText.size()));
    return QString(blanks / 2, u' ') + aText + QString(blanks - blanks / 2, u' ');
}

}  // namespace

// Each column carries a function answering its amount for a row index, and the index just past the
// last row answers the totals. These functions refer to p, so p must outlive the returned columns.
std::vector<SheetColumn> sheetColumns(const PrintLines& p, const PaySheetColumns& c)
{
    const std::size_t totals = p.Rows.size();
    const auto row = [&p, totals](std::size_t i) -> const wp_print_line_record_type& {
        return i == totals ? p.Totals : p.Rows[i];
    };
    std::vector<SheetColumn> out;
    const auto add = [&out](const QString& a, const QString& b, int w, std::function<std::int64_t(std::size_t)> v) {
        out.push_back({a, b, std::max({w, int(a.size()), int(b.size())}), std::move(v)});
    };
    for (std::size_t i = 0; i < 4; ++i)
        if (p.Widths.Earnings[i] > 0)
            add(c.Earnings[i].Caption1, c.Earnings[i].Caption2, p.Widths.Earnings[i],
                [row, i](std::size_t r) { return row(r).Earnings[i]; });
    for (std::size_t i = 0; i < 3; ++i)
        if (p.Widths.Comps[i] > 0)
            add(c.Comps[i].Caption1, c.Comps[i].Caption2, p.Widths.Comps[i],
                [row, i](std::size_t r) { return row(r).Comps[i]; });
    if (p.Widths.privSume > 0)
        add(QStringLiteral("Neapmok"), QStringLiteral("minimumas"), p.Widths.privSume,
            [row](std::size_t r) { return row(r).privSume; });
    // Deduction columns go by Shown rather than by width, so one marked by taxColumns stays even
    // when its amounts are all 0.
    for (std::size_t i = 0; i < 10; ++i)
        if (p.Shown[i])
            add(c.Deductions[i].Caption1, c.Deductions[i].Caption2, p.Widths.Taxes[i],
                [row, i](std::size_t r) { return row(r).Taxes[i]; });
    if (c.TotalOwner)
        add(QStringLiteral("Viso"), QStringLiteral("darbdaviui"), p.Widths.Total, [&p, row, totals](std::size_t r) {
            // OwnerTotals has no entry for the totals row, so that one is added up from its
            // columns.
            if (r < totals)
                return p.OwnerTotals[r];
            const wp_print_line_record_type& t = row(r);
            return sumOf(t.Earnings) + sumOf(t.Comps) + sumOf(t.AddTaxes) + t.AddPTax.Amnt;
        });
    // Without an advance, the total before it would only repeat the last column, so both depend on
    // the advance width. A toPay of 500 and an advance of 300 show 800 there.
    const bool advance = p.Widths.Advance > 0;
    if (c.TotalPay && advance)
        add(QStringLiteral("Viso"), QStringLiteral("išmokėjimui"), p.Widths.TotalPay,
            [row](std::size_t r) { return row(r).toPay + row(r).Advance; });
    if (advance)
        add(QStringLiteral("Avansas"), QString(), p.Widths.Advance, [row](std::size_t r) { return row(r).Advance; });
    add(QStringLiteral("Išmokėti"), QString(), p.Widths.ToPay, [row](std::size_t r) { return row(r).toPay; });
    return out;
}

SheetText ShowSheet(const PrintLines& aLines, const PaySheetColumns& aColumns, const QStringList& aNames)
{
    SheetText t;
    // An empty sheet gets a fixed heading, and its Rows and Total stay empty.
    if (aLines.Rows.empty()) {
        t.Header1 = QStringLiteral("   | Pavardė, vardas          | Priskaičiuota | Atskaityta | Išmokėti |");
        t.Header2 = QStringLiteral("   |                          |               |            |          |");
        return t;
    }
    const std::vector<SheetColumn> columns = sheetColumns(aLines, aColumns);
    const int name = std::max<int>(aLines.Widths.Name, int(QStringLiteral("Pavardė, vardas").size()));
    t.Header1 = centred(QStringLiteral("Nr"), 3) + u'|' + centred(QStringLiteral("Pavardė, vardas"), name) + u'|';
    t.Header2 = QString(3, u' ') + u'|' + QString(name, u' ') + u'|';
    for (const SheetColumn& c : columns) {
        t.Header1 += centred(c.Caption1, c.Width + 1) + u'|';
        t.Header2 += centred(c.Caption2, c.Width + 1) + u'|';
    }
    const auto amounts = [&columns](std::size_t aRow) {
        QString text;
        for (const SheetColumn& c : columns)
            text += Money2Text(c.Value(aRow)).rightJustified(c.Width + 1) + u'|';
        return text;
    };
    // value() gives an empty name when aNames is shorter than the rows, so such a row keeps its
    // place and its padding.
    for (std::size_t i = 0; i < aLines.Rows.size(); ++i)
        t.Rows << QString::number(i + 1).rightJustified(3) + u'|' + aNames.value(qsizetype(i)).leftJustified(name) +
                      u'|' + amounts(i);
    t.Total = QStringLiteral("   |") + QString(name, u' ') + u'|' + amounts(aLines.Rows.size());
    return t;
}

PaySheetColumns PaySheetColumns::loaded()
{
    PaySheetColumns c;
    for (int i = 0; i < 4; ++i)
        c.Earnings[std::size_t(i)] = groupAt(DefaultWages2, gnrl::Wages2EarningColumnsAt + i * gnrl::WagesColumnSize);
    for (int i = 0; i < 3; ++i)
        c.Comps[std::size_t(i)] = groupAt(DefaultWages, gnrl::WagesCompColumnsAt + i * gnrl::WagesColumnSize);
    for (int i = 0; i < 10; ++i)
        c.Deductions[std::size_t(i)] = groupAt(DefaultWages3, gnrl::Wages3ColumnsAt + i * gnrl::WagesColumnSize);
    // Each flag is one bit of its byte and has to be masked out; the signature bit sits in the
    // byte at WagesPayDayAt.
    const std::uint8_t flags = byteAt(DefaultWages2, gnrl::Wages2PrintFlagsAt);
    c.TotalPay = flags & gnrl::Wages2TotalPayBit;
    c.TotalOwner = flags & gnrl::Wages2TotalOwnerBit;
    c.Signature = byteAt(DefaultWages, gnrl::WagesPayDayAt) & gnrl::WagesSignatureBit;
    return c;
}

// Looks the code up in the file on each call, without the cache that Build uses. An empty or
// unknown code gives 0, like one without a column.
int FindDeductionColumn(const PaySheetColumns& aColumns, TBtrieve& aDeductions, const code_type& aCode)
{
    if (aCode.isEmpty() || !findEqual(aDeductions, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars))
        return 0;
    return deductionColumnOf(aColumns, static_cast<const deduction_record_type*>(aDeductions.Data()));
}

// Rows come out in the order of aLines, which lets ShowSheet pair them with names by index.
// Without lines there are no rows, but the employer-tax columns are still marked.
PrintLines BuildPrintLines(const std::vector<wage_payment_line_record_type>& aLines,
                           const std::array<QString, 4>& aAddTaxCodes, const PaySheetColumns& aColumns,
                           const PayLayoutFiles& aFiles)
{
    Build b(aColumns, aFiles);
    b.taxColumns(aLines, aAddTaxCodes);
    for (const wage_payment_line_record_type& l : aLines)
        b.row(l);
    return b.take();
}

}  // namespace vx
