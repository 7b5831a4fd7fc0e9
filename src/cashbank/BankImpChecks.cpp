/*
 * Validates the account edits of the bank import and picks the journals that its postings need.
 * CheckBankImportAccount tests one code against the chart of accounts, CheckBankImportEdit adds
 * the rules between the edits, and CheckBankImportSettings runs it over the three edits before it
 * asks BankImportJournalSettings for the journals. BankImportNeedsOf turns entry letters into the
 * needs that decide which empty settings count as faults. Problems leave as exceptions, so a
 * caller that gets journals back has a code in each one it needs.
 */
#include "cashbank/BankImpChecks.h"

#include "data/Acct_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"

#include <cstring>

namespace vx {

namespace {

const QString kSettingsPath = QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ");

// The code when it is needed; a needed empty one adds its message to aMissing.
QString needed(bool aNeeded, const QByteArray& aRecord, int aAt, const QString& aPath, QStringList& aMissing)
{
    // The code is read and returned even when it is not needed; aNeeded decides only whether an
    // empty one is reported.
    const QString code = SettingsCodeAt(aRecord, aAt);
    if (aNeeded && code.isEmpty())
        aMissing << EVexadorException(1087, aPath).message();
    return code;
}

}  // namespace

QString SettingsCodeAt(const QByteArray& aRecord, int aAt)
{
    code_type code{};
    // A record that ends at or before aAt leaves the code zeroed. One that ends inside the field
    // gives setRaw fewer bytes: 20 bytes with aAt 18 yield two.
    if (aRecord.size() > aAt)
        code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
    return code.text().trimmed();
}

QString BankImportCompanyCode() { return ownCompanyCode(); }

void CheckBankImportAccount(TxBtrieve& aAccounts, const QString& aCode, BankImportAccountRole aRole)
{
    const code_type code = String2Code(aCode);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    account_record_type a{};
    int32_t ref = 0;
    aAccounts.FindRecord(keys::ACCT::Code, key, ref, &a);
    if (!aAccounts.IsamOK)
        throw EVexadorException(1052, QStringLiteral("Sąskaitų plane"), Quoted(aCode));
    // The kind is tested before the group, so a non-detail account of a wrong group is reported
    // with 1093, not 1122.
    if (a.AccType != 'D')
        throw EVexadorException(1093, Quoted(aCode), QStringLiteral("Detalinė"));
    const bool bank = aRole == BankImportAccountRole::Bank;
    const char own = bank ? 'T' : 'd';
    if (a.Group != own && a.Group != 'b')
        throw EVexadorException(1122, Quoted(aCode),
                                (bank ? QStringLiteral("Turtas") : QStringLiteral("Sąnaudos")) +
                                    QStringLiteral(", Kiti Debetai"));
}

void CheckBankImportEdit(TxBtrieve& aAccounts, const BankImportAccounts& aShown, BankImportEdit aEdit)
{
    // Both codes are trimmed first, so that spaces neither pass for a filled edit nor hide that
    // the two accounts are the same.
    const QString bank = aShown.Bank.trimmed();
    const QString other = aShown.Other.trimmed();
    switch (aEdit) {
    case BankImportEdit::Bank:
        if (bank.isEmpty())
            throw EVexadorException(1087, QStringLiteral("Banko sąskaita"));
        CheckBankImportAccount(aAccounts, bank, BankImportAccountRole::Bank);
        break;
    case BankImportEdit::Other:
        // This exit must come before the comparison: with both edits empty, other would equal bank
        // and raise 1094.
        if (other.isEmpty())
            return;
        if (other == bank)
            throw EVexadorException(1094, other, bank);
        CheckBankImportAccount(aAccounts, other, BankImportAccountRole::Bank);
        break;
    case BankImportEdit::Expense:
        // An empty expense account passes here; it becomes a fault in BankImportJournalSettings,
        // and only when fees are to be posted.
        if (!aShown.Expense.trimmed().isEmpty())
            CheckBankImportAccount(aAccounts, aShown.Expense.trimmed(), BankImportAccountRole::Expense);
        break;
    }
}

BankImportNeeds BankImportNeedsOf(const QStringList& aLetters, const BankImportAccounts& aShown)
{
    BankImportNeeds n;
    // Needs only accumulate, so repeated letters and their order do not matter. B followed by S
    // with an empty Other still leaves Transfers set, while S alone with an empty Other needs
    // nothing.
    for (const QString& letter : aLetters) {
        if (letter == QLatin1String("P"))
            n.Buyers = true;
        else if (letter == QLatin1String("T"))
            n.Suppliers = true;
        else if (letter == QLatin1String("A"))
            n.Persons = true;
        else if (letter == QLatin1String("S"))
            n.Transfers = n.Transfers || !aShown.Other.trimmed().isEmpty();  // else never posted
        else if (letter == QLatin1String("B"))
            n.Transfers = n.Expense = true;
    }
    return n;
}

BankImportJournals BankImportJournalSettings(const BankImportNeeds& aNeeds, const BankImportAccounts& aShown)
{
    const QString debts = kSettingsPath + QStringLiteral("Skolos -> ");
    // Each call of needed appends to this one list, and the throw waits until the last setting has
    // been looked at.
    QStringList missing;
    BankImportJournals j;
    j.Suppliers = needed(aNeeds.Suppliers, DefaultCredit, gnrl::SupplierDebitJournalAt,
                         debts + QStringLiteral("Tiekėjai -> DB žurnalas"), missing);
    j.Buyers =
        needed(aNeeds.Buyers, DefaultCredit, gnrl::BuyerCreditJournalAt, debts + QStringLiteral("Pirkėjai -> CR žurnalas"), missing);
    j.Transfers = needed(aNeeds.Transfers, DefaultMP, gnrl::MpJournalAt,
                         kSettingsPath + QStringLiteral("Mokėjimo nurodymas -> Žurnalas"), missing);
    j.Persons = needed(aNeeds.Persons, DefaultOnAcct, gnrl::OnAcctPaidJournalAt,
                       kSettingsPath + QStringLiteral("Atskaitingi -> DB Žurnalas"), missing);
    if (aNeeds.Expense && aShown.Expense.trimmed().isEmpty())
        missing << EVexadorException(1087, QStringLiteral("Banko sąnaudų sąskaita")).message();
    if (!missing.isEmpty())
        throw EBankImportSettings(missing.join(u'\n'));
    return j;
}

BankImportJournals CheckBankImportSettings(TxBtrieve& aAccounts, const BankImportNeeds& aNeeds,
                                           const BankImportAccounts& aShown)
{
    // Each edit's fault is collected so that the user mends every setting in one go.
    QStringList faults;
    // Holds the last fault caught. It is rethrown only when the list has one entry, so it is then
    // that very fault with its own type and number.
    std::exception_ptr only;
    for (BankImportEdit edit : {BankImportEdit::Bank, BankImportEdit::Other, BankImportEdit::Expense}) {
        try {
            CheckBankImportEdit(aAccounts, aShown, edit);
        } catch (const EVexadorException& e) {
            faults << e.message();
            only = std::current_exception();
        }
    }
    try {
        // The journals are read even after a faulty edit, so that missing ones join the same
        // message. One bad edit with the journals complete is rethrown as it was; one bad edit and
        // an empty needed journal give a joint EBankImportSettings.
        BankImportJournals journals = BankImportJournalSettings(aNeeds, aShown);
        if (faults.size() == 1)
            std::rethrow_exception(only);
        if (!faults.isEmpty())
            throw EBankImportSettings(faults.join(u'\n'));
        return journals;
    } catch (const EBankImportSettings& e) {
        faults << e.message();
        throw EBankImportSettings(faults.join(u'\n'));
    }
}

}  // namespace vx
