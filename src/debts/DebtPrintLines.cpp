#include "debts/DebtPrintLines.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/KBL.h"
#include "data/Vexa_DB.h"
#include "debts/DebtDocs.h"
#include "debts/DebtSides.h"
#include "debts/DrCrCard.h"
#include "debts/DrCrLines.h"

#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

namespace {

// The cards of the customer, in the order of DCHD key 2.
std::vector<DrCrCardKey> cardsOf(TxBtrieve& aDchd, const code_type& aCode)
{
    std::vector<DrCrCardKey> cards;
    drcr_header_record_type card{};
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    int32_t ref = 0;
    for (aDchd.SearchRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card); aDchd.IsamOK && vx::sameBytes(card.Code, aCode);
         aDchd.xNextRecord(keys::DCHD::CodeCtrlAcctType, key, ref, &card))
        cards.push_back(cardKeyOf(card));
    return cards;
}

// Every line dated up to aTo, numbered in the order read so that lines of one day and
// side keep it.
void collect(const DebtPrintFiles& aFiles, const code_type& aCode, int32_t aTo, TDrCrLineCollection& aList)
{
    std::vector<std::unique_ptr<drcr_line_class_type>> taken;
    for (const DrCrCardKey& card : cardsOf(aFiles.Dchd, aCode)) {
        TDrCrLineCollection lines(1, aList.cryFlag, 1);
        const DrCrLoadResult read = loadCardLines(aFiles.Dcln, card, lines, aFiles.Dcln.RecordCount());
        if (read.Truncated)
            throw EDrCrLineCount(Kbl2String(aFiles.Dcln.Name()), read.FileRecords);
        for (std::unique_ptr<drcr_line_class_type>& item : lines.DeleteAll()) {
            if (item->Line.Date > aTo)
                continue;
            item->Line.tmpNo = int32_t(taken.size());
            taken.push_back(std::move(item));
        }
    }
    static_cast<void>(aList.InsertAll(std::move(taken)));
}

void add(new_balance_record_type& aSum, const drcr_line_record_type& aLine)
{
    aSum.Debit += aLine.DB;
    aSum.Credit += aLine.CR;
}

int64_t net(const new_balance_record_type& aSum) { return aSum.Debit - aSum.Credit; }

// A line's debit (aDebit) or credit, read and written by value: the fields of the packed
// record are misaligned.
int64_t sideOf(const drcr_line_record_type& aLine, bool aDebit)
{
    return aDebit ? aLine.DB : aLine.CR;
}

void setSide(drcr_line_record_type& aLine, bool aDebit, int64_t aValue)
{
    if (aDebit)
        aLine.DB = aValue;
    else
        aLine.CR = aValue;
}

// Lines not yet due at T leave the list and the overdue part, for "Terminas". One pass: the
// lines kept go back in their order.
void dropNotYetDue(TDrCrLineCollection& aList, const DebtPrintFiles& aFiles, const DebtPrintOptions& aOptions,
                   DebtPrintSums& aSums)
{
    DocTermsCache docs(aFiles.Invc, aFiles.Pchd);
    bool pastTo = false;  // the lines after T stay as they are
    for (std::unique_ptr<drcr_line_class_type>& item : aList.DeleteAll()) {
        const drcr_line_record_type& line = item->Line;
        pastTo = pastTo || line.Date > aOptions.To;
        if (!pastTo && line.Date >= aOptions.From && (line._Type == 'L' || line._Type == 'D')) {
            const bool debt = line._Type == 'L';
            const DocTerms& terms = debt ? docs.invoice(line.Doc) : docs.purchase(line.Doc);
            if (terms.Found && terms.DueDays > 0) {
                aSums.termDate = IncIntDate(terms.Date, terms.DueDays, 0, 0);
                if (aSums.termDate > aOptions.To) {
                    aSums.tSume += debt ? -line.DB : line.CR;
                    continue;
                }
            }
        }
        aList.AtInsert(aList.Count(), std::move(item));
    }
}

int64_t owed(const drcr_line_record_type& aLine)
{
    return aLine.DB + aLine.Discount[0] + aLine.Discount[1] - aLine.CR;
}

}  // namespace

void normalisePrintLine(drcr_line_record_type& l, const std::function<char(const code_type&)>& aGroupOf)
{
    const int64_t v = roundedToCents(drcrLineNet(l));
    l.CR = roundedToCents(l.CR);
    l.DB = v + l.CR;
    l.Discount[0] = l.Discount[1] = 0;
    switch (l._Type) {
    case 'C': {
        const char group = aGroupOf(l.CtrlAcct);
        l.DB -= l.CR;
        l.CR = 0;
        if (l.DB < 0) {
            l.CR = -l.DB;
            l.DB = 0;
        }
        if (group == 'T') {
            l._Type = 'L';
        } else {
            const int64_t debit = l.DB;
            l.DB = l.CR;
            l.CR = debit;
            l._Type = 'D';
        }
        break;
    }
    case 'D':
        l.CR = l.DB;
        l.DB = 0;
        break;
    default:
        break;
    }
}

void payOldestFirst(TDrCrLineCollection& aList)
{
    using Item = std::unique_ptr<drcr_line_class_type>;
    // The lines passed so far, the oldest first: a payment is set against the front one, so
    // the lines it uses up go from the front without shifting the rest.
    std::deque<Item> passed;
    for (Item& item : aList.DeleteAll()) {
        for (;;) {
            drcr_line_record_type& p = item->Line;
            // A payment of the side of its kind: CR of an 'L' line, DB of a 'D' line. The
            // oldest line is set against, never paid with.
            const bool credit = p._Type == 'L' && p.CR != 0;
            if (passed.empty() || (!credit && !(p._Type == 'D' && p.DB != 0))) {
                passed.push_back(std::move(item));
                break;
            }
            drcr_line_record_type& o = passed.front()->Line;
            const bool debit = !credit;
            const int64_t oPaid = sideOf(o, debit) + sideOf(p, debit);
            const int64_t oOwed = sideOf(o, !debit);
            setSide(o, debit, oPaid);
            if (oPaid > oOwed) {
                setSide(p, debit, oPaid - oOwed);  // the rest goes on to the next oldest line
                passed.pop_front();
                continue;
            }
            if (oPaid == oOwed)
                passed.pop_front();
            break;  // the payment is used up
        }
    }
    for (Item& item : passed)
        aList.AtInsert(aList.Count(), std::move(item));
}

void unpaidOnlyPass(TDrCrLineCollection& aList, char aG)
{
    using Item = std::unique_ptr<drcr_line_class_type>;
    const bool debtor = aG == 'T';
    // The lines passed so far, oldest first: a payment is set against the front ones, so
    // they go from the front without shifting the rest. Every line passed but the front one
    // is no payment and stays as it is, so the walk never needs to pass them again.
    std::deque<Item> passed;
    for (Item& item : aList.DeleteAll()) {
        drcr_line_record_type& p = item->Line;
        const int64_t a = owed(p);
        if (passed.empty() || !(debtor ? a < 0 : a > 0)) {
            passed.push_back(std::move(item));
            continue;
        }
        int64_t r = a < 0 ? -a : a;
        bool settled = false;
        while (!passed.empty()) {
            drcr_line_record_type& q = passed.front()->Line;
            const int64_t b = debtor ? owed(q) : -owed(q);
            if (b == r) {
                passed.pop_front();
                settled = true;
                break;
            }
            if (b > r) {
                q.DB += p.DB;
                q.CR += p.CR;
                q.Discount[0] += p.Discount[0];
                q.Discount[1] += p.Discount[1];
                settled = true;
                break;
            }
            if (q.CR < q.DB) {
                q.DB -= q.CR;
                q.CR = 0;
            } else {
                q.CR -= q.DB;
                q.DB = 0;
            }
            p.CR -= q.DB;
            p.DB -= q.CR;
            p.Discount[0] += q.Discount[0];
            p.Discount[1] += q.Discount[1];
            passed.pop_front();
            r -= b;
        }
        // With nothing left before it the rest of the payment is an ordinary line.
        if (!settled)
            passed.push_back(std::move(item));
    }
    aList.SetLimit(int32_t(passed.size()));
    for (Item& item : passed)
        aList.AtInsert(aList.Count(), std::move(item));
}

DebtPrintSums PreparePrintLines(const DebtPrintFiles& aFiles, const code_type& aCode, char aG,
                                const DebtPrintOptions& aOptions, TDrCrLineCollection& aList)
{
    collect(aFiles, aCode, aOptions.To, aList);
    DebtAccountGroups groups(aFiles.Acct, QStringLiteral("sąskaitos"));
    const auto groupOf = [&groups](const code_type& aAccount) { return groups.groupOf(aAccount); };
    DebtPrintSums sums;
    for (drcr_line_class_type* item : aList) {
        drcr_line_record_type& l = item->Line;
        normalisePrintLine(l, groupOf);
        const bool before = l.Date < aOptions.From;
        if (l._Type == 'L')
            add(before ? sums.BegBal : sums.EndBal, l);
        else
            add(before ? sums.vsBegBal : sums.vsEndBal, l);
    }
    sums.Sume = net(sums.BegBal) + net(sums.vsBegBal) + net(sums.EndBal) + net(sums.vsEndBal);
    sums.tSume = sums.Sume;
    if (aOptions.Term) {
        payOldestFirst(aList);
        dropNotYetDue(aList, aFiles, aOptions, sums);
    }
    if (aOptions.UnpaidOnly)
        unpaidOnlyPass(aList, aG);
    return sums;
}

}  // namespace vx
