/*
 * Collects one row per person with insured income and social-insurance payments from the pay lines
 * of a date range. SamRowsBuild first adds up the pay lines, then walks the person file for
 * reported persons who got no row, and at the end moves the rows that pass the pension filter into
 * the sorted collection. Cards, deductions, pay codes and sheets are looked up once and remembered
 * for the run, misses included. Rows are found again by the person code in capitals, which both
 * passes must use in the same form. samTotals works on the finished collection alone.
 */
#include "payroll/SamRows.h"

#include "data/Data_Utl.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/PayValues.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace vx {

namespace {

// Puts codes into one form for comparing, so that "ab " and "AB" are the same group or cache key.
QByteArray groupText(const QByteArray& aCode) { return KblUpperCase(aCode).trimmed(); }

// Serves a single run: the row list is emptied by moving rows out, and the caches are never
// refreshed from the files.
class SamRowsBuild {
public:
    SamRowsBuild(const SamFiles& aFiles, const SamRequest& aRequest, const RunHooks& aHooks)
        : f_(aFiles), r_(aRequest), hooks_(aHooks)
    {
    }

    std::unique_ptr<T3_SD_LineCollection> run()
    {
        // The pay lines go first, because persons adds a zero row only for a code that has no row
        // yet.
        lines();
        persons();
        auto rows = std::make_unique<T3_SD_LineCollection>(std::max<int>(16, int(rows_.size())), 16, r_.SortMode);
        // Rows that are equal under the sort mode, such as two persons with the same name, must
        // all stay; this has to be set before the first Insert.
        rows->Duplicates = true;
        for (std::unique_ptr<_3_SD_line_class_type>& row : rows_) {
            // The flag is set only by pay lines, so a person at zero is left out by Yes and kept
            // by No. Rows skipped here are freed with the builder.
            const bool flagged = row->Line.pFlag;
            if ((r_.Pension == SamPension::Yes && !flagged) || (r_.Pension == SamPension::No && flagged))
                continue;
            static_cast<void>(rows->Insert(std::move(row)));
        }
        return rows;
    }

private:
    struct Reported {
        bool Yes = false;
        bool Fired = false;
    };

    // The dismissal choice over a person's card (none: not in the person file).
    Reported reported(const person_record_type* aPerson) const
    {
        // With this choice nobody is turned away, not even a code without a card, and no row is
        // marked Fired.
        if (r_.Fired == SamFired::Yes)
            return {true, false};
        if (!aPerson)
            return {};
        const std::int32_t start = aPerson->StartDate, end = aPerson->EndDate;
        // Working means in service after the last day of the range. For 20240101 to 20240331 an
        // end date of 20240401 still counts as working, while 20240331 counts as having left
        // within the range and is reported, marked Fired, only under SamFired::Sam. An end before
        // 20240101 meets neither test.
        const bool working = (pay::isNoDate(start) || start <= r_.ToDate) && (pay::isNoDate(end) || end > r_.ToDate);
        const bool leftInRange = !pay::isNoDate(end) && end >= r_.FrDate && end <= r_.ToDate;
        if (r_.Fired == SamFired::Sam && leftInRange)
            return {true, true};
        return {working, false};
    }

    // The pointer returned leads into a map node, which later insertions do not move, so it holds
    // for the builder's life. A code not found is stored as an empty optional and not searched
    // again.
    const person_record_type* person(const QByteArray& aUpperCode)
    {
        auto hit = persons_.find(aUpperCode);
        if (hit == persons_.end()) {
            std::optional<person_record_type> p;
            person_code_type code{};
            code.setRaw(aUpperCode);
            if (findEqual(f_.Persons, keys::PERS::PersonCode, code.Chars, sizeof code.Chars))
                p = rec<person_record_type>(f_.Persons);
            hit = persons_.emplace(aUpperCode, p).first;
        }
        return hit->second ? &*hit->second : nullptr;
    }

    const deduction_record_type* deduction(const code_type& aCode)
    {
        // An empty code stands for an unused slot and is answered without a search.
        if (aCode.isEmpty())
            return nullptr;
        const QByteArray key = groupText(aCode.raw());
        auto hit = deductions_.find(key);
        if (hit == deductions_.end()) {
            std::optional<deduction_record_type> d;
            if (findEqual(f_.Deductions, keys::WDED::Code, aCode.Chars, sizeof aCode.Chars))
                d = rec<deduction_record_type>(f_.Deductions);
            hit = deductions_.emplace(key, d).first;
        }
        return hit->second ? &*hit->second : nullptr;
    }

    // The groups of the request are compared as they are, so they must come in capitals and
    // without blanks at the ends. An empty group never matches, even when some of the five are
    // empty.
    bool socialGroup(const QByteArray& aGroup) const
    {
        const QByteArray g = groupText(aGroup);
        if (g.isEmpty())
            return false;
        for (const QByteArray& s : r_.Groups)
            if (!s.isEmpty() && s == g)
                return true;
        return false;
    }
    bool social(const code_type& aCode)
    {
        const deduction_record_type* d = deduction(aCode);
        return d && socialGroup(d->GroupCode.raw());
    }

    // An earning is insured income when its payment code carries a social-insurance deduction.
    bool insured(const code_type& aPayCode)
    {
        const QByteArray key = groupText(aPayCode.raw());
        auto hit = insured_.find(key);
        if (hit == insured_.end()) {
            bool yes = false;
            if (findEqual(f_.PayCodes, keys::WEXT::Code, aPayCode.Chars, sizeof aPayCode.Chars)) {
                const extra_payment_record_type w = rec<extra_payment_record_type>(f_.PayCodes);
                // One social-insurance deduction is enough; once yes is true the short circuit
                // spares the remaining lookups. A pay code that is not on file counts as not
                // insured.
                for (const code_type& d : w.Deductions)
                    yes = yes || social(d);
            }
            hit = insured_.emplace(key, yes).first;
        }
        return hit->second;
    }

    // The employer-tax codes of the sheet of aPeriodDate; none when the sheet is missing.
    const std::array<code_type, 4>* sheetCodes(std::int32_t aPeriodDate)
    {
        auto hit = sheets_.find(aPeriodDate);
        if (hit == sheets_.end()) {
            std::optional<std::array<code_type, 4>> codes;
            if (findEqual(f_.Sheets, keys::WPHD::PeriodDate, &aPeriodDate, sizeof aPeriodDate)) {
                const auto& h = rec<wage_payment_header_record_type>(f_.Sheets);
                codes.emplace();
                // The order is kept because a pay line holds only the amounts: its AddTaxes[k]
                // belongs to the code at the same k.
                for (std::size_t k = 0; k < 4; ++k) {
                    const wage_tax_record_type t = h.AddTaxes[k];
                    (*codes)[k] = t.Code;
                }
            }
            hit = sheets_.emplace(aPeriodDate, codes).first;
        }
        return hit->second ? &*hit->second : nullptr;
    }

    _3_SD_line_record_type& rowOf(const QByteArray& aUpperCode, const Reported& aReported)
    {
        auto hit = byCode_.find(aUpperCode);
        if (hit != byCode_.end())
            return hit->second->Line;
        // Rows are allocated one by one so that the pointers in byCode_ and the references
        // returned stay good when the vector grows. The Fired mark is set at creation alone.
        rows_.push_back(std::make_unique<_3_SD_line_class_type>());
        _3_SD_line_record_type& r = rows_.back()->Line;
        r.Fired = aReported.Fired;
        byCode_.emplace(aUpperCode, rows_.back().get());
        return r;
    }

    void lines()
    {
        TVexaBtrieve& lines = f_.Lines;
        TKeyBuff from{}, to{};
        std::memcpy(from, &r_.FrDate, sizeof r_.FrDate);
        std::memcpy(to, &r_.ToDate, sizeof r_.ToDate);
        hooks_.startProgress(RecordsInKeyRange(lines, keys::WPLN::PeriodDate, from, to), QStringLiteral("minutėlę..."));
        std::vector<wage_payment_line_record_type> read;
        // Starts at the first line dated FrDate or later and stops after ToDate, both days
        // included. The lines are copied out in full before any is handled, so the progress hooks
        // and the lookups run after the walk through the file has ended.
        for (bool found = findGreaterOrEqual(lines, keys::WPLN::PeriodDate, &r_.FrDate, sizeof r_.FrDate); found;
             found = lines.NextRecord()) {
            const auto& l = rec<wage_payment_line_record_type>(lines);
            if (l.PeriodDate > r_.ToDate)
                break;
            read.push_back(l);
        }
        for (const wage_payment_line_record_type& l : read) {
            hooks_.step();
            hooks_.checkStop();
            add(l);
        }
        hooks_.stopProgress();
    }

    void add(const wage_payment_line_record_type& l)
    {
        if (!r_.Persons.contains(l.PersonCode))
            return;
        const QByteArray upper = KblUpperCase(l.PersonCode.raw());
        const Reported who = reported(person(upper));
        if (!who.Yes)
            return;
        // Has to be asked before rowOf, which creates the row. Name, department and account come
        // from the person's first line, which is the earliest one as the lines are read by period
        // date.
        const bool isNew = !byCode_.contains(upper);
        _3_SD_line_record_type& row = rowOf(upper, who);
        if (isNew) {
            row.PersonCode.setRaw(upper);
            row.ControlAcct = l.ControlAcct;
            row.Dept = l.Dept;
            row.Name = l.Name;
        }
        bool counted = false;
        for (const wage_type& w : l.Wages)
            if (!w.Code.isEmpty() && insured(w.Code)) {
                row.Payed += w.Amount;
                counted = true;
            }
        // The base of the additional tax counts as income only when the line had no insured wage.
        // With an insured wage of 1000 and a base of 1000 the income is 1000, not 2000; without
        // the wage it is the base. The tax itself is added in both cases.
        const wage_add_ptax_record_type extra = l.AddPTax;
        const bool extraSocial = !extra.Code.isEmpty() && social(extra.Code);
        if (!counted && extraSocial)
            row.Payed += extra.Sume;
        const QByteArray pension = groupText(String2Kbl(r_.PensionGroup));
        for (const wage_tax_record_type& t : l.Taxes) {
            if (t.Code.isEmpty() || t.Amnt == 0)
                continue;
            const deduction_record_type* d = deduction(t.Code);
            if (!d || !socialGroup(d->GroupCode.raw()))
                continue;
            row.STaxes += t.Amnt;
            // A negative amount lowers the payments but does not set the flag, and once set the
            // flag stays for all the person's lines. A blank pension group never matches, because
            // d's group is not empty at this point.
            if (t.Amnt > 0 && groupText(d->GroupCode.raw()) == pension)
                row.pFlag = true;
        }
        // The employer's amounts count only where the sheet of the period names a code in a
        // social-insurance group; without a sheet none of them do.
        if (const std::array<code_type, 4>* codes = sheetCodes(l.PeriodDate))
            for (std::size_t k = 0; k < 4; ++k)
                if (l.AddTaxes[k] != 0 && social((*codes)[k]))
                    row.STaxes += l.AddTaxes[k];
        if (extraSocial)
            row.STaxes += extra.Amnt;
    }

    // The reported persons of the range that have no row yet, at zero.
    void persons()
    {
        TVexaBtrieve& persons = f_.Persons;
        // The walk goes by person code, which is what makes it right to stop at the first code
        // past the range.
        persons.SetKeyNumber(keys::PERS::PersonCode);
        for (bool found = persons.FirstRecord(); found; found = persons.NextRecord()) {
            const person_record_type p = rec<person_record_type>(persons);
            if (r_.Persons.past(p.PersonCode))
                break;
            if (!r_.Persons.contains(p.PersonCode))
                continue;
            const QByteArray upper = KblUpperCase(p.PersonCode.raw());
            // The card in hand is passed on directly. Calling person() would search the same file
            // and move the position from which NextRecord goes on.
            const Reported who = reported(&p);
            if (!who.Yes || byCode_.contains(upper))
                continue;
            _3_SD_line_record_type& row = rowOf(upper, who);
            row.PersonCode = p.PersonCode;
            row.ControlAcct = p.ControlAcct;
            row.Dept = p.Dept;
            row.Name = p.Name;
        }
    }

    const SamFiles& f_;
    const SamRequest& r_;
    const RunHooks& hooks_;
    std::vector<std::unique_ptr<_3_SD_line_class_type>> rows_;
    std::map<QByteArray, _3_SD_line_class_type*> byCode_;
    std::map<QByteArray, std::optional<person_record_type>> persons_;
    std::map<QByteArray, std::optional<deduction_record_type>> deductions_;
    std::map<QByteArray, bool> insured_;
    std::map<std::int32_t, std::optional<std::array<code_type, 4>>> sheets_;
};

}  // namespace

std::unique_ptr<T3_SD_LineCollection> collectSamRows(const SamFiles& aFiles, const SamRequest& aRequest,
                                                     const RunHooks& aHooks)
{
    return SamRowsBuild(aFiles, aRequest, aHooks).run();
}

SamTotals samTotals(const T3_SD_LineCollection& aRows)
{
    // Rounding changes the precision and not the unit, so the totals can be shown by the same
    // money functions as the rows. Amounts of 0.004 in three rows total 0.00, as the rows
    // themselves show.
    SamTotals t;
    t.Rows = aRows.Count();
    for (int i = 0; i < aRows.Count(); ++i) {
        const _3_SD_line_record_type& r = aRows.At(i)->Line;
        t.Payed += roundedToCents(r.Payed);
        t.STaxes += roundedToCents(r.STaxes);
    }
    return t;
}

}  // namespace vx
