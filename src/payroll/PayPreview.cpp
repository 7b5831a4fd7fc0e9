/*
 * Computes a person's pay from typed texts in a fixed chain of steps that share one list of
 * deduction entries and a few running totals. The payment codes come first, adding to the gross
 * and taxable sums and creating entries; the alimony then takes the finished taxable sum as its
 * base. The tax-free amounts must be read before the first formula is evaluated, because the
 * evaluation uses them. Deductions on the net pay follow the others, whose total lowers their
 * base. The last step evaluates the entries again on the bases stored in them, so a step that
 * changes a base must store it.
 */
#include "payroll/PayPreview.h"

#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/Money.h"
#include "data/PayValues.h"
#include "data/TaxMode.h"
#include "data/Wage_Dat.h"
#include "ledger/LedgerRun.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace vx {

namespace {

// One cent is 100 stored units, so 12.50 is held as 125000.
constexpr std::int64_t kCent = 100;  // stored units

code_type codeOf(const QString& aText)
{
    code_type c{};
    c.setText(aText.trimmed());
    return c;
}

// A bare percentage "20%" or "12,5%": its number taken to a whole p; 0 for anything else.
std::int64_t barePercent(const QString& aLine)
{
    if (aLine.size() <= 1 || !aLine.endsWith(QLatin1Char('%')))
        return 0;
    QString number = aLine.left(aLine.size() - 1);
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    if (comma >= 0)
        number[comma] = QLatin1Char('.');
    bool ok = false;
    const double p = number.toDouble(&ok);
    return ok ? std::llround(p) : 0;
}

bool hasFormulaLines(const deduction_formula_string_array_type& aFormulas)
{
    for (const auto& line : aFormulas)
        if (!line.raw().isEmpty())
            return true;
    return false;
}

// Good for one run(): the totals and the list are not reset, so a second run would add to the
// first.
class Preview {
public:
    Preview(const PayPreviewTexts& aTexts, const PayPreviewFiles& aFiles) : texts_(aTexts), files_(aFiles) {}

    PayPreviewResult run()
    {
        // The && chain stops at the first failing step, so ErrorAt names the first error; show()
        // runs in either case.
        if (earnings() && alimony() && taxFreeAmounts()) {
            deductions();
            fromNetPay();
        }
        show();
        return result_;
    }

private:
    std::int64_t evaluate(const person_deduction_record_type& e, std::int64_t aBase) const
    {
        return evalDeductionFormulas(e.Formulas, 0, aBase, min_, pnpd_, files_.Variables);
    }

    bool fail(PreviewControl aAt, int aWage = -1)
    {
        result_.Error = true;
        result_.ErrorAt = aAt;
        result_.ErrorWage = aWage;
        return false;
    }

    std::optional<deduction_record_type> deduction(const code_type& aCode)
    {
        if (aCode.isEmpty() || !findEqual(files_.Deductions, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars))
            return std::nullopt;
        // Returned as a copy, so the caller does not depend on the file's current record when the
        // next code is looked up.
        return *static_cast<const deduction_record_type*>(files_.Deductions.Data());
    }

    person_deduction_record_type& newEntry(const deduction_record_type& aCode, std::int64_t aAmount,
                                           std::int64_t aDeduAmnt)
    {
        auto item = std::make_unique<person_deduction_class_type>();
        person_deduction_record_type& e = item->Line;
        e.Code = aCode.Code;
        e.Account = aCode.Account;
        std::memcpy(&e.Formulas, &aCode.Formulas, sizeof e.Formulas);
        e.Mode = aCode.Mode;
        e.Amount = aAmount;
        e.DeduAmnt = aDeduAmnt;
        list_.Insert(std::move(item));
        // Insert is taken to append: this line and alimony_ both treat the last position as the
        // new entry.
        return list_.At(list_.Count() - 1)->Line;
    }

    // Step 3: each wage entry's earning and the deductions its payment code routes it to.
    bool earnings()
    {
        for (int n = 0; n < PreviewWages; ++n) {
            const QString code = texts_.WageCodes[std::size_t(n)].trimmed();
            if (code.isEmpty())
                continue;
            const code_type c = codeOf(code);
            if (!findEqual(files_.PayCodes, keys::WEXT::Code, c.Chars, sizeof c.Chars))
                return fail(PreviewControl::WageCode, n);
            const extra_payment_record_type payCode = *static_cast<const extra_payment_record_type*>(files_.PayCodes.Data());
            new_extra_payment_type spec{};
            std::int32_t error = 0;
            String2ExtraPayment(texts_.WageSpecs[std::size_t(n)].trimmed(), spec, error);
            if (error != 0)
                return fail(PreviewControl::WageSpec, n);
            const std::int64_t w = ApplyPaySpec('+', spec, payCode.Amount);
            const char kind = payCode._Type;
            if (kind != pay::kindDeduction)
                gross_ += w;
            if (pay::countsInNetBase(kind))
                taxable_ += w;
            for (const code_type& d : payCode.Deductions) {
                if (d.isEmpty())
                    continue;
                const std::optional<deduction_record_type> found = deduction(d);
                if (!found) {
                    // n rises through the loop, so comparing with the last element is enough to
                    // list a wage entry once, even if two of its deductions are unknown. This is
                    // no failure: the other deductions still count.
                    if (result_.MissingDeduction.empty() || result_.MissingDeduction.back() != n)
                        result_.MissingDeduction.push_back(n);
                    continue;
                }
                route(*found, w, kind == pay::kindDeduction);
            }
        }
        return true;
    }

    void route(const deduction_record_type& aCode, std::int64_t w, bool aFromDeduction)
    {
        if (aCode.Mode == tmxADDED)
            return;  // the employer's, not the person's
        // Entries of this mode are merged by code: wages of 1000 and 200 routed to the same code
        // give one entry of 1200, so the formula sees their sum. In the remaining modes a wage
        // adds a new entry even for a repeated code.
        if (aCode.Mode == tmxFROM_SUM)
            for (person_deduction_class_type* item : list_)
                if (sameCode(item->Line.Code, aCode.Code)) {
                    item->Line.Amount += w;
                    // DeduAmnt is the part of Amount that came from deduction-kind payment codes;
                    // appliedTaxFree() subtracts it when the tax is 0 or less.
                    if (aFromDeduction)
                        item->Line.DeduAmnt += w;
                    return;
                }
        newEntry(aCode, w, aFromDeduction ? w : 0);
    }

    // Step 4: the alimony on the taxable sum.
    bool alimony()
    {
        const code_type c = codeOf(texts_.Alimony);
        if (c.isEmpty())
            return true;
        const std::optional<deduction_record_type> found = deduction(c);
        if (!found)
            return fail(PreviewControl::Alimony);
        // Needs taxable_ complete, hence the place after earnings(). If the code is of the net-pay
        // mode, fromNetPay() later replaces this base.
        newEntry(*found, taxable_, 0);
        alimony_ = list_.Count() - 1;
        return true;
    }

    // Step 5.
    bool taxFreeAmounts()
    {
        std::int32_t error = 0;
        min_ = Str2Money(texts_.Min.trimmed(), error);
        if (error != 0)
            return fail(PreviewControl::Min);
        pnpd_ = Str2Money(texts_.Pnpd.trimmed(), error);
        if (error != 0)
            return fail(PreviewControl::Pnpd);
        return true;
    }

    // Step 6: each deduction on its base and its applied tax-free amount; of the 's' ones
    // only the largest counts.
    void deductions()
    {
        std::int64_t largestFromSum = 0, others = 0;
        for (person_deduction_class_type* item : list_) {
            const person_deduction_record_type& e = item->Line;
            if (e.Code.isEmpty() || e.Mode == tmxFROM_NET)
                continue;
            // q stays unrounded for the tax-free search, while the total takes it rounded to
            // cents, as show() does, so the total and the listed amounts agree.
            const std::int64_t q = evaluate(e, e.Amount);
            deducted_ += roundedToCents(q);
            const std::int64_t a = appliedTaxFree(e, q, [&](std::int64_t x) { return evaluate(e, x); });
            if (e.Mode == tmxFROM_SUM)
                largestFromSum = std::max(largestFromSum, a);
            else
                others += a;
        }
        result_.Applied = largestFromSum + others;
    }

    // Step 7: the deductions on the net pay, whose base may be below 0.
    void fromNetPay()
    {
        // Fixed before the loop, so net-pay deductions do not lower one another's base: with
        // 1000.00 taxable and 200.00 deducted, two of them are both charged on 800.00.
        const std::int64_t net = taxable_ - deducted_;
        for (person_deduction_class_type* item : list_) {
            person_deduction_record_type& e = item->Line;
            if (e.Mode != tmxFROM_NET)
                continue;
            e.Amount = net;
            deducted_ += roundedToCents(evaluate(e, net));
        }
    }

    // Step 8.
    void show()
    {
        if (result_.Error) {
            result_.Applied = 0;
            return;
        }
        result_.Gross = gross_;
        result_.Deductions = deducted_;
        std::int64_t pay = roundedToCents(gross_);
        for (std::int32_t i = 0; i < list_.Count(); ++i) {
            const person_deduction_record_type& e = list_.At(i)->Line;
            if (e.Code.isEmpty())
                continue;
            const std::int64_t v = roundedToCents(evaluate(e, e.Amount));
            if (v == 0)
                continue;
            pay -= v;
            if (i == alimony_)
                result_.Alimony = v;
            // The slot limit affects just what is listed: a seventh deduction has already been
            // taken off the pay above.
            if (result_.Slots.size() < std::size_t(PreviewSlots))
                result_.Slots.emplace_back(e.Code.text().trimmed(), v);
        }
        result_.Net = pay;
    }

    const PayPreviewTexts& texts_;
    const PayPreviewFiles& files_;
    PayPreviewResult result_;
    deduCollection list_{64, 16};
    // The -1 matches no list position in show(), so without an alimony code the alimony amount
    // stays 0.
    std::int32_t alimony_ = -1;  // the alimony's entry
    std::int64_t gross_ = 0;     // G
    std::int64_t taxable_ = 0;   // T
    std::int64_t deducted_ = 0;  // D
    std::int64_t min_ = 0;       // C0
    std::int64_t pnpd_ = 0;      // D0
};

}  // namespace

std::int64_t appliedTaxFree(const person_deduction_record_type& aEntry, std::int64_t q,
                            const std::function<std::int64_t(std::int64_t)>& aEvaluate)
{
    const std::int64_t base = aEntry.Amount;
    const QString first = aEntry.Formulas[0].text();
    if (q <= 0)
        return hasFormulaLines(aEntry.Formulas) ? base - aEntry.DeduAmnt : 0;
    // With a base of 100000, a 20% line and a tax of 10000, the taxed part is 50000 and the other
    // 50000 is free.
    if (const std::int64_t p = barePercent(first); p > 0)
        return base - std::llround(double(q) * 100.0 / double(p));
    // The base where the tax starts: the tax is above 0 at hi, not at lo.
    std::int64_t lo = 0, hi = base, x = base, v = q;
    // The first pass has x = base and v = q, so it leaves hi alone and just moves x to the middle.
    // From a base of 10000 the span then goes 5000, 2500 and so on down to about 20, where the
    // loop ends. llabs covers a negative base, where hi lies below lo.
    while (std::llabs(hi - lo) > 24.5) {
        if (v > 0)
            hi = x;
        else
            lo = x;
        x = std::llround((double(lo) + double(hi)) / 2);
        v = aEvaluate(x);
    }
    // A start this near 0 counts as none: with a final span of 20, an x up to 69 gives 0. A
    // negative x ends here as well.
    if (x <= std::llabs(hi - lo) + 49)
        return 0;
    // Two more cut-offs depend on the first formula line: T( drops an x of exactly one cent, R( an
    // x below one cent. An x of 80 gives 0 with R( and 80 without it.
    if (x == kCent && first.contains(QStringLiteral("T(")))
        return 0;
    if (x < kCent && first.contains(QStringLiteral("R(")))
        return 0;
    return x;
}

PayPreviewResult computePayPreview(const PayPreviewTexts& aTexts, const PayPreviewFiles& aFiles)
{
    return Preview(aTexts, aFiles).run();
}

}  // namespace vx
