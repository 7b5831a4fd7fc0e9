#pragma once
// What reading a bank statement yields: one item per booked entry, classed by who the
// counterparty is in the company's registers, and the index of the customers' bank
// accounts that the identification looks in.
#include "data/Collect.h"

#include <QString>
#include <array>
#include <cstdint>

class TxBtrieve;

// One statement entry. A field whose element is missing in the file is empty.
struct bank_import_item_class_type {
    QString _type = QStringLiteral("?");  // the class letter
    QString Amt;                          // as written in the file
    int64_t Money = 0;                    // Amt read exactly, x 10000
    QString Ccy;                          // the currency of Amt, upper case; empty when not named
    QString CurrencyFault;                // why Ccy keeps the entry from being posted; empty when it does not
    QString CdtDbtInd;                    // "CRDT" received, "DBIT" paid out
    QString Dt;                           // yyyy-mm-dd
    int32_t Date = 0;                     // Dt as a date, 0 when it is none
    QString FmlyCd, SubFmlyCd;
    QString AcctSvcrRef;
    QString TxId, TxAmt, PrtryAmt;
    QString DbtrNm, CdtrNm;
    QString DbtrId, CdtrId;
    QString DbtrCode, CdtrCode;
    QString DbtrCtrlAcct, CdtrCtrlAcct;
    QString DbtrIBAN, CdtrIBAN;
    QString CdtrOthr;
    QString Ustrd;
    // Where the entry stands, so that a posting recognises entries already posted.
    QString StmtAcct;  // the statement's own account: its IBAN, else "Othr:" and its other id
    QString StmtId;    // the statement's id, else the message id
    int32_t Position = 0;  // 1-based among the statement's entries
    int32_t BatchCount = 0;  // transactions of a batch entry (never posted); 0 for a single one
};

class TBankImportCollection : public TCollection<bank_import_item_class_type> {
public:
    TBankImportCollection() : TCollection(64, 64, vx::CollectionCap::Uncapped) {}
};

// One bank account of a customer.
struct bank_customer_class_type {
    QString Code, Nm, Id, IBAN;
};

// The account index: by IBAN, ordinal and case-sensitive, one entry per account.
class TBankCustomerCollection : public TSortedCollection<bank_customer_class_type, QString> {
public:
    TBankCustomerCollection() : TSortedCollection(256, 256, vx::CollectionCap::Uncapped) {}
    QString KeyOf(const bank_customer_class_type* aItem) const override { return aItem->IBAN; }
    int32_t Compare(const QString& a, const QString& b) const override { return a.compare(b); }

    const bank_customer_class_type* find(const QString& aIban) const;
    // Every customer card in code order: a second account of 1 to 19 characters continues
    // the first; the first card holding an account keeps it.
    void build(TxBtrieve& aCustomers);
};

namespace vx {

// The list row of an item: date, class, amount (with its currency when that keeps it from
// being posted), debtor, creditor, remark.
std::array<QString, 6> bankImportRow(const bank_import_item_class_type& aItem);

}  // namespace vx
