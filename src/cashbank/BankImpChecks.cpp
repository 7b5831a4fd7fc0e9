#include "cashbank/BankImpChecks.h"

#include "data/Acct_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"

#include <cstring>

namespace vx {

namespace {

constexpr int kCompanyCodeAt = 18;
constexpr int kSupplierJournalAt = 40;
constexpr int kBuyerJournalAt = 60;
constexpr int kTransferJournalAt = 28;
constexpr int kPersonJournalAt = 18;

const QString kSettingsPath = QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ");

QString quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }

QString required(const QByteArray& aRecord, int aAt, const QString& aPath)
{
    const QString code = SettingsCodeAt(aRecord, aAt);
    if (code.isEmpty())
        throw EVexadorException(1087, aPath);
    return code;
}

}  // namespace

QString SettingsCodeAt(const QByteArray& aRecord, int aAt)
{
    code_type code{};
    if (aRecord.size() > aAt)
        code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
    return code.text().trimmed();
}

QString BankImportCompanyCode()
{
    QString code = SettingsCodeAt(DefaultInvoice, kCompanyCodeAt);
    if (code.isEmpty())
        code = SettingsCodeAt(DefaultPurchase, kCompanyCodeAt);
    if (code.isEmpty())
        throw EVexadorException(1087, kSettingsPath + QStringLiteral("Sąskaita -> Įmonė"));
    return code;
}

void CheckBankImportAccount(TxBtrieve& aAccounts, const QString& aCode, BankImportAccountRole aRole)
{
    const code_type code = String2Code(aCode);
    TKeyBuff key{};
    std::memcpy(key, code.Chars, sizeof code.Chars);
    account_record_type a{};
    int32_t ref = 0;
    aAccounts.FindRecord(keys::ACCT::Code, key, ref, &a);
    if (!aAccounts.IsamOK)
        throw EVexadorException(1052, QStringLiteral("Sąskaitų plane"), quoted(aCode));
    if (a.AccType != 'D')
        throw EVexadorException(1093, quoted(aCode), QStringLiteral("Detalinė"));
    const bool bank = aRole == BankImportAccountRole::Bank;
    const char own = bank ? 'T' : 'd';
    if (a.Group != own && a.Group != 'b')
        throw EVexadorException(1122, quoted(aCode),
                                (bank ? QStringLiteral("Turtas") : QStringLiteral("Sąnaudos")) +
                                    QStringLiteral(", Kiti Debetai"));
}

void CheckBankImportEdit(TxBtrieve& aAccounts, const BankImportAccounts& aShown, BankImportEdit aEdit)
{
    const QString bank = aShown.Bank.trimmed();
    const QString other = aShown.Other.trimmed();
    switch (aEdit) {
    case BankImportEdit::Bank:
        if (bank.isEmpty())
            throw EVexadorException(1087, QStringLiteral("Banko sąskaita"));
        CheckBankImportAccount(aAccounts, bank, BankImportAccountRole::Bank);
        break;
    case BankImportEdit::Other:
        if (other.isEmpty())
            return;
        if (other == bank)
            throw EVexadorException(1094, other, bank);
        CheckBankImportAccount(aAccounts, other, BankImportAccountRole::Bank);
        break;
    case BankImportEdit::Expense:
        if (!aShown.Expense.trimmed().isEmpty())
            CheckBankImportAccount(aAccounts, aShown.Expense.trimmed(), BankImportAccountRole::Expense);
        break;
    }
}

void CheckBankImportAccounts(TxBtrieve& aAccounts, const BankImportAccounts& aShown)
{
    CheckBankImportEdit(aAccounts, aShown, BankImportEdit::Bank);
    CheckBankImportEdit(aAccounts, aShown, BankImportEdit::Other);
    if (aShown.Expense.trimmed().isEmpty())
        throw EVexadorException(1087, QStringLiteral("Banko sąnaudų sąskaita"));
    CheckBankImportEdit(aAccounts, aShown, BankImportEdit::Expense);
}

BankImportJournals BankImportJournalSettings()
{
    const QString debts = kSettingsPath + QStringLiteral("Skolos -> ");
    BankImportJournals j;
    j.Suppliers = required(DefaultCredit, kSupplierJournalAt, debts + QStringLiteral("Tiekėjai -> DB žurnalas"));
    j.Buyers = required(DefaultCredit, kBuyerJournalAt, debts + QStringLiteral("Pirkėjai -> CR žurnalas"));
    j.Transfers = required(DefaultMP, kTransferJournalAt, kSettingsPath + QStringLiteral("Mokėjimo nurodymas -> Žurnalas"));
    j.Persons = required(DefaultOnAcct, kPersonJournalAt, kSettingsPath + QStringLiteral("Atskaitingi -> DB Žurnalas"));
    return j;
}

}  // namespace vx
