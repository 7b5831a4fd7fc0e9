#pragma once
// The repricing of an invoice's goods: every line with units above 0 is issued from its card
// and received on the target card (the same card when the store and account stay) at the
// cost aMoveType gives, or at the old costs with the line's price as the card's sale price;
// the line takes the average old cost. With the "Perkaina+" setting the source card stays
// untouched. A missing target card is always made. Runs inside the invoice's save
// transaction. UI thread.
#include "stock/StoreMove.h"

// aTax: the invoice header's tax; its code is the tax code of pmtpTAX_INTO_COST.
void RepriceInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aToStore,
                            const code_type& aToCtrlAcct, const long_doc_type& aDoc, product_move_type aMoveType,
                            const new_money_tax_record_type& aTax, bool aCommit);
