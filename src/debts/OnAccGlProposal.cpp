#include "debts/OnAccGlProposal.h"

#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Tran_Dat.h"
#include "data/TxBtrieve.h"
#include "ledger/CardRecords.h"
#include "ledger/GlEntry.h"
#include "ledger/TranRules.h"

namespace vx {

namespace {


// A code of "DEFAULT ONACCT", blanks trimmed off its raw bytes.
QByteArray onAcctCode(int aAt)
{
    code_type code{};
    code.setRaw(DefaultOnAcct.mid(aAt, int(sizeof code.Chars)));
    return code.raw().trimmed();
}

// The journal a new entry starts with when the settings name none, as the journal-entry
// form picks it: the first general journal by code, else the last one that is not a system
// journal (the only one when there is one).
QByteArray startingJournal(TxBtrieve& aGljl)
{
    QByteArray found;
    aGljl.SetKeyNumber(keys::GLJL::Code);
    for (bool ok = aGljl.FirstRecord(); ok; ok = aGljl.NextRecord()) {
        const auto& j = *static_cast<const gl_journal_record_type*>(aGljl.Data());
        if (j._type == jkSYSTEM)
            continue;
        found = j.Code.raw();
        if (j._type == jkGENERAL)
            break;
    }
    return found;
}

}  // namespace

GlProposal onAccLineProposal(const OnAccGlRow& aRow, OnAccGlFiles aFiles)
{
    const bool paid = aRow.Amount >= 0;
    GlProposal p;
    QByteArray journal = onAcctCode(paid ? gnrl::OnAcctPaidJournalAt : gnrl::OnAcctReturnedJournalAt);
    if (journal.isEmpty())
        journal = startingJournal(aFiles.Gljl);
    p.Journal = Kbl2String(journal);
    p.TransDate = aRow.Date;
    p.DescriptionLines = {
        (QStringLiteral("Atsiskaitymų su atskaitingais asmenimis kortelė") + u' ' + aRow.PersonCode)
            .left(vx::kDescriptionLineWidth),
        aRow.Name.left(vx::kDescriptionLineWidth),
        (aRow.Document + aRow.Notes).trimmed().left(vx::kDescriptionLineWidth),
    };
    if (aRow.Amount == 0)
        return p;

    GlProposalLine person;
    person.Account = aRow.CtrlAcct;
    (paid ? person.Debit : person.Credit) = paid ? aRow.Amount : -aRow.Amount;
    p.Lines.push_back(person);

    const QByteArray fallback = String2Kbl(FallbackAccount);
    const QByteArray tran = onAcctCode(paid ? gnrl::OnAcctPaidTranAt : gnrl::OnAcctReturnedTranAt);
    if (!tran.isEmpty() && findByCode(aFiles.Tran, keys::TRAN::Code, tran)) {
        const auto rule = *static_cast<const trans_record_type*>(aFiles.Tran.Data());
        for (const StdTransLine& s : applyStdTrans(rule, aRow.Amount, fallback, aFiles.Acct)) {
            GlProposalLine line;
            line.Account = Kbl2String(s.Account);
            (s.Debit ? line.Debit : line.Credit) = s.Amount;
            p.Lines.push_back(line);
        }
    } else {
        GlProposalLine counter;
        counter.Account = FallbackAccount;
        (paid ? counter.Credit : counter.Debit) = paid ? aRow.Amount : -aRow.Amount;
        p.Lines.push_back(counter);
    }
    return p;
}

}  // namespace vx
