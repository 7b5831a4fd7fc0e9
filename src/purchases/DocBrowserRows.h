#pragma once
// The rows of the document browsers that the register and tax-file dialogs open over the
// purchases (PCHD) and the issued invoices (INVC): the browsed key's column first, then the
// others of date, number and partner, and as "Turinys" the item name of the document's first
// line (empty without one). The row's record is the one current in the file. UI thread only.
#include "data/Vexa_Dat.h"

class TVexaBtrieve;
struct TLookupItem;

namespace vx {

// aKey: PCHD date, number or supplier (+ status); aLines the PCLN file.
void purchaseBrowserRow(TVexaBtrieve& aPurchases, TVexaBtrieve& aLines, TKeyNumber aKey, TLookupItem& aItem);
// aKey: INVC date, number or buyer (+ status); aLines the INLN file.
void invoiceBrowserRow(TVexaBtrieve& aInvoices, TVexaBtrieve& aLines, TKeyNumber aKey, TLookupItem& aItem);

}  // namespace vx
