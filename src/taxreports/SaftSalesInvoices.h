#pragma once
// The audit file's SalesInvoices: the sales invoices of the reported period that carry VAT
// (a tax code, paid, returned or issued, not annulled), counted and summed first, then each
// with its buyer from the customer list, its kind, its GL transaction, its lines with their
// revenue accounts and VAT, and its totals per VAT group, the invoice's own figures
// standing where a group alone carries its VAT. The revenue accounts met are added to the
// balance list. UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

void WriteSaftSalesInvoices(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft
