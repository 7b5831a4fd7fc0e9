#pragma once
// A supplier's sales invoice taken in as a purchase invoice: the seller becomes the supplier,
// the buyer stays the buyer, number, date, amounts, tax and currency carry over, and the
// purchase comes in prepared with no stock action made. An invoice of goods moved between
// stores ('k') names the receiving store in its buyer code; its lines and cards use that store.
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"

class TxBtrieve;

namespace vx {

purchase_header_record_type purchaseFromInvoice(const invoice_header_record_type& aInvoice);
purchase_detail_record_type purchaseLineFromInvoice(const invoice_header_record_type& aInvoice,
                                                    const invoice_detail_record_type& aLine);

// The card the converted line aPurchaseLine names, made in aCompanyCards from the set's card
// (aSetCards) when the company has none: prices and history as the seller has them, stock
// zero. A card the company has is left as it is; a card neither holds is not made. Returns
// whether a card was inserted. Failed writes raise; the caller's transaction undoes them.
bool provideInvoiceCard(const invoice_header_record_type& aInvoice, const invoice_detail_record_type& aLine,
                        const purchase_detail_record_type& aPurchaseLine, TxBtrieve& aCompanyCards,
                        TxBtrieve& aSetCards);

// The card in aSetCards' record buffer inserted into aCompanyCards with zero stock (units on
// hand and ordered, value on hand), aStore (when not empty) as its store.
void insertCardWithoutStock(TxBtrieve& aSetCards, TxBtrieve& aCompanyCards, const code_type* aStore = nullptr);

}  // namespace vx
