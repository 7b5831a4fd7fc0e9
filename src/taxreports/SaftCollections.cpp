/*
 * Sets the sort order of the audit file's work lists, one Compare for each list. Accounts and
 * parties compare by a byte key built from the code at its first comparison and kept in the item,
 * so a code must not change once its item has been compared. The other lists compare their texts
 * directly by character value, case included.
 */
#include "taxreports/SaftCollections.h"

#include "data/Data_Utl.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "ledger/RepBal.h"

#include <cstring>

namespace {

// Brings a comparison result down to -1, 0 or 1, since compare on Qt strings and byte arrays
// promises no more than the sign: -7 becomes -1.
template <class V>
int32_t sign(const V& aCompared)
{
    return aCompared < 0 ? -1 : (aCompared > 0 ? 1 : 0);
}

int32_t ordinal(const QString& a, const QString& b) { return sign(a.compare(b)); }

// The code is copied to the front of a zeroed key buffer, so the bytes behind it are equal for all
// codes and cannot affect the order.
QByteArray customerSortKey(const code_type& aCode)
{
    TKeyBuff key{};
    std::memcpy(key, aCode.Chars, sizeof aCode.Chars);
    QByteArray image;
    Key2SortString(dbCUST, keys::CUST::Code, key, image);
    return image;
}

}  // namespace

namespace vx::saft {

int32_t TABalCollection::Compare(const account_balance_class_type* const& a,
                                 const account_balance_class_type* const& b) const
{
    const auto keyOf = [](const account_balance_class_type& c) -> const QByteArray& {
        if (c.SortKey.isEmpty())
            c.SortKey = vx::repbal::accountSortKey(c.Code);
        return c.SortKey;
    };
    return sign(keyOf(*a).compare(keyOf(*b)));
}

int32_t TACustCollection::Compare(const customer_class_type* const& a, const customer_class_type* const& b) const
{
    const auto keyOf = [](const customer_class_type& c) -> const QByteArray& {
        if (c.SortKey.isEmpty())
            c.SortKey = customerSortKey(c.Code);
        return c.SortKey;
    };
    if (const int32_t byCode = sign(keyOf(*a).compare(keyOf(*b))); byCode != 0)
        return byCode;
    // One code may stand twice, once for each side. The cast keeps letters positive whether or not
    // char is signed; 'T' (84) comes before 'l' (108).
    return sign(int(uint8_t(a->Side)) - int(uint8_t(b->Side)));
}

int32_t TAUOMCollection::Compare(const uom_class_type* const& a, const uom_class_type* const& b) const
{
    return ordinal(a->Unit, b->Unit);
}

int32_t TAProdCollection::Compare(const prod_class_type* const& a, const prod_class_type* const& b) const
{
    if (const int32_t c = ordinal(a->ControlAccount.text(), b->ControlAccount.text()); c != 0)
        return c;
    if (const int32_t c = ordinal(a->Product.text(), b->Product.text()); c != 0)
        return c;
    return ordinal(a->Store.text(), b->Store.text());
}

int32_t TAPaymentCollection::Compare(const payment_class_type* const& a, const payment_class_type* const& b) const
{
    return ordinal(a->Reference, b->Reference);
}

int32_t TATransAccountCollection::Compare(const trans_account_class_type* const& a,
                                          const trans_account_class_type* const& b) const
{
    return ordinal(a->AccountClass, b->AccountClass);
}

}  // namespace vx::saft
