#pragma once
// What the bank statement import asks of the company before it posts: its own customer
// code in the invoice (else purchase) settings, the ledger accounts of the dialog (the
// statement's bank account, the other own account, the bank-expense account) and the four
// journals of the settings, each only where the entries to post need it. Each check raises
// the numbered error the user sees, naming the field or the settings path to fill; the
// settings missing are named together. The dialog checks an edit when it is left; the
// posting checks everything again before it writes. Reads only; UI thread.
#include "data/VxError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    QString Expense;  // bank fees, required by the posting of fees
};

// The three edits as the dialog checks one on leaving it: an empty bank account raises
// 1087, the other account equal to it 1094, then the account checks of a filled edit.
enum class BankImportEdit { Bank, Other, Expense };
void CheckBankImportEdit(TxBtrieve& aAccounts, const BankImportAccounts& aAccountsShown, BankImportEdit aEdit);


// The journals the posting takes from the settings.
struct BankImportJournals {
    QString Suppliers;  // "DEFAULT CREDIT" byte 40: payments to suppliers
    QString Buyers;     // "DEFAULT CREDIT" byte 60: buyers' repayments
    QString Transfers;  // "DEFAULT MP" byte 28: own transfers and bank fees
    QString Persons;    // "DEFAULT ONACCT" byte 18: accountable persons
};

// What the entries to post need of the settings, by their letters: P the buyers' journal,
// T the suppliers', A the accountable persons', S (with a second own account) and B the
// transfers' journal, B the bank-expense account as well.
struct BankImportNeeds {
    bool Suppliers = false, Buyers = false, Transfers = false, Persons = false, Expense = false;
};
BankImportNeeds BankImportNeedsOf(const QStringList& aLetters, const BankImportAccounts& aAccountsShown);

// The settings the entries need and lack, every one named: one 1087 line each.
class EBankImportSettings : public Error {
public:
    using Error::Error;
};

// The four journals in that order, each read when needed; the needed journals that are
// empty and an empty bank-expense account the fees need raise EBankImportSettings together.
BankImportJournals BankImportJournalSettings(const BankImportNeeds& aNeeds, const BankImportAccounts& aAccountsShown);

// The posting's checks of the three account edits and of the journals together: a single
// faulty edit raises its own error, several faults one EBankImportSettings naming them all.
BankImportJournals CheckBankImportSettings(TxBtrieve& aAccounts, const BankImportNeeds& aNeeds,
                                           const BankImportAccounts& aAccountsShown);

}  // namespace vx
