/*
 * Packs its arguments into the same spec as a plain move, but with Reprice set, and hands it to
 * vx::moveToStore; of aTax just the code is passed.
 */
#include "stock/ProdPrce.h"

void RepriceInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aToStore,
                            const code_type& aToCtrlAcct, const long_doc_type& aDoc, product_move_type aMoveType,
                            const new_money_tax_record_type& aTax, bool aCommit)
{
    vx::StoreMoveSpec spec;
    spec.Reprice = true;
    spec.Date = aDate;
    spec.ToStore = aToStore;
    spec.ToCtrlAcct = aToCtrlAcct;
    spec.Doc = aDoc;
    spec.MoveType = aMoveType;
    spec.TaxCode = aTax.Code;
    spec.Commit = aCommit;
    vx::moveToStore(aForm, spec);
}
