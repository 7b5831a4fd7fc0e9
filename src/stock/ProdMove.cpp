/*
 * Packs the arguments of an invoice's stock move into a vx::StoreMoveSpec, leaving Reprice at its
 * default, and hands it with the form to vx::moveToStore.
 */
#include "stock/ProdMove.h"

#include "stock/StoreMove.h"

void MoveInvoiceProducts(vx::InvoiceStockForm& aForm, int32_t aDate, const code_type& aToStore,
                         const code_type& aToCtrlAcct, const long_doc_type& aDoc, bool aCreateCard, bool aCommit)
{
    vx::StoreMoveSpec spec;
    spec.Date = aDate;
    spec.ToStore = aToStore;
    spec.ToCtrlAcct = aToCtrlAcct;
    spec.Doc = aDoc;
    spec.CreateCard = aCreateCard;
    spec.Commit = aCommit;
    vx::moveToStore(aForm, spec);
}
