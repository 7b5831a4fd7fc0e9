/*
 * Turns a register's typed ranges into sort-text bounds once, at construction, so each row is then
 * tested by comparing bytes in key order. A bound and the text held against it must come from the
 * same key and be cut to the same length.
 */
#include "purchases/RegisterBounds.h"

#include "data/Cust_Dat.h"
#include "data/Prod_Dat.h"

namespace vx {

QByteArray registerStoreText(const code_type& aStore)
{
    // Only the store is filled in; the other key fields stay zero and the cut matches the one
    // store_ was built with.
    product_header_record_type card{};
    card.Store = aStore;
    return recordKeySort(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, &card, kRegisterCodeLength);
}

QByteArray registerProductText(const product_code_type& aProduct)
{
    product_header_record_type card{};
    card.ProdCode = aProduct;
    return recordKeySort(dbPDHD, keys::PDHD::ProdCodeStoreCtrlAcct, &card, kRegisterProductLength);
}

// aRanges: number, party, store and attribute, each from and to.
RegisterBounds::RegisterBounds(const DocumentKeys& aKeys, const std::array<QString, 8>& aRanges, int32_t aFrom,
                               int32_t aTo)
    : number_(typedKeyBounds(aKeys.Db, aKeys.Number, aRanges[0], aRanges[1], kRegisterNumberLength)),
      party_(typedKeyBounds(aKeys.Db, aKeys.Party, aRanges[2], aRanges[3], kRegisterCodeLength)),
      attribute_(typedKeyBounds(dbCUST, keys::CUST::Proprty, aRanges[6], aRanges[7], kRegisterCodeLength)),
      store_(typedKeyBounds(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, aRanges[4], aRanges[5], kRegisterCodeLength)),
      from_(aFrom), to_(aTo)
{
}

QByteArray RegisterBounds::numberSort(TVexaBtrieve& aDocuments, const void* aHeader)
{
    // Without the cut a number longer than kRegisterNumberLength would sort above a bound made
    // from that same number.
    QByteArray sort;
    Item2SortString(aDocuments, aHeader, 1, sort);
    return sort.left(kRegisterNumberLength);
}

bool RegisterBounds::storeIn(const code_type& aStore) const
{
    return withinBounds(registerStoreText(aStore), store_);
}

bool RegisterBounds::attributeIn(const customer_record_type& aCard) const
{
    return withinBounds(recordKeySort(dbCUST, keys::CUST::Proprty, &aCard, kRegisterCodeLength), attribute_);
}

}  // namespace vx
