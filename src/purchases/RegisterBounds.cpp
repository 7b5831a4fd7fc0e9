#include "purchases/RegisterBounds.h"

#include "data/Cust_Dat.h"
#include "data/Prod_Dat.h"

namespace vx {

QByteArray registerStoreText(const code_type& aStore)
{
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

RegisterBounds::RegisterBounds(const QString& aFrStore, const QString& aToStore, const QString& aFrPty,
                               const QString& aToPty, int32_t aFrom, int32_t aTo)
    : attribute_(typedKeyBounds(dbCUST, keys::CUST::Proprty, aFrPty, aToPty, kRegisterCodeLength)),
      store_(typedKeyBounds(dbPDHD, keys::PDHD::StoreProdCodeCtrlAcct, aFrStore, aToStore, kRegisterCodeLength)),
      from_(aFrom), to_(aTo)
{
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
