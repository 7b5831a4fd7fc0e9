#pragma once
// The move of an invoice's goods to another store and/or control account: every line with
// units above 0 is issued from its card at the layer costs and received, at the same costs,
// on the card of the same product in aToStore (aToCtrlAcct, or the source's account when it
// is empty); the invoice line is split per lot taken. A missing target card is made only
// with aCreateCard (1052 otherwise). Runs inside the invoice's save transaction. UI thread.
#include "data/Fld_Dat.h"

#include <cstdint>

namespace vx {
class InvoiceStockForm;
}

void MoveInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aToStore,
                         const code_type& aToCtrlAcct, const long_doc_type& aDoc, bool aCreateCard, bool aCommit);
