#pragma once
// The reversal of what an invoice did to the stock (its deletion, annulment or a status
// going back): on every card of the invoice the movement lines of its date, buyer and
// document are removed, once per card. A removal that would leave a layer below zero is
// refused (1126); a card where nothing is found gives a warning, not an error. Runs inside
// the invoice's save transaction; never begins or ends one. UI thread.
#include "data/Fld_Dat.h"

#include <cstdint>

namespace vx {
class InvoiceStockForm;
}

// aDate and aCustCode (its first 10 bytes) must be those the stock was moved with.
void DeleteInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aCustCode,
                           const long_doc_type& aDoc, bool aCommit);
