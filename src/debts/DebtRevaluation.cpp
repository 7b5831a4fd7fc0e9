#include "debts/DebtRevaluation.h"

#include "data/Acct_Dat.h"
#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Rate_Dat.h"
#include "data/TxBtrieve.h"
#include "debts/CurrencySums.h"
#include "debts/DebtRates.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// The rates of the run's date, read once per currency.
StoredRate rateOf(const QByteArray& aCode, int32_t aDate, RateRecords& aRates, std::map<QByteArray, StoredRate>& aSeen)
{
    const auto at = aSeen.find(aCode);
    if (at != aSeen.end())
        return at->second;
    const StoredRate rate = RateAtDate(aCode, aDate, aRates);
    aSeen.emplace(aCode, rate);
    return rate;
}

CardRevaluation revalueWith(TDrCrLineCollection& aLines, int32_t aDate, RateRecords& aRates,
                            std::map<QByteArray, StoredRate>& aSeen)
{
    aLines.ResplitExact();
    aLines.FillCurrencyAmounts();
    const int64_t v = cardBalance(aLines);
    TCurrencyLineCollection sums;
    for (const drcr_line_class_type* item : aLines)
        sums.AddLine(item->Line);
    CardRevaluation out;
    int64_t e = 0;
    for (const currency_sume_class_type* item : sums) {
        const QByteArray code = item->Pict.raw();
        const bool foreign = !isHomeOrNoCurrency(code);
        const StoredRate found = rateOf(code, aDate, aRates, aSeen);
        double rate = found.Rate2015;
        if (foreign && MoneyDisplayRate != 0)
            rate *= MoneyDisplayRate;
        if ((found.Date == 0 && rate < 0) || (foreign && found.Date != aDate))
            throw EVexadorException(1107, IntDate2Str4(aDate), u'"' + Kbl2String(code) + u'"');
        float factor = float(rate);
        if (found.Date > kLastLtlRateDate && rate > 0)
            factor = 1.0f / float(rate);
        e = moneyFromDouble(double(e) + double(item->Amnt) * double(factor));
        out.Currency = item->Pict;
        out.Factor = factor;
    }
    // Below a cent there is nothing to book: the card line, the collector and the control
    // account all take the same whole cents.
    out.Difference = roundedToCents(v - e);
    return out;
}

// The card positions in the order of the balance key, taken before any balance changes.
std::vector<int32_t> cardsByBalance(TxBtrieve& aDchd)
{
    std::vector<int32_t> out;
    const TKeyNumber saved = aDchd.KeyNumber();
    aDchd.SetKeyNumber(keys::DCHD::Balance);
    for (bool ok = aDchd.FirstRecord(); ok; ok = aDchd.NextRecord())
        out.push_back(aDchd.Position());
    aDchd.SetKeyNumber(saved);
    return out;
}

// A card's difference, or the rate it lacks, found before anything is written.
struct CardFound {
    int32_t Position = 0;
    bool HasBalance = false;
    code_type CtrlAcct{};
    CardRevaluation R;
    std::exception_ptr Failed;
    bool Due = false;    // gets a revaluation line: a difference, and a place in the balance walk
    int32_t Number = 0;  // of that line
};

// Every card, read along the cards' code key: the line file keeps a card's lines in that order
// too, so the reads walk both files from one end to the other, where the balance key jumps
// about them at every card. The run writes only a card's own line and header, so what each card
// is found to owe is the same before the writes as between them.
std::vector<CardFound> differencesByCode(RevaluationFiles aFiles, int32_t aDate, RateRecords& aRates,
                                         std::map<QByteArray, StoredRate>& aSeen, const RunHooks& aHooks)
{
    std::vector<CardFound> out;
    TDrCrLineCollection lines(1, true, 1);
    const TKeyNumber saved = aFiles.Dchd.KeyNumber();
    aFiles.Dchd.SetKeyNumber(keys::DCHD::CodeCtrlAcctType);
    for (bool ok = aFiles.Dchd.FirstRecord(); ok; ok = aFiles.Dchd.NextRecord()) {
        aHooks.checkStop();
        aHooks.step();
        const drcr_header_record_type h = *static_cast<const drcr_header_record_type*>(aFiles.Dchd.Data());
        CardFound& f = out.emplace_back();
        f.Position = aFiles.Dchd.Position();
        f.HasBalance = h.Balance != 0;
        f.CtrlAcct = h.CtrlAcct;
        if (!f.HasBalance)
            continue;
        loadCardLines(aFiles.Dcln, cardKeyOf(h), lines, aFiles.Dcln.RecordCount());
        try {
            f.R = revalueWith(lines, aDate, aRates, aSeen);
        } catch (const EVexadorException&) {
            f.Failed = std::current_exception();  // raised in balance order, before any write
        }
    }
    aFiles.Dchd.SetKeyNumber(saved);
    return out;
}

// The next number the record manager would give a line: the highest plus one.
int32_t nextLineNumber(TxBtrieve& aDcln)
{
    const TKeyNumber saved = aDcln.KeyNumber();
    aDcln.SetKeyNumber(keys::DCLN::No);
    const int32_t next = aDcln.LastRecord() ? static_cast<const drcr_line_record_type*>(aDcln.Data())->No + 1 : 1;
    aDcln.SetKeyNumber(saved);
    return next;
}

}  // namespace

CardRevaluation revalueCard(TDrCrLineCollection& aLines, int32_t aDate, RateRecords& aRates)
{
    std::map<QByteArray, StoredRate> seen;
    return revalueWith(aLines, aDate, aRates, seen);
}

RevaluationResult revalueDebts(int32_t aDate, bool aRecord, bool aPropose, RevaluationFiles aFiles,
                               const RunHooks& aHooks)
{
    RevaluationResult result;
    RateFileRecords rates(aFiles.Rate);
    std::map<QByteArray, StoredRate> seen;
    int64_t debitCollector = 0, creditCollector = 0;
    std::vector<GlProposalLine> controls;
    auto controlLine = [&controls](const code_type& aAccount) -> GlProposalLine& {
        const QString account = Kbl2String(aAccount.raw());
        for (GlProposalLine& l : controls)
            if (l.Account == account)
                return l;
        controls.push_back({account, 0, 0});
        return controls.back();
    };

    const std::vector<int32_t> cards = cardsByBalance(aFiles.Dchd);
    // A step per card for each of the two walks.
    aHooks.startProgress(2 * int(cards.size()), QStringLiteral("minutėlę..."));
    std::unique_ptr<RunTransaction> tx = aHooks.begin(aFiles.Dchd);
    std::vector<CardFound> found = differencesByCode(aFiles, aDate, rates, seen, aHooks);

    // The run answers as a walk in balance order would: the first card in that order that lacks
    // a rate stops it, and its lines are numbered in that order. The writes go along the code
    // key, the order of the line file's key and of the cards just read: in balance order each
    // line and header would land at a random place in files larger than any cache.
    std::unordered_map<int32_t, CardFound*> byPosition;
    byPosition.reserve(found.size());
    for (CardFound& f : found)
        if (f.HasBalance)
            byPosition.emplace(f.Position, &f);
    std::vector<CardFound*> revalued;
    for (const int32_t position : cards) {
        const auto at = byPosition.find(position);
        if (at == byPosition.end())
            continue;
        if (at->second->Failed)
            std::rethrow_exception(at->second->Failed);
        if (at->second->R.Difference != 0) {
            at->second->Due = true;
            revalued.push_back(at->second);
        }
    }
    if (aRecord) {
        int32_t number = nextLineNumber(aFiles.Dcln);
        for (CardFound* f : revalued)
            f->Number = number++;
    }
    if (aPropose)
        for (const CardFound* f : revalued)
            controlLine(f->CtrlAcct);  // the proposal's lines keep the balance order

    for (const CardFound& f : found) {
        aHooks.checkStop();
        aHooks.step();
        if (!f.Due || !aFiles.Dchd.GetDirect(f.Position))
            continue;
        drcr_header_record_type h = *static_cast<const drcr_header_record_type*>(aFiles.Dchd.Data());
        aHooks.showStatus(h.Code.text());
        const CardRevaluation& r = f.R;
        ++result.Revalued;
        if (aRecord) {
            drcr_line_record_type l{};
            l.No = f.Number;
            l._Type = h._Type;
            l.CtrlAcct = h.CtrlAcct;
            l.Code = h.Code;
            l.Date = aDate;
            l.Discount[1] = -r.Difference;
            l.Notes.setText(kRevaluationNotes);
            l.Cash.Currency.Curr = r.Currency;
            l.Cash.Currency.Rate2015 = r.Factor;
            std::memcpy(aFiles.Dcln.Data(), &l, sizeof l);
            aFiles.Dcln.InsertRecord();
            // The stored balance stays the lines' sum: the key, the browsers and the counter
            // balances read it.
            h.Balance -= r.Difference;
            h.LastDate = std::max(h.LastDate, aDate);
            if (!aFiles.Dchd.GetDirect(f.Position))
                throw EVexadorException(1052, QStringLiteral("Skolos"), h.Code.text());
            std::memcpy(aFiles.Dchd.Data(), &h, sizeof h);
            aFiles.Dchd.UpdateRecord();
            result.LinesWritten = true;
        }
        if (aPropose) {
            const bool debtor = findByCode(aFiles.Acct, keys::ACCT::Code, h.CtrlAcct.raw()) &&
                                static_cast<const account_record_type*>(aFiles.Acct.Data())->Group == 'T';
            const int64_t d = debtor ? -r.Difference : r.Difference;
            GlProposalLine& control = controlLine(h.CtrlAcct);
            if (d < 0) {
                debitCollector += -d;
                control.Credit += -d;
            } else {
                creditCollector += d;
                control.Debit += d;
            }
        }
    }
    tx->Commit();
    aHooks.stopProgress();

    if (aPropose) {
        GlProposal& p = result.Proposal;
        p.TransDate = aDate;
        p.Description = kRevaluationNotes + u' ' + IntDate2Str(aDate);
        if (debitCollector != 0)
            p.Lines.push_back({FallbackAccount, debitCollector, 0});
        if (creditCollector != 0)
            p.Lines.push_back({FallbackAccount, 0, creditCollector});
        for (const GlProposalLine& l : controls)
            if (l.Debit != 0 || l.Credit != 0)
                p.Lines.push_back(l);
    }
    return result;
}

}  // namespace vx
