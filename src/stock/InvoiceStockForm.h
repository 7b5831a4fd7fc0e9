#pragma once
// What the invoice-wide stock routines (write-off, reversal, move, repricing) need of the
// invoice being saved: its line list, its open product, line and tax-code files with their
// record buffers, whether its save transaction is open, the grid's line display and the
// three recalculations, and a sink for warnings that must wait until the transaction ends.
// The sales invoice form implements it; the routines never begin or end a transaction and
// write only through these wrappers, so their writes join the form's. UI thread.
#include "data/Vexa_Dat.h"

#include <cstdint>

class TInvCollection;
class invoice_detail_class_type;
class TVexaBtrieve;

namespace vx {

class StockWarnings;

class InvoiceStockForm {
public:
    virtual ~InvoiceStockForm() = default;

    // The invoice's lines (lnList) with its FirstItem.
    virtual TInvCollection& InvoiceLines() = 0;
    // The dialog's open file of a kind (dbPDHD, dbPDLN, dbWDED), or none.
    virtual TVexaBtrieve* Btr(db_type aDb) const = 0;
    // The dialog's save transaction is open (its inTransaction).
    virtual bool InTransaction() const = 0;
    // Marks the grid row of the line being worked on.
    virtual void SelectLine(int32_t aRow) = 0;
    // Shows one line in its grid row, or every line.
    virtual void SetDataLine(int32_t aRow, invoice_detail_class_type& aLine) = 0;
    virtual void SetDataLines() = 0;
    virtual void RecalcDiscount() = 0;
    virtual void RecalcTax() = 0;
    virtual void RecalcTotal() = 0;
    // Messages shown once the save has ended.
    virtual StockWarnings& Warnings() = 0;
};

}  // namespace vx
