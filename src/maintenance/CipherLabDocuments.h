#pragma once
// The documents a terminal file holds, as the terminal import puts them into the purchase and
// invoice forms: every row of one number, in file order, matched to the chosen store's cards by
// barcode, with its quantity in the card's decimals and its price in home-currency cents at the
// document date. All documents are made before the first form opens, so that a quantity or a
// price that cannot be read opens nothing. No widgets; UI thread only.
#include "data/Fld_Dat.h"
#include "maintenance/CipherLabTerminalFile.h"

#include <QString>

#include <cstdint>
#include <vector>

class TxBtrieve;

namespace vx {

class RateRecords;

// The document number field's width as the forms show it.
inline constexpr int kCipherNumberLength = 20;

struct CipherDocumentLine {
    code_type CtrlAcct{};
    product_code_type ProdCode{};
    code_type Store{};
    name_type Name{};
    product_item_measure_type Measure{};
    uint8_t Decimal = 0;
    int32_t Units = 0;
    double Price = 0;  // home-currency cents
    bool CardRead = false;
};

struct CipherDocument {
    bool Purchase = false;  // else an invoice
    QString Number;
    std::vector<CipherDocumentLine> Lines;
};

// Error 1105 for a number wider than the number field.
void checkCipherNumber(const QString& aNumber);

// The documents wanted (kind and number, in the order given) of aRows: each row whose number is
// the document's becomes a line, in file order. A barcode of aIndex reads its card (aCards by
// store, product code and account); one the card file no longer has keeps the index entry's key,
// one without an entry gets its first 13 characters as product code in aStore. Errors 106
// (quantity), 1107 (rate) and 1105 (number); the rows are grouped once, so the work grows with
// the rows and not with rows times documents.
struct CipherDocumentWanted {
    bool Purchase = false;
    QString Number;
};
std::vector<CipherDocument> cipherDocuments(const std::vector<CipherDocumentWanted>& aWanted,
                                            const std::vector<CipherRow>& aRows, const TCipherCollection& aIndex,
                                            TxBtrieve& aCards, const code_type& aStore, int32_t aDate,
                                            RateRecords& aRates);

}  // namespace vx
