/*
 * Works out a depreciation amount per asset card, stores it in the asset's line for the period and
 * adds it up by account into one journal proposal. runDepreciation walks the cards, passes over
 * those skippedByRun names, and gets the amount from runAmount, by formula or from the card's
 * fixed amounts. findRunLine then brings the period's line into the buffer of the Lines file,
 * where both the writing and the posting step use it. EntryLines collects the sums until the loop
 * ends.
 */
#include "assets/FAssRun.h"

#include "assets/FAssDepreciation.h"
#include "assets/FAssGlProposal.h"
#include "assets/FAssStoredRows.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/TxBtrieve.h"
#include "ledger/GlEntry.h"
#include "ledger/LedgerRun.h"

#include <cstring>

namespace vx::fa {

namespace {

constexpr int32_t kLastNoDate = 18991230;  // the empty date edit's day and everything before it

int32_t monthEnd(int32_t aYear, int32_t aMonth) { return aYear * 10000 + aMonth * 100 + DaysInMonthOf(aMonth, aYear); }

// Quarterly mode maps a month to the last of its quarter by whole-number division: 20240517 gives
// month 5, then (5 - 1) / 3 * 3 + 3 = 6, while 12 stays 12.
int32_t runMonth(int32_t aRunDate, bool aQuarterly)
{
    const int32_t month = aRunDate / 100 % 100;
    return aQuarterly ? (month - 1) / 3 * 3 + 3 : month;
}

// The collective entry's lines: 0 gathers the debits of assets without a debit account, 1
// the credits of those without a credit account, the others one account each.
class EntryLines {
public:
    EntryLines() : lines_(2) {}

    std::size_t debitLine(const QString& aAccount) { return find(aAccount, 0); }
    std::size_t creditLine(const QString& aAccount) { return find(aAccount, 1); }
    GlProposalLine& at(std::size_t aIndex) { return lines_[aIndex]; }

    // Lines 0 and 1 that gathered an amount go to "D"; every line without one goes.
    std::vector<GlProposalLine> finished()
    {
        for (std::size_t i : {0u, 1u})
            if (lines_[i].Account.isEmpty() && (lines_[i].Debit != 0 || lines_[i].Credit != 0))
                lines_[i].Account = FallbackAccount;
        std::vector<GlProposalLine> out;
        for (const GlProposalLine& l : lines_)
            if (l.Debit != 0 || l.Credit != 0)
                out.push_back(l);
        return out;
    }

private:
    // An account's debits and credits meet in one line, since both searches cover index 2 onwards,
    // where new lines go. The answer is an index because push_back may move the lines: creditLine
    // can append after debitLine has answered, which would break a reference.
    std::size_t find(const QString& aAccount, std::size_t aEmptyLine)
    {
        if (aAccount.isEmpty())
            return aEmptyLine;
        for (std::size_t i = aEmptyLine; i < lines_.size(); ++i)
            if (lines_[i].Account == aAccount)
                return i;
        lines_.push_back({aAccount, 0, 0});
        return lines_.size() - 1;
    }

    std::vector<GlProposalLine> lines_;
};

// The line of the run period of aCode in aLines' buffer; false when there is none.
bool findRunLine(TxBtrieve& aLines, const code_type& aCode, uint16_t aYear, uint16_t aMonth)
{
    uint8_t key[sizeof aCode.Chars + 4];
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    std::memcpy(key + sizeof aCode.Chars, &aYear, 2);
    std::memcpy(key + sizeof aCode.Chars + 2, &aMonth, 2);
    return findEqual(aLines, keys::FALN::CodeYearMonth, key, sizeof key);
}

// The card's amount for the run date, rounded to cents, never negative.
int64_t runAmount(const fixed_assets_header_record_type& aCard, int32_t aRunDate, RunFiles aFiles)
{
    if (aCard.FormulaCode.isEmpty())
        return fixedRunAmount(aCard, aRunDate);
    const code_type code = aCard.FormulaCode;
    if (!findEqual(aFiles.Formulas, keys::WDED::Code, code.Chars, sizeof code.Chars))
        throw EVexadorException(1052, QStringLiteral("Formulės kodo"), code.text().trimmed());
    const deduction_record_type formula = rec<deduction_record_type>(aFiles.Formulas);
    const std::unique_ptr<TfaLineCollection> rows = StoredDepreciationRows(aFiles.Lines, aCard, aRunDate);
    const int64_t amount =
        EvaluateDepreciationFormula(CardDepreciationInputs(aCard, aRunDate), rows.get(), formula.Formulas);
    return std::max<int64_t>(0, vx::roundedToCents(amount));
}

}  // namespace

int64_t fixedRunAmount(const fixed_assets_header_record_type& aCard, int32_t aRunDate)
{
    return std::max<int64_t>(0, FixedDepreciation(CardDepreciationInputs(aCard, aRunDate)));
}

// 20240517 gives 5, or 600 in quarterly mode. Quarterly values run from 300 to 1200, so they
// cannot be taken for a month 1 to 12 under the same key.
uint16_t runLineMonth(int32_t aRunDate, bool aQuarterly)
{
    const int32_t month = runMonth(aRunDate, aQuarterly);
    return uint16_t(aQuarterly ? month * 100 : month);
}

// 20240517 gives 20240531, or 20240630 in quarterly mode.
int32_t runPeriodEnd(int32_t aRunDate, bool aQuarterly) { return monthEnd(aRunDate / 10000, runMonth(aRunDate, aQuarterly)); }

int32_t defaultRunDate(int32_t aWorkingDate)
{
    const int last = vx::periodCount(PeriodDates);
    int period = PeriodOfDate(aWorkingDate);
    if (period == 0 || period > last)
        period = last;
    int32_t begin = 0, end = 0;
    PeriodBounds(uint8_t(period), begin, end);
    return end;
}

bool skippedByRun(const fixed_assets_header_record_type& aCard, int32_t aRunDate)
{
    // The date typed is compared, not the period's end: a run of 20240510 passes over a card
    // starting 20240515. The start and end days themselves are included. A start of 0 or 18991230
    // would slip through the comparisons before it, hence its own test.
    return aRunDate < aCard.PrchDate || aRunDate < aCard.StartDate || aRunDate > aCard.EndDate ||
           aCard.StartDate <= kLastNoDate || aRunDate <= 0 || !IsDepreciatedByRun(aCard.Mode);
}

RunResult runDepreciation(const RunRequest& aRequest, RunFiles aFiles, const RunHooks& aHooks)
{
    RunResult result;
    const bool quarterly = QuarterlyDepreciation();
    const uint16_t year = uint16_t(aRequest.RunDate / 10000);
    const uint16_t month = runLineMonth(aRequest.RunDate, quarterly);
    EntryLines entry;
    // A view of the Lines buffer, not a copy: findRunLine fills it, InsertRecord and UpdateRecord
    // write from it, and posting reads it.
    auto& line = rec<fixed_assets_line_record_type>(aFiles.Lines);

    aHooks.startProgress(aFiles.Cards.RecordCount(), QStringLiteral("minutėlę..."));
    const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aFiles.Lines);
    for (bool more = firstByKey(aFiles.Cards, keys::FAHD::ControlAccountCode); more; more = aFiles.Cards.NextRecord()) {
        // stopRequested may be left empty; the other hooks are called untested and must be set.
        if (aHooks.stopRequested && aHooks.stopRequested()) {
            result.Stopped = true;
            break;
        }
        aHooks.step();
        const fixed_assets_header_record_type card = rec<fixed_assets_header_record_type>(aFiles.Cards);
        if (skippedByRun(card, aRequest.RunDate))
            continue;
        std::size_t debit = 0, credit = 1;
        if (aRequest.Post) {
            // Accounts are entered before it is known whether the card has an amount; finished()
            // drops those that stay at zero.
            debit = entry.debitLine(card.DBAccount.text().trimmed());
            credit = entry.creditLine(card.CRAccount.text().trimmed());
        }
        if (aRequest.Write) {
            const int64_t amount = runAmount(card, aRequest.RunDate, aFiles);
            aHooks.showStatus(card.Code.text().trimmed() + QStringLiteral(": ") + Money2Str(0, amount).trimmed());
            // Comes after runAmount, which may read the same file for a formula, so that the
            // buffer holds this period's line when it is compared and written.
            if (!findRunLine(aFiles.Lines, card.Code, year, month)) {
                // Clears what an earlier read left in the buffer, which would otherwise be stored
                // with the new line.
                line = {};
                line.Code = card.Code;
                line.Year = year;
                line.Month = month;
                line.Depreciation = amount;
                aFiles.Lines.InsertRecord();
                result.LinesWritten = true;
            } else if (line.Depreciation != amount) {
                line.Depreciation = amount;
                aFiles.Lines.UpdateRecord();
                result.LinesWritten = true;
            }
        } else if (!findRunLine(aFiles.Lines, card.Code, year, month)) {
            // Without writing, only amounts already stored are posted; a card with no line for the
            // period adds nothing.
            continue;
        }
        if (aRequest.Post) {
            // Rounded per line before adding, because a fixed amount is stored unrounded. The same
            // number goes to both sides, so the entry's debits and credits stay equal.
            const int64_t stored = vx::roundedToCents(line.Depreciation);
            entry.at(debit).Debit += stored;
            entry.at(credit).Credit += stored;
        }
    }
    aHooks.stopProgress();
    aHooks.showStatus(QString());
    transaction->Commit();
    if (aRequest.Post && !result.Stopped) {
        GlProposal p;
        p.Journal = assetJournal();
        p.TransDate = runPeriodEnd(aRequest.RunDate, quarterly);
        p.Status = 'N';
        p.Mode = 'N';
        p.DescriptionLines = {
            (QStringLiteral("Registruojamas ilgalaikio turto nusidėvėjimas ") + IntDate2Str(p.TransDate))
                .left(vx::kDescriptionLineWidth),
            QString(), QString()};
        p.Lines = entry.finished();
        result.Proposal = std::move(p);
    }
    return result;
}

}  // namespace vx::fa
