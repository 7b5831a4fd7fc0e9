/*
 * Turns an asset's month of depreciation or its acquisition into a two-line journal proposal. Both
 * builders take the journal, date and description from entryHeader and then add a debit and a
 * credit of the same amount, so each proposal balances.
 */
#include "assets/FAssGlProposal.h"

#include "data/Fld_Dat.h"
#include "data/Gnrl_Dat.h"
#include "ledger/GlEntry.h"

namespace vx::fa {

QString assetJournal()
{
    // The journal code is a fixed-width slice of DefaultFA, as long as code_type's own characters,
    // so it is loaded raw and trimmed only when read back as text.
    code_type journal{};
    journal.setRaw(DefaultFA.mid(gnrl::FaJournalAt, int(sizeof journal.Chars)));
    return journal.text().trimmed();
}

namespace {

QString accountOrFallback(const QString& aAccount)
{
    const QString account = aAccount.trimmed();
    return account.isEmpty() ? FallbackAccount : account;
}

GlProposal entryHeader(int32_t aDate, const QString& aLine1, const QString& aLine2)
{
    GlProposal p;
    p.Journal = assetJournal();
    p.TransDate = aDate;
    p.Status = 'N';
    p.Mode = 'N';
    p.DescriptionLines = {aLine1, aLine2, QString()};
    return p;
}

}  // namespace

GlProposal monthEntryProposal(const MonthEntry& aEntry)
{
    GlProposal p = entryHeader(aEntry.Date, QStringLiteral("Nusidėvėjimas") + u' ' + aEntry.Code, aEntry.Name);
    // A line is account, debit, credit: here the amount stands in the credit place.
    p.Lines.push_back({accountOrFallback(aEntry.CRAccount), 0, aEntry.Amount});
    p.Lines.push_back({accountOrFallback(aEntry.DBAccount), aEntry.Amount, 0});
    return p;
}

GlProposal acquisitionProposal(const AcquisitionEntry& aEntry)
{
    GlProposal p = entryHeader(aEntry.PrchDate, aEntry.PrchSource, aEntry.ItemName);
    p.Lines.push_back({accountOrFallback(aEntry.ControlAccount), aEntry.StartValue, 0});
    p.Lines.push_back({FallbackAccount, 0, aEntry.StartValue});
    return p;
}

}  // namespace vx::fa
