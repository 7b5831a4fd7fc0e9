/*
 * Drafts a journal entry for one debt line: journal, description and account lines. The line's
 * direction and the card's side choose an entry of the default settings, which supplies both the
 * journal and the standard transaction. The card's own accounts are booked first, then the
 * remaining difference goes through the standard transaction or, without one, to the fallback
 * account.
 */
#include "debts/DebtGlProposal.h"

#include "data/Cust_Dat.h"
#include "data/Data_Utl.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Tran_Dat.h"
#include "data/TxBtrieve.h"
#include "debts/DrCrRows.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/TranRules.h"

#include <cstdlib>

namespace vx {

namespace {


// The journal (aOffset 0) or standard-transaction code of entry k of "DEFAULT CREDIT".
QByteArray entryCode(int aEntry, int aOffset)
{
    // Entries lie one after another at a fixed size; a blank or absent code comes back empty,
    // which callers treat as not set.
    code_type code{};
    code.setRaw(DefaultCredit.mid(gnrl::DebtEntrySize * aEntry + aOffset, int(sizeof code.Chars)));
    return code.raw().trimmed();
}

// The only journal of a kind other than 'S'; empty when there are none or several.
QByteArray onlyOrdinaryJournal(TxBtrieve& aGljl)
{
    QByteArray found;
    int count = 0;
    for (bool ok = aGljl.StepFirstRecord(); ok; ok = aGljl.StepNextRecord()) {
        const auto& j = *static_cast<const gl_journal_record_type*>(aGljl.Data());
        if (j._type == 'S')
            continue;
        if (++count == 1)
            found = j.Code.raw();
    }
    // With two candidates there is no telling which is meant, so none is proposed.
    return count == 1 ? found : QByteArray();
}

// The customer's code stands in for the name when the record is not found or its name is blank;
// the VAT part appears only when filled in.
QString customerLine(TxBtrieve& aCust, const code_type& aCode)
{
    QString name = aCode.text().trimmed(), vat;
    if (findByCode(aCust, keys::CUST::Code, aCode.raw())) {
        const auto& c = *static_cast<const customer_record_type*>(aCust.Data());
        if (!c.Name.text().trimmed().isEmpty())
            name = c.Name.text().trimmed();
        vat = c.newVATRegisterCode.text().trimmed();
    }
    QString text = QStringLiteral("Klientas") + u' ' + name;
    if (!vat.isEmpty())
        text += QStringLiteral(" (") + vat + u')';
    return text.left(vx::kDescriptionLineWidth);
}

// x on the debit when aDebitWhenPositive, else on the credit; a negative x on the other side.
GlProposalLine sidedLine(const QByteArray& aAccount, int64_t aAmount, bool aDebitWhenPositive)
{
    GlProposalLine line;
    line.Account = Kbl2String(aAccount);
    // Comparing the two truths flips the side for negative amounts: -50 with aDebitWhenPositive
    // gives false, so 50 lands on the credit. Amounts are therefore stored without a sign. Callers
    // leave out zero.
    const bool debit = (aAmount > 0) == aDebitWhenPositive;
    (debit ? line.Debit : line.Credit) = std::llabs(aAmount);
    return line;
}

}  // namespace

// Side 'l' uses entries 1 and 2, other sides 3 and 4, the first of each pair for a debt. A balance
// of exactly zero counts as a debt. With DB 0, CR 100 and no discounts the result is -100, so
// entry 2 or 4.
int debtGlEntry(const drcr_line_record_type& aLine, char aSide, bool aCurrencyMode)
{
    int64_t a = aLine.DB + aLine.Discount[0] - aLine.CR;
    if (!aCurrencyMode)
        a += aLine.Discount[1];
    const bool debt = a >= 0;
    if (aSide == 'l')
        return debt ? 1 : 2;
    return debt ? 3 : 4;
}

GlProposal debtLineProposal(const drcr_line_record_type& aLine, const DebtGlCard& aCard, DebtGlFiles aFiles)
{
    const DrCrRowStyle style = drcrRowStyle(aCard.Side);
    const bool currency = style.CurrencyMode;
    const int entry = debtGlEntry(aLine, aCard.Side, currency);

    GlProposal p;
    p.Journal = Kbl2String(entryCode(entry, 0));
    if (p.Journal.isEmpty())
        p.Journal = Kbl2String(onlyOrdinaryJournal(aFiles.Gljl));
    p.TransDate = aLine.Date;
    p.Proprty = aCard.Code.text();
    QString document;
    DocRef2String(aLine.Doc, 20, document);
    // Each of the two description lines is cut to the width on its own, so a long name cannot push
    // out the document.
    p.Description = customerLine(aFiles.Cust, aCard.Code) + u'\n' +
                    (document + QStringLiteral(". ") + aLine.Notes.text()).left(vx::kDescriptionLineWidth);

    const QByteArray placeholder = String2Kbl(FallbackAccount);
    const int64_t revaluation = aLine.Discount[1];
    std::vector<GlProposalLine> lines;
    auto add = [&lines](const QByteArray& aAccount, int64_t aAmount, bool aDebitWhenPositive) {
        if (aAmount != 0)
            lines.push_back(sidedLine(aAccount, aAmount, aDebitWhenPositive));
    };
    if (!style.OneColumn) {
        // With two columns the debit and credit parts go to separate lines, on the control account
        // and the card's account. The one-column style nets them on the control account instead.
        add(aCard.CtrlAcct.raw(), aLine.DB + aLine.Discount[0] + (currency ? revaluation : 0), true);
        add(aCard.Account.raw(), aLine.CR - (currency ? 0 : revaluation), false);
    } else {
        add(aCard.CtrlAcct.raw(), aLine.DB - aLine.CR + aLine.Discount[0] + revaluation, true);
        if (!currency)
            add(aCard.Account.raw(), -revaluation, false);
    }
    add(placeholder, aLine.Discount[0] + (currency ? 0 : revaluation), false);
    // A supplier's card books the other way round.
    if (aCard.Side != 'T')
        for (GlProposalLine& l : lines)
            std::swap(l.Debit, l.Credit);

    // Summed after the supplier's sides were swapped, so b is the excess of credit as it will
    // really be booked. Lines added from here on choose their own side and must not be swapped
    // again.
    int64_t b = 0;
    for (const GlProposalLine& l : lines)
        b += l.Credit - l.Debit;
    // In currency mode the revaluation is kept out of b because it gets its own line at the end.
    // For side 'T' with two columns, DB 100 and revaluation 5, the control account is debited 105,
    // b becomes -105 + 5 = -100, and the last line carries the 5.
    b += aCard.Side == 'T' ? revaluation : -revaluation;
    if (b != 0) {
        const QByteArray tran = entryCode(entry, gnrl::DebtEntryTranOffset);
        if (!tran.isEmpty() && findByCode(aFiles.Tran, keys::TRAN::Code, tran)) {
            // Copied out of the file's buffer before the rule is applied.
            const auto rule = *static_cast<const trans_record_type*>(aFiles.Tran.Data());
            // The amount goes in without its sign: the debit or credit side comes from the
            // transaction's own lines, and the direction was already used to choose the entry.
            for (const StdTransLine& s : applyStdTrans(rule, std::llabs(b), placeholder, aFiles.Acct)) {
                GlProposalLine line;
                line.Account = Kbl2String(s.Account);
                (s.Debit ? line.Debit : line.Credit) = s.Amount;
                lines.push_back(line);
            }
        } else {
            // A positive b means too much credit, so it is debited; a negative one is credited.
            lines.push_back(sidedLine(placeholder, b, true));
        }
    }
    // Side 'l' debits a positive revaluation and side 'T' credits it, the opposite of the control
    // account's side.
    if (currency && revaluation != 0)
        lines.push_back(sidedLine(placeholder, revaluation, aCard.Side == 'l'));
    p.Lines = std::move(lines);
    return p;
}

}  // namespace vx
