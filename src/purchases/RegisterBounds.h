#pragma once
// What the sales and purchase registers' ranges share: the sort texts of a store and a
// product as the card file's keys collate them, and the store, customer attribute and date
// bounds a row must lie within. No widgets, no reads.
#include "data/Data_Utl.h"
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

struct customer_record_type;

namespace vx {

inline constexpr int kRegisterNumberLength = 20;
inline constexpr int kRegisterCodeLength = 10;
inline constexpr int kRegisterProductLength = 13;

// A store's sort text on PDHD key 1, a product's on PDHD key 2.
QByteArray registerStoreText(const code_type& aStore);
QByteArray registerProductText(const product_code_type& aProduct);

// An empty upper text is a bound like any other (it lets only empty values through).
class RegisterBounds {
public:
    bool storeIn(const code_type& aStore) const;
    bool attributeIn(const customer_record_type& aCard) const;
    bool dateIn(int32_t aDate) const { return aDate >= from_ && aDate <= to_; }

protected:
    // A register's request: its store, attribute and date ranges.
    template <class Request>
    explicit RegisterBounds(const Request& aRequest)
        : RegisterBounds(aRequest.FrStore, aRequest.ToStore, aRequest.FrPty, aRequest.ToPty, aRequest.FrDate,
                         aRequest.ToDate)
    {
    }

private:
    RegisterBounds(const QString& aFrStore, const QString& aToStore, const QString& aFrPty, const QString& aToPty,
                   int32_t aFrom, int32_t aTo);

    SortBounds attribute_, store_;
    int32_t from_, to_;
};

}  // namespace vx
