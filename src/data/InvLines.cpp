/*
 * Tells a blank invoice line from a used one and picks which of a line's two quantities counts,
 * reading the record without changing it.
 */
#include "data/InvLines.h"

#include "data/FixedPoint.h"

bool IsEmptyInvoiceLine(const invoice_detail_record_type& aLine)
{
    const auto& item = aLine.Item;
    const auto& ltr = aLine.Ltr;
    return item.CtrlAcct.isEmpty() && item.ProdCode.isEmpty() && item.Store.isEmpty() && item.Name.isEmpty() &&
           item.Measure.isEmpty() && item.Units == 0 && ltr.Qty == 0 && ltr.Density == 0 && ltr.Temperature == 0 &&
           ltr.Decimal == 0 && aLine.UnitSale.Price == 0 && aLine.Prch.UnitCost == 0 && aLine.Prch.Doc.Db == 0 &&
           aLine.Prch.Doc.Code.isEmpty();
}

double InvoiceLineQuantity(const invoice_detail_record_type& aLine)
{
    // Each quantity goes with its own decimals: 1250 with Decimal 2 stands for 12.50.
    if (aLine.Ltr.Density > 0)
        return Fixed2Float(aLine.Ltr.Decimal, aLine.Ltr.Qty);
    return Fixed2Float(aLine.Item.Decimal, aLine.Item.Units);
}
