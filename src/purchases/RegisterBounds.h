#pragma once
// What the sales and purchase registers' ranges share: the sort texts of a store and a
// product as the card file's keys collate them, and the document number, party code, store,
// customer attribute and date bounds a row must lie within. No widgets, no reads.
#include "data/Data_Utl.h"
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;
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
    // A document's number as its file's first key sorts it, cut to the register's length.
    template <class Header>
    static QByteArray numberText(TVexaBtrieve& aDocuments, const Header& aHeader)
    {
        return numberSort(aDocuments, &aHeader);
    }
    bool numberIn(const QByteArray& aNumber) const { return withinBounds(aNumber, number_); }
    bool numberAbove(const QByteArray& aNumber) const { return aNumber > number_[1]; }

protected:
    // The document file, its number key and its key that starts with the party's code.
    struct DocumentKeys {
        db_type Db;
        TKeyNumber Number;
        TKeyNumber Party;
    };
    // A register's request: its number, party, store, attribute and date ranges.
    template <class Request>
    RegisterBounds(const Request& aRequest, const DocumentKeys& aKeys)
        : RegisterBounds(aKeys, {aRequest.FrInvoice, aRequest.ToInvoice, aRequest.FrCustomer, aRequest.ToCustomer,
                                 aRequest.FrStore, aRequest.ToStore, aRequest.FrPty, aRequest.ToPty},
                         aRequest.FrDate, aRequest.ToDate)
    {
    }
    // A party code's sort text (on the party key) within the range, or past its end.
    bool partyIn(const QByteArray& aText) const { return withinBounds(aText, party_); }
    bool partyAbove(const QByteArray& aText) const { return aText > party_[1]; }

private:
    RegisterBounds(const DocumentKeys& aKeys, const std::array<QString, 8>& aRanges, int32_t aFrom, int32_t aTo);
    static QByteArray numberSort(TVexaBtrieve& aDocuments, const void* aHeader);

    SortBounds number_, party_, attribute_, store_;
    int32_t from_, to_;
};

}  // namespace vx
