#pragma once
// What the bank statement import asks of the company before it posts: its own customer
// code in the invoice (else purchase) settings, the ledger accounts of the dialog (the
// statement's bank account, the other own account, the bank-expense account) and the four
// journals of the settings. Each check raises the numbered error the user sees, naming the
// field or the settings path to fill. The dialog checks an edit when it is left; the
// posting checks everything again before it writes. Reads only; UI thread.
#include <QByteArray>
#include <QString>

class TxBtrieve;
struct account_record_type;

namespace vx {

// Which groups an account edit takes: 'T' or 'b' for a bank account, 'd' or 'b' for the
// bank-expense account.
enum class BankImportAccountRole { Bank, Expense };

// The company's own customer code: "DEFAULT INVOICE" byte 18, else "DEFAULT PURCHASE"
// byte 18; both empty raise 1087 with the settings path.
QString BankImportCompanyCode();

// The 10-byte code of a settings record at a byte offset (header included), as text.
QString SettingsCodeAt(const QByteArray& aRecord, int aAt);

// A filled account edit: in the chart (1052), a detail account (1093), of the role's
// groups (1122).
void CheckBankImportAccount(TxBtrieve& aAccounts, const QString& aCode, BankImportAccountRole aRole);

struct BankImportAccounts {
    QString Bank;     // the statement's account, required
    QString Other;    // the company's other bank account (own transfers), optional
    QString Expense;  // bank fees, required by the posting
};

// The three edits as the dialog checks one on leaving it: an empty bank account raises
// 1087, the other account equal to it 1094, then the account checks of a filled edit.
enum class BankImportEdit { Bank, Other, Expense };
void CheckBankImportEdit(TxBtrieve& aAccounts, const BankImportAccounts& aAccountsShown, BankImportEdit aEdit);

// Every account check of the posting, in its order.
void CheckBankImportAccounts(TxBtrieve& aAccounts, const BankImportAccounts& aAccountsShown);

// The journals the posting takes from the settings.
struct BankImportJournals {
    QString Suppliers;  // "DEFAULT CREDIT" byte 40: payments to suppliers
    QString Buyers;     // "DEFAULT CREDIT" byte 60: buyers' repayments
    QString Transfers;  // "DEFAULT MP" byte 28: own transfers and bank fees
    QString Persons;    // "DEFAULT ONACCT" byte 18: accountable persons
};

// The four journals in that order; an empty one raises 1087 with its settings path.
BankImportJournals BankImportJournalSettings();

}  // namespace vx
