#pragma once
// The lines of a sales invoice in memory: one work object per stored line, in an unsorted
// list that keeps the order the lines were read (by LineNo) or entered; row i of the line
// grid shows item i. The invoice form owns the list; the stock routines change and split
// its lines inside the invoice's save. UI thread.
#include "data/Collect.h"
#include "data/Inv_Dat.h"

#include <cstdint>

// One invoice line: its record and nothing else.
class invoice_detail_class_type {
public:
    invoice_detail_class_type() : Line{} {}
    explicit invoice_detail_class_type(const invoice_detail_record_type& aLine) : Line(aLine) {}

    invoice_detail_record_type Line;
};

// A line with no goods, quantity, price, cost or cost document: its item texts empty and its
// numbers zero. The computed sale fields (discount, tax, revenue) do not count.
bool IsEmptyInvoiceLine(const invoice_detail_record_type& aLine);
// The quantity every money sum of the line takes: the litres when a density is set, else
// the units, as a number.
double InvoiceLineQuantity(const invoice_detail_record_type& aLine);

class TInvCollection : public TCollection<invoice_detail_class_type> {
public:
    using TCollection::TCollection;

    invoice_detail_record_type& Line(int32_t aIndex) const { return At(aIndex)->Line; }

    int32_t FirstItem = 0;  // the first line open to editing: 0, or the stored lines' count while appending
};
