#pragma once
// The unit price an invoice line proposes for a product card: the buyer's last price of the
// card when that is wanted, else the card's sale price, else its value on hand per unit.
// The buyer's price is found by keys: first through the card's stock lines newest first to
// the sales invoices that issued to the buyer (the first one that gives a price ends it),
// then, when none did, through every invoice of the buyer, the latest dated winning. Reads
// only; the files' positions and buffers move. UI thread.
#include "data/Prod_Dat.h"
#include "data/Vexa_Dat.h"

#include <optional>

class TVexaBtrieve;

namespace vx {

struct PriceFiles {
    TVexaBtrieve& Lines;         // PDLN
    TVexaBtrieve& Invoices;      // INVC
    TVexaBtrieve& InvoiceLines;  // INLN
};

// The price (cents per unit) of the card on the buyer's latest invoice, nullopt when none.
std::optional<double> buyersLastPrice(const PriceFiles& aFiles, const product_header_record_type& aCard,
                                      const code_type& aBuyer);

// The buyer's price is looked for: the setting asks for it, the invoice's status moves goods
// to the buyer and the buyer is not the seller.
bool buyersPriceWanted(char aStatus, const QString& aBuyer, const QString& aSeller);

// The proposal: aBuyersPrice when found, else the card's sale price; a price of 0 on a card
// holding units (or owing them) becomes its value on hand per unit.
double proposedSalePrice(const product_header_record_type& aCard, std::optional<double> aBuyersPrice);

}  // namespace vx
