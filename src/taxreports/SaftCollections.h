#pragma once
// The audit file's sorted work lists: the GL accounts it names, the parties of each side,
// units, products by control account and store, payment references and asset account
// classes. Each keeps at most one item per key (an equal one is handed back by Insert); a
// search is made with a spare item holding the key. Compare gives -1, 0 or 1. UI thread
// only (the account and party orders read the company's collation).
#include "data/Collect.h"
#include "data/Fld_Dat.h"
#include "data/Money.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The ledger has list classes of these names for its own reports.
namespace vx::saft {

// One GL account of the file, its balances on the account's normal side and as pairs.
struct account_balance_class_type {
    code_type Code{};
    name_type Name{};
    code_type SaftCode{};  // the classifier code; blank until classified
    char Level = '1';
    code_type Parent{};
    char AccType = 'D';
    char Group = 0;
    std::int64_t OpeningAmount = 0;
    std::int64_t PeriodAmount = 0;
    DrCr OpeningBal;
    DrCr PeriodBal;
    DrCr ClosingBal;
    mutable QByteArray SortKey;  // the code's key text, made at its first comparison
};

// One party of the customers' or the suppliers' list.
struct customer_class_type {
    code_type Code{};
    mutable QByteArray SortKey;  // the code's key text, made at its first comparison
    char Side = 'T';        // the account group of the list: 'T' customers, 'l' suppliers
    code_type AccountId{};  // the party's account the file names
    std::int64_t Opening = 0;
    std::int64_t Period = 0;
};

struct uom_class_type {
    QString Unit;
};

// A product under one control account in one store, with the units one document received
// and issued of it and the decimals of its first line.
struct prod_class_type {
    code_type ControlAccount{};
    product_code_type Product{};
    code_type Store{};
    double Received = 0;
    double Issued = 0;
    std::uint8_t Decimal = 0;
};

// A payment reference and the GL transaction that first used it.
struct payment_class_type {
    QString Reference;
    std::int32_t TransNo = 0;
};

struct trans_account_class_type {
    QString AccountClass;
};

// In the chart's order (the ACCT code key).
class TABalCollection : public TSortedCollection<account_balance_class_type> {
public:
    TABalCollection() : TSortedCollection(500, 500, CollectionCap::Uncapped) {}
    int32_t Compare(const account_balance_class_type* const& a,
                    const account_balance_class_type* const& b) const override;
};

// In the party code's order (the CUST code key), then by side letter.
class TACustCollection : public TSortedCollection<customer_class_type> {
public:
    TACustCollection() : TSortedCollection(500, 500, CollectionCap::Uncapped) {}
    int32_t Compare(const customer_class_type* const& a, const customer_class_type* const& b) const override;
};

class TAUOMCollection : public TSortedCollection<uom_class_type> {
public:
    TAUOMCollection() : TSortedCollection(50, 50) {}
    int32_t Compare(const uom_class_type* const& a, const uom_class_type* const& b) const override;
};

// By control account, then product, then store.
class TAProdCollection : public TSortedCollection<prod_class_type> {
public:
    TAProdCollection() : TSortedCollection(500, 500, CollectionCap::Uncapped) {}
    int32_t Compare(const prod_class_type* const& a, const prod_class_type* const& b) const override;
};

class TAPaymentCollection : public TSortedCollection<payment_class_type> {
public:
    TAPaymentCollection() : TSortedCollection(500, 500, CollectionCap::Uncapped) {}
    int32_t Compare(const payment_class_type* const& a, const payment_class_type* const& b) const override;
};

class TATransAccountCollection : public TSortedCollection<trans_account_class_type> {
public:
    TATransAccountCollection() : TSortedCollection(50, 50) {}
    int32_t Compare(const trans_account_class_type* const& a,
                    const trans_account_class_type* const& b) const override;
};

}  // namespace vx::saft
