#pragma once
// A customer's sales invoices that were still unpaid when the reported period began, as the
// audit file lists them under the customer. The customer's debt lines up to the period's end
// are matched first in, first out: each payment settles the oldest open items, an item paid
// in part keeps its debit and carries the part received as credit, and a payment left over
// (paid before its invoice, or more than was due) settles the items that follow it. What is
// still open and dated before the period is listed, each invoice with its GL transaction.
// UI thread only.
#include "data/DrCr_Dat.h"

#include <cstdint>
#include <vector>

namespace vx::saft {

class SaftRun;
class SaftXml;

// The open items of a customer's lines given in the line list's order (by date, on one date
// a line of positive net first, then as loaded), dated before aPeriodStart. Linear in the
// number of lines.
std::vector<drcr_line_record_type> SaftOpenSalesItems(std::vector<drcr_line_record_type> aLines,
                                                      std::int32_t aPeriodStart);

// "OpenSalesInvoices" for the open items of aLines (the customer's lines up to the reported
// period's end, in any order): each item naming a sales invoice, with its amount, the part
// still unpaid and its GL transaction. EVexadorException 1052 for an invoice that no
// transaction registers.
void WriteSaftOpenSalesInvoices(SaftRun& aRun, SaftXml& aXml, std::vector<drcr_line_record_type> aLines);

}  // namespace vx::saft
