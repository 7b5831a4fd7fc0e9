#pragma once
// The posting of a read bank statement, the Execute of the import dialog: buyers'
// repayments (P) and supplier payments (T) as journal entries with a repayment line on the
// debt card, accountable persons' cash (A) with a line on the person's card, own transfers
// (S) and bank fees (B) as journal entries; C, ¿ and ? are left to the user. The whole run
// is one transaction of the host dialog, which the journal-entry, debt-card and
// accountable-person forms join as guests, and each posted entry is kept in the register
// of posted entries in the same transaction: a failed write rolls everything back, and an
// entry registered by an earlier run is never posted again. An item of a postable letter
// that is not posted (its letter's conditions, its currency, or an entry's or a card's
// checks) is listed as refused with the reason, before anything of it is written: every
// such item ends posted, registered before or refused. UI thread only.
#include "cashbank/BankImpChecks.h"
#include "data/VxError.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QWidget;
class TBankImportCollection;
class TLookupForm;
class TxBtrieve;
struct bank_import_item_class_type;

// A run stopped by a failed write or a missing card: names the item; nothing was posted.
class EBankPostError : public vx::Error {
public:
    using vx::Error::Error;
};

namespace vx {

struct BankPostHooks {
    std::function<void(int aMax)> progressStart;
    std::function<void()> progressStep;
    std::function<void()> progressStop;
};

struct BankPostRequest {
    QString CompanyCode;  // the code in the dialog's company edit
    BankImportAccounts Accounts;
};

struct BankPostCounts {
    int P = 0, T = 0, A = 0, S = 0, B = 0;
    int Before = 0;  // entries of the postable letters registered by an earlier run
};

struct BankPostResult {
    BankPostCounts Counts;
    QStringList Refused;  // the items of postable letters not posted, each with the reason
    QString Status;       // the status text after the run
};

// The identity of an entry in the register: the statement's account with the bank's
// reference, else the transaction id, date, amount and direction, else the statement's id
// and the entry's place in it. Stored text of at most 128 bytes.
QByteArray BankEntryKey(const bank_import_item_class_type& aItem);
// Whether an earlier run posted the entry (the register, BKPS).
bool PostedBefore(TxBtrieve& aRegister, const bank_import_item_class_type& aItem);
// The items of the postable letters registered already, and the words the status adds.
int countPostedBefore(TxBtrieve& aRegister, const TBankImportCollection& aItems);
QString postedBeforeText(int aCount);
QString bankPostStatus(const BankPostCounts& aCounts);

class TBankStatementPosting {
public:
    // aHost: the import dialog; its CUST, ACCT, DCHD, DCLN, OAHD and BKPS files are read
    // and the register written through it. The forms are owned by aMainWindow.
    TBankStatementPosting(TLookupForm& aHost, QWidget* aMainWindow);
    ~TBankStatementPosting();
    TBankStatementPosting(const TBankStatementPosting&) = delete;
    TBankStatementPosting& operator=(const TBankStatementPosting&) = delete;

    // The checks, then the run. A refused check or password raises before anything is
    // written (EVexadorException); a failed write or a card missing while posting raises
    // EBankPostError naming the item, and nothing is posted.
    BankPostResult run(const TBankImportCollection& aItems, const BankPostRequest& aRequest,
                       const BankPostHooks& aHooks = {});

private:
    struct Run;
    TLookupForm& host_;
    QWidget* mainWindow_;
};

}  // namespace vx
