/*
 * Turns a print tag into a cell value, either a number or a text. header() answers from the card's
 * sums and line() from one debt line; dates, names and words are fetched from the shared text
 * source. Both the source and the state are held by reference, so they must outlive this object.
 */
#include "debts/DebtActValues.h"

#include "data/Money.h"
#include "data/SysUtils.h"
#include "debts/DebtPrintTags.h"
#include "debts/DebtSides.h"

namespace vx {

namespace {

DebtActValue amount(int64_t aAmount) { return {{}, Money2Float(aAmount)}; }
// Zero and negative amounts leave the cell empty here, while amountNot0 lets negative ones
// through.
DebtActValue amountAbove0(int64_t aAmount) { return aAmount > 0 ? amount(aAmount) : DebtActValue{}; }
DebtActValue amountNot0(int64_t aAmount) { return aAmount != 0 ? amount(aAmount) : DebtActValue{}; }
DebtActValue text(const QString& aText) { return {aText, std::nullopt}; }

}  // namespace

DebtActValue DebtActValues::header(int aTag)
{
    const DebtPrintSums& s = state_.Sums;
    const bool debtor = state_.G == 'T';
    if (debtPrintTags().isLine(aTag))
        return text(TemplateFieldName(aTag));
    switch (aTag) {
    // A net of both opening balances, shown even when zero: 100 - 30 and 5 - 20 give 55.
    case 26: return amount((s.BegBal.Debit - s.BegBal.Credit) + (s.vsBegBal.Debit - s.vsBegBal.Credit));
    case 34: return amountAbove0(s.EndBal.Debit);
    case 35: return amountAbove0(s.EndBal.Credit);
    case 36: return amountAbove0(s.vsEndBal.Debit);
    case 37: return amountAbove0(s.vsEndBal.Credit);
    case 38:
        if (s.Sume > 0)
            return amount(s.Sume);
        // A negative sum on a non-debtor card with Term on fills tag 38 as well as 39: -80 shows
        // 80 in both.
        return !debtor && state_.Options.Term && s.Sume < 0 ? amount(-s.Sume) : DebtActValue{};
    case 39: return amountAbove0(-s.Sume);
    case 40: return text(texts_.words());
    case 43: return amountAbove0(debtor ? s.tSume : -s.tSume);
    // The sign follows the card's side, so a debtor's 100 and 40 give 60, and so do the other
    // side's -100 and -40.
    case 44: return amount(debtor ? s.Sume - s.tSume : s.tSume - s.Sume);
    case 55: return amountNot0(s.EndBal.Debit + s.vsEndBal.Debit);
    case 56: return amountNot0(s.EndBal.Credit + s.vsEndBal.Credit);
    default: return text(texts_.headerValue(aTag, 0));  // dates and names
    }
}

// 49, 50, 51: the date, the document and the amount of a debit.
DebtActValue DebtActValues::debitSide(int aPart, const drcr_line_record_type& l)
{
    if (l.DB <= 0)
        return {};
    // Parts 0 and 1 reuse the texts of tags 28 and 29; part 2 is the amount.
    return aPart == 2 ? amount(l.DB) : text(texts_.lineValue(aPart == 0 ? 28 : 29, 0, l, 0, 0));
}

// 52, 53, 54: the same of what the line pays off, its credit beyond its debit.
DebtActValue DebtActValues::creditSide(int aPart, const drcr_line_record_type& l)
{
    // A line with DB 30 and CR 100 gives 70 here and still shows its 30 through debitSide.
    const int64_t paid = l.CR - l.DB;
    if (paid <= 0)
        return {};
    return aPart == 2 ? amount(paid) : text(texts_.lineValue(aPart == 0 ? 28 : 29, 0, l, 0, 0));
}

DebtActValue DebtActValues::line(int aTag, const drcr_line_record_type& l, int aRowNo, int64_t aRunning)
{
    const bool loan = l._Type == 'L', debt = l._Type == 'D';
    const bool term = state_.Options.Term;
    const bool debitCard = isDebitSide(state_.dcGroup);
    switch (aTag) {
    case 27: return text(QString::number(aRowNo));
    case 28:
    case 29:
    case 41: return text(texts_.lineValue(aTag, 0, l, aRowNo, aRunning));
    case 30:
        // Loans show their debit here and credit under 31; with Term on, debts appear in the same
        // two columns with the sides crossed.
        if (loan && l.DB > 0)
            return text(Money2Text(l.DB));
        return term && debt && l.CR > 0 ? text(Money2Text(l.CR)) : DebtActValue{};
    case 31:
        if (loan && l.CR > 0)
            return text(Money2Text(l.CR));
        return term && debt && l.DB > 0 ? text(Money2Text(l.DB)) : DebtActValue{};
    case 32: return debt ? amountAbove0(l.DB) : DebtActValue{};
    case 33: return debt ? amountAbove0(l.CR) : DebtActValue{};
    // Loans and debts count with opposite signs; a line of another kind leaves the cell empty.
    case 42: return loan ? amount(l.DB - l.CR) : debt ? amount(l.CR - l.DB) : DebtActValue{};
    case 49:
    case 50:
    case 51: return debitSide(aTag - 49, l);
    case 52:
    case 53:
    case 54: return creditSide(aTag - 52, l);
    case 57: return amount(debitCard ? aRunning : -aRunning);
    case 58:
    case 59:
    // Tags 58 to 60 show the card's own side and 61 to 63 the opposite one. On a credit-side card
    // tag 62 becomes debitSide part 1, the document.
    case 60: return debitCard ? debitSide(aTag - 58, l) : creditSide(aTag - 58, l);
    case 61:
    case 62:
    case 63: return debitCard ? creditSide(aTag - 61, l) : debitSide(aTag - 61, l);
    default: return {};
    }
}

}  // namespace vx
