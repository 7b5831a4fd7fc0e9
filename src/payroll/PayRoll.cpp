/*
 * Fills one pay line step by step on a shared Computation, which holds the person, the sheet, the
 * line and the deduction records read so far. The earnings leave in each deduction entry the base
 * it is charged on, the alimony adds an entry of its own, then the formulas turn bases into
 * amounts and equal codes are merged. The order of the steps is fixed, because an entry's amount
 * is a base before deductions() and a result after it. The two free functions at the end work on
 * finished lines.
 */
#include "payroll/PayRoll.h"

#include "data/Data_Utl.h"
#include "data/Dedu_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/TaxMode.h"
#include "ledger/LedgerRun.h"

#include <QDate>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int kTaxEntries = 15;

// The codes of vexaWDED as one computation meets them, each read once.
class DeductionCodes {
public:
    explicit DeductionCodes(TBtrieve& aFile) : file_(aFile) {}

    // The code's record, nullptr for an empty or unknown code.
    const deduction_record_type* find(const code_type& aCode)
    {
        if (aCode.isEmpty())
            return nullptr;
        const QByteArray key = Code2SortString(aCode);
        auto hit = read_.find(key);
        if (hit == read_.end()) {
            // An unknown code is stored as an empty optional, so asking for it again costs no
            // second read. The pointer handed out leads into a map node, which later insertions do
            // not move, and stays good as long as this object lives.
            std::optional<deduction_record_type> record;
            if (vx::findEqual(file_, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars))
                record = *static_cast<const deduction_record_type*>(file_.Data());
            hit = read_.emplace(key, record).first;
        }
        return hit->second ? &*hit->second : nullptr;
    }

private:
    TBtrieve& file_;
    std::map<QByteArray, std::optional<deduction_record_type>> read_;
};

struct Computation {
    const person_record_type& Person;
    const PayLineContext& Sheet;
    wage_payment_line_record_type& Line;
    DeductionCodes Codes;

    std::int64_t evaluate(const deduction_record_type& aCode, std::int64_t aBase) const
    {
        return vx::evalDeductionFormulas(aCode.Formulas, -2, aBase, Person.Privileges, Person.PNPD, Sheet.Variables);
    }

    // The first Taxes entry without a code; 1105 when all fifteen are taken.
    int freeTaxEntry() const
    {
        for (int i = 0; i < kTaxEntries; ++i)
            if (Line.Taxes[i].Code.isEmpty())
                return i;
        throw EVexadorException(1105, QStringLiteral("Bendras atskaitymų skaičius"), QStringLiteral("15"));
    }

    // The entry's amount is the base for now; deductions() overwrites it with the formula's
    // result.
    void takeTaxEntry(const code_type& aCode, std::int64_t aBase)
    {
        const int i = freeTaxEntry();
        Line.Taxes[i].Code = aCode;
        Line.Taxes[i].Amnt = aBase;
    }

    // The sum of the earnings whose kind the base takes.
    std::int64_t sumOfWages(bool (*aCounts)(char)) const
    {
        std::int64_t sum = 0;
        for (const wage_type& w : Line.Wages)
            if (aCounts(w._Type))
                sum += w.Amount;
        return sum;
    }

    // Has to run first: it wipes whatever the caller's line held, and the later sums and the
    // search for a free entry start from the cleared line.
    void copyPerson()
    {
        std::memset(&Line, 0, sizeof Line);
        Line.PeriodDate = Sheet.PeriodDate;
        Line.PersonCode = Person.PersonCode;
        Line.ControlAcct = Person.ControlAcct;
        Line.Dept = Person.Dept;
        Line.Name = Person.Name;
        Line.DaysWorked = Person.DaysWorked;
        Line.PrivSume = Person.PrivSume;
    }

    // One deduction of a payment code on the earning F.
    void chargeDeduction(const deduction_record_type& aCode, std::int64_t aBase)
    {
        // The mode decides how the bases of one code meet. With tmxADDED they gather in the line's
        // single additional tax, with tmxFROM_SUM in one entry, otherwise each earning takes its
        // own. Earnings of 1000.00 and 500.00 thus give a tmxFROM_SUM code one formula on 1500.00.
        if (aCode.Mode == tmxADDED) {
            if (!Line.AddPTax.Code.isEmpty() && !vx::sameCode(Line.AddPTax.Code, aCode.Code))
                throw EVexadorException(1105, QStringLiteral("Papildomų atskaitymų skaičius asmeniui"),
                                        QStringLiteral("1"));
            Line.AddPTax.Sume += aBase;
            Line.AddPTax.Code = aCode.Code;
            Line.AddPTax.Amnt = 0;
            return;
        }
        if (aCode.Mode == tmxFROM_SUM) {
            // Only into the first entry of the code: a later one of the same code stays apart
            // until the merge.
            for (wage_tax_record_type& t : Line.Taxes)
                if (!t.Code.isEmpty() && vx::sameCode(t.Code, aCode.Code)) {
                    t.Amnt += aBase;
                    return;
                }
        }
        takeTaxEntry(aCode.Code, aBase);
    }

    void earnings()
    {
        // Entry k of the card goes to entry k of the line, so an empty or unknown code leaves a
        // gap and the later earnings do not move up.
        for (int k = 0; k < 8; ++k) {
            const person_wage_record_type entry = Person.Wages[k];
            if (entry.Code.isEmpty()
                || !vx::findEqual(Sheet.PayCodes, keys::WEXT::Code, entry.Code.Chars, sizeof entry.Code.Chars))
                continue;
            const extra_payment_record_type payCode = *static_cast<const extra_payment_record_type*>(Sheet.PayCodes.Data());
            const std::int64_t f = ApplyPaySpec('+', entry.Extra, payCode.Amount);
            Line.Wages[k]._Type = payCode._Type;
            Line.Wages[k].Code = entry.Code;
            // A code of the deduction kind earns nothing, yet its amount f still serves below as
            // the base of the deductions it lists.
            Line.Wages[k].Amount = payCode._Type == vx::pay::kindDeduction ? 0 : f;
            for (const code_type& deduction : payCode.Deductions)
                if (const deduction_record_type* code = Codes.find(deduction))
                    chargeDeduction(*code, f);
        }
    }

    void alimony()
    {
        const wage_alimony_record_type alimony = Person.Alimony;
        // Needs the earnings in place, because the base is their sum. The entry is a new one even
        // when the code is already on the line; the merge joins the two once both are evaluated.
        if (const deduction_record_type* code = Codes.find(alimony.Code))
            takeTaxEntry(code->Code, sumOfWages(vx::pay::countsInNetBase));
    }

    // False also for an empty or unknown code, with aCode then null.
    bool fromNetPay(const wage_tax_record_type& aTax, const deduction_record_type*& aCode)
    {
        aCode = Codes.find(aTax.Code);
        return aCode && aCode->Mode == tmxFROM_NET;
    }

    // Steps 4 to 6: the deductions on their bases, then those charged on the net pay.
    void deductions()
    {
        for (wage_tax_record_type& t : Line.Taxes) {
            const deduction_record_type* code = Codes.find(t.Code);
            if (code && code->Mode != tmxFROM_NET)
                t.Amnt = evaluate(*code, t.Amnt);
        }
        // The counted earnings less the finished deductions; a tmxFROM_NET entry still holds a
        // base here and must not be subtracted. With earnings of 1000.00 and other deductions of
        // 270.00 the net is 730.00, and each net-charged code is evaluated on that same 730.00,
        // not on what another one left.
        std::int64_t net = sumOfWages(vx::pay::countsInNetBase);
        for (const wage_tax_record_type& t : Line.Taxes) {
            const deduction_record_type* code = nullptr;
            if (!fromNetPay(t, code))
                net -= t.Amnt;
        }
        for (wage_tax_record_type& t : Line.Taxes) {
            const deduction_record_type* code = nullptr;
            if (fromNetPay(t, code))
                t.Amnt = evaluate(*code, net >= 0 ? net : 0);
        }
    }

    // Equal codes into the first of them; the freed entries stay where they are.
    void mergeEqualCodes()
    {
        // Runs after the formulas, since joining entries earlier would put one formula on the
        // joint base. A cleared entry is skipped by the outer loop, so nothing is added twice.
        for (int i = 0; i < kTaxEntries - 1; ++i) {
            if (Line.Taxes[i].Code.isEmpty())
                continue;
            for (int j = i + 1; j < kTaxEntries; ++j)
                if (vx::sameCode(Line.Taxes[j].Code, Line.Taxes[i].Code)) {
                    Line.Taxes[i].Amnt += Line.Taxes[j].Amnt;
                    std::memset(&Line.Taxes[j], 0, sizeof Line.Taxes[j]);
                }
        }
    }

    // The advance lines of the month before its last day whose code is the person's in any
    // letter case; such a line in other letter case gets its code upper-cased in the file.
    // Key 4 holds at most one line per sheet for codes that collate alike, and it sorts it
    // first among the sheet's lines from the person's code on: a read or two per sheet of the
    // month, however many persons a sheet holds.
    void advances()
    {
        // For PeriodDate 20240229 firstDay is 20240201 and lastDay 20240200 + 29 = 20240229. A
        // month that QDate rejects is taken to have 31 days.
        const std::int32_t firstDay = Sheet.PeriodDate / 100 * 100 + 1;
        const QDate first(firstDay / 10000, firstDay / 100 % 100, 1);
        const std::int32_t lastDay = firstDay - 1 + (first.isValid() ? first.daysInMonth() : 31);
        const QByteArray person = KblUpperCase(Line.PersonCode.raw());
        TBtrieve& file = Sheet.Advances;
        std::vector<std::int32_t> toUpperCase;
        std::int64_t sum = 0;
        QByteArray key(sizeof firstDay + sizeof Line.PersonCode.Chars, '\0');
        std::memcpy(key.data() + sizeof firstDay, Line.PersonCode.Chars, sizeof Line.PersonCode.Chars);
        // Say the month's first advance sheet is of 20240210: the search from 20240201 lands on
        // that sheet, day becomes 20240210 and the search is repeated from the person's code on.
        // After that read day is 20240211, whether or not the line was the person's.
        for (std::int32_t day = firstDay; day < lastDay;) {
            std::memcpy(key.data(), &day, sizeof day);
            if (!vx::findGreaterOrEqual(file, keys::AVLN::PeriodDatePersonCode, key))
                break;
            const advance_line_record_type a = *static_cast<const advance_line_record_type*>(file.Data());
            if (a.PeriodDate >= lastDay)
                break;
            if (a.PeriodDate != day) {
                day = a.PeriodDate;  // the next sheet's lines: from the person's code on
                continue;
            }
            if (KblUpperCase(a.PersonCode.raw()) == person) {
                sum += a.Amount;
                // Just the position is noted: the code is part of the key the walk searches by, so
                // the records are changed after it.
                if (a.PersonCode.raw() != Line.PersonCode.raw())
                    toUpperCase.push_back(file.Position());
            }
            day = a.PeriodDate + 1;
        }
        Line.Advance = sum;
        for (const std::int32_t at : toUpperCase) {
            file.GetDirect(at);
            auto* a = static_cast<advance_line_record_type*>(file.Data());
            a->PersonCode.setRaw(KblUpperCase(a->PersonCode.raw()));
            file.UpdateRecord();
        }
    }

    void employerTaxes()
    {
        const std::int64_t base = sumOfWages(vx::pay::countsInEmployerTaxBase);
        if (base == 0)
            return;
        // Amounts keep the place of their code among the sheet's four fields; an empty or unknown
        // code leaves 0 there. The payroll report relies on this when it pairs amount k with code
        // k of the sheet's header.
        for (int l = 0; l < 4; ++l) {
            code_type code{};
            code.setText(Sheet.AddTaxCodes[size_t(l)].trimmed());
            if (const deduction_record_type* found = Codes.find(code))
                Line.AddTaxes[l] = evaluate(*found, base);
        }
    }

    void additionalTax()
    {
        if (const deduction_record_type* code = Codes.find(Line.AddPTax.Code))
            Line.AddPTax.Amnt = evaluate(*code, Line.AddPTax.Sume);
    }
};

}  // namespace

void ComputePayLine(const person_record_type& aPerson, const PayLineContext& aSheet,
                    wage_payment_line_record_type& aLine)
{
    // The code cache lives for one line, so a changed deduction record is seen by the next call.
    Computation c{aPerson, aSheet, aLine, DeductionCodes(aSheet.Deductions)};
    c.copyPerson();
    c.earnings();
    c.alimony();
    c.deductions();
    c.mergeEqualCodes();
    c.advances();
    c.employerTaxes();
    c.additionalTax();
}

std::int64_t NetToPay(const wage_payment_line_record_type& aLine)
{
    // Employer taxes and the additional tax are not subtracted. Earnings of 1000.00, deductions of
    // 800.00 and an advance of 300.00 come to -100.00 and give 0.
    std::int64_t net = -aLine.Advance;
    for (const wage_type& w : aLine.Wages)
        net += w.Amount;
    for (const wage_tax_record_type& t : aLine.Taxes)
        net -= t.Amnt;
    return net > 0 ? net : 0;
}

add_ptax_totals_type SumAddPTaxes(const TWPayLineCollection& aLines)
{
    add_ptax_totals_type totals{};
    for (const wp_line_class_type* item : aLines) {
        const wage_add_ptax_record_type tax = item->Line.AddPTax;
        if (tax.Code.isEmpty())
            continue;
        wage_add_ptax_record_type* total = nullptr;
        for (wage_add_ptax_record_type& t : totals)
            if (vx::sameCode(t.Code, tax.Code)) {
                total = &t;
                break;
            }
        for (wage_add_ptax_record_type& t : totals)
            if (!total && t.Code.isEmpty())
                total = &t;
        if (!total)
            throw EVexadorException(1105, QStringLiteral("Papildomų atskaitymų skaičius žiniaraščiui"),
                                    QStringLiteral("4"));
        // Set on each pass, so a total shows the code as the last line added spells it.
        total->Code = tax.Code;
        total->Sume += tax.Sume;
        total->Amnt += tax.Amnt;
    }
    return totals;
}
