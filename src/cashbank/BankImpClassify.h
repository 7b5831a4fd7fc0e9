#pragma once
// Who the counterparty of a statement entry is: the identification of debtor and creditor
// by registration code and account, then the class rules in their fixed order. The account
// choice of a buyer or supplier with several debt cards is asked through a callback, which
// the import dialog answers with its account chooser and tests answer directly.
#include "cashbank/BankImpItems.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "data/Cust_Dat.h"

class TxBtrieve;

// The company registers the classification reads.
struct BankImportFiles {
    TxBtrieve& Customers;  // CUST
    TxBtrieve& Accounts;   // ACCT
    TxBtrieve& DebtCards;  // DCHD
    TxBtrieve& Persons;    // OAHD
};

// Asked when a party has several debt cards of its side: caption, the entry's text, the
// control accounts. True with aIndex set when the user confirms one.
using BankAccountChoice =
    std::function<bool(const QString& aCaption, const QString& aTopLine, const QStringList& aAccounts, int& aIndex)>;

// The company as the reading sees it, reloaded from its card at each reading.
struct BankImportCompany {
    QString Code;      // the company code shown in the dialog (its customer code)
    QString Register;  // its registration code
    QString VATCode;
};

struct BankImportCounts {
    int P = 0, T = 0, A = 0, Unknown = 0, S = 0, B = 0, C = 0, Open = 0, Total = 0;
};

class TBankImportClassifier {
public:
    TBankImportClassifier(BankImportFiles aFiles, const TBankCustomerCollection& aIndex, BankAccountChoice aChoose);

    // Each reading begins here: what the registers answered for the last one is forgotten.
    void setCompany(const BankImportCompany& aCompany);

    // Fills the party ids of a freshly read entry from the registers and the account index.
    void identify(bank_import_item_class_type& aItem);
    // Gives the entry its class letter; P and T are counted as they are set.
    void classify(bank_import_item_class_type& aItem, BankImportCounts& aCounts);
    // Counts the final letter of an entry (P and T are counted by classify).
    static void countFinal(const bank_import_item_class_type& aItem, BankImportCounts& aCounts);

private:
    std::optional<customer_record_type> customerByRegister(const QString& aRegister);
    std::optional<customer_record_type> customerByCode(const QString& aCode);
    QStringList controlAccounts(const QString& aCustomer, char aGroup);
    bool chooseAccount(const QString& aCaption, const QString& aTopLine, const QStringList& aAccounts,
                       QString& aChosen);
    void identifyParty(QString& aId, const QString& aIban);
    bool buyer(bank_import_item_class_type& i);
    bool supplier(bank_import_item_class_type& i);
    void cashWithdrawal(bank_import_item_class_type& i);

    BankImportFiles files_;
    const TBankCustomerCollection& index_;
    BankAccountChoice choose_;
    BankImportCompany company_;
    // The parties of a statement come back entry after entry: a reading looks each one up once.
    std::map<QString, std::optional<customer_record_type>> byRegister_;
    std::map<std::pair<QString, char>, QStringList> controlAccounts_;
};
