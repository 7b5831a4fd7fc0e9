#pragma once
// Where the goods of a document's line came from: the stored lines of one card walked in
// date order (PDLN key 2), the receipt of a cost layer, and the receipt behind the issue a
// document made of the card on its date. The prints of invoices and purchases show it.
// Reads only. UI thread only.
#include "data/Prod_Dat.h"

#include <cstdint>
#include <functional>
#include <optional>

class TVexaBtrieve;

namespace vx {

// One card's key.
struct CardKey {
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
};

// The stored lines of the card dated aFrom or later, in date order, while aTake returns true.
void walkCardLines(TVexaBtrieve& aLines, const CardKey& aCard, int32_t aFrom,
                   const std::function<bool(const product_line_record_type&)>& aTake);
// The receipt dated aLayerDate, else the first receipt from that date on.
std::optional<product_line_record_type> receiptOfLayer(TVexaBtrieve& aLines, const CardKey& aCard,
                                                       int32_t aLayerDate);
// The receipt of the layer that the document's first issue of the card dated aDate took;
// the walk stops at the first line of another date.
std::optional<product_line_record_type> documentIssueReceipt(TVexaBtrieve& aLines, const CardKey& aCard,
                                                             int32_t aDate, uint8_t aDocDb,
                                                             const long_code_type& aDocCode);

}  // namespace vx
